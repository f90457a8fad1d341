// The four position values of the cursor, after the byte-table rebuild of the parse type.
#include "workfile/positions.hpp"

#include "run/run.hpp"
#include "workfile/workfile.hpp"

namespace fdc {

PositionValues position_values(Run& run) {
    if (run.TypeOfParse == "i") {
        if (run.TemplateFile) {
            computePosition(run);
        } else {
            computePositionNoTemp(run);
        }
    }
    const WorkFile& wf = run.Work;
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
