// Status codes, conditions and the end of the run: ReturnSet, ReturnFatal, Output and the
// failure helpers that every command reports through.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;

// End levels of Output.
constexpr int kEndNormal = 0;
constexpr int kEndForced = 1;
constexpr int kEndForcedArgs = 2;
constexpr int kEndDebuggerQuit = 12345;

// Stop modes of ReturnFatal: 0 stop only while conditions end the run, 1 always (normal end),
// below 0 always (forced end).
constexpr int kStopIfNoReturn = 0;
constexpr int kStopAlways = 1;
constexpr int kStopForced = -1;

// The message text of `code` (a number, or an FDC status reference such as "$Match_Fail").
// Sets the code's status variable and records the code; ends the run itself after the FDC
// `return` command and for code 216. Does not record the message.
std::string ReturnSet(Run& run, std::string_view code, std::string_view a2 = "",
                      std::string_view a3 = "", std::string_view a4 = "");
std::string ReturnSet(Run& run, int code, std::string_view a2 = "", std::string_view a3 = "",
                      std::string_view a4 = "");

// The FDC `return` command has begun.
void ReturnCalled(Run& run);

// Reports a condition under a stop mode; returns only when the run goes on.
void ReturnFatal(Run& run, int stop, int code, std::string_view a2 = "", std::string_view a3 = "",
                 std::string_view a4 = "");

// Ends the run (throws RunEnd, or ResetStack in debug mode). Never returns.
[[noreturn]] void Output(Run& run, int level = kEndNormal);

// A file (or a step of the client link) cannot be opened. `forced`: end the process at once
// with status 1 when no client is connected.
[[noreturn]] void OpenFailed(Run& run, std::string_view file, bool forced);

// A command-line failure: records the message and ends the run as a forced end.
[[noreturn]] void BadArgs(Run& run, int code, std::string_view text = "");

// An evaluation gave no result: records 198 and ends the run (normal end).
[[noreturn]] void NoVarMsg(Run& run, std::string_view value, std::string_view text = "");

// Appends a message text to @main::_g_ErrorMsgs.
void record_message(std::string_view text);

// Where the result files are written (name/value files, input file). Installed by the
// name/value subsystem so that the end of the run does not depend on it directly.
struct ResultWriters {
    void (*createNV)(Run& run, int exit_status) = nullptr;        // output name/value file
    void (*CreateAllFiles)(Run& run, int exit_status) = nullptr;  // every result file
};
ResultWriters& result_writers();

}  // namespace fdc
