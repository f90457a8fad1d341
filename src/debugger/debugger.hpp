// The line debugger: its entry, the banner and end of the FDC lines, getting a command and
// sending answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "embed/operations.hpp"

namespace fdc {

struct Run;

// Shows the banner (or the end of the FDC lines), reads and runs commands while stepping is
// on and no command let the line run. Always 1. Quit and re-run commands do not come back.
int Debugger(Run& run, std::string_view fdcLine, std::string_view lineId);

// Prints the banner or the end-of-FDC message and sets stepping for break points and lone
// braces. True when the FDC lines are used up.
bool ShowStartPrintMsg(Run& run, std::string_view shownLine, std::string_view fdcLine,
                       std::string_view lineNumber, std::string_view lineId);

// The next command: generated during an automatic run, else read. Nothing at the end of input.
std::optional<std::string> FindDebugCmd(Run& run, std::string_view lineNumber, std::string_view fdcLine);

// Sends an answer: plain, or an error answer.
void ShowEndPrintMsg(Run& run, std::string_view text, bool isError);

// The line number of a line id: the digits after the first "-" followed by digits, else the id.
std::string debug_line_number(std::string_view lineId);

Value op_Debugger(Run& run, Args& args);

}  // namespace fdc
