// ResultFile: the new file beside the target, its checked writes and the rename.
#include "results/result_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "base/exit_cleanup.hpp"

namespace fdc {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kNameAttempts = 100;
constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";

mode_t default_mode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME." and eight random characters, in the target's folder.
std::string new_file_name(const std::string& target) {
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = folder_of(target) + "/." + name_of(target) + ".";
    std::uint64_t bits = random();
    for (int i = 0; i < 8; ++i, bits >>= 6) name += kNameChars[bits & 63];
    return name;
}

}  // namespace

ResultFile::ResultFile(std::string target) : target_(std::move(target)) {
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            open_new_file();
        } else {
            fail();
        }
        return;
    }
    if (S_ISREG(st.st_mode)) {
        existing_mode_ = st.st_mode & 0777;  // set-user, set-group and sticky bits are not carried over
        open_new_file();
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // The link itself is replaced; one that leads to a device or a folder is refused
        // rather than replaced, so /dev/stdout and the like stay what they are.
        struct stat to {};
        if (::stat(target_.c_str(), &to) == 0 && !S_ISREG(to.st_mode)) {
            error_ = "a link to something that is not a regular file";
            return;
        }
        open_new_file();
        return;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        in_place_ = true;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) fail();
        return;
    }
    error_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

ResultFile::~ResultFile() {
    if (fd_ >= 0) ::close(fd_);  // an unnamed file goes with its descriptor
    if (new_file_.empty()) return;
    if (!committed_) ::unlink(new_file_.c_str());
    cleanup::let_go(cleanup_handle_);
}

void ResultFile::open_new_file() {
    if (open_unnamed_file()) return;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = new_file_name(target_);
        fd_ = cleanup::create_owned(name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600, cleanup_handle_);
        if (fd_ >= 0) {
            new_file_ = std::move(name);
            return;
        }
        if (errno != EEXIST) break;
    }
    fail();
}

// Any failure (a file system without unnamed files, an old kernel) leaves the named way,
// which then says what is wrong with the folder, if anything.
bool ResultFile::open_unnamed_file() {
    cleanup::catch_ending_signals();  // and a file-size limit fails a write, as for a named file
    fd_ = ::open(folder_of(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    return fd_ >= 0;
}

bool ResultFile::name_unnamed_file() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = new_file_name(target_);
        if (cleanup::link_owned(fd_, name, cleanup_handle_) == 0) {
            new_file_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    fail();
    return false;
}

void ResultFile::fail() {
    if (error_.empty()) error_ = std::strerror(errno);
}

void ResultFile::write(std::string_view text) {
    if (!ok()) return;
    if (buffer_.size() + text.size() > kBufferSize) flush();
    if (text.size() >= kBufferSize) {
        write_out(text);  // a large piece goes out as it is, without a copy
        return;
    }
    buffer_.append(text);
}

void ResultFile::flush() {
    write_out(buffer_);
    buffer_.clear();
}

void ResultFile::write_out(std::string_view bytes) {
    while (ok() && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // a write that takes nothing would never finish
            fail();
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool ResultFile::commit(std::optional<mode_t> mode) {
    if (!ok()) return false;
    flush();
    if (ok() && !in_place_ && ::fchmod(fd_, mode.value_or(existing_mode_.value_or(default_mode()))) != 0) {
        fail();
    }
    // Named only now that it is whole: from here to the rename is all a kill could leave.
    if (ok() && !in_place_ && new_file_.empty()) name_unnamed_file();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && ok()) fail();
    if (!ok()) return false;
    if (!in_place_ && ::rename(new_file_.c_str(), target_.c_str()) != 0) {
        fail();
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace fdc
