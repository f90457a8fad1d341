// Pieces shared by the replace forms: literal matching, the occurrence argument, line
// holes, change reports and the byte-table rebuild over all lines.
#pragma once

#include "run/change_reports.hpp"
#include "search/literal.hpp"
#include "moves/load.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fdc {

struct Run;

// Literal matching is the search code's find_literal.
std::string reversed(std::string_view text);

// The occurrence argument: a count, or a range written "A B" (the first A - 1 occurrences
// are passed over and B - A + 1 replaced). The count is read as the interpreter reads a text.
struct Occurrences {
    double count = 1;
    long long pass_over = 0;
};
Occurrences parse_occurrences(std::string_view replaceNum);

// The search and replacement texts cut at their newlines, empty pieces at the end dropped.
std::vector<std::string> split_lines(std::string_view text);

// The line lies inside the line array (a hole included).
bool line_in_array(const WorkFile& file, long long line);

// Appends the newline that an examined line must end with.
void end_with_newline(std::string& line);

// Change reports of range designators; columns go through report_positions.
void report_range(Run& run, const std::string& start, const std::string& end,
                  const std::string& added = "");


// Match_Fail back to 0 after a successful replace.
void clear_match_fail();

// Elements of the line array from `first` to `last` that hold a newline before their end are
// cut into whole lines, and those of `joined` (ascending), whose final newline the edit
// replaced away, are joined to the line after them; a line that lacked its final newline
// before the edit stays a line of its own. The cursor keeps its place in the text. Returns
// true when the lines changed.
bool make_lines_whole(Run& run, std::size_t first, std::size_t last,
                      const std::vector<std::size_t>& joined = {});

}  // namespace fdc
