// Whole-file views of a WorkFile for tests: its lines and byte table as plain vectors, and
// lines set as they are given (table and line count left alone).
#pragma once

#include <string>
#include <vector>

#include "run/work_file.hpp"

namespace fdc {

inline std::vector<std::string> lines_of(const WorkFile& wf) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < wf.size(); ++i) out.emplace_back(wf.line(i));
    return out;
}

inline std::vector<long long> table_of(const WorkFile& wf) {
    std::vector<long long> out;
    for (std::size_t i = 0; i < wf.table_size(); ++i) out.push_back(wf.table_entry(i));
    return out;
}

inline void set_lines(WorkFile& wf, const std::vector<std::string>& lines) {
    wf.clear_lines();
    wf.insert_lines(0, lines);
}

}  // namespace fdc
