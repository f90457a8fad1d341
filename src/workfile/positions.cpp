// The four position values of the cursor, after the byte-table rebuild of the parse type.
#include "workfile/positions.hpp"

#include "startup/run.hpp"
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
    const long long line = run.CurrentLine;
    const long long total = run.TotalLines;
    PositionValues v;
    if (line <= 1) {
        v.line_start = 1;
    } else if (total > 1) {
        // After the last line the start is the file size itself, not one past it.
        v.line_start = byte_table_at(run, line - 1) + (line - 1 == total ? 0 : 1);
    } else {
        v.line_start = byte_table_at(run, 1);
    }
    const auto index = static_cast<std::size_t>(line <= 0 ? 0 : line - 1);
    const long long length = index < run.FileInMemory.size()
                                 ? static_cast<long long>(run.FileInMemory[index].size())
                                 : 0;
    v.line_end = v.line_start + length - 1;
    v.current_position = v.line_start + run.BytesFromMargin;
    v.file_end = run.BytesPerLine.empty() ? 0 : run.BytesPerLine.back();
    return v;
}

}  // namespace fdc
