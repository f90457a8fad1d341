// parse, parseNoTemp and OverwriteWithDelim: where written data lands in the working file.
#include "edit/write_engine.hpp"

#include <algorithm>

#include "base/line_text.hpp"
#include "edit/edit_support.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

namespace fdc {

namespace {

std::size_t cursor_index(const WorkFile& work) { return static_cast<std::size_t>(work.cursor_line() - 1); }

// The text of the cursor line; a missing line is created empty.
std::string cursor_line(WorkFile& wf) {
    wf.pad_to(cursor_index(wf) + 1);
    return wf.line_copy(cursor_index(wf));
}

void store_cursor_line(WorkFile& wf, const std::string& text) { wf.set_line(cursor_index(wf), text); }

bool ends_in_newline(const std::string& s) { return !s.empty() && s.back() == '\n'; }

struct PlacedRange {
    long long start_column;
    long long old_length;  // of the line written into, before the write
};

// Steps a to c of a range write: the cursor goes to `from`, the range data is placed and
// the column advances.
PlacedRange place_range(WorkFile& wf, const std::string& data, const WriteRange& range) {
    wf.set_cursor_line(1);
    wf.set_cursor_column(0);
    const CursorPlace place = wf.lookup(range.from);
    wf.set_cursor_line(place.line);
    wf.set_cursor_column(place.column);
    const std::size_t width = static_cast<std::size_t>(std::max<long long>(range.to - range.from, 0));
    std::string range_data = data.substr(0, width);
    range_data.resize(width, ' ');
    const std::string line = cursor_line(wf);
    store_cursor_line(wf, OverwriteWithDelim(wf, line, width, range_data));
    const long long start = wf.cursor_column();
    wf.set_cursor_column(wf.cursor_column() + (static_cast<long long>(width)));
    return {start, static_cast<long long>(line.size())};
}

// The upkeep after a range write: the finds and moves that follow read the table.
void keep_range_line(Run& run, long long old_length) {
    const long long now = run.work_file.numbered_length(run.work_file.cursor_line());
    RecomputePosition(run, now - old_length);
}

// A range write fills the range past its data with blanks: they count against the pad cap.
bool range_padding_refused(Run& run, const std::string& data, const WriteRange& range) {
    const long long blanks = std::max(0LL, range.to - range.from - static_cast<long long>(data.size()));
    return padding_refused(run, blanks,
                           "write from " + std::to_string(range.from) + " to " + std::to_string(range.to));
}

// Without a template the table is recounted, as the reads of an input parse recount it; an
// output parse (which writes with a second name/value file) reads it as it stands.
void keep_table(Run& run) {
    if (!run.work_file.fast_mode()) rebuild_all_lines(run);
}

}  // namespace

bool padding_refused(Run& run, long long blanks, const std::string& what) {
    if (blanks <= kMaxPadColumn) return false;
    ReturnFatal(run, kStopForced, 129, what + "\n A write may pad a line up to column " + std::to_string(kMaxPadColumn));
    return true;
}

std::string OverwriteWithDelim(const WorkFile& wf, const std::string& line, std::size_t length,
                               const std::string& data) {
    const std::size_t c = std::min(static_cast<std::size_t>(wf.cursor_column()), line.size());
    std::string before = line.substr(0, c);
    std::string rest = line.substr(c);
    if (insert_mode()) return before + data + rest;

    static const Pattern single_space(R"(^[ \t\n]$)");
    std::size_t start = 0;
    if (!single_space.test(data) && wf.delimiters() != kDefaultDelimiters) {
        // ^([$_g_Delim]*)?([^$_g_Delim]+): the first word after the cursor, when it is as
        // long as the data.
        const std::size_t lead = delimiter_span(wf, rest, 0, true);
        const std::size_t word = delimiter_span(wf, rest, lead, false);
        if (word > 0 && word == data.size()) start = lead;
    }
    rest.replace(start, length, data);
    return before + rest;
}

void parse(Run& run, std::string data, const std::optional<WriteRange>& range) {
    replace_every(data, "\\\"", "\"");
    if (data == "$DoubleQuote") data = "\"";
    else if (data == "$SingleQuote") data = "'";
    const long long n = static_cast<long long>(data.size());

    if (range) {
        if (range_padding_refused(run, data, *range)) return;
        const PlacedRange placed = place_range(run.work_file, data, *range);
        report_positions(run, placed.start_column, run.work_file.cursor_column());
        std::string line = cursor_line(run.work_file);
        if (!ends_in_newline(line) && run.work_file.cursor_line() < run.work_file.total_lines()) {
            line.push_back('\n');
            store_cursor_line(run.work_file, line);
        }
        keep_range_line(run, placed.old_length);
        return;
    }

    std::string line = cursor_line(run.work_file);
    const long long old_length = static_cast<long long>(line.size());
    const long long column = run.work_file.cursor_column();
    if (insert_mode()) {
        std::string text = ends_in_newline(line) ? line.substr(0, line.size() - 1) : line;
        const std::size_t at = std::min(static_cast<std::size_t>(column), text.size());
        text.insert(at, data);
        text.push_back('\n');
        line = std::move(text);
    } else {
        if (column + n > old_length) {
            if (ends_in_newline(line)) line.pop_back();
            line.append(static_cast<std::size_t>(n - (old_length - column)), ' ');
        }
        line = OverwriteWithDelim(run.work_file, line, static_cast<std::size_t>(n), data);
        if (!ends_in_newline(line)) line.push_back('\n');
    }
    store_cursor_line(run.work_file, line);
    const long long change = static_cast<long long>(line.size()) - old_length;
    report_positions(run, column, column + n - 1);
    run.work_file.set_cursor_column(column + n);
    RecomputePosition(run, change);
}

void parseNoTemp(Run& run, std::string data, const std::optional<WriteRange>& range) {
    data.erase(std::remove(data.begin(), data.end(), '"'), data.end());
    if (data.find("$DoubleQuote") != std::string::npos) data = "\"";
    else if (data.find("$SingleQuote") != std::string::npos) data = "'";
    if (ends_in_newline(data)) data.pop_back();
    const long long n = static_cast<long long>(data.size());

    if (range) {
        if (range_padding_refused(run, data, *range)) return;
        const PlacedRange placed = place_range(run.work_file, data, *range);
        report_positions(run, placed.start_column, run.work_file.cursor_column() - 1);
        keep_table(run);
        return;
    }

    WorkFile& wf = run.work_file;
    // The line written into is counted (the first write fills the empty first line).
    if (wf.total_lines() < wf.cursor_line()) wf.set_total_lines(std::max(wf.cursor_line(), 1LL));
    const long long column = wf.cursor_column();
    store_cursor_line(wf, OverwriteWithDelim(wf, cursor_line(wf), static_cast<std::size_t>(n), data));
    report_positions(run, column, column + n - 1);
    wf.set_cursor_column(column + n);
    keep_table(run);
}

}  // namespace fdc
