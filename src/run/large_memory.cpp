// Huge-page blocks for the working file's large arrays and its file buffer: below 2 MiB the
// ordinary heap, above it an anonymous mapping advised to use huge pages.
#include <sys/mman.h>

#include <new>

#include "run/large_memory.hpp"

namespace fdc {
namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t mapped_size(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

void* large_memory_allocate(std::size_t bytes) {
    if (bytes < kHuge) return ::operator new(bytes);
    void* block = ::mmap(nullptr, mapped_size(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    ::madvise(block, mapped_size(bytes), MADV_HUGEPAGE);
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
