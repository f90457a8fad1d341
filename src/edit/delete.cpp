// The forms of the `delete` command, the column delete and the word delete.
#include "edit/delete.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/line_text.hpp"
#include "edit/edit_support.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {

namespace {

// Reports error 198 with the text and the argument. ReturnFatal with kStopAlways is expected not
// to return, and the throw keeps the [[noreturn]] promise if it does.
[[noreturn]] void refuse(Run& run, std::string_view text, std::string_view argument) {
    ReturnFatal(run, kStopAlways, 198, std::string(text) + std::string(argument) + "\n");
    throw std::logic_error("ReturnFatal returned in stop mode 1");
}

[[noreturn]] void invalid_command(Run& run, std::string_view argument) {
    refuse(run, "Invalid delete command found: delete ", argument);
}

// "touched" is false when the column lies beyond the line, so that line adds nothing to the
// report.
struct ColumnCut {
    bool touched = false;
    long long end_amount = 0;  // what the line adds to (first line) or takes from the end
    long long removed = 0;     // what the line adds to the negated total
};

// One line of a column delete; a missing line is created empty.
ColumnCut cut_columns(WorkFile& wf, std::size_t index, long long column, long long width) {
    // Lines up to this index are created first, so line_copy and set_line always find it.
    wf.pad_to(index + 1);
    std::string line = wf.line_copy(index);
    const long long len = static_cast<long long>(line.size());
    ColumnCut cut;
    // The cut fits inside the line, whose length includes its newline. For example, "abcdef\n"
    // with column 2 and width 3 becomes "abf\n", with end_amount 4 and removed 3.
    if (column + width <= len) {
        line.erase(static_cast<std::size_t>(column), static_cast<std::size_t>(width));
        cut = {true, column + width - 1, width};
    } else if (column <= len) {
        line.erase(static_cast<std::size_t>(column));
        cut = {true, len + column, len};
    }
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    wf.set_line(index, line);
    return cut;
}

void DeleteColumns(Run& run, std::string_view argument, const Value& c, const Value& w,
                   const Value& l) {
    const long long column = truncated_count(c);
    const long long width = truncated_count(w);
    const long long lines = truncated_count(l);
    // The line model has no negative columns.
    if (column < 0 || width < 0 || lines < 0) invalid_command(run, argument);

    // This is the zero-based index of the cursor line.
    const std::size_t first = static_cast<std::size_t>(run.work_file.cursor_line() - 1);
    // Lines past the end of the file are created empty: as many as a move may add.
    const long long existing = static_cast<long long>(run.work_file.size()) - static_cast<long long>(first);
    if (lines - existing > kMaxPadLines) {
        ReturnFatal(run, kStopForced, 129,
                    "delete " + std::string(trim_both(argument)) + "\n A delete may add at most " +
                        std::to_string(kMaxPadLines) + " lines");
        return;
    }
    bool any = false;
    long long start = 0, end = 0, added = 0;
    // The first touched line sets start and end. Each later touched line subtracts its end_amount
    // from end. Every touched line lowers added by what it removed. If no line is touched, all
    // three stay 0.
    for (long long k = 0; k < lines; ++k) {
        ColumnCut cut = cut_columns(run.work_file, first + static_cast<std::size_t>(k), column, width);
        if (!cut.touched) continue;
        if (!any) {
            start = column;
            end = cut.end_amount;
            any = true;
        } else {
            end -= cut.end_amount;
        }
        added -= cut.removed;
    }
    report_positions(run, start, end, added);
    bring_in_step(run);
}

}  // namespace

