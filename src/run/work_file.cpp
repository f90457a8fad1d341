// The working file class: the line store over one buffer, the byte table with its pending
// shifts and incremental rebuild, the position lookup and the delimiter set.
#include "run/work_file.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fdc {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Beyond this many pieces the table's base is written out whole (many edits without a rebuild).
constexpr std::size_t kMaxPieces = 64;

}  // namespace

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
    // Sixteen bytes at a time, the newlines as a bit mask: a call to memchr per line costs
    // more than the line's bytes on files of short lines.
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i first_stop = _mm_set1_epi8(stop);
    const __m128i second_stop = _mm_set1_epi8(stop_too);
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

}  // namespace

void WorkFile::index_buffer() {
    const char* data = buffer_.get();
    const std::size_t size = buffer_size_;
    reset_chunks();
    side_.clear();
    free_slots_.clear();
    ends_.clear();
    // Room for lines of 16 bytes on average: capacity never written costs no memory.
    ends_.reserve(size / 16 + 16);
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
    size_ = ends_.size();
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
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::unique_ptr<char[]> piece(new char[kPiece]);
    LineEnds ends;
    ends.reserve(static_cast<std::size_t>(size / 16 + 16));
    std::uint64_t start = 0;
    std::uint64_t base = 0;
    std::uint64_t longest = 0;
    bool last_is_newline = true;
    auto add_line = [&](std::size_t end_in_piece) {
        const std::uint64_t end = base + end_in_piece;
        longest = std::max(longest, end - start);
        ends.push(end);
        start = end;
    };
    while (true) {
        ssize_t got = ::pread(fd, piece.get(), kPiece, static_cast<off_t>(base));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        const auto n = static_cast<std::size_t>(got);
        if (base + n > size) return false;  // the file grew: read it whole
        // A CR, or a tab to expand, makes the file one to read whole.
        if (!scan_newlines(piece.get(), n, add_line, '\r', expand_tabs_ ? '\t' : '\r')) return false;
        last_is_newline = piece[n - 1] == '\n';
        base += n;
    }
    if (base != size) return false;
    if (start < size) add_line(static_cast<std::size_t>(size - base));
    if (std::max(longest, size - start) >= kSide) return false;

    buffer_.reset();
    buffer_size_ = 0;
    reset_chunks();
    side_.clear();
    free_slots_.clear();
    ends_ = std::move(ends);
    windows_.open(fd, size, window_bytes, budget_bytes, last_is_newline, std::move(on_failure));
    reset_after_index(true);
    return true;
}

void WorkFile::unpack(bool special_lines) {
    if (!pristine_) return;
    const std::size_t count = ends_.size();
    reset_chunks();
    chunks_.reserve(count / kChunkLines + 1);
    starts_.reserve(count / kChunkLines + 2);
    std::uint64_t at = 0;
    for (std::size_t first = 0; first < count; first += kChunkLines) {
        Chunk& chunk = chunks_.emplace_back();
        const std::size_t last = std::min(count, first + kChunkLines);
        chunk.entries.reserve(kChunkLines);
        for (std::size_t i = first; i < last; ++i) {
            const std::uint64_t end = ends_.end(i);
            const auto len = static_cast<std::size_t>(end - at);
            // Lines to change were only found when the file was indexed.
            const std::string_view text = special_lines ? std::string_view(bytes_at(at), len) : std::string_view();
            std::uint64_t e = pack(at, len);
            if (expand_tabs_ && text.find('\t') != std::string_view::npos) {
                e = make_entry(fdc::expand_tabs(text));
            } else if (text.size() >= kSide) {
                e = make_entry(text);
            }
            chunk.entries.push_back(e);
            chunk.bytes += special_lines ? entry_length(e) : len;
            at = end;
        }
        starts_.push_back(last);
    }
    if (!windows_.active()) ends_.clear();
    pristine_ = false;
}

std::uint64_t WorkFile::find_entry(std::size_t index) const {
    if (!pristine_) {
        const std::size_t c = chunk_of(index);
        const Chunk& chunk = chunks_[c];
        hint_entries_ = chunk.entries.data();
        hint_first_ = starts_[c];
        hint_count_ = chunk.entries.size();
        return hint_entries_[index - hint_first_];
    }
    const std::uint64_t at = ends_.start(index);
    return pack(at, ends_.end(index) - at);
}

// ---- Chunks -----------------------------------------------------------------------------

