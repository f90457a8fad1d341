// Conditions as every part of the system reports them: ReturnSet, ReturnFatal and Output. The
// status subsystem implements them and the run holds that implementation, so the variable
// table below it reports an unknown name without including it.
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

// The implementation that the run holds: ReturnSet, ReturnFatal and Output call it.
class Conditions {
public:
    virtual ~Conditions() = default;
    virtual std::string set(Run& run, std::string_view code, std::string_view a2, std::string_view a3,
                            std::string_view a4) = 0;
    virtual void fatal(Run& run, int stop, int code, std::string_view a2, std::string_view a3,
                       std::string_view a4) = 0;
    [[noreturn]] virtual void end(Run& run, int level) = 0;
};

// The message text of `code` (a number, or an FDC status reference such as "$Match_Fail").
// Sets the code's status variable and records the code; ends the run itself after the FDC
// `return` command and for code 216. Does not record the message.
std::string ReturnSet(Run& run, std::string_view code, std::string_view a2 = "",
                      std::string_view a3 = "", std::string_view a4 = "");
std::string ReturnSet(Run& run, int code, std::string_view a2 = "", std::string_view a3 = "",
                      std::string_view a4 = "");

// Reports a condition under a stop mode; returns only when the run goes on.
void ReturnFatal(Run& run, int stop, int code, std::string_view a2 = "", std::string_view a3 = "",
                 std::string_view a4 = "");

// Ends the run (throws RunEnd, or ResetStack in debug mode). Never returns.
[[noreturn]] void Output(Run& run, int level = kEndNormal);

// Appends a message text to @main::_g_ErrorMsgs.
void record_message(std::string_view text);

}  // namespace fdc
