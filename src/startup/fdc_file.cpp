// Loading the FDC file, and the temporary copy of FDC text given on standard input.
#include "startup/fdc_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "results/status.hpp"
#include "startup/fdc_preparation.hpp"
#include "startup/file_text.hpp"
#include "startup/preferences.hpp"
#include "startup/run.hpp"

namespace fdc {
namespace {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool copy_fd(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;  // end of input; a read error ends the text too
        if (!write_all(to, buffer, static_cast<std::size_t>(n))) return false;
    }
}

// One element per line, each with its newline; the last may lack one.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

}  // namespace

std::string temporary_fdc_name() { return std::to_string(::getpid()) + ".fdc"; }

void copy_to_temporary_fdc(Run& run, const std::string& name, int fd) {
    int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) OpenFailed(run, name, true);
    run.FdcFileTmp = name;
    bool copied = copy_fd(fd, out);
    copied = ::close(out) == 0 && copied;
    if (!copied) {
        // An incomplete copy is ours: remove it before the process ends.
        ::unlink(name.c_str());
        run.FdcFileTmp.reset();
        OpenFailed(run, name, true);
    }
}

void load_fdc_file(Run& run, std::string_view argument) {
    if (argument == "-") {
        run.FdcFile = temporary_fdc_name();
        copy_to_temporary_fdc(run, *run.FdcFile, STDIN_FILENO);
    } else {
        run.FdcFile = std::string(argument);
        CheckFile(run, argument);
    }
    std::optional<std::string> text = read_file_text(*run.FdcFile);
    if (!text) OpenFailed(run, *run.FdcFile, false);
    run.FdcFileContents = split_lines(*text);
    run.FdcInMemory = FormatFDC(run, false);
}

}  // namespace fdc