void Delete(Run& run, std::string_view argument) {
    // Order matters. column_one must match to the end, so a row with "lines" reaches column_lines.
    // word_range comes before word_one, because word_one has no end anchor and would read "word
    // from 1 to 3" as word "from".
    static const Pattern line_one(R"(^\s*line\s+(\$?\S+)\s*$)");
    static const Pattern line_range(R"(^\s*line\s+from\s+(\$?\S+)\s+to\s+(\$?\S+)\s*$)");
    static const Pattern column_one(R"(^\s*column\s+(\$?\S+)\s+width\s+(\$?\S+)\s*$)");
    static const Pattern column_lines(
        R"(^\s*column\s+(\$?\S+)\s+width\s+(\$?\S+)\s+lines\s+(\$?\S+)\s*$)");
    static const Pattern word_range(R"(^\s*word\s+from\s+(\$?\S+)\s+to\s+(\$?\S+)\s*$)");
    static const Pattern word_one(R"(^\s*word\s+(\$?\S+))");
    static const Pattern byte_range(R"(^\s*from\s+(\$?\S+)\s+to\s+(\$?\S+)\s*$)");

    // Each captured token is resolved through SVGet, so a number may also be given as a $
    // variable.
    auto value = [&run](const Match& m, std::size_t g) { return SVGet(run, m.group(g)); };

    if (Match m = line_one.match(argument)) {
        Value n = value(m, 1);
        DeleteLines(run, n, n, 1);
    } else if (Match m = line_range.match(argument)) {
        Value a = value(m, 1);
        Value b = value(m, 2);
        DeleteLines(run, a, b, 1);
    } else if (Match m = column_one.match(argument)) {
        Value c = value(m, 1);
        Value w = value(m, 2);
        DeleteColumns(run, argument, c, w, Value::integer(1));
    } else if (Match m = column_lines.match(argument)) {
        Value c = value(m, 1);
        Value w = value(m, 2);
        Value l = value(m, 3);
        DeleteColumns(run, argument, c, w, l);
    } else if (Match m = word_range.match(argument)) {
        Value a = value(m, 1);
        Value b = value(m, 2);
        // Word numbers below 1 name no word.
        if (a.num() > b.num() || a.num() < 1) refuse(run, "Invalid word range: delete ", argument);
        // For example, a = 2 and b = 4 delete word 2 three times.
        const long long times = a.num() == b.num() ? 1 : truncated_count(b) - truncated_count(a) + 1;
        // The later words move up into word A's place.
        for (long long i = 0; i < times; ++i) DeleteWord(run, a);
    } else if (Match m = word_one.match(argument)) {
        Value n = value(m, 1);
        if (n.num() < 1) invalid_command(run, argument);
        DeleteWord(run, n);
    } else if (Match m = byte_range.match(argument)) {
        Value a = value(m, 1);
        Value b = value(m, 2);
        DeleteBytes(run, a, b);
    } else {
        invalid_command(run, argument);
    }
}

void DeleteWord(Run& run, const Value& number) {
    const long long n = truncated_count(number);
    const std::size_t index = static_cast<std::size_t>(run.work_file.cursor_line() - 1);
    // A cursor line past the end of the file counts as an empty line, which holds no word.
    const std::string line = index < run.work_file.size() ? run.work_file.line_copy(index) : "";
    // Words are counted from the cursor on, so the text before it is kept as it is.
    const std::size_t column =
        std::min(static_cast<std::size_t>(run.work_file.cursor_column()), line.size());
    const std::string_view rest = std::string_view(line).substr(column);

    // The words: what each match of [$_g_Delim]*([^$_g_Delim]+) takes as its group, as
    // (start, length).
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t from = delimiter_span(run.work_file, rest, 0, true); from < rest.size();) {
        const std::size_t taken = delimiter_span(run.work_file, rest, from, false);
        words.emplace_back(from, taken);
        from += taken;
        from += delimiter_span(run.work_file, rest, from, true);
    }
    const long long count = static_cast<long long>(words.size());
    // Error 213 is reported with the line, the number of words found and the requested number.
    if (n > count || n < 1) {
        ReturnFatal(run, kStopAlways, 213, line, std::to_string(count), number.str());
        return;
    }
    const auto& word = words[static_cast<std::size_t>(n - 1)];
    const std::size_t at = column + word.first;
    const long long length = static_cast<long long>(word.second);
    std::string changed = line;
    changed.erase(at, static_cast<std::size_t>(length));
    // For example, "ab cd ef\n" with the cursor at column 0 and n = 2 loses "cd" at 3. This
    // reports 3, 4 and -2.
    report_positions(run, static_cast<long long>(at), static_cast<long long>(at) + length - 1,
                  -length);

    // ^[$_g_Delim]+$, the newline always being a delimiter.
    if (!changed.empty() && delimiter_span(run.work_file, changed, 0, true) == changed.size()) {
        Value here = Value::integer(run.work_file.cursor_line());
        DeleteLines(run, here, here);
        return;
    }
    run.work_file.set_line(index, changed);
    bring_in_step(run);
}

}  // namespace fdc
