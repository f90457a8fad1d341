// The single-line replace forms: the next occurrences after the cursor, the previous ones,
// and every occurrence of the file.
#include <string>
#include <vector>

#include "replace/replace.hpp"
#include "replace/replace_support.hpp"
#include "run/run.hpp"
#include "search/line_skip.hpp"
#include "moves/load.hpp"

namespace fdc {

namespace {

// Stores an examined line back: it must end with a newline; other code learns it changed.
// `was` is the line's text as it stands. The table learns of a newline added.
void store_examined(Run& run, long long line, std::string_view was, std::string text) {
    // Whether the text arrived with its newline is read before end_with_newline adds one; only an
    // added newline grows the line by one byte, which RecomputePosition is told as a shift of 1
    // after line - 1.
    const bool ended = !text.empty() && text.back() == '\n';
    end_with_newline(text);
    // An examined line whose text comes out unchanged is not written back.
    if (was != text) run.work_file.set_line(static_cast<std::size_t>(line - 1), text);
    if (!ended) RecomputePosition(run, 1, line - 1);
}

// Examined lines without a replacement gain their newline only once the replace has replaced
// something: a replace that finds nothing leaves the file as it was.
class NewlinesOwed {
public:
    // Lines are recorded in the order examined; a line is owed only when it lacks its final
    // newline and was not rewritten through store_examined.
    void owe(long long line) { lines_.push_back(line); }
    void pay(Run& run, bool replaced) {
        // When nothing was found no owed line is touched, so the file stays as it was.
        if (!replaced) return;
        for (const long long line : lines_) {
            const auto index = static_cast<std::size_t>(line - 1);
            // Each owed line gains one byte, so the position table shifts by one after it.
            run.work_file.set_line(index, run.work_file.line_copy(index) + '\n');
            RecomputePosition(run, 1, line - 1);
        }
    }

private:
    std::vector<long long> lines_;
};

}  // namespace

// Replaces, from the cursor on, the occurrences named by replaceNum: parse_occurrences turns "2 4"
// into pass_over 1 and count 3, so the first occurrence met is kept and the next three are
// replaced, while a plain "2" replaces the next two. Lines examined along the way but not
// rewritten get their newline through NewlinesOwed.
int ReplaceForward(Run& run, std::string_view string, std::string_view replaceWith,
                   std::string_view replaceNum, bool ignore) {
    Occurrences occ = parse_occurrences(replaceNum);
    // Leaves before any change when the cursor's line is outside the file or the search is empty,
    // so nothing is owed.
    if (!line_in_array(run.work_file, run.work_file.cursor_line()) || string.empty()) return 0;

    // The length change of each replacement: "ab" replaced by "xyz" gives d = 1, handed to
    // RecomputePosition and report_positions.
    const long long d = static_cast<long long>(replaceWith.size()) -
                        static_cast<long long>(string.size());
    const long long total = static_cast<long long>(run.work_file.size());
    const long long first_line = run.work_file.cursor_line();
    bool replaced = false;
    // After the cursor's line, the lines without an occurrence are passed over in stretches.
    const bool skipping = string.find('\n') == std::string_view::npos && occ.count > 0;
    const LiteralSearcher searcher(string, ignore);
    LineSkip skip;
    NewlinesOwed owed;
    bool replaced_here = false;
    const WorkFile::Pass pass(run.work_file);
    for (long long line = first_line; line <= total; ++line) {
        // next_line_to_examine returns a zero-based index; the + 1 turns it back into a line
        // number.
        if (skipping && line > first_line) {
            line = static_cast<long long>(next_line_to_examine(run.work_file, searcher, static_cast<std::size_t>(line - 1),
                                                               static_cast<std::size_t>(total), skip)) + 1;
        }
        const std::string_view slot = pass.line(static_cast<std::size_t>(line - 1));
        if (slot.empty()) continue;  // a hole
        std::size_t pos = 0;
        // Only on the cursor's line does the search start at the cursor column, clamped to the
        // line's length; the text before it is copied unchanged.
        if (line == first_line)
            pos = std::min<std::size_t>(static_cast<std::size_t>(run.work_file.cursor_column()), slot.size());
        if (find_literal(slot, string, pos, ignore) == std::string::npos) {
            if (slot.back() != '\n') owed.owe(line);  // an examined line gains its final newline
            if (occ.count <= 0) break;
            continue;
        }
        // The line's view stays valid until the pass reads again.
        const std::string_view text = slot;
        replaced_here = false;
        std::string out;
        out.reserve(text.size() + (d > 0 ? static_cast<std::size_t>(d) : 0) + 1);
        out.append(text.substr(0, pos));
        bool reached_zero = false;
        for (std::size_t at; (at = find_literal(text, string, pos, ignore)) != std::string::npos;) {
            out.append(text.substr(pos, at - pos));
            pos = at + string.size();
            // Passed-over occurrences are copied from the line as they stand, so with ignore their
            // letters keep their case.
            if (occ.pass_over > 0) {
                --occ.pass_over;
                out.append(text.substr(at, string.size()));
                continue;
            }
            out.append(replaceWith);
            // The cursor goes just after the inserted text: in "a-b" with "-" replaced by "==",
            // out is "a==", the cursor column 3 and the reported span columns 1 to 2.
            run.work_file.set_cursor_line(line);
            run.work_file.set_cursor_column(static_cast<long long>(out.size()));
            report_positions(run, run.work_file.cursor_column() - static_cast<long long>(replaceWith.size()),
                           run.work_file.cursor_column() - 1, d);
            RecomputePosition(run, d);
            replaced = replaced_here = true;
            occ.count -= 1;
            // A count that reaches zero stops at once; the rest of the line is then copied
            // unsearched.
            if (occ.count == 0) {
                reached_zero = true;
                break;
            }
        }
        out.append(text.substr(pos));
        if (replaced_here) {
            // store_examined adds the final newline when it is missing and tells the table.
            store_examined(run, line, text, std::move(out));
        } else if (text.back() != '\n') {
            owed.owe(line);  // only passed over
        }
        if (reached_zero || occ.count <= 0) break;
    }
    owed.pay(run, replaced);
    return replaced ? 1 : 0;
}

// Searches leftwards by reversing the examined text, the search and the replacement, so
// find_literal's first hit is the occurrence nearest the cursor: "abab" reversed is "baba", and
// needle "ba" found at 0 is the rightmost "ab".
int ReplaceBackward(Run& run, std::string_view string, std::string_view replaceWith,
                    std::string_view replaceNum, bool ignore) {
    Occurrences occ = parse_occurrences(replaceNum);
    if (string.empty()) return 0;

    const WorkFile::Pass pass(run.work_file);
    long long line = run.work_file.cursor_line();
    std::string examined;
    std::string aside;
    // On a line inside the file only the text left of the cursor is searched; the right part is
    // kept aside and rejoined unchanged.
    if (line_in_array(run.work_file, line)) {
        const std::string_view text = pass.line(static_cast<std::size_t>(line - 1));
        const std::size_t col =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(run.work_file.cursor_column(), 0LL)),
                                  text.size());
        examined = text.substr(0, col);
        aside = text.substr(col);
    } else {
        // A cursor past the end starts at the last line; with no line before it there is nothing
        // to search.
        if (line <= 1) return 0;
        line = std::min<long long>(line - 1, static_cast<long long>(run.work_file.size()));
        examined = pass.line(static_cast<std::size_t>(line - 1));
    }

    const long long d = static_cast<long long>(replaceWith.size()) -
                        static_cast<long long>(string.size());
    const std::string needle = reversed(string);
    const std::string inserted = reversed(replaceWith);
    bool replaced = false;
    NewlinesOwed owed;
    while (true) {
        const bool hole = examined.empty() && aside.empty();
        if (!hole) {
            const std::string text = reversed(examined);
            bool replaced_here = false;
            std::string out;
            std::size_t pos = 0;
            bool reached_zero = false;
            for (std::size_t at; (at = find_literal(text, needle, pos, ignore)) != std::string::npos;) {
                out.append(text, pos, at - pos);
                pos = at + needle.size();
                if (occ.pass_over > 0) {
                    --occ.pass_over;
                    out.append(text, at, needle.size());
                    continue;
                }
                out.append(inserted);
                // Left of the inserted text lies the part not yet searched.
                const long long first_col = static_cast<long long>(text.size() - pos);
                run.work_file.set_cursor_line(line);
                run.work_file.set_cursor_column(first_col + static_cast<long long>(replaceWith.size()));
                RecomputePosition(run, d);
                report_positions(run, first_col, run.work_file.cursor_column() - 1, d);
                replaced = replaced_here = true;
                occ.count -= 1;
                if (occ.count == 0) {
                    reached_zero = true;
                    break;
                }
            }
            out.append(text, pos, std::string::npos);
            const std::string_view was = pass.line(static_cast<std::size_t>(line - 1));
            if (replaced_here) {
                // The replaced part is reversed back and the untouched right part rejoined.
                store_examined(run, line, was, reversed(out) + aside);
            } else if (!was.empty() && was.back() != '\n') {
                owed.owe(line);
            }
            if (reached_zero || occ.count <= 0) break;
        }
        if (--line < 1) break;
        // Lines without an occurrence are only examined, which gives them their final newline:
        // no copy of them is reversed.
        for (; occ.count > 0 && line >= 1; --line) {
            const std::string_view text = pass.line(static_cast<std::size_t>(line - 1));
            if (text.empty()) continue;  // a hole
            // The first earlier line with an occurrence ends the scan and is then searched in
            // whole, with nothing kept aside.
            if (find_literal(text, string, 0, ignore) != std::string::npos) break;
            if (text.back() != '\n') owed.owe(line);
        }
        if (line < 1) break;
        examined = pass.line(static_cast<std::size_t>(line - 1));
        aside.clear();
    }
    owed.pay(run, replaced);
    return replaced ? 1 : 0;
}

