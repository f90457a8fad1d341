// Line and column moves, with the lines and blanks an input parse adds past the end.
#include <string>

#include "embed/shared_vars.hpp"
#include "embed/value.hpp"
#include "results/status.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"
#include "moves/moveto_args.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

// Only an input parse adds lines or blanks past the end; any other parse type refuses or stops
// there.
bool input_parse(const RunOptions& options) { return options.parse_type == ParseType::input; }

// The lines a move adds come after the last one: a last line without its newline gets it
// first, or the first added line would run on from it.
void end_last_line(Run& run) {
    WorkFile& wf = run.work_file;
    const long long total = wf.total_lines();
    // Nothing to do when the counted lines are none or more than the lines held.
    if (total < 1 || static_cast<std::size_t>(total) > wf.size()) return;
    const auto index = static_cast<std::size_t>(total - 1);
    std::string line = wf.line_copy(index);
    // An empty line or one already ending in a newline is left as it is.
    if (line.empty() || line.back() == '\n') return;
    line.push_back('\n');
    wf.set_line(index, line);
    // The added newline is one byte more in the byte table, from the last line's 0-based index on.
    RecomputePosition(run, 1, total - 1);
    // The line count is set back to the value read before the change.
    wf.set_total_lines(total);
}

void line_past_end(Run& run, std::string_view argument, long long target) {
    // Outside an input parse no line is added: with 10 lines, target 11 sets End_of_File and
    // target 12 stops with 196.
    if (!input_parse(run.options)) {
        const long long last_length = run.work_file.numbered_length(run.work_file.total_lines());
        run.work_file.set_cursor_column(std::max<long long>(last_length - 1, 0));
        const std::optional<long long> last = run.work_file.table_last();
        SVSet(run, "Current_Position", last ? Value::integer(*last) : Value());
        run.work_file.set_cursor_line(run.work_file.total_lines() + 1);
        report_column(run, run.work_file.cursor_column());
        if (target > run.work_file.total_lines() + 1) {
            ReturnFatal(run, kStopIfNoReturn, 196, "moveto line " + std::string(argument));
        } else {
            SVSet(run, "End_of_File", Value::integer(1));
        }
        return;
    }
    if (target - 1 - run.work_file.total_lines() > kMaxPadLines) {
        ReturnFatal(run, kStopForced, 129,
                    "moveto line " + std::string(argument) + "\n A move may add at most " +
                        std::to_string(kMaxPadLines) + " lines");
        return;
    }
    const long long column_before = run.work_file.cursor_column();
    if (run.work_file.total_lines() < target - 1) end_last_line(run);
    while (run.work_file.total_lines() < target - 1) {
        run.work_file.append_counted_line();
        // File_End is read back from the shared store and grows by one for each added line.
        SVSet(run, "File_End", Value::integer(whole(shared::var_get("File_End").num()) + 1));
        // Each added line sends its own report, all with the column from before the move.
        report_column(run, column_before);
    }
    run.work_file.set_cursor_column(0);
    run.work_file.set_cursor_line(run.work_file.total_lines() + 1);
    SVSet(run, "Current_Position", shared::var_get("File_End"));
}

}  // namespace

