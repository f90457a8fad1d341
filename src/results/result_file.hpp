// A result file replaced whole or not at all: written to a new file beside the target and
// renamed over it once complete, so a kill, a full disk or a planted link never leaves a
// half-written or redirected file. Where the file system allows, the new file has no name
// until it is complete, so that even a kill that no handler sees leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace fdc {

class ResultFile {
public:
    // Creates the new file in the target's folder: unnamed (O_TMPFILE) where the file system
    // allows, else by a name of its own (exclusively, never through a link); mode 0600 until
    // commit. An existing character device or FIFO (/dev/null) is written in
    // place instead. A target that is a link to anything but a regular file, a folder or
    // any other kind of file is refused. When opening fails, ok() is false and error() says
    // why.
    explicit ResultFile(std::string target);
    ~ResultFile();  // an uncommitted new file is removed; the target stays as it was
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }

    // Buffered; the first failure is kept and later writes do nothing.
    void write(std::string_view text);

    // Flushes, gives the file its mode, names it if it has no name yet, and renames it over
    // the target. The mode is `mode`
    // when given, else that of the regular file it replaces, else 0666 less the umask.
    // False (error() says why) when any step failed; the target then stays as it was.
    bool commit(std::optional<mode_t> mode = std::nullopt);

private:
    void open_new_file();
    bool open_unnamed_file();
    bool name_unnamed_file();
    void flush();
    void write_out(std::string_view bytes);
    void fail();  // keeps the first error: the text of errno

    std::string target_;
    std::string new_file_;  // the new file's name once it has one
    bool in_place_ = false;  // a device or FIFO written as it is
    int cleanup_handle_ = -1;  // removes the new file if the process ends before the rename
    int fd_ = -1;
    std::optional<mode_t> existing_mode_;
    std::string buffer_;
    std::string error_;
    bool committed_ = false;
};

}  // namespace fdc