std::size_t WorkFile::find_chunk(std::size_t index) const {
    const std::size_t c = chunk_hint_;
    // The walk through the lines goes on into the next chunk.
    if (c + 2 < starts_.size() && index >= starts_[c + 1] && index < starts_[c + 2]) return chunk_hint_ = c + 1;
    const auto it = std::upper_bound(starts_.begin() + 1, starts_.end(), index);
    return chunk_hint_ = static_cast<std::size_t>(it - starts_.begin()) - 1;
}

std::uint64_t& WorkFile::entry_ref(std::size_t index) {
    const std::size_t c = chunk_of(index);
    return chunks_[c].entries[index - starts_[c]];
}

void WorkFile::reset_chunks() {
    forget_hint();
    chunks_.clear();
    starts_.assign(1, 0);
    chunk_hint_ = 0;
    sums_made_ = false;
}

void WorkFile::restart_chunks(std::size_t from) {
    forget_hint();
    starts_.resize(chunks_.size() + 1);
    for (std::size_t c = from; c < chunks_.size(); ++c) starts_[c + 1] = starts_[c] + chunks_[c].entries.size();
    sums_made_ = false;
}

void WorkFile::move_starts(std::size_t chunk, long long change) {
    forget_hint();
    const auto step = static_cast<std::size_t>(change);
    for (std::size_t c = chunk + 1; c < starts_.size(); ++c) starts_[c] += step;
}

void WorkFile::set_chunk_bytes(std::size_t chunk, long long delta) {
    chunks_[chunk].bytes += static_cast<std::uint64_t>(delta);
    if (!sums_made_) return;
    for (std::size_t j = chunk + 1; j < chunk_sums_.size(); j += j & (~j + 1)) {
        chunk_sums_[j] += static_cast<std::uint64_t>(delta);
    }
}

void WorkFile::append_entry(std::uint64_t e) {
    forget_hint();
    if (chunks_.empty() || chunks_.back().entries.size() >= kChunkLines) {
        chunks_.emplace_back();
        chunks_.back().entries.reserve(kChunkLines);
        starts_.push_back(starts_.back());
        sums_made_ = false;
    }
    chunks_.back().entries.push_back(e);
    ++starts_.back();
    if (const std::size_t len = entry_length(e)) set_chunk_bytes(chunks_.size() - 1, static_cast<long long>(len));
}

long long WorkFile::bytes_through(long long line_index) const {
    if (line_index < 0) return 0;
    const auto index = static_cast<std::size_t>(line_index);
    if (pristine_) return static_cast<long long>(ends_.end(index));
    if (!sums_made_) {
        const std::size_t count = chunks_.size();
        chunk_sums_.assign(count + 1, 0);
        for (std::size_t j = 1; j <= count; ++j) {
            chunk_sums_[j] += chunks_[j - 1].bytes;
            const std::size_t k = j + (j & (~j + 1));
            if (k <= count) chunk_sums_[k] += chunk_sums_[j];
        }
        sums_made_ = true;
    }
    const std::size_t c = chunk_of(index);
    std::uint64_t before = 0;
    for (std::size_t j = c; j > 0; j -= j & (~j + 1)) before += chunk_sums_[j];
    const Chunk& chunk = chunks_[c];
    const std::size_t k = index - starts_[c];
    std::uint64_t within = 0;
    if (chunk.bytes >> 32 != 0) {
        // Running totals past 4 GiB do not fit: a count, in the rare chunk that holds so much.
        for (std::size_t m = 0; m <= k; ++m) within += entry_length(chunk.entries[m]);
    } else {
        if (k >= chunk.stale) {
            // Counted up to the line asked for: an edit makes the rest stale again soon.
            chunk.upto.resize(chunk.entries.size());
            std::uint32_t running = chunk.stale > 0 ? chunk.upto[chunk.stale - 1] : 0;
            for (std::size_t m = chunk.stale; m <= k; ++m) {
                running += static_cast<std::uint32_t>(entry_length(chunk.entries[m]));
                chunk.upto[m] = running;
            }
            chunk.stale = k + 1;
        }
        within = chunk.upto[k];
    }
    return static_cast<long long>(before + within);
}

