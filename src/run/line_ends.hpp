// Where each line of an unedited buffer ends, in four bytes a line: the low 32 bits of the
// offset, with the lines where the offsets pass another 4 GiB boundary kept apart. Half the
// memory of full offsets, and memory first touched is time on a large file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/large_memory.hpp"

namespace fdc {

class LineEnds {
public:
    // Gives the memory back too.
    void clear() {
        LargeVector<std::uint32_t>().swap(low_);
        wraps_.clear();
    }
    void reserve(std::size_t count) { low_.reserve(count); }
    std::size_t size() const { return low_.size(); }

    // Ends must come in order.
    void push(std::uint64_t end) {
        while (wraps_.size() < (end >> 32)) wraps_.push_back(low_.size());
        low_.push_back(static_cast<std::uint32_t>(end));
    }

    // Offset one past the last byte of line `index`, and where the line starts.
    std::uint64_t end(std::size_t index) const {
        std::uint64_t high = 0;
        if (!wraps_.empty()) {
            high = static_cast<std::uint64_t>(std::upper_bound(wraps_.begin(), wraps_.end(), index) -
                                              wraps_.begin());
        }
        return (high << 32) | low_[index];
    }
    std::uint64_t start(std::size_t index) const { return index == 0 ? 0 : end(index - 1); }

    // The first line from `first` up to `limit` whose end is past `offset`; `limit` when none is.
    std::size_t first_ending_after(std::size_t first, std::size_t limit, std::uint64_t offset) const {
        std::size_t len = limit > first ? limit - first : 0;
        while (len > 0) {
            const std::size_t half = len / 2;
            if (end(first + half) <= offset) {
                first += half + 1;
                len -= half + 1;
            } else {
                len = half;
            }
        }
        return first;
    }

private:
    LargeVector<std::uint32_t> low_;
    std::vector<std::size_t> wraps_;  // wraps_[k]: the first line ending at or past (k + 1) << 32
};

}  // namespace fdc
