// The first line of each chunk of the working file, then the line count: a non-decreasing
// list that moves on every insert and removal of lines. Held as the first lines of groups of
// kGroup chunks and each chunk's offset in its group, so that moving the starts after a chunk
// writes the rest of its group and the later groups' firsts, not every later chunk: what an
// edit touches stays small in a file of any size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace fdc {

class ChunkStarts {
public:
    ChunkStarts() { keep(0); }

    // The number of starts held (the chunks and one more).
    std::size_t size() const { return local_.size(); }
    std::size_t operator[](std::size_t c) const { return group_[c / kGroup] + local_[c]; }
    std::size_t back() const { return (*this)[size() - 1]; }

    // Keeps the first `count` starts (none: the list is {0} again).
    void keep(std::size_t count) {
        if (count == 0) {
            group_.assign(1, 0);
            local_.assign(1, 0);
            return;
        }
        local_.resize(count);
        group_.resize((count + kGroup - 1) / kGroup);
    }
    void reserve(std::size_t count) {
        local_.reserve(count);
        group_.reserve(count / kGroup + 1);
    }
    void push_back(std::size_t start) {
        const std::size_t c = size();
        if (c % kGroup == 0) {
            group_.push_back(start);
            local_.push_back(0);
        } else {
            local_.push_back(start - group_[c / kGroup]);
        }
    }
    void add_to_back(std::size_t count) { add_at(size() - 1, count); }

    // Start c becomes `start`.
    void set(std::size_t c, std::size_t start) {
        const std::size_t g = c / kGroup;
        if (c % kGroup != 0) {
            local_[c] = start - group_[g];
            return;
        }
        // A group's first line moves: its other offsets keep their starts.
        const std::size_t old = group_[g];
        group_[g] = start;
        const std::size_t end = std::min(size(), (g + 1) * kGroup);
        for (std::size_t x = c + 1; x < end; ++x) local_[x] = local_[x] + old - start;
    }

    // Every start after start c moves by `change` (modulo the size type, as lines go).
    void move_after(std::size_t c, std::size_t change) {
        const std::size_t g = c / kGroup;
        const std::size_t end = std::min(size(), (g + 1) * kGroup);
        for (std::size_t x = c + 1; x < end; ++x) local_[x] += change;
        for (std::size_t h = g + 1; h < group_.size(); ++h) group_[h] += change;
    }

    // The last start at or below `line` (the last one when every start is).
    std::size_t find(std::size_t line) const {
        const auto g = static_cast<std::size_t>(std::upper_bound(group_.begin() + 1, group_.end(), line) - group_.begin()) - 1;
        const std::size_t first = g * kGroup;
        const std::size_t end = std::min(size(), first + kGroup);
        const std::size_t offset = line - group_[g];
        const auto it = std::upper_bound(local_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                                         local_.begin() + static_cast<std::ptrdiff_t>(end), offset);
        return static_cast<std::size_t>(it - local_.begin()) - 1;
    }

private:
    static constexpr std::size_t kGroup = 32;
    void add_at(std::size_t c, std::size_t count) {
        if (c % kGroup == 0) {
            group_[c / kGroup] += count;
        } else {
            local_[c] += count;
        }
    }
    std::vector<std::size_t> group_;  // the start of chunk g * kGroup
    std::vector<std::size_t> local_;  // start c minus its group's first
};

}  // namespace fdc
