// Re-runs of the FDC lines from the debugger: Reinitialize with its modes, the client FDC
// payload, and the new parse type and files of set_type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fdc {

struct Run;

inline constexpr std::string_view kRerunAppend = "APPEND";
inline constexpr std::string_view kRerunReplay = "REPLAY-MODE";
inline constexpr std::string_view kRerunTypeChange = "TYPE-CHANGE";

// Resets the run for `mode` ("" = none) and runs the FDC lines again. Never returns: the run
// ends the process or unwinds with ResetStack. Re-runs started inside a re-run unwind to the
// first one's loop, so they do not pile up on the stack.
[[noreturn]] void Reinitialize(Run& run, std::string_view mode = "");

// The steps of a re-run before the lines run again (state reset, reload, stepping).
void reset_for_rerun(Run& run, std::string_view mode);

// Replaces (appendOnly false) or extends the raw FDC lines from a client payload, then
// re-runs as an automatic run.
[[noreturn]] void ParseFdcWithClientData(Run& run, std::string_view payload, bool appendOnly = false);

// The raw lines and client data that a payload gives, without the re-run: for tests and
// for ParseFdcWithClientData.
void take_client_payload(Run& run, std::string_view payload, bool appendOnly);

// set_type: the seven groups (replay code, parse type, file, template, created file, FDC
// file, second name/value file). Takes the new type and files and re-runs.
[[noreturn]] void SetType(Run& run, const std::vector<std::string>& fields);

// The new type and files without the re-run; returns the re-run mode.
std::string take_new_type(Run& run, const std::vector<std::string>& fields);

}  // namespace fdc