void WorkFile::materialize() {
    if (!implicit_) return;
    base_.resize(size_);
    if (pristine_) {
        // The lines follow each other: a line's total is where it ends.
        for (std::size_t i = 0; i < size_; ++i) base_[i] = static_cast<long long>(ends_.end(i));
    } else {
        // Straight from the chunks (size_ is the line count while implicit_).
        long long running = 0;
        std::size_t i = 0;
        for (const Chunk& chunk : chunks_) {
            for (const std::uint64_t e : chunk.entries) {
                running += static_cast<long long>(entry_length(e));
                base_[i++] = running;
            }
        }
    }
    implicit_ = false;
}

// ---- Lines ------------------------------------------------------------------------------

std::string_view WorkFile::line(std::size_t index) const {
    const std::uint64_t e = entry(index);
    if (is_side(e)) return side_[slot_of(e)];
    return {bytes_at(e >> kLenBits), static_cast<std::size_t>(e & kSide)};
}

std::size_t WorkFile::length(std::size_t index) const {
    return entry_length(entry(index));
}

std::optional<std::string_view> WorkFile::numbered(long long line_number) const {
    if (line_number < 1 || static_cast<std::size_t>(line_number) > size()) return std::nullopt;
    return line(static_cast<std::size_t>(line_number - 1));
}

std::uint64_t WorkFile::make_entry(std::string_view text) {
    if (text.empty()) return 0;
    std::uint32_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
        side_[slot].assign(text);
    } else {
        slot = static_cast<std::uint32_t>(side_.size());
        side_.emplace_back(text);
    }
    return kSideFlag | pack(slot, side_length_field(text.size()));
}

void WorkFile::drop_entry(std::uint64_t entry) {
    if (!is_side(entry)) return;
    const auto slot = static_cast<std::uint32_t>(slot_of(entry));
    std::string().swap(side_[slot]);
    free_slots_.push_back(slot);
}

void WorkFile::set_line(std::size_t index, std::string_view text) {
    unpack();
    materialize();
    const std::size_t c = chunk_of(index);
    Chunk& chunk = chunks_[c];
    const std::size_t k = index - starts_[c];
    std::uint64_t& e = chunk.entries[k];
    const auto old_length = static_cast<long long>(entry_length(e));
    if (is_side(e) && !text.empty()) {
        side_[slot_of(e)].assign(text);
        e = (e & ~kSide) | side_length_field(text.size());
    } else {
        // The new text may be a view of the old one: made before the old is dropped.
        const std::uint64_t fresh = make_entry(text);
        drop_entry(e);
        e = fresh;
    }
    const long long delta = static_cast<long long>(text.size()) - old_length;
    if (delta != 0) {
        chunk.stale = std::min(chunk.stale, k);
        set_chunk_bytes(c, delta);
        if (!pieces_.empty()) keep_pieces_on_length(index, delta);
    }
    record_length_change(index, delta);
}

void WorkFile::pad_to(std::size_t count) {
    if (size() >= count) return;
    materialize();
    unpack();
    while (size() < count) append_entry(0);
}

void WorkFile::push_line(std::string_view text) {
    unpack();
    materialize();
    append_entry(make_entry(text));
    record_length_change(size() - 1, static_cast<long long>(text.size()));
}

void WorkFile::insert_lines(std::size_t at, const std::vector<std::string>& texts) {
    unpack();
    materialize();
    if (at >= size()) {
        pad_to(at);
        for (const std::string& t : texts) push_line(t);
        return;
    }
    if (!texts.empty()) {
        forget_hint();
        const std::size_t c = chunk_of(at);
        Chunk& chunk = chunks_[c];
        const std::size_t k = at - starts_[c];
        std::vector<std::uint64_t> fresh;
        fresh.reserve(texts.size());
        long long bytes = 0;
        for (const std::string& t : texts) {
            fresh.push_back(make_entry(t));
            bytes += static_cast<long long>(t.size());
        }
        chunk.entries.insert(chunk.entries.begin() + static_cast<std::ptrdiff_t>(k), fresh.begin(), fresh.end());
        chunk.stale = std::min(chunk.stale, k);
        set_chunk_bytes(c, bytes);
        if (chunk.entries.size() <= kChunkLines) {
            move_starts(c, static_cast<long long>(fresh.size()));
        } else {
            // An overfull chunk becomes chunks half full, room for later inserts.
            constexpr std::size_t half = kChunkLines / 2;
            const std::vector<std::uint64_t> all = std::move(chunk.entries);
            std::vector<Chunk> parts((all.size() + half - 1) / half);
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const auto from = all.begin() + static_cast<std::ptrdiff_t>(p * half);
                const auto to = all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), (p + 1) * half));
                parts[p].entries.reserve(kChunkLines);
                parts[p].entries.assign(from, to);
                for (const std::uint64_t f : parts[p].entries) parts[p].bytes += entry_length(f);
            }
            chunks_[c] = std::move(parts[0]);
            chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::make_move_iterator(parts.begin() + 1),
                           std::make_move_iterator(parts.end()));
            restart_chunks(c);
        }
        keep_pieces_on_insert(at, texts.size(), bytes);
    }
    invalidate_from(at);
}

