// Printf-style number formatting with the interpreter's sprintf results: TelmarSprintf with
// its exponent clean-up and padding, the FDC format() function, and the replace replacement.
#pragma once

#include <string>
#include <string_view>

#include "embed/value.hpp"

namespace fdc {

struct Run;

// Formats one value with a printf-style format, then tidies exponent notation and pads to
// the conversion's width. Reports nothing itself: callers switch the warning capture on
// around it and look at what it caught.
std::string TelmarSprintf(Run& run, std::string_view format, std::string_view value);
// The same on interpreter values: a number keeps its numeric value, an undefined format or
// value stays undefined (and warns as the interpreter does).
std::string TelmarSprintf(Run& run, const Value& format, const Value& value);
// The same with every sprintf left to the interpreter: what the computed path must equal.
std::string TelmarSprintfThroughInterpreter(Run& run, const Value& format, const Value& value);

// The FDC format() function: `formatArg` is the text inside the parentheses (format, a
// comma, value). Reports 132 (Format_Mismatch) and 217 (no "%" in the format).
std::string Format(Run& run, std::string_view formatArg);

// The text a replace inserts: the replacement resolved and, when a format is given,
// formatted (with one extra blank for a literal format written "% ...").
// `type` is the resolved search text, or "word" for the word form.
std::string ReplaceFormat(Run& run, std::string_view type, std::string_view replaceToken,
                          std::string_view replaceFormat, std::string_view options);

// True when a format as passed asks for the extra blank ("%" followed by white space and
// more); shared with the write command's "as" format.
bool format_wants_blank(std::string_view format_as_passed);

}  // namespace fdc
