// The four position values of the cursor, after the byte-table rebuild of the parse type.
#include "run/positions.hpp"

#include <algorithm>

#include "run/run.hpp"

namespace fdc {

void computePosition(WorkFile& wf) {
    wf.rebuild(static_cast<std::size_t>(std::max<long long>(wf.total_lines(), 1)));
}

void computePositionNoTemp(WorkFile& wf) {
    wf.rebuild(std::max<std::size_t>(wf.size(), 1));
}

void rebuild_for_reads(Run& run) {
    if (run.options.parse_type != ParseType::input) return;
    if (run.options.template_file) {
        computePosition(run.work_file);
    } else {
        computePositionNoTemp(run.work_file);
    }
}

PositionValues position_values(Run& run) {
    rebuild_for_reads(run);
    const WorkFile& wf = run.work_file;
    const long long line = wf.cursor_line();
    const long long total = wf.total_lines();
    PositionValues v;
    if (line <= 1) {
        v.line_start = 1;
    } else if (total > 1) {
        // After the last line the start is the file size itself, not one past it.
        v.line_start = wf.table_at(line - 1) + (line - 1 == total ? 0 : 1);
    } else {
        v.line_start = wf.table_at(1);
    }
    const auto index = static_cast<std::size_t>(line <= 0 ? 0 : line - 1);
    const long long length = index < wf.size() ? static_cast<long long>(wf.length(index)) : 0;
    v.line_end = v.line_start + length - 1;
    v.current_position = v.line_start + wf.cursor_column();
    v.file_end = wf.table_last().value_or(0);
    return v;
}

}  // namespace fdc
