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
    return loaded_view(start, static_cast<std::size_t>(next - start));
}

std::size_t WorkFile::run_end(std::size_t first, std::size_t limit, std::uint64_t cap, std::uint64_t& next) const {
    std::size_t end = first + 1;
    if (pristine_) {
        // Every line follows the one before it: the run ends with the first line that reaches
        // the cap.
        if (end < limit) {
            const std::size_t last = ends().first_ending_after(first, limit - 1, cap - 1);
            next = ends().end(last);
            end = last + 1;
        }
        return end;
    }
    // Through the runs from the one of `first`: each of the file's lines, and the next run
    // goes on when it starts with the file's next line.
    std::size_t c = chunk_of(first);
    std::size_t r = run_of(chunks_[c], first - starts_[c]);
    const Run* run = &chunks_[c].runs[r];
    std::size_t line = first;  // the last line taken
    auto file = static_cast<std::size_t>(run->what & ~kFileRun) + (first - starts_[c] - run->first);
    while (line + 1 < limit && next < cap) {
        const std::size_t run_last = static_cast<std::size_t>(run->what & ~kFileRun) + run->count - 1;
        if (file < run_last) {
            const std::size_t most = std::min(run_last, file + (limit - 1 - line));
            const std::size_t reached = ends().first_ending_after(file + 1, most, cap - 1);
            line += reached - file;
            file = reached;
            next = ends().end(file);
            continue;
        }
        if (++r == chunks_[c].runs.size()) {
            if (++c == chunks_.size()) break;
            r = 0;
            counted_runs(chunks_[c]);
        }
        run = &chunks_[c].runs[r];
        if (!is_file_run(run->what) || (run->what & ~kFileRun) != file + 1) break;
        ++file;
        ++line;
        next = ends().end(file);
    }
    return line + 1;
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
        // past `low`, the line after the first that ends there.
        const std::size_t after = low == 0 ? 0 : ends().first_ending_after(0, ends().size(), low - 1) + 1;
        begin = std::min(last, std::max(floor, after));
        start = ends().start(begin);
    } else {
        // Back through the runs from the one of `last` while they hold the file's lines in
        // order, to the first line that starts at or past `low`.
        const std::size_t from_low = low == 0 ? 0 : ends().first_ending_after(0, ends().size(), low - 1) + 1;
        std::size_t c = chunk_of(last);
        std::size_t r = run_of(chunks_[c], last - starts_[c]);
        const Run* run = &chunks_[c].runs[r];
        auto file = static_cast<std::size_t>(run->what & ~kFileRun) + (last - starts_[c] - run->first);
        while (true) {
            const auto run_first = static_cast<std::size_t>(run->what & ~kFileRun);
            const std::size_t room = begin - floor;
            const std::size_t least = std::max({run_first, file > room ? file - room : 0, from_low});
            if (least < file) {
                begin -= file - least;
                file = least;
            }
            if (begin == floor || file != run_first || file <= from_low) break;
            if (r == 0) {
                if (c == 0) break;
                --c;
                r = counted_runs(chunks_[c]).size();
            }
            run = &chunks_[c].runs[--r];
            if (!is_file_run(run->what) || (run->what & ~kFileRun) + run->count != file) break;
            --file;
            --begin;
        }
        start = ends().start(file);
    }
    return loaded_view(start, static_cast<std::size_t>(end - start));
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
            for (const Run& run : chunk.runs) {
                if (is_file_run(run.what)) {
                    if (run.at != to) {
                        if (to > from) emit(from, to, sink);
                        from = run.at;
                    }
                    to = run.at + run.bytes;
                    continue;
                }
                if (to > from) emit(from, to, sink);
                from = to = 0;
                if (is_side(run.what)) sink(side_[slot_of(run.what)]);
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
        windows_.stream(from, to, sink);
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
