// Replace across lines: the forward form finds the search text as one stretch of the file
// and splices the replacement lines in; the backward form edits located lines one by one.
#include <algorithm>
#include <string>
#include <vector>

#include "embed/value.hpp"
#include "replace/replace.hpp"
#include "replace/replace_support.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "search/find.hpp"
#include "moves/load.hpp"

namespace fdc {

namespace {

// The end of the span that MultipleLinesFind found, read by MultipleLinesReplace.
struct SpanEnd {
    // Set only by a successful MultipleLinesFind. MultipleLinesReplace and the skip loop in
    // MultipleLinesForward read it, so they must follow such a find with the cursor still at the
    // match start.
    long long line = 0;   // 1-based
    long long bytes = 0;  // column right after the match
};
SpanEnd span_end;

std::optional<std::string_view> line_at(const WorkFile::Pass& pass, long long line) {
    return pass.numbered(line);
}

// A prefix test done by searching only the first piece.size() bytes; a hit at 0 means they are
// equal under the `ignore` setting, and an empty piece always matches.
bool starts_with(std::string_view text, std::string_view piece, bool ignore) {
    return piece.empty() || (text.size() >= piece.size() &&
                             find_literal(text.substr(0, piece.size()), piece, 0, ignore) == 0);
}

// The line must be exactly the piece plus its newline, so "abc\n" passes for "abc" but "abcd\n"
// does not.
bool is_whole_line(std::string_view text, std::string_view piece, bool ignore) {
    return text.size() == piece.size() + 1 && text.back() == '\n' && starts_with(text, piece, ignore);
}

// Unlike the forward form's whole-line test, a backward search line may sit anywhere in its line.
bool holds(std::string_view text, std::string_view piece, bool ignore) {
    return piece.empty() || find_literal(text, piece, 0, ignore) != std::string_view::npos;
}

std::string number_text(double n) { return Value::number(n).str(); }

}  // namespace

int MultipleLinesFind(WorkFile& work, std::string_view string, bool ignore) {
    const std::vector<std::string> pieces = split_lines(string);
    // An empty first piece (a text that begins with a newline) matches at the end of a line.
    if (pieces.empty()) return 0;
    const std::size_t n = pieces.size();
    // A line is taken to end with its newline, so the first piece followed by "\n" can only match
    // where the line ends.
    const std::string first_with_newline = pieces[0] + "\n";
    const long long total = static_cast<long long>(work.size());

    const WorkFile::Pass pass(work);
    for (long long s = std::max(work.cursor_line(), 1LL); s <= total; ++s) {
        const std::string_view text = pass.line(static_cast<std::size_t>(s - 1));
        std::size_t from = 0;
        if (s == work.cursor_line())
            from = std::min<std::size_t>(static_cast<std::size_t>(std::max(work.cursor_column(), 0LL)),
                                         text.size());
        const std::size_t at =
            find_literal(text, n == 1 ? pieces[0] : first_with_newline, from, ignore);
        if (at == std::string::npos) continue;
        bool all = true;
        for (std::size_t k = 1; k < n && all; ++k) {
            const auto next = line_at(pass, s + static_cast<long long>(k));
            // Middle pieces must be whole lines and the last piece only has to begin its line. For
            // example, "b\nc\nd" matches the lines "ab", "c", "de" at column 1, ending on line s+2
            // at byte 1.
            all = next && (k + 1 < n ? is_whole_line(*next, pieces[k], ignore)
                                     : starts_with(*next, pieces[k], ignore));
        }
        if (!all) continue;
        work.set_cursor_line(s);
        work.set_cursor_column(static_cast<long long>(at));
        span_end.line = s + static_cast<long long>(n) - 1;
        // For one piece the end is the column after the match; for several it is the last piece's
        // length, counted from the start of the last line.
        span_end.bytes = static_cast<long long>(n == 1 ? at + pieces[0].size() : pieces[n - 1].size());
        return 1;
    }
    return 0;
}

void MultipleLinesReplace(Run& run, std::string_view replacement) {
    std::vector<std::string> fresh = split_lines(replacement);
    // An empty replacement still yields one line, which the prefix and suffix are joined into.
    if (fresh.empty()) fresh.emplace_back();
    for (std::size_t k = 0; k + 1 < fresh.size(); ++k) fresh[k] += '\n';
    const std::size_t inserted_first = fresh.front().size();
    const std::size_t inserted_last = fresh.back().size();

    WorkFile& wf = run.work_file;
    const auto first = static_cast<std::size_t>(run.work_file.cursor_line() - 1);
    const auto last = static_cast<std::size_t>(span_end.line - 1);
    // Prefix and suffix are the untouched text before the match and after its end, clamped to the
    // last line's length.
    const std::string prefix(wf.line_copy(first).substr(0, static_cast<std::size_t>(run.work_file.cursor_column())));
    const std::string suffix(wf.line_copy(last).substr(
        std::min<std::size_t>(static_cast<std::size_t>(span_end.bytes), wf.length(last))));
    fresh.front().insert(0, prefix);
    fresh.back() += suffix;

    // All matched lines are removed and the joined replacement lines go in at the same index, so
    // the cursor line still names the first of them.
    wf.erase_lines(first, last + 1);
    wf.insert_lines(first, fresh);

    const auto len = [](const std::string& s) { return static_cast<long long>(s.size()); };
    const long long suffix_len = len(suffix);
    const long long prefix_len = len(prefix);
    if (fresh.size() == 1) {
        // The cursor lands just after the inserted text. For example, "xaby\n" with "ab" replaced
        // by "Q" gives "xQy\n" and column 4-2=2.
        run.work_file.set_cursor_column(len(fresh[0]) - suffix_len);
        report_positions(run, prefix_len, run.work_file.cursor_column() - 1,
                       static_cast<long long>(inserted_first) - 1);
    } else {
        report_positions(run, prefix_len, len(fresh[0]), len(fresh[0]) - prefix_len);
        for (std::size_t k = 1; k + 1 < fresh.size(); ++k) {
            // Each middle line is reported as wholly new, and the cursor steps onto it.
            run.work_file.set_cursor_line(run.work_file.cursor_line() + 1);
            run.work_file.set_cursor_column(len(fresh[k]));
            report_positions(run, 0, run.work_file.cursor_column(), run.work_file.cursor_column());
        }
        run.work_file.set_cursor_line(run.work_file.cursor_line() + 1);
        run.work_file.set_cursor_column(static_cast<long long>(inserted_last));
        report_positions(run, 0, run.work_file.cursor_column() - 1, run.work_file.cursor_column() - 1);
    }
    // The line count is refreshed from the buffer before all lines are rebuilt, since the number
    // of lines may have changed.
    run.work_file.set_total_lines(static_cast<long long>(wf.size()));
    rebuild_all_lines(run);
}

int MultipleLinesForward(Run& run, std::string_view string, std::string_view replaceWith,
                         std::string_view replaceNum, bool ignore, long long /*numLines*/) {
    Occurrences occ = parse_occurrences(replaceNum);
    // Each skipped match moves the cursor to its end without editing. A skip that finds nothing
    // stops the skipping, and the first replacement then reports 131.
    for (; occ.pass_over > 0; --occ.pass_over) {
        if (!MultipleLinesFind(run.work_file, string, ignore)) break;
        run.work_file.set_cursor_line(span_end.line);
        run.work_file.set_cursor_column(span_end.bytes);
    }
    int made = 0;
    for (; made < occ.count; ++made) {
        // Each search resumes at the cursor the previous replacement left after its inserted text.
        if (!MultipleLinesFind(run.work_file, string, ignore)) {
            // The count reported is the number of replacements not made; for example, 3 asked with
            // 1 done gives "2". The call returns 0 even though some edits stayed.
            ReturnFatal(run, kStopIfNoReturn, 131, number_text(occ.count - made), string);
            return 0;
        }
        clear_match_fail();
        MultipleLinesReplace(run, replaceWith);
    }
    return made;
}

int MultipleLinesBack(Run& run, std::string_view string, std::string_view replaceWith,
                      std::string_view replaceNum, bool ignore, long long /*numLines*/) {
    const std::vector<std::string> search = split_lines(string);
    const std::vector<std::string> repl = split_lines(replaceWith);
    // An empty search text or an empty first search line returns 0 without any report.
    if (search.empty() || search[0].empty()) return 0;
    const auto n = static_cast<long long>(search.size());
    const auto m = static_cast<long long>(repl.size());
    const long long start_line = run.work_file.cursor_line();
    const long long start_col = run.work_file.cursor_column();

    // The first line of the next set of lines that holds the search lines, searched backward
    // from the cursor; a candidate whose following lines do not match gives way to an
    // earlier one. 0 when none is left (131 reported).
    bool exhausted = false;
    auto locate = [&]() -> long long {
        while (!exhausted) {
            // When BackwardFind finds nothing, locate returns 0 without reporting 131 here.
            if (!BackwardFind(run, search[0], ignore, 1, 0)) return 0;
            const long long found = run.work_file.cursor_line();
            bool all = true;
            const WorkFile::Pass pass(run.work_file);
            for (long long k = 1; k < n && all; ++k) {
                const auto next = line_at(pass, found + k);
                all = next && holds(*next, search[static_cast<std::size_t>(k)], ignore);
            }
            if (all) return found;
            if (found <= 1) break;
            run.work_file.set_cursor_line(found - 1);
            run.work_file.set_cursor_column(0);
        }
        ReturnFatal(run, kStopIfNoReturn, 131, "1", search[0]);
        return 0;
    };
    // Continues the search on the lines before `line`.
    auto go_before = [&](long long line) {
        exhausted = line <= 1;
        run.work_file.set_cursor_line(line - 1);
        run.work_file.set_cursor_column(0);
    };

    WorkFile& wf = run.work_file;
    auto edit = [&](long long first) {
        long long col = 0;
        const long long edited = std::min(m, n);
        for (long long k = 0; k < edited; ++k) {
            const auto line_index = static_cast<std::size_t>(first + k - 1);
            std::string text = wf.line_copy(line_index);
            const std::string& piece = search[static_cast<std::size_t>(k)];
            // The last search line also takes every extra replacement line, joined by newlines, so
            // m > n adds text inside that one line.
            std::string with = repl[static_cast<std::size_t>(k)];
            if (k == n - 1) {
                for (long long extra = n; extra < m; ++extra)
                    with += "\n" + repl[static_cast<std::size_t>(extra)];
            }
            // Only the first occurrence in each line is replaced, and an empty piece inserts at
            // column 0.
            const std::size_t at = piece.empty() ? 0 : find_literal(text, piece, 0, ignore);
            text.replace(at, piece.size(), with);
            end_with_newline(text);
            wf.set_line(line_index, text);
            col = static_cast<long long>(at + with.size());
        }
        // Search lines that have no replacement line are emptied, not removed.
        for (long long k = edited; k < n; ++k) wf.set_line(static_cast<std::size_t>(first + k - 1), "");
        // With at least as many replacement lines as search lines, the cursor goes after the text
        // inserted on the last search line. The range reports the extra line count when m > n.
        if (m >= n) {
            run.work_file.set_cursor_line(first + n - 1);
            run.work_file.set_cursor_column(col);
            const long long last = first + m - 1;
            if (m == n)
                report_range(run, "LINE/" + std::to_string(first), "LINE/" + std::to_string(last));
            else
                report_range(run, "LINE/" + std::to_string(first), "LINE/" + std::to_string(last),
                             std::to_string(m - n));
            // When make_lines_whole returns true, the rebuild below is skipped.
            if (make_lines_whole(run, static_cast<std::size_t>(run.work_file.cursor_line() - 1),
                                 static_cast<std::size_t>(run.work_file.cursor_line() - 1))) {
                return;
            }
        } else {
            run.work_file.set_cursor_line(m > 0 ? first + m - 1 : first);
            run.work_file.set_cursor_column(m > 0 ? col : 0);
            report_range(run, "LINE/" + std::to_string(first + m - 1), "LINE/" + std::to_string(first),
                         std::to_string(-(n - m)));
        }
        rebuild_all_lines(run);
    };

    Occurrences occ = parse_occurrences(replaceNum);
    for (; occ.pass_over > 0; --occ.pass_over) {
        const long long found = locate();
        if (!found) {
            // A failed skip puts the cursor back where the command started and reports no
            // replacements.
            run.work_file.set_cursor_line(start_line);
            run.work_file.set_cursor_column(start_col);
            return 0;
        }
        go_before(found);
    }
    long long made = 0;
    long long last_found = 0;
    long long end_line = start_line;
    long long end_col = start_col;
    for (double left = occ.count; left > 0; left -= 1) {
        // Each later search starts above the previous match, so edited lines are never searched
        // again.
        if (made > 0) go_before(last_found);
        const long long found = locate();
        if (!found) break;
        edit(found);
        ++made;
        last_found = found;
        // The cursor after the last edit is saved because locate moves the cursor while searching.
        end_line = run.work_file.cursor_line();
        end_col = run.work_file.cursor_column();
    }
    run.work_file.set_cursor_line(end_line);
    run.work_file.set_cursor_column(end_col);
    // Making fewer replacements than asked returns 0 even though the edits made stay; a count of 0
    // also returns 0.
    if (made < occ.count) return 0;
    return made > 0 ? 1 : 0;
}

}  // namespace fdc
