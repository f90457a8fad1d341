// The working file's stretches of neighbouring lines, for searches, and writing the file out.
#include "run/work_file.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fdc {

std::string_view WorkFile::stretch(std::size_t first, std::size_t limit, std::size_t& end,
                                   std::size_t bytes) const {
    end = first + 1;
    const std::uint64_t e = entry(first);
    const std::uint64_t len = e & kSide;
    if (is_side(e) || len == 0) return line(first);
    const std::uint64_t start = e >> kLenBits;
    std::uint64_t next = start + len;
    limit = std::min(limit, size());
    // No line starts at or past `cap`: the byte budget, and in a file read in windows the end
    // of the window's lines.
    std::uint64_t cap = start + std::max<std::size_t>(bytes, 1);
    if (windows_.active()) cap = std::min(cap, windows_.window_limit(start));
    end = run_end(first, limit, cap, next);
    return {bytes_at(start), static_cast<std::size_t>(next - start)};
}

std::size_t WorkFile::run_end(std::size_t first, std::size_t limit, std::uint64_t cap, std::uint64_t& next) const {
    std::size_t end = first + 1;
    if (pristine_) {
        // Every line follows the one before it: the run ends with the first line that reaches
        // the cap.
        if (end < limit) {
            const std::size_t last = ends_.first_ending_after(first, limit - 1, cap - 1);
            next = ends_.end(last);
            end = last + 1;
        }
        return end;
    }
    const std::size_t c = chunk_of(first);
    const Chunk* chunk = &chunks_[c];
    const std::uint64_t* at = chunk->entries.data() + (first - starts_[c]) + 1;
    const std::uint64_t* chunk_end = chunk->entries.data() + chunk->entries.size();
    for (; end < limit && next < cap; ++end) {
        if (at == chunk_end) {
            ++chunk;
            at = chunk->entries.data();
            chunk_end = at + chunk->entries.size();
        }
        const std::uint64_t f = *at++;
        const std::uint64_t flen = f & kSide;
        if (is_side(f) || flen == 0 || (f >> kLenBits) != next) break;
        next += flen;
    }
    return end;
}

std::string_view WorkFile::stretch_back(std::size_t last, std::size_t floor, std::size_t& begin,
                                        std::size_t bytes) const {
    begin = last;
    const std::uint64_t e = entry(last);
    const std::uint64_t len = e & kSide;
    if (is_side(e) || len == 0 || floor >= last) return line(last);
    std::uint64_t start = e >> kLenBits;
    const std::uint64_t end = start + len;
    // No line of the stretch starts before `low`: the byte budget, and in a file read in
    // windows the start of the window that holds the last line.
    std::uint64_t low = end > bytes ? end - bytes : 0;
    if (windows_.active()) low = std::max(low, windows_.window_start(start));
    if (pristine_) {
        // Every line follows the one before it: the first line from `floor` that starts at or
        // past `low` (the line starts only grow).
        std::size_t len_left = last - floor;
        begin = floor;
        while (len_left > 0) {
            const std::size_t half = len_left / 2;
            if (ends_.start(begin + half) < low) {
                begin += half + 1;
                len_left -= half + 1;
            } else {
                len_left = half;
            }
        }
        start = ends_.start(begin);
    } else {
        std::size_t c = chunk_of(last);
        const std::uint64_t* at = chunks_[c].entries.data() + (last - starts_[c]);
        while (begin > floor) {
            if (at == chunks_[c].entries.data()) {
                --c;
                at = chunks_[c].entries.data() + chunks_[c].entries.size();
            }
            const std::uint64_t f = *--at;
            const std::uint64_t flen = f & kSide;
            const std::uint64_t fstart = f >> kLenBits;
            if (is_side(f) || flen == 0 || fstart + flen != start || fstart < low) break;
            start = fstart;
            --begin;
        }
    }
    return {bytes_at(start), static_cast<std::size_t>(end - start)};
}

std::pair<std::size_t, std::size_t> WorkFile::place_in_stretch(std::size_t first, std::size_t end,
                                                               std::size_t offset) const {
    if (end <= first + 1) return {first, offset};
    const std::uint64_t target = (entry(first) >> kLenBits) + offset;
    // The line of the stretch whose end lies past the byte.
    std::size_t line = first;
    std::size_t len = end - first;
    while (len > 0) {
        const std::size_t half = len / 2;
        const std::uint64_t f = entry(line + half);
        if ((f >> kLenBits) + (f & kSide) <= target) {
            line += half + 1;
            len -= half + 1;
        } else {
            len = half;
        }
    }
    return {line, static_cast<std::size_t>(target - (entry(line) >> kLenBits))};
}

void WorkFile::write(const std::function<void(std::string_view)>& sink) const {
    windows_.drop_read_ahead();
    const std::size_t count = size();
    if (!pristine_) {
        // Each run of lines that lie next to each other in the file goes as one piece.
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        for (const Chunk& chunk : chunks_) {
            for (const std::uint64_t e : chunk.entries) {
                const std::uint64_t len = e & kSide;
                if (!is_side(e) && len != 0 && to > from && (e >> kLenBits) == to) {
                    to += len;
                    continue;
                }
                if (to > from) emit(from, to, sink);
                from = to = 0;
                if (is_side(e)) {
                    sink(side_[slot_of(e)]);
                } else if (len != 0) {
                    from = e >> kLenBits;
                    to = from + len;
                }
            }
        }
        if (to > from) emit(from, to, sink);
        return;
    }
    std::size_t i = 0;
    while (i < count) {
        const std::uint64_t e = entry(i);
        const std::uint64_t len = e & kSide;
        if (!is_side(e) && len != 0) {
            // The run of lines that lie next to each other in the file, as one piece.
            const std::uint64_t from = e >> kLenBits;
            std::uint64_t to = from + len;
            i = run_end(i, count, std::numeric_limits<std::uint64_t>::max(), to);
            emit(from, to, sink);
        } else {
            ++i;
        }
    }
}

void WorkFile::emit(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const {
    if (windows_.active()) {
        windows_.stream(from, to, ends_, sink);
        return;
    }
    // Pieces of whole lines, at most 16 MiB unless one line is longer: the sink may copy them.
    constexpr std::uint64_t kPiece = std::uint64_t{1} << 24;
    const char* data = buffer_.get();
    while (from < to) {
        std::uint64_t end = to;
        if (to - from > kPiece) {
            const void* newline = ::memrchr(data + from, '\n', static_cast<std::size_t>(kPiece));
            if (newline) {
                end = static_cast<std::uint64_t>(static_cast<const char*>(newline) - data) + 1;
            } else {
                const auto rest = static_cast<std::size_t>(to - from - kPiece);
                const void* after = std::memchr(data + from + kPiece, '\n', rest);
                end = after ? static_cast<std::uint64_t>(static_cast<const char*>(after) - data) + 1 : to;
            }
        }
        sink(std::string_view(data + from, static_cast<std::size_t>(end - from)));
        from = end;
    }
}

}  // namespace fdc
