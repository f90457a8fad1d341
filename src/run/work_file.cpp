// The working file class: loading a file (whole or in windows), the first unpacking of its
// lines, and the delimiter set. The line store, the byte table and the stretches are in
// the work_file_*.cpp files beside this one.
#include "run/work_file.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fdc {

std::string expand_tabs(std::string_view line) {
    constexpr std::size_t tab_stop = 8;
    std::string out;
    out.reserve(line.size());
    std::size_t column = 0;
    for (char c : line) {
        if (c == '\t') {
            const std::size_t pad = tab_stop - column % tab_stop;
            out.append(pad, ' ');
            column += pad;
        } else {
            out.push_back(c);
            column = c == '\n' ? 0 : column + 1;
        }
    }
    return out;
}

WorkFile::WorkFile() {
    // A run starts with one empty line and a table of one 0, counting no line.
    append_entry(0);
    base_.push_back(0);
    size_ = 1;
    valid_ = kNone;
    set_delimiters(std::string(kDefaultDelimiters));
}

// ---- Loading ----------------------------------------------------------------------------

void WorkFile::load(std::string_view contents) {
    char* copy = new char[contents.size() + 1];
    if (!contents.empty()) std::memcpy(copy, contents.data(), contents.size());
    adopt(copy, contents.size(), [](char* p, std::size_t) { delete[] p; });
}

void WorkFile::adopt(char* data, std::size_t size, Release release,
                     const std::function<void()>& make_writable) {
    // CR LF becomes LF in place: only the CR right before a newline goes.
    if (const void* cr = size > 0 ? std::memchr(data, '\r', size) : nullptr) {
        if (make_writable) make_writable();
        std::size_t w = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
        for (std::size_t r = w; r < size; ++r) {
            if (data[r] == '\r' && r + 1 < size && data[r + 1] == '\n') continue;
            data[w++] = data[r];
        }
        size = w;
    }
    windows_.close();
    const std::size_t mapped = size;
    buffer_ = std::unique_ptr<char, std::function<void(char*)>>(
        data, [release = std::move(release), mapped](char* p) {
            if (release) release(p, mapped);
        });
    buffer_size_ = size;
    index_buffer();
}

namespace {

// Calls `at_end(i + 1)` for each newline at data[i], in order. False, at once, at a byte that
// equals `stop` or `stop_too` (bytes the caller cannot take; pass '\n' for none).
template <class AtEnd>
bool scan_newlines(const char* data, std::size_t size, AtEnd&& at_end, char stop = '\n', char stop_too = '\n') {
    const bool stops = stop != '\n' || stop_too != '\n';
    std::size_t i = 0;
#if defined(__SSE2__)
    // Blocks of sixteen bytes, the newlines as a bit mask: a call to memchr per line costs
    // more than the line's bytes on files of short lines.
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i first_stop = _mm_set1_epi8(stop);
    const __m128i second_stop = _mm_set1_epi8(stop_too);
    const bool two_stops = stop != stop_too;
    auto is = [](__m128i block, __m128i byte) { return _mm_cmpeq_epi8(block, byte); };
    auto bits = [](__m128i hits) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))); };
    // Sixty-four bytes a step: one test for the stops and one mask of newlines for four blocks.
    for (; i + 64 <= size; i += 64) {
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 32));
        const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 48));
        if (stops) {
            __m128i hits = _mm_or_si128(_mm_or_si128(is(b0, first_stop), is(b1, first_stop)),
                                        _mm_or_si128(is(b2, first_stop), is(b3, first_stop)));
            if (two_stops) {
                hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(is(b0, second_stop), is(b1, second_stop)),
                                                       _mm_or_si128(is(b2, second_stop), is(b3, second_stop))));
            }
            if (_mm_movemask_epi8(hits) != 0) return false;
        }
        std::uint64_t mask = bits(is(b0, newline)) | bits(is(b1, newline)) << 16 | bits(is(b2, newline)) << 32 |
                             bits(is(b3, newline)) << 48;
        while (mask != 0) {
            at_end(i + static_cast<std::size_t>(std::countr_zero(mask)) + 1);
            mask &= mask - 1;
        }
    }
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (stops && _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, first_stop),
                                                    _mm_cmpeq_epi8(block, second_stop))) != 0) {
            return false;
        }
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline)));
        while (mask != 0) {
            at_end(i + static_cast<std::size_t>(std::countr_zero(mask)) + 1);
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if (stops && (data[i] == stop || data[i] == stop_too)) return false;
        if (data[i] == '\n') at_end(i + 1);
    }
    return true;
}

