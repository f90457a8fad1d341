// Include lines of the FDC text: the argument of a line that includes files, the names it
// gives, and the files that the prepared lines name, known before the run deletes anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdc {

struct Run;
class LexedLine;

// The text after the word "include" when `line` is an include line: its first token is the
// word include with more after it (`find "include"`, `includes = 3` and `include` alone are
// none; `include = 3` is one), else nothing. The argument runs to the line end, without a "\n".
std::optional<std::string_view> include_argument(const LexedLine& line);
// The same for a line not lexed yet.
std::optional<std::string_view> include_argument(std::string_view line);

// The file names of an include argument: split at "," when it holds one, else at every
// single white-space character; double quotes removed, white space around a name cut.
std::vector<std::string> include_file_names(std::string_view argument);

// Notes the files that exist and that an include line of the prepared FDC lines names, by
// identity, with the files the run read by include lines (run.outcome.included_files): a
// result file that is one of them is refused before anything is written or deleted. A line
// inside a block counts too: it never includes there (a syntax-only run walks it at top
// level), and counting it keeps the scan a plain pass over the lines.
void note_include_files(Run& run);

}  // namespace fdc
