// Status codes, conditions and the end of the run: the implementation of ReturnSet,
// ReturnFatal and Output, and the failure helpers that every command reports through.
#pragma once

#include <string>
#include <string_view>

#include "run/conditions.hpp"

namespace fdc {

struct Run;
struct RunOutcome;

// The conditions that the program hands to the run.
Conditions& status_conditions();

// The refusal text when a result file of the parse is one of the include files
// (run.outcome.included_files), else "".
std::string included_result_refusal(const Run& run);

// The FDC `return` command has begun.
void ReturnCalled(RunOutcome& outcome);

// A file (or a step of the client link) cannot be opened. `forced`: end the process at once
// with status 1 when no client is connected.
[[noreturn]] void OpenFailed(Run& run, std::string_view file, bool forced);

// A command-line failure: records the message and ends the run as a forced end.
[[noreturn]] void BadArgs(Run& run, int code, std::string_view text = "");

// An evaluation gave no result: records 198 and ends the run (normal end).
[[noreturn]] void NoVarMsg(Run& run, std::string_view value, std::string_view text = "");

}  // namespace fdc
