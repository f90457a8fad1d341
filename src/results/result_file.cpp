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
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) fail();
        return;
    }
    error_ = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

ResultFile::~ResultFile() {
    if (fd_ >= 0) ::close(fd_);
    if (new_file_.empty()) return;
    if (!committed_) ::unlink(new_file_.c_str());
    cleanup::let_go(cleanup_handle_);
}

void ResultFile::open_new_file() {
    static std::mt19937_64 random{std::random_device{}()};
    const std::string prefix = folder_of(target_) + "/." + name_of(target_) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        std::uint64_t bits = random();
        for (int i = 0; i < 8; ++i, bits >>= 6) name += kNameChars[bits & 63];
        fd_ = cleanup::create_owned(name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600, cleanup_handle_);
        if (fd_ >= 0) {
            new_file_ = std::move(name);
            return;
        }
        if (errno != EEXIST) break;
    }
    fail();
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
    if (ok() && !new_file_.empty() && ::fchmod(fd_, mode.value_or(existing_mode_.value_or(default_mode()))) != 0) {
        fail();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && ok()) fail();
    if (!ok()) return false;
    if (!new_file_.empty() && ::rename(new_file_.c_str(), target_.c_str()) != 0) {
        fail();
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace fdc
