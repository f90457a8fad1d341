// Where each line of the loaded file ends, in one number per granule of its bytes (16 KiB):
// the count of lines that end before the granule. The ends inside a granule are found again
// by a scan of its bytes when asked for, and the last few granules scanned are kept, so the
// index stays a few hundred KiB on a file of any number of lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fdc {

class LineEnds {
public:
    // The bytes of the loaded file from `offset` (the start of a granule) to the granule's end
    // at least; valid until the next call.
    using Reader = const char* (*)(const void* context, std::uint64_t offset);
    static constexpr std::size_t kGranule = std::size_t{16} << 10;

    // No line, lines of granules of `granule` bytes from now on; gives the memory back too.
    void clear(std::size_t granule = kGranule);
    void set_reader(Reader reader) {
        reader_ = reader;
        forget();
    }
    // What the reader is given: set before each use, so the owner may move.
    const LineEnds& bound_to(const void* context) const {
        context_ = context;
        return *this;
    }
    std::size_t granule() const { return granule_; }
    std::size_t size() const { return count_; }
    // The end of the last line: the loaded file's size.
    std::uint64_t bytes() const { return bytes_; }

    // Ends must come in order; each line but the last ends with a newline.
    void push(std::uint64_t end) {
        const std::uint64_t g = (end - 1) / granule_;
        while (first_.size() <= g) first_.push_back(count_);
        ++count_;
        bytes_ = end;
    }

    // Offset one past the last byte of line `index`, and where the line starts.
    std::uint64_t end(std::size_t index) const {
        const Scanned& s = scanned_[last_];
        if (index - s.first < s.count) return s.start + s.ends[index - s.first];
        // The last line's end is read between commands: no scan of the file's last bytes.
        if (index + 1 == count_) return bytes_;
        return find_end(index);
    }
    std::uint64_t start(std::size_t index) const { return index == 0 ? 0 : end(index - 1); }
    // The lines whose last byte lies before `offset`.
    std::size_t lines_before(std::uint64_t offset) const;
    // The first line from `first` up to `limit` whose end is past `offset`; `limit` when none is.
    std::size_t first_ending_after(std::size_t first, std::size_t limit, std::uint64_t offset) const {
        const std::size_t found = lines_before(offset);
        return found < first ? first : found > limit ? limit : found;
    }
    // The lines whose last byte lies in granule `g`.
    std::size_t lines_in_granule(std::size_t g) const {
        if (g >= first_.size()) return 0;
        return (g + 1 < first_.size() ? first_[g + 1] : count_) - first_[g];
    }

private:
    // The ends of one granule's lines, from its start.
    struct Scanned {
        std::size_t first = 0;
        std::size_t count = 0;  // 0: none held
        std::uint64_t start = 0;
        std::size_t granule = 0;
        std::vector<std::uint32_t> ends;
    };
    std::uint64_t find_end(std::size_t index) const;
    const Scanned& scan(std::size_t g) const;
    void forget() const;

    std::size_t granule_ = kGranule;
    std::vector<std::size_t> first_;  // first_[g]: the lines that end before granule g
    std::size_t count_ = 0;
    std::uint64_t bytes_ = 0;
    Reader reader_ = nullptr;
    mutable const void* context_ = nullptr;
    mutable std::array<Scanned, 4> scanned_;
    mutable std::size_t last_ = 0;  // the one read last
    mutable std::size_t next_ = 0;  // the one to scan into next
};

}  // namespace fdc
