// Deleting whole lines and absolute byte ranges, and the checks of both ranges.
#include <algorithm>
#include <string>

#include "edit/delete.hpp"
#include "edit/edit_support.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {

namespace {

// Returns 0 so the validators can hand it back as their "refused" result.
int refuse(Run& run, const std::string& text) {
    ReturnFatal(run, kStopAlways, 198, text);
    return 0;
}

bool is_empty_line(std::string_view line) { return line.empty() || line == "\n"; }

// The cursor after lines first..last were removed.
void place_cursor_after(Run& run, long long first, long long last) {
    const long long lines = static_cast<long long>(run.work_file.size());
    // A cursor inside the removed range moves to line first, which now holds the following line.
    // Its column is clamped to that line's length, and Current_Position becomes Line_Start plus
    // the new column.
    if (run.work_file.cursor_line() >= first && run.work_file.cursor_line() <= last) {
        run.work_file.set_cursor_line(first);
        if (first <= lines) {
            const long long len = static_cast<long long>(run.work_file.length(static_cast<std::size_t>(first - 1)));
            if (run.work_file.cursor_column() > len) {
                run.work_file.set_cursor_column(len);
                Value start = SVGet(run, "Line_Start");
                SVSet(run, "Current_Position",
                      Value::integer(static_cast<long long>(start.num()) + len));
            }
        }
    }
    // A cursor beyond the shortened file is brought back to the place after its last line.
    if (run.work_file.cursor_line() > lines + 1) run.work_file.set_cursor_line(lines + 1);
    if (run.work_file.cursor_line() == lines + 1) run.work_file.set_cursor_column(0);
}

}  // namespace

int ValidLineRange(Run& run, const Value& first, const Value& last) {
    const std::string total = std::to_string(run.work_file.total_lines());
    if (first.num() > last.num()) {
        return refuse(run, "Starting line to delete (" + first.str() +
                               ") must be less than or\n" + "\tequal to ending line (" +
                               last.str() + ")\n");
    }
    // Lines are numbered from 1: a number below that is no line of the file.
    const Value* offending = nullptr;
    if (first.num() > static_cast<double>(run.work_file.total_lines()) || first.num() < 1) {
        offending = &first;
    } else if (last.num() > static_cast<double>(run.work_file.total_lines())) {
        offending = &last;
    }
    if (offending) {
        return refuse(run, "File has " + total + " lines available.\n" +
                               "\tTried to delete line number " + offending->str() + "\n");
    }
    return 1;
}

int ValidByteRange(Run& run, const Value& first, const Value& last) {
    if (first.num() > last.num()) {
        return refuse(run, "Starting byte to delete (" + first.str() +
                               ") must be less than or\n" + "\tequal to ending byte (" +
                               last.str() + ")\n");
    }
    // The File_End variable gives the last byte number. The four bounds are checked in order, and
    // only the first failure is reported.
    const Value file_end = SVGet(run, "File_End");
    const double f = file_end.num();
    const std::string fe = file_end.str();
    std::string detail;
    if (first.num() > f) {
        detail = "Tried to delete start byte (" + first.str() + ") " +
                 "\n\twhich is greater than last byte in file (" + fe + ")";
    } else if (first.num() < 1) {
        detail = "Tried to delete start byte (" + first.str() + ") " +
                 "\n\twhich is less than first byte in file (1)";
    } else if (last.num() < 1) {
        detail = "Tried to delete end byte (" + last.str() + ") " +
                 "\n\twhich is less than first byte in file (1)";
    } else if (last.num() > f) {
        detail = "Tried to delete end byte (" + last.str() + ") " +
                 "\n\twhich is greater than last byte in file (" + fe + ")";
    }
    if (!detail.empty()) {
        return refuse(run, "File has " + fe + " bytes available.\n\t" + detail + "\n");
    }
    return 1;
}

