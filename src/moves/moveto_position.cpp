// Moves to an absolute position and to the four position keywords.
#include <cmath>
#include <string>

#include "embed/value.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"
#include "moves/moveto_args.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

// Where a position that may have a fraction lands: the line of the next whole position,
// the column cut toward zero.
CursorPlace place_of(const WorkFile& wf, double position) {
    // The lookup uses the ceiling, so a fractional position such as 4.5 is placed on the line that
    // holds position 5.
    CursorPlace place = wf.lookup(whole(std::ceil(position)));
    // The first position of a line after the first is one past the table entry of the line before
    // it. For example, an entry of 10 makes the line start at 11, and position 13 then gets column
    // 2.
    const double first_byte = place.line > 1 ? wf.table_at(place.line - 1) + 1.0 : 1.0;
    place.column = place.line == 1 && position <= 0 ? 0 : whole(position - first_byte);
    return place;
}

}  // namespace

// Returns 1 after moving, or 0 when a quiet call rejects the position or the position is NaN. The
// text is resolved through SVGet, and an omitted position resolves "1".
int movetoAbsolute(Run& run, std::optional<std::string_view> position, int quiet) {
    const std::string text(position.value_or("1"));
    const Value value = SVGet(run, text);
    const double p = value.num();
    const double file_end = SVGet(run, "File_End").num();
    const char* reason = nullptr;
    // The order matters: NaN fails every comparison and lands in the integer check, while negative
    // infinity is caught here as not above zero.
    if (p < 1) {
        reason = "must be > 0";
    } else if (!std::isfinite(p) || std::trunc(p) != p) {
        reason = "should be an integer";
    } else if (p > file_end) {
        reason = "is beyond the end of the file";
    }
    if (reason) {
        if (quiet != 0) return 0;
        ReturnFatal(run, kStopIfNoReturn, 129,
                    "moveto " + text + "\n Position " + value.str() + " " + reason);
        // If ReturnFatal comes back, every rejected position except NaN still moves; for example,
        // 2.5 goes through place_of.
        if (std::isnan(p)) return 0;  // no place to go to
    }
    const CursorPlace place = place_of(run.work_file, p);
    run.work_file.set_cursor_line(place.line);
    run.work_file.set_cursor_column(place.column);
    // Current_Position keeps the value exactly as resolved, not the place the cursor was given.
    SVSet(run, "Current_Position", value);
    report_column(run, run.work_file.cursor_column());
    return 1;
}

void movetoFileStart(Run& run) {
    SVSet(run, "Current_Position", SVGet(run, "File_Start"));
    run.work_file.set_cursor_line(1);
    run.work_file.set_cursor_column(0);
    ShowDebugData(run, std::nullopt, "1", "1");
}

void movetoFileEnd(Run& run) {
    SVSet(run, "Current_Position", SVGet(run, "File_End"));
    // The cursor goes one line past the last line, at column 0.
    run.work_file.set_cursor_line(static_cast<long long>(run.work_file.size()) + 1);
    run.work_file.set_cursor_column(0);
    report_column(run, 0);
}

void movetoLineStart(Run& run) {
    SVSet(run, "Current_Position", SVGet(run, "Line_Start"));
    run.work_file.set_cursor_column(0);
    report_column(run, 0);
}

void movetoLineEnd(Run& run) {
    SVSet(run, "Current_Position", SVGet(run, "Line_End"));
    // The column becomes the numbered length of the cursor's current line; the line itself stays.
    run.work_file.set_cursor_column(run.work_file.numbered_length(run.work_file.cursor_line()));
    report_column(run, run.work_file.cursor_column());
}

}  // namespace fdc
