// Loading a file into the working file: one mapping of a regular file (one read loop for
// anything else), handed to the WorkFile, and File_End stored.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "results/status.hpp"
#include "startup/run.hpp"
#include "workfile/workfile.hpp"

namespace fdc {
namespace {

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
    run.Work.load(contents);
    store_file_end(run);
}

void CopyFile(Run& run, const std::string& file, const std::optional<std::string>& to_create) {
    (void)to_create;  // the input file is written at the end of the run, not here
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) OpenFailed(run, file, false);
    struct stat info {};
    // A private writable mapping: pages come straight from the page cache, and the CR LF
    // compaction copies only the pages it changes.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map != MAP_FAILED) {
            ::close(fd);
            run.Work.adopt(static_cast<char*>(map), size, [](char* p, std::size_t n) { ::munmap(p, n); });
            store_file_end(run);
            return;
        }
    }
    // Files whose size is not known in advance (pipes, /proc) are read to their end.
    char* data = nullptr;
    std::size_t size = 0;
    const bool whole = read_all(fd, data, size);
    ::close(fd);
    if (!whole) {
        std::free(data);
        throw std::bad_alloc();
    }
    run.Work.adopt(data, size, [](char* p, std::size_t) { std::free(p); });
    store_file_end(run);
}

}  // namespace fdc
