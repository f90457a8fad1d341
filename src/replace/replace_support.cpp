// Literal matching, the occurrence argument, holes, change reports and byte-table rebuilds
// shared by the replace forms.
#include "replace/replace_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "embed/value.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "search/literal.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {

std::string reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

Occurrences parse_occurrences(std::string_view replaceNum) {
    static const Pattern range(R"((\d+)\s+(\d+))");
    Occurrences o;
    // A plain count of a few digits, the usual case, is its own number.
    if (!replaceNum.empty() && replaceNum.size() <= 15 &&
        std::all_of(replaceNum.begin(), replaceNum.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long long n = 0;
        for (char c : replaceNum) n = n * 10 + (c - '0');
        o.count = static_cast<double>(n);
        return o;
    }
    if (Match m = range.match(replaceNum)) {
        const double a = std::strtod(std::string(m.group(1)).c_str(), nullptr);
        const double b = std::strtod(std::string(m.group(2)).c_str(), nullptr);
        o.count = b - a + 1;
        o.pass_over = a > 1 ? static_cast<long long>(std::min(a - 1, 1e15)) : 0;
    } else {
        o.count = Value::text(replaceNum).num();
    }
    return o;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    return pieces;
}

bool line_in_array(const WorkFile& file, long long line) {
    return line >= 1 && static_cast<std::size_t>(line) <= file.size();
}

void end_with_newline(std::string& line) {
    if (line.empty() || line.back() != '\n') line.push_back('\n');
}

void report_range(Run& run, const std::string& start, const std::string& end,
                  const std::string& added) {
    if (added.empty())
        ShowDebugData(run, std::nullopt, start, end);
    else
        ShowDebugData(run, std::nullopt, start, end, added);
}

// A plain name and a number: what SVSet would store, stored straight into the table.
void clear_match_fail() { shared::var_set_integer(shared::Known::match_fail, 0); }

namespace {

// Elements taken apart and cut at their newlines again: lines [from, to) become `lines`.
struct Recut {
    std::size_t from;
    std::size_t to;
    std::vector<std::string> lines;
};

// Where the cursor goes among the elements from line `line` on once the recuts are made: the
// element that holds byte `left` of their text, the last one at most (`count` elements from
// `index` on, which is the element of `line`); the recuts are those from `next` on.
std::pair<std::size_t, long long> place_in_elements(const WorkFile& wf, const std::vector<Recut>& recuts,
                                                    std::size_t next, std::size_t line, std::size_t index,
                                                    std::size_t count, long long left) {
    while (true) {
        if (next < recuts.size() && recuts[next].from == line) {
            for (const std::string& piece : recuts[next].lines) {
                if (index + 1 >= count || left < static_cast<long long>(piece.size())) return {index, left};
                left -= static_cast<long long>(piece.size());
                ++index;
            }
            line = recuts[next++].to;
            continue;
        }
        const auto size = static_cast<long long>(wf.length(line));
        if (index + 1 >= count || left < size) return {index, left};
        left -= size;
        ++index;
        ++line;
    }
}

}  // namespace

bool make_lines_whole(Run& run, std::size_t first, std::size_t last, const std::vector<std::size_t>& joined) {
    WorkFile& wf = run.work_file;
    if (wf.size() == 0 || first >= wf.size()) return false;
    last = std::min(last, wf.size() - 1);
    // Only a line whose newline the replace took is joined to the next.
    const auto joins_next = [&](std::size_t i) {
        return i + 1 < wf.size() && std::binary_search(joined.begin(), joined.end(), i);
    };
    // Lines are read through one pass; the file's own lines are known whole unread.
    const WorkFile::Pass pass(wf);
    auto broken = [&](std::size_t i) {
        if (wf.is_whole_file_line(i) && !joins_next(i)) return false;
        const std::string_view s = pass.line(i);
        if (s.empty()) return false;  // a hole stays as it is
        const std::size_t nl = s.find('\n');
        return (nl != std::string::npos && nl + 1 < s.size()) || joins_next(i);
    };
    bool any = false;
    for (std::size_t i = first; i <= last && !any; ++i) any = broken(i);
    if (!any) return false;

    // The text of the elements from `first` on is cut at its newlines; an element that is
    // whole while nothing is carried stays as it is, so only the runs from a broken element
    // up to the next newline are recut. The cursor keeps its offset into the text.
    const std::size_t cursor_index = static_cast<std::size_t>(std::max(run.work_file.cursor_line() - 1, 0LL));
    long long cursor_offset = -1;  // from the start of the element that holds the cursor's line start
    std::size_t walk_line = 0;     // that element's first line, its index among the elements
    std::size_t walk_index = 0;
    std::size_t walk_recut = 0;    // the first recut at or after it
    long long offset = 0;
    long long recut_offset = 0;
    std::size_t elements = 0;
    std::vector<Recut> recuts;
    std::vector<std::string> whole;
    std::string carry;
    std::size_t from = first;
    std::size_t i = first;
    while (i <= last || (!carry.empty() && i < wf.size())) {
        if (i == cursor_index) {
            const bool carried = !carry.empty();
            walk_line = carried ? from : i;
            walk_index = elements;
            walk_recut = recuts.size();
            cursor_offset = offset - (carried ? recut_offset : offset) + run.work_file.cursor_column();
        }
        if (carry.empty() && !broken(i)) {
            offset += static_cast<long long>(wf.length(i++));
            ++elements;
            continue;
        }
        if (carry.empty()) {
            from = i;
            recut_offset = offset;
        }
        const bool join = joins_next(i);
        const std::string_view s = pass.line(i++);
        offset += static_cast<long long>(s.size());
        if (s.empty()) continue;  // a hole, passed over by the line joined to the next
        carry += s;
        std::size_t start = 0;
        for (std::size_t nl; (nl = carry.find('\n', start)) != std::string::npos; start = nl + 1)
            whole.push_back(carry.substr(start, nl + 1 - start));
        carry.erase(0, start);
        // What follows the last newline is a line of its own unless its newline was taken.
        if (!join && !carry.empty()) {
            whole.push_back(carry);
            carry.clear();
        }
        if (carry.empty()) {
            elements += whole.size();
            recuts.push_back({from, i, std::move(whole)});
            whole.clear();
        }
    }
    if (!carry.empty()) {
        whole.push_back(carry);
        elements += whole.size();
        recuts.push_back({from, i, std::move(whole)});
    }

    const std::size_t taken = i - first;
    if (cursor_offset >= 0) {
        const auto [index, left] =
            place_in_elements(wf, recuts, walk_recut, walk_line, walk_index, elements, cursor_offset);
        run.work_file.set_cursor_line(static_cast<long long>(first + index) + 1);
        run.work_file.set_cursor_column(left);
    } else if (cursor_index >= first + taken) {
        const long long added = static_cast<long long>(elements) - static_cast<long long>(taken);
        run.work_file.set_cursor_line(run.work_file.cursor_line() + added);
    }
    // From the last recut back, so that the lines of the earlier ones keep their places.
    for (auto r = recuts.rbegin(); r != recuts.rend(); ++r) {
        wf.erase_lines(r->from, r->to);
        wf.insert_lines(r->from, r->lines);
    }
    run.work_file.set_total_lines(static_cast<long long>(wf.size()));
    rebuild_all_lines(run);
    return true;
}

}  // namespace fdc
