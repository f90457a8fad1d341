// Skipping the lines a literal needle cannot be on: neighbouring unedited lines are searched
// as one text, as the find command does, instead of one line at a time.
#pragma once

#include <cstddef>

#include "run/work_file.hpp"
#include "search/literal.hpp"

namespace fdc {

// Where a walk through the lines stands: the size of the next stretch searched starts small
// after each occurrence, so that a needle on a near line costs little, and grows with each
// stretch that holds none. Where edited lines break the file into short stretches, lines go
// one at a time for a while before the next try, longer after each short stretch in a row.
struct LineSkip {
    static constexpr std::size_t kFirstBudget = 256;
    std::size_t budget = kFirstBudget;
    std::size_t single_lines = 0;
    std::size_t next_single_lines = 0;
};

// The first line index from `first` (below `limit`) that may hold the needle of `searcher`
// (which holds no newline): the lines passed over hold no occurrence. When a stretch of lines
// holds none, its last line is returned if it lacks its newline, and the very last line is,
// for the caller to examine as it would any line.
std::size_t skip_to_line_to_examine(const WorkFile& wf, const LiteralSearcher& searcher, std::size_t first,
                                    std::size_t limit, LineSkip& skip);
inline std::size_t next_line_to_examine(const WorkFile& wf, const LiteralSearcher& searcher, std::size_t first,
                                        std::size_t limit, LineSkip& skip) {
    if (skip.single_lines > 0) {
        --skip.single_lines;
        return first;
    }
    return skip_to_line_to_examine(wf, searcher, first, limit, skip);
}

}  // namespace fdc
