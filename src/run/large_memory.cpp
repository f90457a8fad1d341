// Huge-page blocks for the working file's large arrays and its file buffer: below
// kMappedFrom the ordinary heap, from it an anonymous mapping, advised to use huge pages
// where the system has transparent ones. The page and huge-page sizes are the system's own.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "run/large_memory.hpp"
#include "run/memory_sizes.hpp"

namespace fdc {
namespace {

using memory_sizes::kHeapPad;
using memory_sizes::kMappedFrom;

// The first line of a small system file; empty when it cannot be read.
std::string first_line_of(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[256];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return {};
    std::string line(text, static_cast<std::size_t>(got));
    return line.substr(0, line.find('\n'));
}

std::size_t page_bytes() {
    static const std::size_t bytes = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return bytes;
}

// The size of a transparent huge page where advice can get one; 0 where it cannot.
std::size_t huge_page_bytes() {
    static const std::size_t bytes = [] {
        const std::string mode = first_line_of("/sys/kernel/mm/transparent_hugepage/enabled");
        if (mode.empty() || mode.find("[never]") != std::string::npos) return std::size_t{0};
        const std::string size = first_line_of("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
        const unsigned long long n = std::strtoull(size.c_str(), nullptr, 10);
        const std::size_t page = page_bytes();
        // A size that is no whole number of pages (or of powers of two) is no size to align to.
        if (n <= page || n % page != 0 || (n & (n - 1)) != 0) return std::size_t{0};
        return static_cast<std::size_t>(n);
    }();
    return bytes;
}

// Whether the system refuses to promise memory it has not got: there, a heap that grows by
// a large pad would be charged for all of it.
bool overcommit_refused() { return first_line_of("/proc/sys/vm/overcommit_memory") == "2"; }

// Advice refused once is not asked for again.
bool huge_advice_refused = false;

std::size_t mapped_size(std::size_t bytes) {
    const std::size_t page = page_bytes();
    return (bytes + page - 1) / page * page;
}

char* align_up(char* p, std::size_t to) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((at + to - 1) / to * to);
}
char* align_down(char* p, std::size_t to) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>(at / to * to);
}

}  // namespace

void use_huge_pages_for_heap() {
#if defined(__GLIBC__)
    const std::size_t huge = huge_page_bytes();
    if (huge == 0 || huge > kHeapPad || overcommit_refused()) return;
    // Blocks up to the largest threshold come from the heap and its huge pages, and freed
    // memory stays for the next block instead of going back and being faulted in again.
    auto defaults = [] {
        constexpr int kDefault = 128 * 1024;  // glibc's own thresholds and pad
        ::mallopt(M_MMAP_THRESHOLD, kDefault);
        ::mallopt(M_TRIM_THRESHOLD, kDefault);
        ::mallopt(M_TOP_PAD, kDefault);
    };
    if (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapPad / 2)) != 1 ||
        ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapPad)) != 1 ||
        ::mallopt(M_TOP_PAD, static_cast<int>(kHeapPad)) != 1) {
        defaults();
        return;
    }
    char* before = static_cast<char*>(::sbrk(0));
    // The heap grows by the pad (volatile: a block never used could be left out altogether).
    void* volatile probe = std::malloc(huge);
    std::free(probe);
    char* after = static_cast<char*>(::sbrk(0));
    if (before == reinterpret_cast<char*>(-1) || after == reinterpret_cast<char*>(-1)) {
        defaults();
        return;
    }
    char* from = align_up(before, huge);
    char* to = align_down(after, huge);
    // Without huge pages the pad only holds memory: the heap goes back to the usual.
    if (to <= from || ::madvise(from, static_cast<std::size_t>(to - from), MADV_HUGEPAGE) != 0) defaults();
#endif
}

void* large_memory_allocate(std::size_t bytes) {
    if (bytes < kMappedFrom) return ::operator new(bytes);
    const std::size_t size = mapped_size(bytes);
    const std::size_t huge = huge_advice_refused ? 0 : huge_page_bytes();
    if (huge == 0 || size < huge) {
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        return mapped;
    }
    // Mapped with room to start on a huge-page boundary: a huge page must lie whole within
    // the mapping, so a block that starts elsewhere would get few or none.
    void* mapped = ::mmap(nullptr, size + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* block = align_up(start, huge);
    char* end = start + size + huge;
    // The block is given back as [block, block + size): the rest must go now.
    const bool head_gone = block == start || ::munmap(start, static_cast<std::size_t>(block - start)) == 0;
    const bool tail_gone = end == block + size || ::munmap(block + size, static_cast<std::size_t>(end - (block + size))) == 0;
    if (!head_gone || !tail_gone) {
        char* left = head_gone ? block : start;
        if (::munmap(left, static_cast<std::size_t>(end - left)) != 0) std::abort();
        throw std::bad_alloc();
    }
    if (::madvise(block, size, MADV_HUGEPAGE) != 0) huge_advice_refused = true;
    return block;
}

void large_memory_release(void* block, std::size_t bytes) {
    if (bytes < kMappedFrom) {
        ::operator delete(block);
        return;
    }
    // Only a block that large_memory_allocate never gave could be refused: a fault to stop at.
    if (::munmap(block, mapped_size(bytes)) != 0) std::abort();
}

}  // namespace fdc