void movetoLine(Run& run, std::string_view argument) {
    const std::string what = "moveto line " + std::string(argument);
    MoveArgument a = parse_move_argument(run, argument);
    // With no count token the cursor is still reset to the file's start before the refusal.
    if (!a.matched) {
        run.work_file.set_cursor_line(1);
        run.work_file.set_cursor_column(0);
        ReturnFatal(run, kStopIfNoReturn, 129, what);
        return;
    }
    // Checked before the whole-number test, so 0.5 gets this message and a relative '+0' is
    // refused too.
    if (a.number < 1) {
        ReturnFatal(run, kStopIfNoReturn, 129, what + "\n Line number must be >= 1");
        return;
    }
    if (!a.integral) {
        ReturnFatal(run, kStopIfNoReturn, 129, what + not_integer_lines("Line", a.count));
        return;
    }
    const long long count = whole(a.number);
    const bool absolute = a.direction.empty();
    if (absolute) {
        run.work_file.set_cursor_line(1);
        run.work_file.set_cursor_column(0);
    }
    if (a.direction == "-") {
        if (run.work_file.cursor_line() <= 1 || count > run.work_file.cursor_line() - 1) {
            ReturnFatal(run, kStopAlways, 200);
            return;
        }
        run.work_file.set_cursor_line(run.work_file.cursor_line() - (count));
        const long long length = run.work_file.numbered_length(run.work_file.cursor_line());
        if (run.work_file.cursor_column() > length) run.work_file.set_cursor_column(length);
        report_column(run, run.work_file.cursor_column());
        return;
    }
    const long long target = absolute ? count : run.work_file.cursor_line() + count;
    if (target > run.work_file.total_lines()) {
        line_past_end(run, argument, target);
        return;
    }
    const long long length = run.work_file.numbered_length(target);
    run.work_file.set_cursor_line(target);
    // In an input parse only a relative move clamps, to length - 1; an absolute move keeps column
    // 0 from the reset above.
    if (input_parse(run.options)) {
        // An empty line would put the column before the line: keep it at its start.
        if (!absolute && run.work_file.cursor_column() >= length)
            run.work_file.set_cursor_column(std::max<long long>(length - 1, 0));
    } else if (run.work_file.cursor_column() > length) {
        // Outside an input parse a column past the line goes to length - 1: length 4 and column 6
        // give column 3.
        run.work_file.set_cursor_column(length - 1);
    }
    report_column(run, run.work_file.cursor_column());
}

void movetoColumn(Run& run, std::string_view argument) {
    const std::string what = "moveto column " + std::string(argument);
    MoveArgument a = parse_move_argument(run, argument);
    if (!a.matched) {
        ReturnFatal(run, kStopAlways, 198, what);
        return;
    }
    // A token that resolves to an empty text counts as a move by 1.
    if (a.count.str().empty()) {
        a.number = 1;
        a.integral = true;
    }
    if (!a.integral) {
        ReturnFatal(run, kStopIfNoReturn, 129, what + not_integer_lines("Column", a.count));
        return;
    }
    const long long n = whole(a.number);
    const long long start = a.direction.empty() ? 0 : run.work_file.cursor_column();
    const long long length = run.work_file.numbered_length(run.work_file.cursor_line());
    if (a.direction == "-") {
        // From column 3, '-5' would reach column -2 and is refused.
        if (start - n < 0) {
            ReturnFatal(run, kStopIfNoReturn, 129, what);
            return;
        }
        run.work_file.set_cursor_column(start - n);
        report_column(run, run.work_file.cursor_column());
        return;
    }
    if (n > length) {
        if (!input_parse(run.options)) {
            ReturnFatal(run, kStopIfNoReturn, 129, what);
            return;
        }
        // A relative move pads up to the column it reaches, not to its count.
        const long long target = start + n;
        // The cap counts the blanks added past the line's end, not the column they reach.
        if (target - run.work_file.numbered_text_length(run.work_file.cursor_line()) > kMaxPadColumn) {
            ReturnFatal(run, kStopForced, 129,
                        what + "\n A move may pad a line up to column " + std::to_string(kMaxPadColumn));
            return;
        }
        // pad_to is called with the line count that includes the cursor line before that line is
        // copied.
        const auto index = static_cast<std::size_t>(std::max<long long>(run.work_file.cursor_line() - 1, 0));
        run.work_file.pad_to(index + 1);
        std::string line = run.work_file.line_copy(index);
        // Blanks go before a trailing newline, which is put back after them: 'ab' plus its newline
        // padded to column 5 becomes 'ab' and 3 blanks, then the newline.
        const bool had_newline = !line.empty() && line.back() == '\n';
        if (had_newline) line.pop_back();
        const long long blanks = std::max(target - static_cast<long long>(line.size()), 0LL);
        line.append(static_cast<std::size_t>(blanks), ' ');
        if (had_newline) line.push_back('\n');
        run.work_file.set_line(index, line);
        run.work_file.set_cursor_column(target);
        // The byte table shifts by the blanks added, from the cursor line on.
        RecomputePosition(run, blanks);
        report_column(run, run.work_file.cursor_column());
        return;
    }
    // A forward move by a negative count must not leave the line's start behind.
    if (start + n < 0) {
        ReturnFatal(run, kStopIfNoReturn, 129, what);
        return;
    }
    run.work_file.set_cursor_column(start + n);
    report_column(run, run.work_file.cursor_column());
}

}  // namespace fdc
