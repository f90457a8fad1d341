// The three searches behind `find`: forward from the cursor, backward from it, and over the
// whole file. Each sets the cursor and the match variables or reports status 131.
#include "search/find.hpp"

#include <algorithm>
#include <string>

#include "embed/shared_vars.hpp"
#include "embed/value.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/positions.hpp"
#include "run/run.hpp"
#include "search/literal.hpp"
#include "search/text_scan.hpp"

namespace fdc {
namespace {

struct Cursor {
    long long line;
    long long column;
};

Cursor cursor_of(const WorkFile& work) { return {work.cursor_line(), work.cursor_column()}; }

void place(WorkFile& work, Cursor c) {
    work.set_cursor_line(c.line);
    work.set_cursor_column(c.column);
}

// Plain names and numbers: what SVSet would store, stored straight into the table.
void set_match(long long start, long long length) {
    shared::var_set_integer(shared::Known::match_fail, 0);
    shared::var_set_integer(shared::Known::match_start, start);
    shared::var_set_integer(shared::Known::match_end, start + length);
}

// A count below 1 would never stop a search.
bool count_is_valid(Run& run, std::string_view word, long long total) {
    if (total >= 1) return true;
    ReturnFatal(run, kStopAlways, 211, "find " + std::string(word), "occurrence",
                std::to_string(total));
    return false;
}

void not_found(Run& run, Cursor start, std::string_view remaining, std::string_view word) {
    place(run.work_file, start);
    ReturnFatal(run, kStopIfNoReturn, 131, remaining, word);
}

// What a failed search reports as left: the count less the occurrences found.
std::string left_of(long long total, long long remaining, std::string_view total_text) {
    return total_text.empty() ? std::to_string(remaining) : count_less(total_text, total - remaining);
}

}  // namespace

long long ForwardFind(Run& run, std::string_view findWord, bool ignoreSwitch, long long total,
                      int showDebug, std::string_view total_text) {
    if (!count_is_valid(run, findWord, total)) return 0;
    const Cursor start = cursor_of(run.work_file);
    const LiteralSearcher searcher(findWord, ignoreSwitch);
    const auto len = static_cast<long long>(searcher.size());
    long long remaining = total;
    const WorkFile& wf = run.work_file;
    const auto last = static_cast<std::size_t>(std::max(scan_lines(run.work_file), 0LL));
    // Unedited lines next to each other are searched as one text: a needle without a newline
    // cannot run from one line into the next.
    const bool by_stretch = findWord.find('\n') == std::string_view::npos;
    const WorkFile::Pass pass(wf);
    for (auto i = static_cast<std::size_t>(std::max(start.line, 1LL) - 1); len > 0 && i < last;) {
        std::size_t end = i + 1;
        const std::string_view text = by_stretch ? pass.stretch(i, last, end) : pass.line(i);
        std::size_t from = 0;
        if (static_cast<long long>(i) + 1 == start.line) {
            // A column past the line's end finds nothing on it.
            from = std::min(static_cast<std::size_t>(start.column), wf.length(i));
        }
        const std::size_t first = i;
        i = end;
        for (std::size_t p = searcher.find(text, from); p != std::string::npos;
             p = searcher.find(text, p + searcher.size())) {
            if (--remaining > 0) continue;
            const auto [line_index, at] = wf.place_in_stretch(first, end, p);
            const auto n = static_cast<long long>(line_index) + 1;
            const long long column = static_cast<long long>(at) + len;
            place(run.work_file, {n, column});
            // The table as a position read sees it: an edit before may have left it behind.
            rebuild_for_reads(run);
            set_match(absolute_position(run.work_file, n, column) - len, len);
            if (showDebug) report_positions(run, column - len, column - 1);
            return total;
        }
    }
    not_found(run, start, left_of(total, remaining, total_text), findWord);
    return 0;
}

int BackwardFind(Run& run, std::string_view findWord, bool ignoreSwitch, long long total,
                 int showDebug, std::string_view total_text) {
    if (!count_is_valid(run, findWord, total)) return 0;
    const Cursor start = cursor_of(run.work_file);
    const LiteralSearcher searcher(findWord, ignoreSwitch);
    const auto len = static_cast<long long>(searcher.size());
    long long remaining = total;
    // Below the cursor's line, unedited lines next to each other are counted as one text
    // (a needle without a newline cannot run from one line into the next); the stretch that
    // holds the occurrence sought is then gone through line by line from its end.
    const WorkFile& wf = run.work_file;
    const bool by_stretch = findWord.find('\n') == std::string_view::npos;
    const long long counted_lines = std::min(wf.total_lines(), static_cast<long long>(wf.size()));
    long long stretch_below = start.line;
    std::size_t budget = 256;
    const WorkFile::Pass pass(wf);
    for (long long n = start.line; len > 0 && n > 0; --n) {
        if (by_stretch && n < stretch_below && n <= counted_lines && n > 1) {
            std::size_t begin = 0;
            const std::string_view text = pass.stretch_back(static_cast<std::size_t>(n - 1), 0, begin, budget);
            budget = std::min(budget * 4, WorkFile::kStretchBytes);
            if (static_cast<long long>(begin) + 1 < n) {
                const long long found = searcher.count(text);
                if (found < remaining) {
                    remaining -= found;
                    n = static_cast<long long>(begin) + 1;  // the loop goes on with the line before
                    continue;
                }
                stretch_below = static_cast<long long>(begin) + 1;
            }
        }
        const auto line = file_line(pass, n);
        if (!line || n > run.work_file.total_lines()) continue;
        std::string_view text = without_newline(*line);
        const bool starting_line = n == start.line;
        if (starting_line && start.column > 0) {
            text = text.substr(0, static_cast<std::size_t>(start.column) + 1);
        }
        const long long found = searcher.count(text);
        if (found < remaining) {
            remaining -= found;
            continue;
        }
        const auto first = static_cast<long long>(searcher.find_kth_from_right(text, remaining));
        // On the starting line, a cursor inside the text goes one byte before the occurrence,
        // so that the next backward search moves on to the previous one.
        long long column = first;
        if (starting_line && start.column >= 2 &&
            start.column < static_cast<long long>(without_newline(*line).size())) {
            column = first > 0 ? first - 1 : 0;
        }
        place(run.work_file, {n, column});
        const PositionValues pos = position_values(run);
        set_match(pos.line_start + first, len);
        if (showDebug) report_positions(run, column + len - 1, column);
        return 1;
    }
    not_found(run, start, left_of(total, remaining, total_text), findWord);
    return 0;
}

void FindAll(Run& run, std::string_view find, bool ignore, bool backward) {
    const Cursor start = cursor_of(run.work_file);
    const LiteralSearcher searcher(find, ignore);
    const auto len = static_cast<long long>(searcher.size());
    std::optional<Cursor> first;
    Cursor last{0, 0};
    const long long lines = scan_lines(run.work_file);
    const WorkFile::Pass pass(run.work_file);
    for (long long n = 1; len > 0 && n <= lines; ++n) {
        const std::string_view line = *file_line(pass, n);
        for (std::size_t p = searcher.find(line); p != std::string::npos;
             p = searcher.find(line, p + searcher.size())) {
            const long long column = static_cast<long long>(p) + len;
            if (!first) first = Cursor{n, column - len};
            last = {n, column};
            place(run.work_file, last);
            report_positions(run, column - len, column - 1);
        }
    }
    if (!first) {
        not_found(run, start, "all", find);
        return;
    }
    place(run.work_file, backward ? *first : last);
    rebuild_for_reads(run);
    set_match(absolute_position(run.work_file, last.line, last.column) - len, len);
}

}  // namespace fdc