void WorkFile::erase_lines(std::size_t first, std::size_t end) {
    end = std::min(end, size());
    if (first >= end) return;
    materialize();
    unpack();
    // The running totals of the lines that go, for the table elements that still show them.
    std::vector<long long> through;
    long long before = 0;
    if (!pieces_.empty()) {
        before = bytes_through(static_cast<long long>(first) - 1);
        through.reserve(end - first);
        long long running = before;
        for (std::size_t i = first; i < end; ++i) {
            running += static_cast<long long>(length(i));
            through.push_back(running);
        }
    }
    forget_hint();
    const std::size_t first_chunk = chunk_of(first);
    std::size_t c = first_chunk;
    for (std::size_t i = first; i < end; ++c) {
        Chunk& chunk = chunks_[c];
        const std::size_t from = i - starts_[c];
        const std::size_t to = std::min(chunk.entries.size(), end - starts_[c]);
        std::uint64_t removed = 0;
        for (std::size_t k = from; k < to; ++k) {
            removed += entry_length(chunk.entries[k]);
            drop_entry(chunk.entries[k]);
        }
        chunk.entries.erase(chunk.entries.begin() + static_cast<std::ptrdiff_t>(from),
                            chunk.entries.begin() + static_cast<std::ptrdiff_t>(to));
        set_chunk_bytes(c, -static_cast<long long>(removed));
        chunk.stale = std::min(chunk.stale, from);
        i += to - from;
    }
    // Chunks emptied go; a small chunk joins its neighbour when both fit in half a chunk.
    chunks_.erase(std::remove_if(chunks_.begin() + static_cast<std::ptrdiff_t>(first_chunk),
                                 chunks_.begin() + static_cast<std::ptrdiff_t>(c),
                                 [](const Chunk& ch) { return ch.entries.empty(); }),
                  chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    std::size_t restart = first_chunk;
    if (restart > 0) --restart;
    for (std::size_t m = restart; m + 1 < chunks_.size() && m <= first_chunk; ++m) {
        Chunk& left = chunks_[m];
        Chunk& right = chunks_[m + 1];
        if (left.entries.size() + right.entries.size() > kChunkLines / 2) continue;
        left.stale = std::min(left.stale, left.entries.size());
        left.entries.insert(left.entries.end(), right.entries.begin(), right.entries.end());
        left.bytes += right.bytes;
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(m) + 1);
        break;
    }
    if (chunks_.size() + 1 == starts_.size()) {
        // The same chunks: the ones the lines went from start anew, the later ones earlier.
        for (std::size_t m = first_chunk; m + 1 < c; ++m) starts_[m + 1] = starts_[m] + chunks_[m].entries.size();
        move_starts(c - 1, -static_cast<long long>(end - first));
    } else {
        restart_chunks(std::min(restart, chunks_.size()));
    }
    if (!pieces_.empty()) keep_pieces_on_erase(first, before, through);
    invalidate_from(first);
}

void WorkFile::clear_lines() {
    materialize();
    flatten_pieces();
    windows_.close();
    ends_.clear();
    pristine_ = false;
    reset_chunks();
    side_.clear();
    free_slots_.clear();
    buffer_.reset();
    buffer_size_ = 0;
    invalidate_from(0);
}

// ---- Pieces of the table ----------------------------------------------------------------

namespace {

// The first element of `piece` whose line is at or past `line` (the piece's end when none).
template <class Piece>
std::size_t first_on_line(const Piece& piece, long long line) {
    const long long i = line - piece.delta;
    if (i <= static_cast<long long>(piece.from)) return piece.from;
    if (i >= static_cast<long long>(piece.to)) return piece.to;
    return static_cast<std::size_t>(i);
}

}  // namespace