// Adds the ends of lines at `base` + each of `found`, following the line that starts at
// `start`, and keeps `longest` the length of the longest; apart from the scan so that both
// loops keep their state in registers.
[[gnu::noinline]] void add_ends(LineEnds& ends, const std::uint32_t* found, std::size_t count, std::uint64_t base,
                                std::uint64_t& start, std::uint64_t& longest) {
    std::uint64_t from = start;
    std::uint64_t most = longest;
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint64_t end = base + found[j];
        most = std::max(most, end - from);
        ends.push(end);
        from = end;
    }
    start = from;
    longest = most;
}

}  // namespace

void WorkFile::index_buffer() {
    const char* data = buffer_.get();
    const std::size_t size = buffer_size_;
    reset_chunks();
    side_.clear();
    free_slots_.clear();
    ends_.clear();
    ends_.set_reader(&WorkFile::loaded_bytes_at);
    std::size_t start = 0;
    std::size_t longest = 0;
    auto add_line = [&](std::size_t end) {
        longest = std::max(longest, end - start);
        ends_.push(end);
        start = end;
    };
    scan_newlines(data, size, add_line);
    if (start < size) add_line(size);
    // Lines with tabs to expand, and lines too long for an entry, go to the side store.
    const bool tabs = expand_tabs_ && size > 0 && std::memchr(data, '\t', size) != nullptr;
    reset_after_index(!tabs && longest < kSide);
}

void WorkFile::reset_after_index(bool plain_lines) {
    // While the lines are the file's own, each table element is where its line ends.
    pristine_ = true;
    base_.clear();
    pieces_.clear();
    size_ = ends().size();
    implicit_ = true;
    diff_.clear();
    tree_.clear();
    touched_.clear();
    events_.clear();
    valid_ = kNone;
    sorted_ = 1;
    total_lines_ = static_cast<long long>(size_);
    if (!plain_lines) {
        unpack(true);
        materialize();
    }
}

bool WorkFile::load_file(int fd, std::uint64_t size, std::size_t window_bytes, std::size_t budget_bytes,
                         FileWindows::Failure on_failure) {
    // The file is read in pieces into what becomes the windows' first block of slots: the
    // memory is touched once for both.
    constexpr std::size_t kPiece = FileWindows::kBlockBytes;
    constexpr std::size_t kFound = std::size_t{16} << 10;
    FileStamp stamp;
    if (!FileStamp::of(fd, stamp) || stamp.size != size) return false;
    std::unique_ptr<char, void (*)(char*)> piece(FileWindows::new_block(), FileWindows::release_block);
    LineEnds ends;
    ends.clear(std::max<std::size_t>(window_bytes, 1));
    std::uint64_t start = 0;
    std::uint64_t base = 0;
    std::uint64_t longest = 0;
    bool last_is_newline = true;
    // The scan only notes where each line ends in the piece; the ends are added afterwards,
    // so that the scan loop keeps its state in registers.
    std::unique_ptr<std::uint32_t[]> found(new std::uint32_t[kFound]);
    std::size_t count = 0;
    auto add_found = [&] {
        add_ends(ends, found.get(), count, base, start, longest);
        count = 0;
    };
    while (true) {
        ssize_t got = ::pread(fd, piece.get(), kPiece, static_cast<off_t>(base));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        const auto n = static_cast<std::size_t>(got);
        if (base + n > size) return false;  // the file grew: read it whole
        // A CR, or a tab to expand, makes the file one to read whole.
        for (std::size_t from = 0; from < n; from += kFound) {
            // At most kFound newlines in kFound bytes.
            const std::size_t part = std::min(kFound, n - from);
            std::uint32_t* into = found.get();
            auto note = [into, from, &count](std::size_t end) { into[count++] = static_cast<std::uint32_t>(from + end); };
            if (!scan_newlines(piece.get() + from, part, note, '\r', expand_tabs_ ? '\t' : '\r')) return false;
            add_found();
        }
        last_is_newline = piece.get()[n - 1] == '\n';
        base += n;
    }
    if (base != size) return false;
    if (start < size) {
        longest = std::max(longest, size - start);
        ends.push(size);
        start = size;
    }
    if (std::max(longest, size - start) >= kSide) return false;
    // A file changed while it was indexed is read whole.
    FileStamp after;
    if (!FileStamp::of(fd, after) || after != stamp) return false;

    buffer_.reset();
    buffer_size_ = 0;
    reset_chunks();
    side_.clear();
    free_slots_.clear();
    ends_ = std::move(ends);
    windows_.open(fd, stamp, window_bytes, budget_bytes, last_is_newline, std::move(on_failure), piece.release());
    ends_.set_reader(&WorkFile::loaded_bytes_at);
    reset_after_index(true);
    return true;
}

