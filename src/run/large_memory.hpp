// Memory for the large arrays of the working file (one element per line) and its buffer:
// blocks of memory_sizes::kMappedFrom and more come from huge pages where the system has
// transparent ones, since every first touch of a small page is slow. Defined apart
// (large_memory.cpp), with the system calls.
#pragma once

#include <cstddef>
#include <vector>

namespace fdc {

// Puts the process heap in huge pages where the system has them (glibc; not where the system
// refuses to overcommit memory, which would charge the heap's pad in full): called once,
// first thing in the process, before the interpreter and the files fill the heap.
void use_huge_pages_for_heap();

void* large_memory_allocate(std::size_t bytes);
void large_memory_release(void* block, std::size_t bytes);

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(large_memory_allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { large_memory_release(p, n * sizeof(T)); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace fdc
