// The cumulative byte table: rebuilds, the upkeep after an edit and the position lookup.
// A rebuild starts at the first line reported changed since the last one, and the lookup
// searches by halves while the table is known to be sorted; both give the values of a full
// pass.
#include <algorithm>
#include <limits>

#include "embed/value.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/workfile.hpp"

namespace fdc {
namespace {

constexpr std::size_t kClean = std::numeric_limits<std::size_t>::max();

// Records the table as this unit left it, to tell later whether someone else changed it.
void note_table(Run& run) {
    const auto& b = run.BytesPerLine;
    run.TableData = b.data();
    run.TableSize = b.size();
    run.TableFirst = b.empty() ? 0 : b.front();
    run.TableLast = b.empty() ? 0 : b.back();
}

bool table_as_noted(const Run& run) {
    const auto& b = run.BytesPerLine;
    return run.TableData == b.data() && run.TableSize == b.size() &&
           run.TableFirst == (b.empty() ? 0 : b.front()) &&
           run.TableLast == (b.empty() ? 0 : b.back());
}

long long line_length(const Run& run, std::size_t index) {
    return index < run.FileInMemory.size()
               ? static_cast<long long>(run.FileInMemory[index].size())
               : 0;
}

// Makes the table hold `count` running totals. Elements below the first changed line are
// still right when the table is as this unit left it, so only the rest is summed again.
void rebuild(Run& run, std::size_t count) {
    auto& b = run.BytesPerLine;
    std::size_t from = 0;
    if (table_as_noted(run)) {
        from = run.LinesChangedFrom;
        // Lines added or removed without a report: no telling where.
        if (from == kClean && run.FileInMemory.size() != run.RebuiltLines) from = 0;
        from = std::min(from, b.size());
    }
    if (from < count || b.size() != count) {
        b.resize(count);
        for (std::size_t i = from; i < count; ++i) {
            b[i] = (i == 0 ? 0 : b[i - 1]) + line_length(run, i);
        }
    }
    run.RebuiltLines = run.FileInMemory.size();
    run.LinesChangedFrom = kClean;
    run.TableSorted = 1;
    note_table(run);
}

int sorted_state(const std::vector<long long>& b) {
    return std::is_sorted(b.begin(), b.end()) ? 1 : -1;
}

// Confirms that the table is sorted, checking it again when someone else changed it.
bool table_sorted(Run& run) {
    if (!table_as_noted(run)) {
        run.LinesChangedFrom = 0;  // no longer known to be a rebuild's result
        run.TableSorted = 0;
        note_table(run);
    }
    if (run.TableSorted == 0) run.TableSorted = sorted_state(run.BytesPerLine);
    return run.TableSorted == 1;
}

void note_change(Run& run, std::size_t first_index) {
    run.LinesChangedFrom = std::min(run.LinesChangedFrom, first_index);
}

void store_file_end(Run& run) {
    const auto& b = run.BytesPerLine;
    SVSet(run, "File_End", b.empty() ? Value() : Value::integer(b.back()));
}

}  // namespace

void lines_changed(Run& run, std::size_t first_index) {
    note_change(run, first_index);
    run.TableSorted = 0;  // the table may have been changed too
}

void computePosition(Run& run) {
    rebuild(run, static_cast<std::size_t>(std::max<long long>(run.TotalLines, 1)));
}

void computePositionNoTemp(Run& run) {
    rebuild(run, std::max<std::size_t>(run.FileInMemory.size(), 1));
}

void byte_table_rebuilt(Run& run) {
    run.RebuiltLines = run.FileInMemory.size();
    run.LinesChangedFrom = kClean;
    run.TableSorted = sorted_state(run.BytesPerLine);
    note_table(run);
}

void RecomputePosition(Run& run) { RecomputePosition(run, 0LL); }

void RecomputePosition(Run& run, std::string_view change, std::optional<long long> first_index) {
    const bool has_digit = std::any_of(change.begin(), change.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    const long long bytes = has_digit ? static_cast<long long>(Value::text(change).num())
                                      : static_cast<long long>(change.size());
    RecomputePosition(run, bytes, first_index);
}

void RecomputePosition(Run& run, long long change, std::optional<long long> first_index) {
    const long long first = std::max<long long>(first_index.value_or(run.CurrentLine - 1), 0);
    const bool was_noted = table_as_noted(run);
    note_change(run, static_cast<std::size_t>(first));
    if (run.FastMode == 1) return;

    auto& b = run.BytesPerLine;
    const auto end = static_cast<std::size_t>(std::max<long long>(run.TotalLines, 0));
    if (b.size() < end) b.resize(end, 0);  // elements up to the line count come into being
    const auto from = static_cast<std::size_t>(first);
    for (std::size_t i = from; i < end; ++i) b[i] += change;

    if (!was_noted) {
        run.LinesChangedFrom = 0;
        run.TableSorted = 0;
    } else if (run.TableSorted == 1 && from < end) {
        // Adding one amount to a run of elements can only break the order at its two ends.
        if (from > 0 && b[from - 1] > b[from]) run.TableSorted = -1;
        if (end < b.size() && b[end - 1] > b[end]) run.TableSorted = -1;
    }
    note_table(run);
    store_file_end(run);
    run.TotalLines = static_cast<long long>(run.FileInMemory.size());
}

void append_counted_line(Run& run) {
    const bool was_noted = table_as_noted(run);
    auto& b = run.BytesPerLine;
    const auto at = static_cast<std::size_t>(std::max<long long>(run.TotalLines, 0));
    note_change(run, std::min(at, run.FileInMemory.size()));
    run.FileInMemory.push_back("\n");
    if (b.size() <= at) b.resize(at + 1, 0);
    b[at] = (at > 0 ? b[at - 1] : 0) + 1;
    if (run.TableSorted == 1 && at + 1 < b.size() && b[at] > b[at + 1]) run.TableSorted = -1;
    ++run.TotalLines;
    if (was_noted) note_table(run);
}

long long byte_table_at(const Run& run, long long line) {
    if (line < 1 || static_cast<std::size_t>(line) > run.BytesPerLine.size()) return 0;
    return run.BytesPerLine[static_cast<std::size_t>(line - 1)];
}

CursorPlace position_lookup(Run& run, long long position) {
    const auto& b = run.BytesPerLine;
    std::size_t index;
    if (table_sorted(run)) {
        index = static_cast<std::size_t>(std::lower_bound(b.begin(), b.end(), position) -
                                         b.begin());
    } else {
        index = static_cast<std::size_t>(
            std::find_if(b.begin(), b.end(), [&](long long e) { return e >= position; }) -
            b.begin());
    }
    CursorPlace place;
    place.line = index < b.size() ? static_cast<long long>(index) + 1 : run.TotalLines + 1;
    if (place.line > 1) {
        place.column = position - (byte_table_at(run, place.line - 1) + 1);
    } else {
        place.column = position > 0 ? position - 1 : 0;
    }
    return place;
}

}  // namespace fdc