const WorkFile::Piece* WorkFile::piece_of(std::size_t index) const {
    const std::size_t h = piece_hint_;
    if (h < pieces_.size() && index >= pieces_[h].from && index < pieces_[h].to) return &pieces_[h];
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                     [](std::size_t i, const Piece& p) { return i < p.from; });
    if (it == pieces_.begin()) return nullptr;
    const auto found = static_cast<std::size_t>(it - pieces_.begin()) - 1;
    if (index >= pieces_[found].to) return nullptr;
    piece_hint_ = found;
    return &pieces_[found];
}

long long WorkFile::piece_base(std::size_t index) const {
    const Piece* piece = piece_of(index);
    return piece ? piece_value(*piece, index) : base_[index];
}

void WorkFile::flatten_pieces() {
    for (const Piece& piece : pieces_) {
        for (std::size_t i = piece.from; i < piece.to; ++i) base_[i] = piece_value(piece, i);
    }
    pieces_.clear();
}

void WorkFile::keep_pieces_on_length(std::size_t index, long long delta) {
    // The elements that show the line or a later one would move by delta: pending shifts
    // take it back, one for each run of neighbouring pieces.
    const auto line = static_cast<long long>(index);
    std::size_t from = 0;
    std::size_t to = 0;
    for (const Piece& piece : pieces_) {
        if (piece.cap < line) continue;
        const std::size_t start = first_on_line(piece, line);
        if (start >= piece.to) continue;
        if (to > from && to == start) {
            to = piece.to;
            continue;
        }
        range_add(from, to, -delta);
        from = start;
        to = piece.to;
    }
    range_add(from, to, -delta);
}

void WorkFile::keep_pieces_on_insert(std::size_t at, std::size_t count, long long bytes) {
    const auto line = static_cast<long long>(at);
    const auto lines = static_cast<long long>(count);
    std::vector<Piece> kept;
    kept.reserve(pieces_.size() + 1);
    for (const Piece& piece : pieces_) {
        if (piece.cap < line) {
            kept.push_back(piece);
            continue;
        }
        const std::size_t start = first_on_line(piece, line);
        if (start > piece.from) kept.push_back({piece.from, start, piece.delta, line - 1, piece.add});
        if (start < piece.to) kept.push_back({start, piece.to, piece.delta + lines, piece.cap + lines, piece.add - bytes});
    }
    pieces_ = std::move(kept);
    if (pieces_.size() > kMaxPieces) flatten_pieces();
}

void WorkFile::keep_pieces_on_erase(std::size_t first, long long before, const std::vector<long long>& through) {
    const auto line = static_cast<long long>(first);
    const auto lines = static_cast<long long>(through.size());
    const long long bytes = through.back() - before;
    auto removed = [&](long long l) { return through[static_cast<std::size_t>(l - line)]; };
    std::vector<Piece> kept;
    kept.reserve(pieces_.size() + 1);
    for (const Piece& piece : pieces_) {
        if (piece.cap < line) {
            kept.push_back(piece);
            continue;
        }
        const std::size_t start = first_on_line(piece, line);
        if (start > piece.from) kept.push_back({piece.from, start, piece.delta, line - 1, piece.add});
        // Elements that showed a removed line keep its total as explicit ones; those held at
        // a removed last line keep it as a constant.
        const bool cap_removed = piece.cap < line + lines;
        const std::size_t past = first_on_line(piece, cap_removed ? piece.cap : line + lines);
        const std::size_t stop = std::max(start, past);
        for (std::size_t i = start; i < stop; ++i) {
            base_[i] = removed(static_cast<long long>(i) + piece.delta) + piece.add;
        }
        if (stop < piece.to) {
            if (cap_removed) {
                kept.push_back({stop, piece.to, piece.delta, line - 1, piece.add + removed(piece.cap) - before});
            } else {
                kept.push_back({stop, piece.to, piece.delta - lines, piece.cap - lines, piece.add + bytes});
            }
        }
    }
    pieces_ = std::move(kept);
    if (pieces_.size() > kMaxPieces) flatten_pieces();
}

// ---- Byte table -------------------------------------------------------------------------

void WorkFile::record_length_change(std::size_t index, long long delta) {
    if (delta == 0 || index >= valid_ || index >= size_) return;
    events_.emplace_back(index, -delta);
    // A long list since the last rebuild is folded into a plain recount from its lowest line.
    if (events_.size() > 4096 && events_.size() > size_ / 4) {
        std::size_t lowest = valid_;
        for (const auto& ev : events_) lowest = std::min(lowest, ev.first);
        events_.clear();
        valid_ = lowest;
    }
}

