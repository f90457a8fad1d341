// Whole-file views of a WorkFile for tests: its lines and byte table as plain vectors, and
// lines set as they are given (table and line count left alone).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "run/work_file.hpp"

namespace fdc {

inline std::vector<std::string> lines_of(const WorkFile& wf) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < wf.size(); ++i) out.push_back(wf.line_copy(i));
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

// A file of `text`, already removed from its folder, read in windows of `window` bytes of
// which about two are kept between commands; false when it cannot be read so.
inline bool load_in_windows(WorkFile& wf, const std::string& text, std::size_t window,
                            FileWindows::Failure on_failure = {}) {
    char name[] = "/tmp/work_file_test.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return false;
    ::unlink(name);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    if (wf.load_file(fd, text.size(), window, 2 * window, std::move(on_failure))) return true;
    ::close(fd);
    return false;
}

}  // namespace fdc
