// FDC preprocessing: turns the raw lines of an FDC file into the lines that the run walks.
#pragma once

#include <string>
#include <string_view>

#include "base/text_lines.hpp"

namespace fdc {

struct Run;

// The line opened after a search command that ends in "{": runs only when the search found.
inline constexpr std::string_view kSearchSuccessBlock = "if (! $Match_Fail) {\n";

// Preprocesses run.fdc_lines.as_read and returns the lines, each ending in one "\n".
// `customCheck`: lines are not split at ";". Ends the run for a `write` line in an output
// parse without a second name/value file (198) and when no line is left (208).
TextLines FormatFDC(Run& run, bool customCheck);

// The warning recorded when a file refers to `name` and has no `preferences` line.
std::string noreturn_warning(std::string_view name);

}  // namespace fdc