// Replaces every occurrence in every line with no count; the cursor ends after the last inserted
// text, or for backward at the start of the first, and a search that finds nothing restores the
// cursor.
int ReplaceAll(Run& run, std::string_view find, std::string_view replace, bool ignoreSwitch,
               bool backward) {
    const long long start_line = run.work_file.cursor_line();
    const long long start_col = run.work_file.cursor_column();
    const long long d = static_cast<long long>(replace.size()) - static_cast<long long>(find.size());
    long long first_line = 0;
    long long first_col = 0;
    std::size_t first_index = std::string::npos;
    std::size_t last_index = 0;
    WorkFile& wf = run.work_file;
    const bool skipping = find.find('\n') == std::string_view::npos;
    const LiteralSearcher searcher(find, ignoreSwitch);
    LineSkip skip;
    std::vector<std::size_t> lost_newline;  // lines whose final newline was replaced away
    const WorkFile::Pass pass(wf);
    // An empty search runs no line and so returns 0.
    for (std::size_t i = 0; i < wf.size() && !find.empty(); ++i) {
        if (skipping) i = next_line_to_examine(wf, searcher, i, wf.size(), skip);
        const std::string_view text = pass.line(i);
        std::size_t at = find_literal(text, find, 0, ignoreSwitch);
        if (at == std::string::npos) continue;
        std::string out;
        std::size_t pos = 0;
        for (; at != std::string::npos; at = find_literal(text, find, pos, ignoreSwitch)) {
            out.append(text, pos, at - pos);
            out.append(replace);
            pos = at + find.size();
            run.work_file.set_cursor_line(static_cast<long long>(i) + 1);
            run.work_file.set_cursor_column(static_cast<long long>(out.size()));
            const long long inserted_at = run.work_file.cursor_column() - static_cast<long long>(replace.size());
            report_positions(run, inserted_at, run.work_file.cursor_column() - 1, d);
            if (first_line == 0) {
                first_line = run.work_file.cursor_line();
                first_col = inserted_at;
            }
        }
        out.append(text, pos, std::string::npos);
        // Indexes are pushed in rising order, which the binary search in make_lines_whole needs.
        if (text.ends_with('\n') && !out.ends_with('\n')) lost_newline.push_back(i);
        wf.set_line(i, out);
        if (first_index == std::string::npos) first_index = i;
        last_index = i;
    }

    if (first_index == std::string::npos) {
        run.work_file.set_cursor_line(start_line);
        run.work_file.set_cursor_column(start_col);
        store_file_end(run);
        return 0;
    }
    if (backward) {
        run.work_file.set_cursor_line(first_line);
        run.work_file.set_cursor_column(first_col);
    }
    // New lines inside one element, or a newline replaced away, make lines whole again.
    if (!make_lines_whole(run, first_index, last_index, lost_newline)) {
        // make_lines_whole rebuilds the table itself when it recuts; otherwise only a change of
        // length needs a rebuild.
        if (d != 0) rebuild_all_lines(run);
        store_file_end(run);
    }
    return 1;
}

}  // namespace fdc
