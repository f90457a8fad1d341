// Loading a file into the working file: lines, CR LF to LF, tab expansion, byte table.
#include "embed/value.hpp"
#include "results/status.hpp"
#include "startup/file_text.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/workfile.hpp"

namespace fdc {

std::string expand_tabs(std::string_view line) {
    constexpr std::size_t tab_stop = 8;
    std::string out;
    out.reserve(line.size());
    std::size_t column = 0;
    for (char c : line) {
        if (c == '\t') {
            const std::size_t pad = tab_stop - column % tab_stop;
            out.append(pad, ' ');
            column += pad;
        } else {
            out.push_back(c);
            column = c == '\n' ? 0 : column + 1;
        }
    }
    return out;
}

void load_contents(Run& run, std::string_view contents) {
    auto& lines = run.FileInMemory;
    auto& table = run.BytesPerLine;
    lines.clear();
    table.clear();
    std::size_t at = 0;
    while (at < contents.size()) {
        std::size_t nl = contents.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? contents.size() : nl + 1;
        std::string line(contents.substr(at, end - at));
        at = end;
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
            line.erase(line.size() - 2, 1);
        }
        if (run.ExpandTabs == 1 && line.find('\t') != std::string::npos) {
            line = expand_tabs(line);
        }
        table.push_back((table.empty() ? 0 : table.back()) + static_cast<long long>(line.size()));
        lines.push_back(std::move(line));
    }
    run.TotalLines = static_cast<long long>(lines.size());
    byte_table_rebuilt(run);
    SVSet(run, "File_End", table.empty() ? Value() : Value::integer(table.back()));
}

void CopyFile(Run& run, const std::string& file, const std::optional<std::string>& to_create) {
    (void)to_create;  // the input file is written at the end of the run, not here
    // One read of the whole file: the output files of a solver run to tens of megabytes.
    std::optional<std::string> contents = read_file_text(file);
    if (!contents) OpenFailed(run, file, false);
    load_contents(run, *contents);
}

}  // namespace fdc
