// Loading the FDC file, and the temporary copy of FDC text given on standard input.
#include "startup/fdc_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <optional>
#include <utility>

#include "base/file_text.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "run/temporary_fdc.hpp"
#include "startup/fdc_preparation.hpp"
#include "startup/include_files.hpp"
#include "startup/preferences.hpp"

namespace fdc {
namespace {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // a write that takes nothing would never finish
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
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

// A copy that cannot be made or written (a folder the user cannot write, a full disk) ends the
// run with its own status and says why.
[[noreturn]] void cannot_copy(Run& run, const std::string& name, int error) {
    BadArgs(run, 195, "Could not write the temporary FDC file " + name + ": " + std::strerror(error));
}

}  // namespace

std::string temporary_fdc_name() { return std::to_string(::getpid()) + ".fdc"; }

std::string copy_to_temporary_fdc(Run& run, const std::string& name, int fd) {
    int copy = create_temporary_fdc(run.options, name);
    if (copy < 0) cannot_copy(run, name, errno);
    // Read back through the same descriptor: a name may have been swapped meanwhile.
    std::string text;
    bool copied = copy_fd(fd, copy) && ::lseek(copy, 0, SEEK_SET) == 0 && read_all(copy, text);
    int error = copied ? 0 : errno;
    if (::close(copy) != 0 && copied) {
        copied = false;
        error = errno;
    }
    // The text is read: a named copy goes at once, so that no later end can leave it.
    delete_temporary_fdc(run.options);
    if (!copied) cannot_copy(run, name, error);
    return text;
}

void load_fdc_file(Run& run, std::string_view argument) {
    std::string text;
    if (argument == "-") {
        run.options.fdc_file = temporary_fdc_name();
        text = copy_to_temporary_fdc(run, *run.options.fdc_file, STDIN_FILENO);
    } else {
        run.options.fdc_file = std::string(argument);
        CheckFile(run, argument);
        std::optional<std::string> read = read_file_text(*run.options.fdc_file);
        if (!read) OpenFailed(run, *run.options.fdc_file, false);
        text = std::move(*read);
    }
    run.fdc_lines.as_read = TextLines::split(std::move(text));
    run.fdc_lines.prepared = FormatFDC(run, false);
    note_include_files(run);
}

}  // namespace fdc