void DeleteLines(Run& run, const Value& first_v, const Value& last_v, int saveAffected) {
    if (!ValidLineRange(run, first_v, last_v)) return;
    const long long first = truncated_count(first_v);
    const long long last = truncated_count(last_v);
    // A value of 0 is used by DeleteBytes, which has already reported the whole byte range.
    if (saveAffected == 1) {
        ShowDebugData(run, std::nullopt, "LINE/" + std::to_string(first),
                      "LINE/" + std::to_string(last), std::to_string(first - last + 1));
    }
    // Line numbers are 1-based, so line first sits at index first - 1.
    run.work_file.erase_lines(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last));
    bring_in_step(run);
    place_cursor_after(run, first, last);
}

void DeleteBytes(Run& run, const Value& first_v, const Value& last_v) {
    if (!ValidByteRange(run, first_v, last_v)) return;
    const long long first = truncated_count(first_v);
    const long long last = truncated_count(last_v);
    WorkFile& wf = run.work_file;
    const long long count = static_cast<long long>(wf.size());

    // lookup gives the line of byte first and a zero-based column in that line. table_at(k) is the
    // absolute number of line k's last byte. For example, with "ab\n" and "cd\n", table_at(1) is 3
    // and table_at(2) is 6.
    const CursorPlace place = wf.lookup(first);
    const long long s = place.line;
    const long long c = place.column;
    if (s > count) return;  // a stale table placed it after the file: nothing to remove
    const auto start_index = static_cast<std::size_t>(s - 1);
    std::string start_line = wf.line_copy(start_index);

    // The report describes the whole change on the file as it is before it, so it is made
    // first. A line that the cut leaves as a lone newline goes whole: its newline is reported
    // with the range.
    auto report = [&](long long reported_last) {
        ShowDebugData(run, std::nullopt, "BYTE/" + std::to_string(first),
                      "BYTE/" + std::to_string(reported_last), std::to_string(-(last - first + 1)));
    };

    // The range ends before line s's last byte, which is its newline. For example, bytes 1..2 of
    // "ab\n" leave "\n", so the report runs to 3 and line s is then removed without a second
    // report.
    if (last < wf.table_at(s)) {
        start_line.erase(static_cast<std::size_t>(std::min<long long>(c, start_line.size())),
                         static_cast<std::size_t>(last - first + 1));
        report(start_line == "\n" ? last + 1 : last);
        wf.set_line(start_index, start_line);
        bring_in_step(run);
        if (is_empty_line(start_line)) {
            DeleteLines(run, Value::integer(s), Value::integer(s), 0);
        }
        return;
    }

    // The range reaches the end of line s or goes further.
    long long delete_from = s;
    // If the cut starts mid-line, line s keeps only its first c bytes, including no newline, and
    // whole-line removal starts at s + 1. With c equal to 0, line s itself may go whole.
    if (c > 0) {
        start_line.resize(static_cast<std::size_t>(std::min<long long>(c, start_line.size())));
        delete_from = s + 1;
    }
    long long e = s;
    while (e < count && wf.table_at(e) < last) ++e;
    long long delete_to = e - 1;
    long long reported_last = last;
    // If e is s and c is above 0, the range ended exactly on line s's newline, and the head kept
    // above is all of line s that remains.
    const bool cut_end = !(e == s && c > 0);
    std::string end_line;
    if (cut_end) {
        end_line = wf.line_copy(static_cast<std::size_t>(e - 1));
        const long long end_start = e == 1 ? 1 : wf.table_at(e - 1) + 1;
        const long long cut = std::clamp<long long>(last - end_start + 1, 0, end_line.size());
        end_line.erase(0, static_cast<std::size_t>(cut));
        // An end line left empty or as a lone newline is removed whole. The newline's byte is then
        // counted in the report.
        if (is_empty_line(end_line)) {
            delete_to = e;
            if (end_line == "\n") reported_last = last + 1;
        }
    }
    // The report is made before any line changes, so it describes the file as it was.
    report(reported_last);
    if (c > 0) wf.set_line(start_index, start_line);
    if (cut_end) wf.set_line(static_cast<std::size_t>(e - 1), end_line);
    bring_in_step(run);
    // The lines between the cuts are removed without a second report.
    if (delete_from <= delete_to) {
        DeleteLines(run, Value::integer(delete_from), Value::integer(delete_to), 0);
    }
}

}  // namespace fdc