void WorkFile::unpack(bool special_lines) {
    if (!pristine_) return;
    const std::size_t count = ends().size();
    reset_chunks();
    chunks_.reserve(count / kChunkLines + 1);
    starts_.reserve(count / kChunkLines + 2);
    for (std::size_t first = 0; first < count; first += kChunkLines) {
        Chunk& chunk = chunks_.emplace_back();
        const std::size_t last = std::min(count, first + kChunkLines);
        chunk.lines = last - first;
        if (!special_lines) {
            // The file's own lines, one run a chunk: nothing is written per line.
            chunk.bytes = ends().end(last - 1) - ends().start(first);
            chunk.runs.push_back(Run{.what = kFileRun | first,
                                     .count = static_cast<std::uint32_t>(last - first),
                                     .bytes = chunk.bytes,
                                     .at = ends().start(first)});
        } else {
            // Lines to change were only found when the file was indexed.
            for (std::size_t i = first; i < last; ++i) {
                const std::uint64_t at = ends().start(i);
                const std::string_view text(bytes_at(at), static_cast<std::size_t>(ends().end(i) - at));
                Run run{.what = kFileRun | i, .count = 1, .bytes = text.size(), .at = at};
                if (expand_tabs_ && text.find('\t') != std::string_view::npos) {
                    run.what = make_entry(fdc::expand_tabs(text));
                } else if (text.size() >= kSide) {
                    run.what = make_entry(text);
                }
                if (is_side(run.what)) run.bytes = entry_length(run.what);
                add_run(chunk, run);
                chunk.bytes += run.bytes;
            }
        }
        starts_.push_back(last);
    }
    pristine_ = false;
}

std::uint64_t WorkFile::find_entry(std::size_t index) const {
    if (pristine_) return run_entry(kFileRun | index, 0);
    hint_run(index);
    return run_entry(hint_what_, index - hint_first_);
}

void WorkFile::hint_run(std::size_t index) const {
    const std::size_t c = chunk_of(index);
    const Chunk& chunk = chunks_[c];
    const Run& run = chunk.runs[run_of(chunk, index - starts_[c])];
    hint_what_ = run.what;
    hint_first_ = starts_[c] + run.first;
    hint_count_ = run.count;
}

const char* WorkFile::loaded_bytes_at(const void* context, std::uint64_t offset) {
    const auto* wf = static_cast<const WorkFile*>(context);
    return wf->windows_.active() ? wf->windows_.peek(offset, wf->ends_) : wf->buffer_.get() + offset;
}

// ---- Delimiters -------------------------------------------------------------------------

void WorkFile::set_delimiters(std::string set) {
    delim_ = std::move(set);
    delim_bytes_.reset();
    for (std::size_t i = 0; i < delim_.size(); ++i) {
        if (delim_[i] == '\\' && i + 1 < delim_.size()) ++i;
        delim_bytes_.set(static_cast<unsigned char>(delim_[i]));
    }
}

}  // namespace fdc
