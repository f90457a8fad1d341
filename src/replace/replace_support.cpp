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
#include "workfile/workfile.hpp"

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

bool make_lines_whole(Run& run, std::size_t first, std::size_t last,
                      const std::vector<std::size_t>& joined) {
    WorkFile& wf = run.work_file;
    if (wf.size() == 0 || first >= wf.size()) return false;
    last = std::min(last, wf.size() - 1);
    const auto joins_next = [&](std::size_t i) {
        return i + 1 < wf.size() && std::binary_search(joined.begin(), joined.end(), i);
    };
    bool broken = false;
    for (std::size_t i = first; i <= last && !broken; ++i) {
        const std::string_view s = wf.line(i);
        const std::size_t nl = s.find('\n');
        broken = (nl != std::string::npos && nl + 1 < s.size()) || joins_next(i);
    }
    if (!broken) return false;

    // The cursor as an offset into the text of the lines taken apart.
    const std::size_t cursor_index = static_cast<std::size_t>(std::max(run.work_file.cursor_line() - 1, 0LL));
    long long cursor_offset = -1;
    long long offset = 0;

    std::vector<std::string> whole;
    std::string carry;
    std::size_t i = first;
    while (i <= last || (!carry.empty() && i < wf.size())) {
        if (i == cursor_index) cursor_offset = offset + run.work_file.cursor_column();
        const bool join = joins_next(i);
        const std::string_view s = wf.line(i++);
        offset += static_cast<long long>(s.size());
        if (s.empty()) {
            // A hole: kept as it is, or passed over by a line joined to the next.
            if (carry.empty()) whole.emplace_back();
            continue;
        }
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
    }
    if (!carry.empty()) whole.push_back(carry);

    const std::size_t taken = i - first;
    wf.erase_lines(first, i);
    wf.insert_lines(first, whole);

    if (cursor_offset >= 0) {
        std::size_t j = 0;
        long long left = cursor_offset;
        while (j + 1 < whole.size() && left >= static_cast<long long>(whole[j].size())) {
            left -= static_cast<long long>(whole[j].size());
            ++j;
        }
        run.work_file.set_cursor_line(static_cast<long long>(first + j) + 1);
        run.work_file.set_cursor_column(left);
    } else if (cursor_index >= first + taken) {
        const long long added = static_cast<long long>(whole.size()) - static_cast<long long>(taken);
        run.work_file.set_cursor_line(run.work_file.cursor_line() + added);
    }
    run.work_file.set_total_lines(static_cast<long long>(wf.size()));
    rebuild_all_lines(run);
    return true;
}

}  // namespace fdc
