// Huge-page blocks for the working file's large arrays and its file buffer: below 2 MiB the
// ordinary heap, above it an anonymous mapping advised to use huge pages.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "run/large_memory.hpp"

namespace fdc {
namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t mapped_size(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// The heap grows by this much at a time, advised to use huge pages.
constexpr std::size_t kHeapPad = std::size_t{64} << 20;

char* align_up(char* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((at + kHuge - 1) / kHuge * kHuge);
}
char* align_down(char* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>(at / kHuge * kHuge);
}

}  // namespace

void use_huge_pages_for_heap() {
    // Blocks up to the largest threshold come from the heap and its huge pages, and freed
    // memory stays for the next block instead of going back and being faulted in again.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapPad));
    ::mallopt(M_TOP_PAD, static_cast<int>(kHeapPad));
    char* before = static_cast<char*>(::sbrk(0));
    // The heap grows by the pad (volatile: a block never used could be left out altogether).
    void* volatile probe = std::malloc(kHuge);
    std::free(probe);
    char* after = static_cast<char*>(::sbrk(0));
    if (before == reinterpret_cast<char*>(-1) || after == reinterpret_cast<char*>(-1)) return;
    char* from = align_up(before);
    char* to = align_down(after);
    if (to > from) ::madvise(from, static_cast<std::size_t>(to - from), MADV_HUGEPAGE);
}

void* large_memory_allocate(std::size_t bytes) {
    if (bytes < kHuge) return ::operator new(bytes);
    // Mapped with room to start on a huge-page boundary: a huge page must lie whole within
    // the mapping, so a block that starts elsewhere would get few or none.
    const std::size_t size = mapped_size(bytes);
    void* mapped = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* block = align_up(start);
    if (block > start) ::munmap(start, static_cast<std::size_t>(block - start));
    char* end = start + size + kHuge;
    if (end > block + size) ::munmap(block + size, static_cast<std::size_t>(end - (block + size)));
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void large_memory_release(void* block, std::size_t bytes) {
    if (bytes < kHuge) {
        ::operator delete(block);
    } else {
        ::munmap(block, mapped_size(bytes));
    }
}

}  // namespace fdc
