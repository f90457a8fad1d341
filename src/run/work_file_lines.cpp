// The working file's line store: chunks of line entries with their first lines and byte
// sums, the side store of edited lines, and the edits that add, change and remove lines.
#include "run/work_file.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fdc {

// ---- Chunks -----------------------------------------------------------------------------

std::size_t WorkFile::find_chunk(std::size_t index) const {
    const std::size_t c = chunk_hint_;
    // The walk through the lines goes on into the next chunk.
    if (c + 2 < starts_.size() && index >= starts_[c + 1] && index < starts_[c + 2]) return chunk_hint_ = c + 1;
    return chunk_hint_ = starts_.find(index);
}

void WorkFile::reset_chunks() {
    forget_hint();
    chunks_.clear();
    starts_.keep(0);
    chunk_hint_ = 0;
    sums_made_ = false;
}

void WorkFile::restart_chunks(std::size_t from) {
    forget_hint();
    starts_.keep(from + 1);
    for (std::size_t c = from; c < chunks_.size(); ++c) starts_.push_back(starts_[c] + chunks_[c].entries.size());
    sums_made_ = false;
}

void WorkFile::move_starts(std::size_t chunk, long long change) {
    forget_hint();
    starts_.move_after(chunk, static_cast<std::size_t>(change));
}

void WorkFile::set_chunk_bytes(std::size_t chunk, long long delta) {
    chunks_[chunk].bytes += static_cast<std::uint64_t>(delta);
    if (chunk == within_chunk_) within_chunk_ = kNone;
    if (!sums_made_) return;
    if (chunk < prefix_chunk_ && prefix_chunk_ != kNone) prefix_bytes_ += static_cast<std::uint64_t>(delta);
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
    starts_.add_to_back(1);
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
        prefix_chunk_ = kNone;
    }
    // The table's last element is read between commands: its line leaves the chunk hint to
    // the lines being read.
    const std::size_t c = index + 1 == starts_.back() ? chunks_.size() - 1 : chunk_of(index);
    if (c != prefix_chunk_) {
        std::uint64_t before = 0;
        for (std::size_t j = c; j > 0; j -= j & (~j + 1)) before += chunk_sums_[j];
        prefix_chunk_ = c;
        prefix_bytes_ = before;
    }
    return static_cast<long long>(prefix_bytes_ + bytes_within(c, index - starts_[c]));
}

std::uint64_t WorkFile::bytes_within(std::size_t c, std::size_t k) const {
    const Chunk& chunk = chunks_[c];
    if (k + 1 == chunk.entries.size()) return chunk.bytes;
    const std::uint64_t* entries = chunk.entries.data();
    std::size_t from = 0;
    std::uint64_t within = 0;
    if (c == within_chunk_ && k >= within_line_ && k - within_line_ < kGroupLines) {
        from = within_line_ + 1;
        within = within_bytes_;
    } else if (const std::size_t g = k / kGroupLines; g < kChunkGroups) {
        if (chunk.groups_made < g) {
            chunk.groups.resize(kChunkGroups);
            for (std::size_t m = chunk.groups_made; m < g; ++m) {
                std::uint64_t sum = 0;
                for (std::size_t n = m * kGroupLines; n < (m + 1) * kGroupLines; ++n) sum += entry_length(entries[n]);
                chunk.groups[m] = sum;
            }
            chunk.groups_made = g;
        }
        for (std::size_t m = 0; m < g; ++m) within += chunk.groups[m];
        from = g * kGroupLines;
    }
    for (std::size_t m = from; m <= k; ++m) within += entry_length(entries[m]);
    within_chunk_ = c;
    within_line_ = k;
    within_bytes_ = within;
    return within;
}

void WorkFile::materialize() {
    if (!implicit_) return;
    // Each element is its line's running total (size_ is the line count while implicit_):
    // one piece says so, with nothing written out per line.
    if (size_ > 0) pieces_.assign(1, Piece{0, size_, 0, static_cast<long long>(size_) - 1, 0});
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

bool WorkFile::is_whole_file_line(std::size_t index) const {
    const std::uint64_t e = entry(index);
    const std::uint64_t len = e & kSide;
    if (is_side(e) || len == 0) return false;
    // The loaded lines end at its newlines, the last one perhaps excepted.
    const std::uint64_t end = (e >> kLenBits) + len;
    if (windows_.active()) return end < windows_.size() || windows_.ends_with_newline();
    return end < buffer_size_ || buffer_.get()[buffer_size_ - 1] == '\n';
}

void WorkFile::Pass::step() const {
    if (depth_ != wf_.open_passes_) {
        throw std::logic_error("a line was read through a pass while a pass opened after it was still open");
    }
    wf_.let_go(mark_);
}

std::optional<std::string_view> WorkFile::Pass::numbered(long long line_number) const {
    if (line_number < 1 || static_cast<std::size_t>(line_number) > wf_.size()) return std::nullopt;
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
        if (k / kGroupLines < chunk.groups_made) chunk.groups[k / kGroupLines] += static_cast<std::uint64_t>(delta);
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
        chunk.lines_moved_from(k);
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
        chunk.lines_moved_from(from);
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
        left.lines_moved_from(left.entries.size());
        left.entries.insert(left.entries.end(), right.entries.begin(), right.entries.end());
        left.bytes += right.bytes;
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(m) + 1);
        break;
    }
    if (chunks_.size() + 1 == starts_.size()) {
        // The same chunks: the ones the lines went from start anew, the later ones earlier.
        for (std::size_t m = first_chunk; m + 1 < c; ++m) starts_.set(m + 1, starts_[m] + chunks_[m].entries.size());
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

}  // namespace fdc
