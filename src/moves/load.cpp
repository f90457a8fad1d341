// Loading a file into the working file: one read of a regular file into large pages (a read
// loop for anything else), handed to the WorkFile, and File_End stored.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "results/status.hpp"
#include "run/memory_sizes.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

using memory_sizes::kReadInWindowsFrom;
using memory_sizes::kWindowBudget;
using memory_sizes::kWindowBytes;

// Reads what is left of `fd` into one malloc'd block; false when the memory runs out.
bool read_all(int fd, char*& data, std::size_t& size) {
    std::size_t capacity = 1 << 16;
    data = static_cast<char*>(std::malloc(capacity));
    size = 0;
    if (!data) return false;
    while (true) {
        if (size == capacity) {
            char* bigger = static_cast<char*>(std::realloc(data, capacity * 2));
            if (!bigger) return false;
            data = bigger;
            capacity *= 2;
        }
        const ssize_t got = ::read(fd, data + size, capacity - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;  // a read error ends the file as the stream reader did
        size += static_cast<std::size_t>(got);
    }
}

}  // namespace

void load_contents(Run& run, std::string_view contents) {
    run.work_file.load(contents);
    store_file_end(run);
}

void CopyFile(Run& run, const std::string& file, const std::optional<std::string>& to_create) {
    (void)to_create;  // the input file is written at the end of the run, not here
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) OpenFailed(run, file, false);
    struct stat info {};
    // A folder is no file to parse: it counts as not opened.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        OpenFailed(run, file, false);
    }
    // A large regular file is indexed in one pass and its lines read back in windows when
    // needed: on these machines every first touch of a 4 KiB page costs tens of microseconds,
    // so a copy of the whole file, or a mapping of it, costs more than reading it twice.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) >= kReadInWindowsFrom) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        auto failed = [&run, file] { OpenFailed(run, file, false); };
        if (run.work_file.load_file(fd, size, kWindowBytes, kWindowBudget, failed)) {
            store_file_end(run);
            return;
        }
    }
    // Any other regular file is read into one block of huge pages.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        // One byte more than the size, to see that the end was reached.
        const std::size_t room = size + 1;
        char* data = static_cast<char*>(large_memory_allocate(room));
        {
            std::size_t got = 0;
            while (got < room) {
                const ssize_t n = ::read(fd, data + got, room - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            if (got < room) {
                ::close(fd);
                run.work_file.adopt(data, got, [room](char* p, std::size_t) { large_memory_release(p, room); });
                store_file_end(run);
                return;
            }
            large_memory_release(data, room);  // the file grew while read: read it to its end below
            ::lseek(fd, 0, SEEK_SET);
        }
    }
    // Files whose size is not known in advance (/proc) are read to their end; one that cannot
    // be sought to its end (a pipe) counts as not opened, as for a stream opened at its end.
    if (::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        OpenFailed(run, file, false);
    }
    ::lseek(fd, 0, SEEK_SET);
    char* data = nullptr;
    std::size_t size = 0;
    const bool whole = read_all(fd, data, size);
    ::close(fd);
    if (!whole) {
        std::free(data);
        OpenFailed(run, file, false);
    }
    run.work_file.adopt(data, size, [](char* p, std::size_t) { std::free(p); });
    store_file_end(run);
}

}  // namespace fdc
