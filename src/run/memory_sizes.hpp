// The sizes that set how much memory a run takes for the working file, all in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fdc::memory_sizes {

// A regular file of this size or more is indexed and read back in windows of kWindowBytes,
// of which about kWindowBudget stay in memory once let go of; windows met on a walk through
// the file wait in a queue of kWalkQueueBytes before they go.
constexpr std::uint64_t kReadInWindowsFrom = std::uint64_t{4} << 20;
constexpr std::size_t kWindowBytes = std::size_t{16} << 10;
constexpr std::size_t kWindowBudget = std::size_t{32} << 20;
constexpr std::size_t kWalkQueueBytes = std::size_t{1} << 20;
// Window slots are carved from blocks of this size; the file is indexed a block at a time.
constexpr std::size_t kSlotBlockBytes = std::size_t{2} << 20;
// Writing a file read in windows reads ahead this much at a time.
constexpr std::size_t kStreamBytes = std::size_t{1} << 20;
// Blocks of this size or more are mapped on their own, in huge pages where the system has them.
constexpr std::size_t kMappedFrom = std::size_t{2} << 20;
// The heap grows by this much at a time, in huge pages where the system has them.
constexpr std::size_t kHeapPad = std::size_t{64} << 20;

}  // namespace fdc::memory_sizes