void WorkFile::invalidate_from(std::size_t index) {
    if (index >= valid_) return;
    valid_ = index;
    std::erase_if(events_, [&](const auto& ev) { return ev.first >= index; });
}

void WorkFile::reserve_tree(std::size_t count) {
    if (!tree_.empty() && count + 1 <= tree_.size()) return;
    const std::size_t old_cap = tree_.empty() ? 0 : tree_.size() - 1;
    const std::size_t cap = std::max({count, old_cap * 2, std::size_t{1024}});
    diff_.resize(cap, 0);
    tree_.assign(cap + 1, 0);
    for (std::size_t j = 1; j <= cap; ++j) {
        tree_[j] += diff_[j - 1];
        const std::size_t k = j + (j & (~j + 1));
        if (k <= cap) tree_[k] += tree_[j];
    }
}

void WorkFile::point_add(std::size_t index, long long change) {
    diff_[index] += change;
    touched_.push_back(index);
    for (std::size_t j = index + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] += change;
}

long long WorkFile::pending(std::size_t index) const {
    if (tree_.empty()) return 0;
    long long sum = 0;
    for (std::size_t j = index + 1; j > 0; j -= j & (~j + 1)) sum += tree_[j];
    return sum;
}

void WorkFile::range_add(std::size_t first, std::size_t end, long long change) {
    if (change == 0 || first >= end || first >= size_) return;
    reserve_tree(size_);
    point_add(first, change);
    if (end < size_) point_add(end, -change);
}

