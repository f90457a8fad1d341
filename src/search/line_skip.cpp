#include "search/line_skip.hpp"

#include <algorithm>
#include <string>

namespace fdc {
namespace {

// Stretches of fewer lines than this are not worth their setting up: the lines after one go
// one at a time, first this many, then four times as many after each further short stretch.
constexpr std::size_t kShortStretch = 4;
constexpr std::size_t kFirstSingleLines = 16;
constexpr std::size_t kMostSingleLines = 256;

}  // namespace

std::size_t skip_to_line_to_examine(const WorkFile& wf, const LiteralSearcher& searcher, std::size_t first,
                                    std::size_t limit, LineSkip& skip) {
    const WorkFile::Pass pass(wf);
    while (first < limit) {
        std::size_t end = first + 1;
        const std::string_view text = pass.stretch(first, limit, end, skip.budget);
        const bool short_stretch = end - first < kShortStretch;
        if (!short_stretch) skip.next_single_lines = kFirstSingleLines;
        const std::size_t hit = searcher.find(text);
        if (hit != std::string::npos) {
            skip.budget = LineSkip::kFirstBudget;
            return wf.place_in_stretch(first, end, hit).first;
        }
        skip.budget = std::min(skip.budget * 4, WorkFile::kStretchBytes);
        // Of a stretch, only the last line can lack its newline (the file's last, or an
        // edited line on its own).
        if (end == limit || (wf.length(end - 1) > 0 && pass.line(end - 1).back() != '\n')) return end - 1;
        first = end;
        if (short_stretch) {
            skip.single_lines = std::max(skip.next_single_lines, kFirstSingleLines);
            skip.next_single_lines = std::min(skip.single_lines * 4, kMostSingleLines);
            return first;
        }
    }
    return first;
}

}  // namespace fdc
