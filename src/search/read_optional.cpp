// The optional forms of read: N words ("by"), a column block ("at column ... width ...
// lines ...") and a byte range ("from ... to ..."). Each stays inside the working file: a
// read that would run past its end reports 196 and leaves the cursor where it was.
#include <algorithm>
#include <string>
#include <vector>

#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "search/read.hpp"
#include "search/read_parts.hpp"
#include "search/text_scan.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"

namespace fdc {
namespace {

// The message text that goes with each condition this file reports: the keyword and the optional
// form as written.
std::string read_text(std::string_view rest) { return "read " + std::string(rest); }

// Read returns as soon as it sees this flag, so nothing is stored and no debug data is shown.
ReadOutcome reported() {
    ReadOutcome out;
    out.reported = true;
    return out;
}

// Callers pass the position the read began from, so the cursor goes back there before 196 is
// reported under kStopIfNoReturn.
ReadOutcome ran_out(Run& run, std::string_view rest, long long line, long long column) {
    run.work_file.set_cursor_line(line);
    run.work_file.set_cursor_column(column);
    ReturnFatal(run, kStopIfNoReturn, 196, read_text(rest));
    return reported();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Pieces are joined by single spaces and quoted only when there are several: {"ab", "cd"} gives
// "\"ab cd\"", and {"ab"} gives "ab".
std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += ' ';
        out += pieces[i];
    }
    return pieces.size() > 1 ? quoted(out) : out;
}

// The count is taken as written, or through SVGetText when it holds a "$". It must be digits only,
// or 211 is reported. A count of 0 gives empty text, which Read then reports as 212.
ReadOutcome read_words(Run& run, std::string_view rest, const std::string& token) {
    const std::string value = token.find('$') != std::string::npos ? SVGetText(run, token) : token;
    std::optional<long long> wanted = digits_value(value);
    if (!wanted) {
        ReturnFatal(run, kStopAlways, 211, read_text(rest), token, value);
        return reported();
    }
    ReadOutcome out;
    std::vector<std::string> words;
    long long left = *wanted;
    if (left == 0) {
        out.text = "";
        return out;
    }
    // The start is kept so that running past the last scannable line can put the cursor back.
    const long long start_line = run.work_file.cursor_line();
    const long long start_column = run.work_file.cursor_column();
    const Delimiters delims = delimiters(run.work_file);
    // Lines past scan_lines are never read, so file_line below always finds the line it is given.
    const long long last = scan_lines(run.work_file);
    const WorkFile::Pass pass(run.work_file);
    for (long long n = start_line;; ++n) {
        if (n > last) return ran_out(run, rest, start_line, start_column);
        std::string_view line = *file_line(pass, n);
        // Only the cursor's own line starts at the cursor, with the column clamped to the line's
        // length. Each later line starts at column 0.
        std::size_t p = n == start_line ? std::min<std::size_t>(start_column, line.size()) : 0;
        // A first of -1 means no word has been found on this line yet. after_last is the column
        // just past the latest word.
        long long first = -1;
        long long after_last = 0;
        while (left > 0) {
            p = delims.skip_delims(line, p);
            if (p >= line.size()) break;
            std::size_t end = delims.skip_word(line, p);
            words.emplace_back(line.substr(p, end - p));
            if (first < 0) first = static_cast<long long>(p);
            after_last = static_cast<long long>(end);
            p = end;
            --left;
        }
        run.work_file.set_cursor_line(n);
        // The cursor is left just past the last word, and the affected span covers only the final
        // line. Its end is after_last itself, not one less as in the other reads.
        if (left == 0) {
            run.work_file.set_cursor_column(after_last);
            out.affect_start = first;
            out.affect_end = after_last;
            break;
        }
        // A line that gave some words but not all of them has its span reported before the scan
        // moves on. For example, with three words wanted and two on the cursor's line, those two
        // are reported and the third comes from the next line.
        if (first >= 0) report_positions(run, first, after_last);
        run.work_file.set_cursor_line(n + 1);
        run.work_file.set_cursor_column(0);
    }
    out.text = joined(words);
    return out;
}

// Resolves C, W or L of a column block; 211 when it is not a whole number.
std::optional<long long> block_number(Run& run, std::string_view rest, std::string_view token) {
    // Even a literal is resolved through SVGetText, and the result must be digits only.
    std::optional<long long> n = digits_value(SVGetText(run, token));
    if (!n) ReturnFatal(run, kStopAlways, 211, read_text(rest));
    return n;
}

ReadOutcome read_block(Run& run, std::string_view rest, const Match& m) {
    std::optional<long long> column = block_number(run, rest, m.group(1));
    if (!column) return reported();
    std::optional<long long> width = block_number(run, rest, m.group(2));
    if (!width) return reported();
    std::optional<long long> lines = block_number(run, rest, m.group(3));
    if (!lines) return reported();
    ReadOutcome out;
    // Zero lines gives empty text, which Read reports as 212.
    if (*lines == 0) {
        out.text = "";
        return out;
    }
    // Compared without adding, so a huge count cannot wrap past the test.
    if (*lines - 1 > scan_lines(run.work_file) - run.work_file.cursor_line()) {
        // Nothing has moved yet, so the current position is the one to restore.
        return ran_out(run, rest, run.work_file.cursor_line(), run.work_file.cursor_column());
    }
    // The cursor ends at C + W: a column no line can reach is refused before it wraps.
    if (*width > kMaxCursorColumn - *column) {
        ReturnFatal(run, kStopAlways, 129, read_text(rest));
        return reported();
    }
    std::vector<std::string> pieces;
    const WorkFile::Pass pass(run.work_file);
    for (long long i = 0; i < *lines; ++i) {
        // The line check above keeps every line number in this loop at most scan_lines.
        const std::string_view line = *file_line(pass, run.work_file.cursor_line());
        // substr stops at the line's end, so a short line gives fewer than W bytes. A line that
        // ends at or before column C gives an empty piece.
        if (*column < static_cast<long long>(line.size())) {
            pieces.emplace_back(line.substr(static_cast<std::size_t>(*column),
                                         static_cast<std::size_t>(*width)));
        } else {
            pieces.emplace_back();
        }
        // Every line but the last has its span reported before the cursor steps down. For example,
        // C=4, W=3, L=2 leaves the cursor one line down at column 7, with the span 4 to 7.
        if (i + 1 < *lines) {
            report_positions(run, *column, *column + *width);
            run.work_file.set_cursor_line(run.work_file.cursor_line() + 1);
        }
    }
    run.work_file.set_cursor_column(*column + *width);
    out.affect_start = *column;
    out.affect_end = *column + *width;
    out.text = joined(pieces);
    return out;
}

// Resolves P1 or P2 of a byte range; 211 when it is not a whole number.
std::optional<long long> range_position(Run& run, std::string_view rest, std::string_view token,
                                        const std::string& value) {
    std::optional<long long> n = digits_value(value);
    if (!n) ReturnFatal(run, kStopAlways, 211, read_text(rest), token, value);
    return n;
}

ReadOutcome read_range(Run& run, std::string_view rest, const Match& m) {
    const std::string from_value = SVGetText(run, m.group(1));
    const std::string to_value = SVGetText(run, m.group(2));
    // This is a numeric test made before the digits test, so "0" or "-1" gives 129 rather than
    // 211.
    if (Value::text(from_value).num() < 1) {
        ReturnFatal(run, kStopAlways, 129, read_text(rest));
        return reported();
    }
    std::optional<long long> from = range_position(run, rest, m.group(1), from_value);
    if (!from) return reported();
    std::optional<long long> to = range_position(run, rest, m.group(2), to_value);
    if (!to) return reported();
    // Equal positions pass this test and read nothing. The text is then the two quote marks, which
    // is not empty, so Read stores it.
    if (*to < *from) {
        ReturnFatal(run, kStopAlways, 129, read_text(rest));
        return reported();
    }
    const long long line0 = run.work_file.cursor_line();
    const long long column0 = run.work_file.cursor_column();
    // File_End is compared as a number, and the range ends before `to`: from 5 to 8 reads bytes 5,
    // 6 and 7, so only byte 7 must lie within File_End.
    const double file_end = SVGet(run, "File_End").num();
    if (static_cast<double>(*from) > file_end) {
        // The move is made only for the condition it reports; the cursor is then put back where
        // the read began.
        movetoAbsolute(run, std::string_view(from_value));  // reports 129
        run.work_file.set_cursor_line(line0);
        run.work_file.set_cursor_column(column0);
        return reported();
    }
    if (static_cast<double>(*to - 1) > file_end) return ran_out(run, rest, line0, column0);
    movetoAbsolute(run, std::string_view(from_value));

    ReadOutcome out;
    std::string text;
    long long left = *to - *from;
    out.affect_start = out.affect_end = run.work_file.cursor_column();
    const WorkFile::Pass pass(run.work_file);
    while (left > 0) {
        const auto line = file_line(pass, run.work_file.cursor_line());
        if (!line) break;
        // The column is clamped to the line, and at most the rest of the line or the bytes still
        // wanted are taken, whichever is fewer.
        const auto col = static_cast<std::size_t>(std::min<long long>(run.work_file.cursor_column(),
                                                                      line->size()));
        const auto take = static_cast<std::size_t>(std::min<long long>(
            static_cast<long long>(line->size() - col), left));
        text.append(*line, col, take);
        left -= static_cast<long long>(take);
        run.work_file.set_cursor_column(static_cast<long long>(col + take));
        out.affect_start = static_cast<long long>(col);
        out.affect_end = run.work_file.cursor_column() - 1;
        if (left == 0) break;
        // A trailing newline is left out of the span reported for a line that was crossed.
        const long long end = take > 0 && (*line)[col + take - 1] == '\n' ? out.affect_end - 1
                                                                         : out.affect_end;
        run.work_file.set_cursor_line(run.work_file.cursor_line() + 1);
        run.work_file.set_cursor_column(0);
        if (end > out.affect_start) report_positions(run, out.affect_start, end);
    }
    // The range is always quoted, even when it lies within one line.
    out.text = quoted(text);
    return out;
}

}  // namespace

// The forms are tried as by, block, then range. The by and range patterns must reach the end of
// the text, while the block pattern ignores anything after it. No match gives an outcome with no
// text, which Read reports as 212.
ReadOutcome optional_read(Run& run, std::string_view rest) {
    static const Pattern by(R"(^\s*by\s+(\$?\S+)\s*$)");
    static const Pattern block(
        R"(^\s*at\s+column\s+(\$?\S+)\s+width\s+(\$?\S+)\s+lines\s+(\$?\S+)\s*)");
    static const Pattern range(R"(^\s*from\s+(\$?\S+)\s+to\s+(\$?\S+)\s*$)");
    if (Match m = by.match(rest)) return read_words(run, rest, std::string(m.group(1)));
    if (Match m = block.match(rest)) return read_block(run, rest, m);
    if (Match m = range.match(rest)) return read_range(run, rest, m);
    return ReadOutcome{};
}

// Only the text is kept, so a failed form and a reported condition both give no value.
std::optional<std::string> OptionalRead(Run& run, std::string_view readArgs) {
    return optional_read(run, readArgs).text;
}

}  // namespace fdc