void WorkFile::drop_pending_from(std::size_t index) {
    if (tree_.empty()) return;
    std::vector<std::size_t> kept;
    for (std::size_t i : touched_) {
        if (i >= index) {
            if (diff_[i] != 0) {
                const long long c = diff_[i];
                diff_[i] = 0;
                for (std::size_t j = i + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] -= c;
            }
        } else if (diff_[i] != 0) {
            kept.push_back(i);
        }
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    touched_ = std::move(kept);
}

void WorkFile::grow_table(std::size_t count) {
    if (count <= size_) return;
    const long long p = size_ > 0 ? pending(size_ - 1) : 0;
    base_.resize(count, -p);
    if (!tree_.empty()) reserve_tree(count);
    invalidate_from(size_);
    size_ = count;
}

void WorkFile::set_entry(std::size_t index, long long value) {
    if (const Piece* piece = piece_of(index)) {
        // The element leaves its piece.
        const auto at = static_cast<std::size_t>(piece - pieces_.data());
        Piece rest = *piece;
        rest.from = index + 1;
        pieces_[at].to = index;
        if (rest.from < rest.to) pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
        if (pieces_[at].from == pieces_[at].to) pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    base_[index] = value - pending(index);
}

long long WorkFile::table_entry(std::size_t index) const {
    if (implicit_) return static_cast<long long>(ends_.end(index));  // implicit only while pristine
    return base_at(index) + pending(index);
}

long long WorkFile::table_at(long long line_number) const {
    if (line_number < 1 || static_cast<std::size_t>(line_number) > size_) return 0;
    return table_entry(static_cast<std::size_t>(line_number - 1));
}

std::optional<long long> WorkFile::table_last() const {
    if (size_ == 0) return std::nullopt;
    return table_entry(size_ - 1);
}

bool WorkFile::shift(long long change, std::size_t first) {
    if (fast_mode_) return false;
    materialize();
    const auto end = static_cast<std::size_t>(std::max<long long>(total_lines_, 0));
    const std::size_t old_size = size_;
    grow_table(end);  // elements up to the line count come into being as 0
    if (first < end && change != 0) {
        range_add(first, end, change);
        if (first < valid_) events_.emplace_back(first, change);
        if (end < valid_) events_.emplace_back(end, -change);
    }
    if (sorted_ == 1) {
        // Adding one amount to a run of elements can only break the order at its two ends;
        // new elements can break it where they begin.
        auto breaks = [&](std::size_t i) { return i > 0 && i < size_ && table_entry(i - 1) > table_entry(i); };
        if ((first < end && (breaks(first) || breaks(end))) || (size_ > old_size && breaks(old_size)))
            sorted_ = -1;
    }
    total_lines_ = static_cast<long long>(size());
    return true;
}

void WorkFile::rebuild(std::size_t count) {
    if (implicit_ && count == size_) return;  // the running totals already
    materialize();
    const std::size_t a = std::min({valid_, size_, count});
    // Below a, each element is off its running total by the sum of the events up to it:
    // pieces with a non-zero sum take one shift each.
    if (!events_.empty() && a > 0) {
        std::sort(events_.begin(), events_.end());
        long long off = 0;
        std::size_t from = 0;
        for (const auto& [index, change] : events_) {
            if (index >= a) break;
            if (index > from && off != 0) range_add(from, index, -off);
            if (index > from) from = index;
            off += change;
        }
        if (off != 0 && from < a) range_add(from, a, -off);
    }
    events_.clear();
    if (a < count || size_ != count) {
        drop_pending_from(a);
        const long long p = a > 0 ? pending(a - 1) : 0;
        const long long running = a > 0 ? base_at(a - 1) + p : 0;
        base_.resize(count);
        if (!tree_.empty()) reserve_tree(count);
        // The recount is not written out: from a on, the table becomes one piece of the
        // lines' running totals (held at the last line's after the lines).
        while (!pieces_.empty() && pieces_.back().from >= a) pieces_.pop_back();
        if (!pieces_.empty() && pieces_.back().to > a) pieces_.back().to = a;
        if (a < count) {
            const std::size_t lines_end = std::max(a, std::min(count, size()));
            Piece fresh{a, count, 0, -1, running - p};
            if (lines_end > a) {
                fresh.cap = static_cast<long long>(lines_end) - 1;
                fresh.add = running - bytes_through(static_cast<long long>(a) - 1) - p;
            }
            Piece* last = pieces_.empty() ? nullptr : &pieces_.back();
            if (last && last->to == a && last->delta == 0 && last->add == fresh.add &&
                last->cap >= static_cast<long long>(a) - 1 && fresh.cap >= static_cast<long long>(a) - 1) {
                last->to = count;  // the piece before goes on with the same totals
                last->cap = fresh.cap;
            } else {
                pieces_.push_back(fresh);
            }
        }
        size_ = count;
    }
    valid_ = kNone;
    sorted_ = 1;
}

void WorkFile::append_counted_line() {
    materialize();
    const auto at = static_cast<std::size_t>(std::max<long long>(total_lines_, 0));
    push_line("\n");
    const std::size_t old_size = size_;
    grow_table(at + 1);
    set_entry(at, (at > 0 ? table_entry(at - 1) : 0) + 1);
    invalidate_from(at);
    if (sorted_ == 1) {
        const bool gap = size_ > old_size && old_size > 0 && old_size < at && table_entry(old_size - 1) > 0;
        if (gap || (at + 1 < size_ && table_entry(at) > table_entry(at + 1))) sorted_ = -1;
    }
    ++total_lines_;
}

void WorkFile::clear_table() {
    implicit_ = false;
    base_.clear();
    pieces_.clear();
    diff_.clear();
    tree_.clear();
    touched_.clear();
    size_ = 0;
    invalidate_from(0);
    sorted_ = 1;
}

bool WorkFile::sorted() const {
    if (sorted_ == 0) {
        sorted_ = 1;
        for (std::size_t i = 1; i < size_ && sorted_ == 1; ++i) {
            if (table_entry(i - 1) > table_entry(i)) sorted_ = -1;
        }
    }
    return sorted_ == 1;
}

std::size_t WorkFile::first_reaching(long long position, std::size_t limit) const {
    limit = std::min(limit, size_);
    std::size_t index = 0;
    if (sorted()) {
        // The steps of a lower bound by halves.
        std::size_t len = limit;
        while (len > 0) {
            const std::size_t half = len / 2;
            if (table_entry(index + half) < position) {
                index += half + 1;
                len -= half + 1;
            } else {
                len = half;
            }
        }
    } else {
        long long p = 0;
        for (; index < limit; ++index) {
            if (!tree_.empty()) p += diff_[index];
            if (base_at(index) + p >= position) break;
        }
    }
    return index;
}

CursorPlace WorkFile::lookup(long long position) const {
    const std::size_t index = first_reaching(position, size_);
    CursorPlace place;
    place.line = index < size_ ? static_cast<long long>(index) + 1 : total_lines_ + 1;
    if (place.line > 1) {
        place.column = position - (table_at(place.line - 1) + 1);
    } else {
        place.column = position > 0 ? position - 1 : 0;
    }
    return place;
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

// ---- Stretches and writing --------------------------------------------------------------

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
