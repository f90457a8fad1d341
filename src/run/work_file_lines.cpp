// The working file's line store: chunks of runs of lines with their first lines and byte
// sums, the side store of edited lines, and the edits that add, change and remove lines.
#include "run/work_file.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fdc {

// ---- Chunks -----------------------------------------------------------------------------

std::size_t WorkFile::find_chunk(std::size_t index) const {
    // chunk_hint_ is written from this const method. starts_ holds each chunk's first line and
    // then the line total, one element more than chunks_, so c + 2 bounds the chunk after the
    // hint. A walk from chunk 3 into chunk 4 takes the shortcut; any other index goes through
    // starts_.find.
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
    // The byte sums are marked unbuilt so that bytes_through rebuilds them for the new chunk list
    // before its next read.
    sums_made_ = false;
}

void WorkFile::restart_chunks(std::size_t from) {
    forget_hint();
    // Keeps the starts up to and including chunk from's own start, then rebuilds every later one
    // from the chunk line counts, leaving chunks_.size() + 1 elements. The byte sums are dropped
    // because the chunk count may have changed.
    starts_.keep(from + 1);
    for (std::size_t c = from; c < chunks_.size(); ++c) starts_.push_back(starts_[c] + chunks_[c].lines);
    sums_made_ = false;
}

void WorkFile::move_starts(std::size_t chunk, long long change) {
    forget_hint();
    // A negative change is cast to its two's-complement unsigned value, so an unsigned addition of
    // it subtracts the lines.
    starts_.move_after(chunk, static_cast<std::size_t>(change));
}

void WorkFile::set_chunk_bytes(std::size_t chunk, long long delta) {
    // delta may be negative; the cast wraps it, so the unsigned addition subtracts.
    chunks_[chunk].bytes += static_cast<std::uint64_t>(delta);
    if (!sums_made_) return;
    // prefix_bytes_ caches the bytes before prefix_chunk_, so a change in an earlier chunk moves
    // it too. kNone means nothing is cached.
    if (chunk < prefix_chunk_ && prefix_chunk_ != kNone) prefix_bytes_ += static_cast<std::uint64_t>(delta);
    // chunk_sums_ is a Fenwick tree over chunk bytes, indexed from 1. j & (~j + 1) is j's lowest
    // set bit, and stepping up by it visits every node whose range covers the chunk: for chunk 2,
    // j runs 3, 4, 8, 16 while below the table size.
    for (std::size_t j = chunk + 1; j < chunk_sums_.size(); j += j & (~j + 1)) {
        chunk_sums_[j] += static_cast<std::uint64_t>(delta);
    }
}

void WorkFile::add_run(Chunk& chunk, Run run) {
    if (!chunk.runs.empty()) {
        Run& last = chunk.runs.back();
        const bool empties = last.what == 0 && run.what == 0;
        const bool file_lines = is_file_run(last.what) && is_file_run(run.what) && last.what + last.count == run.what;
        if (empties || file_lines) {
            last.count += run.count;
            last.bytes += run.bytes;
            // The merged run's byte total changed, so the cached firsts and befores from it on are
            // marked stale.
            chunk.runs_changed_from(chunk.runs.size() - 1);
            return;
        }
    }
    chunk.runs.push_back(run);
}

void WorkFile::append_entry(std::uint64_t e) {
    forget_hint();
    // A new chunk opens once the last is full. Its start equals the old line total, pushed as a
    // new last element that add_to_back then raises by one. The chunk count changed, so the
    // Fenwick tree must be rebuilt.
    if (chunks_.empty() || chunks_.back().lines >= kChunkLines) {
        chunks_.emplace_back();
        starts_.push_back(starts_.back());
        sums_made_ = false;
    }
    add_run(chunks_.back(), Run{.what = e, .count = 1, .bytes = entry_length(e)});
    ++chunks_.back().lines;
    starts_.add_to_back(1);
    // Zero-length lines leave the byte sums untouched.
    if (const std::size_t len = entry_length(e)) set_chunk_bytes(chunks_.size() - 1, static_cast<long long>(len));
}

std::uint64_t WorkFile::bytes_into(const Run& run, std::size_t k) const {
    if (k == 0) return 0;
    // Any other run yields entry_length of its entry, whatever k is.
    if (!is_file_run(run.what)) return entry_length(run.what);
    const auto line = static_cast<std::size_t>(run.what & ~kFileRun);
    return ends().end(line + k - 1) - ends().start(line);
}

const std::vector<WorkFile::Run>& WorkFile::counted_runs(const Chunk& chunk) const {
    // first (line offset in the chunk) and before (bytes before the run in the chunk) are filled
    // lazily, from runs_made on; runs_made counts the runs whose values still hold. The const_cast
    // lets this const reader fill that cache. Counts 3, 2 with bytes 30, 8 give firsts 0, 3 and
    // befores 0, 30.
    std::vector<Run>& runs = const_cast<std::vector<Run>&>(chunk.runs);
    std::size_t r = chunk.runs_made;
    if (r < runs.size()) {
        std::uint32_t first = r == 0 ? 0 : runs[r - 1].first + runs[r - 1].count;
        std::uint64_t before = r == 0 ? 0 : runs[r - 1].before + runs[r - 1].bytes;
        for (; r < runs.size(); ++r) {
            runs[r].first = first;
            runs[r].before = before;
            first += runs[r].count;
            before += runs[r].bytes;
        }
        chunk.runs_made = runs.size();
    }
    return chunk.runs;
}

std::size_t WorkFile::run_of(const Chunk& chunk, std::size_t k) const {
    const std::vector<Run>& runs = counted_runs(chunk);
    // upper_bound finds the first run starting after k, and the run before it holds k: firsts 0,
    // 5, 9 with k = 7 give run 1.
    const auto it = std::upper_bound(runs.begin(), runs.end(), k,
                                     [](std::size_t line, const Run& run) { return line < run.first; });
    return static_cast<std::size_t>(it - runs.begin()) - 1;
}

std::size_t WorkFile::split_at(std::size_t c, std::size_t k) {
    Chunk& chunk = chunks_[c];
    // Makes line k of chunk c the first line of a run and returns that run's index. k at or past
    // the chunk's end returns runs.size(), the place after the last run.
    if (k >= chunk.lines) return chunk.runs.size();
    const std::size_t r = run_of(chunk, k);
    Run& run = chunk.runs[r];
    const std::size_t into = k - run.first;
    if (into == 0) return r;
    Run rest = run;
    rest.what = is_file_run(run.what) ? run.what + into : run.what;
    rest.count = static_cast<std::uint32_t>(run.count - into);
    rest.first = static_cast<std::uint32_t>(k);
    const std::uint64_t head = bytes_into(run, into);
    rest.before = run.before + head;
    rest.bytes = run.bytes - head;
    rest.at = run.at + head;
    run.count = static_cast<std::uint32_t>(into);
    run.bytes = head;
    chunk.runs.insert(chunk.runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, rest);
    // The runs after keep their firsts: the split moved no line.
    if (chunk.runs_made > r) ++chunk.runs_made;
    // Splits change the runs, so the cached run behind is_whole_file_line is dropped.
    forget_hint();
    return r + 1;
}

void WorkFile::split_chunk(std::size_t c) {
    constexpr std::size_t half = kChunkLines / 2;
    for (std::size_t k = half; k < chunks_[c].lines; k += half) split_at(c, k);
    const Chunk all = std::move(chunks_[c]);
    std::vector<Chunk> parts;
    for (std::size_t k = 0; k < all.lines; k += half) {
        const std::size_t from = run_of(all, k);
        const std::size_t to = k + half < all.lines ? run_of(all, k + half) : all.runs.size();
        Chunk& part = parts.emplace_back();
        part.runs.assign(all.runs.begin() + static_cast<std::ptrdiff_t>(from),
                         all.runs.begin() + static_cast<std::ptrdiff_t>(to));
        part.lines = std::min(half, all.lines - k);
        part.bytes = (to < all.runs.size() ? all.runs[to].before : all.bytes) - all.runs[from].before;
    }
    chunks_[c] = std::move(parts[0]);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::make_move_iterator(parts.begin() + 1),
                   std::make_move_iterator(parts.end()));
    // There are more chunks now, so every start from c on is rebuilt and the sums are dropped.
    restart_chunks(c);
}

long long WorkFile::bytes_through(long long line_index) const {
    if (line_index < 0) return 0;
    const auto index = static_cast<std::size_t>(line_index);
    // While pristine_, each line index is its loaded line's index, so the loaded ends answer
    // directly.
    if (pristine_) return static_cast<long long>(ends().end(index));
    if (!sums_made_) {
        const std::size_t count = chunks_.size();
        // Builds the Fenwick tree in one pass: each node adds its own chunk, then passes its total
        // on to the parent at j plus its lowest bit. With 3 chunks, node 1 feeds node 2, while
        // nodes 2 and 3 point to node 4, which lies past the end.
        chunk_sums_.assign(count + 1, 0);
        for (std::size_t j = 1; j <= count; ++j) {
            chunk_sums_[j] += chunks_[j - 1].bytes;
            const std::size_t k = j + (j & (~j + 1));
            if (k <= count) chunk_sums_[k] += chunk_sums_[j];
        }
        sums_made_ = true;
        // The cached prefix belonged to the old table.
        prefix_chunk_ = kNone;
    }
    // The table's last element is read between commands: its line leaves the chunk hint to
    // the lines being read.
    const std::size_t c = index + 1 == starts_.back() ? chunks_.size() - 1 : chunk_of(index);
    if (c != prefix_chunk_) {
        std::uint64_t before = 0;
        // Sums chunks 0 to c - 1 by stripping the lowest bit: c = 6 reads node 6 (chunks 4 and 5),
        // then node 4 (chunks 0 to 3). The result stays cached while reads stay in chunk c.
        for (std::size_t j = c; j > 0; j -= j & (~j + 1)) before += chunk_sums_[j];
        prefix_chunk_ = c;
        prefix_bytes_ = before;
    }
    return static_cast<long long>(prefix_bytes_ + bytes_within(c, index - starts_[c]));
}

std::uint64_t WorkFile::bytes_within(std::size_t c, std::size_t k) const {
    const Chunk& chunk = chunks_[c];
    // For the chunk's last line the chunk total is the answer, so no run search is needed.
    if (k + 1 == chunk.lines) return chunk.bytes;
    const Run& run = chunk.runs[run_of(chunk, k)];
    return run.before + bytes_into(run, k - run.first + 1);
}

void WorkFile::materialize() {
    // Returns at once when already explicit, so every edit can call it.
    if (!implicit_) return;
    // Each element is its line's running total (size_ is the line count while implicit_):
    // one piece says so, with nothing written out per line.
    if (size_ > 0) pieces_.assign(1, Piece{0, size_, 0, static_cast<long long>(size_) - 1, 0});
    implicit_ = false;
}

// ---- Lines ------------------------------------------------------------------------------

std::string_view WorkFile::line(std::size_t index) const {
    // An entry either names a side_ slot or packs the line's offset in the loaded text above
    // kLenBits with its length in the bits kSide masks.
    const std::uint64_t e = entry(index);
    if (is_side(e)) return side_[slot_of(e)];
    return loaded_view(e >> kLenBits, static_cast<std::size_t>(e & kSide));
}

std::size_t WorkFile::length(std::size_t index) const {
    return entry_length(entry(index));
}

bool WorkFile::is_whole_file_line(std::size_t index) const {
    std::size_t line = index;
    if (!pristine_) {
        // Unsigned subtraction also sends an index below hint_first_ past hint_count_, so one test
        // covers both sides of the cached run.
        if (index - hint_first_ >= hint_count_) hint_run(index);
        // Lines outside a file run give false.
        if (!is_file_run(hint_what_)) return false;
        line = static_cast<std::size_t>(hint_what_ & ~kFileRun) + (index - hint_first_);
    }
    // The loaded lines end at its newlines, the last one perhaps excepted: none is read.
    if (line + 1 < ends().size()) return true;
    // The last loaded line is whole only if the file ends in a newline, taken from the windows or
    // from the buffer's last byte.
    if (windows_.active()) return windows_.ends_with_newline();
    return buffer_size_ > 0 && buffer_.get()[buffer_size_ - 1] == '\n';
}

void WorkFile::Pass::step() const {
    // A read is allowed only while depth_ matches open_passes_; a pass opened later and still open
    // makes them differ.
    if (depth_ != wf_.open_passes_) {
        throw std::logic_error("a line was read through a pass while a pass opened after it was still open");
    }
    wf_.let_go(mark_);
}

std::optional<std::string_view> WorkFile::Pass::numbered(long long line_number) const {
    // Line numbers count from 1; 0, negatives and numbers past the end give no line.
    if (line_number < 1 || static_cast<std::size_t>(line_number) > wf_.size()) return std::nullopt;
    return line(static_cast<std::size_t>(line_number - 1));
}

std::uint64_t WorkFile::make_entry(std::string_view text) {
    // Empty text takes no side slot: entry 0 is the empty line.
    if (text.empty()) return 0;
    std::uint32_t slot;
    // Freed slots are reused first, so side_ does not grow with repeated edits.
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
    // Swapping with an empty string releases the slot's memory, which clear() would keep. The slot
    // goes on the free list for make_entry.
    std::string().swap(side_[slot]);
    free_slots_.push_back(slot);
}

void WorkFile::set_line(std::size_t index, std::string_view text) {
    unpack();
    materialize();
    const std::size_t c = chunk_of(index);
    const std::size_t k = index - starts_[c];
    // Splitting at k and at k + 1 cuts the line out into a run of its own, so run r holds only it.
    const std::size_t r = split_at(c, k);
    split_at(c, k + 1);
    Chunk& chunk = chunks_[c];
    Run& run = chunk.runs[r];
    const std::uint64_t e = run_entry(run.what, 0);
    const auto old_length = static_cast<long long>(entry_length(e));
    // A side line getting non-empty text keeps its slot; only the length bits under kSide are
    // replaced.
    if (is_side(e) && !text.empty()) {
        side_[slot_of(e)].assign(text);
        run.what = (e & ~kSide) | side_length_field(text.size());
    } else {
        // The new text may be a view of the old one: made before the old is dropped.
        const std::uint64_t fresh = make_entry(text);
        drop_entry(e);
        run.what = fresh;
    }
    run.bytes = text.size();
    forget_hint();
    const long long delta = static_cast<long long>(text.size()) - old_length;
    if (delta != 0) {
        // Run r's own before is unchanged; only the later runs move. With equal lengths no byte
        // count changes.
        chunk.runs_changed_from(r + 1);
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
        // r is the run now starting at line at. The new one-line runs go in front of it, not
        // merged with their neighbours.
        const std::size_t r = split_at(c, at - starts_[c]);
        Chunk& chunk = chunks_[c];
        std::vector<Run> fresh;
        fresh.reserve(texts.size());
        long long bytes = 0;
        for (const std::string& t : texts) {
            fresh.push_back(Run{.what = make_entry(t), .count = 1, .bytes = t.size()});
            bytes += static_cast<long long>(t.size());
        }
        chunk.runs.insert(chunk.runs.begin() + static_cast<std::ptrdiff_t>(r), fresh.begin(), fresh.end());
        chunk.runs_changed_from(r);
        chunk.lines += texts.size();
        set_chunk_bytes(c, bytes);
        // Under the limit only the later starts shift; an overfull chunk is split, which rebuilds
        // the starts itself.
        if (chunk.lines <= kChunkLines) {
            move_starts(c, static_cast<long long>(texts.size()));
        } else {
            // An overfull chunk becomes chunks half full, room for later inserts.
            split_chunk(c);
        }
        keep_pieces_on_insert(at, texts.size(), bytes);
    }
    invalidate_from(at);
}

void WorkFile::erase_lines(std::size_t first, std::size_t end) {
    // end is clamped to the line count; an empty or reversed range changes nothing.
    end = std::min(end, size());
    if (first >= end) return;
    materialize();
    unpack();
    // The runs of the lines that go, for the table elements that still show them: what
    // the lines cost follows the edits, not the lines.
    std::vector<GoneRun> gone;
    long long before = 0;
    // Gone lines are recorded only when pieces_ exist, each with the byte offset where it began,
    // read through bytes_through before any line goes.
    if (!pieces_.empty()) {
        before = bytes_through(static_cast<long long>(first) - 1);
        long long running = before;
        for (std::size_t i = first; i < end;) {
            const std::size_t c = chunk_of(i);
            const Run& run = chunks_[c].runs[run_of(chunks_[c], i - starts_[c])];
            const std::size_t into = i - starts_[c] - run.first;
            const std::size_t count = std::min<std::size_t>(run.count - into, end - i);
            const std::uint64_t what = is_file_run(run.what) ? run.what + into : run.what;
            GoneRun* last = gone.empty() ? nullptr : &gone.back();
            if (last && is_file_run(what) && is_file_run(last->what) && last->what + last->count == what) {
                last->count += count;  // the file's lines go on across runs and chunks
            } else {
                gone.push_back(GoneRun{i, count, what, running});
            }
            running += static_cast<long long>(bytes_into(Run{.what = what, .count = static_cast<std::uint32_t>(count)}, count));
            i += count;
        }
    }
    forget_hint();
    const std::size_t first_chunk = chunk_of(first);
    std::size_t c = first_chunk;
    // Each pass takes the part of the range inside chunk c; splits at both ends make it the whole
    // runs r_from to r_to.
    for (std::size_t i = first; i < end; ++c) {
        const std::size_t from = i - starts_[c];
        const std::size_t to = std::min(chunks_[c].lines, end - starts_[c]);
        const std::size_t r_from = split_at(c, from);
        const std::size_t r_to = split_at(c, to);
        Chunk& chunk = chunks_[c];
        // The befores must be current before the removed bytes are read from them.
        counted_runs(chunk);
        const std::uint64_t until = r_to < chunk.runs.size() ? chunk.runs[r_to].before : chunk.bytes;
        const std::uint64_t removed = until - chunk.runs[r_from].before;
        // The side slots of removed lines go back to the free list.
        for (std::size_t r = r_from; r < r_to; ++r) drop_entry(chunk.runs[r].what);
        chunk.runs.erase(chunk.runs.begin() + static_cast<std::ptrdiff_t>(r_from),
                         chunk.runs.begin() + static_cast<std::ptrdiff_t>(r_to));
        chunk.runs_changed_from(r_from);
        chunk.lines -= to - from;
        set_chunk_bytes(c, -static_cast<long long>(removed));
        i += to - from;
    }
    // Chunks emptied go; a small chunk joins its neighbour when both fit in half a chunk.
    chunks_.erase(std::remove_if(chunks_.begin() + static_cast<std::ptrdiff_t>(first_chunk),
                                 chunks_.begin() + static_cast<std::ptrdiff_t>(c),
                                 [](const Chunk& ch) { return ch.lines == 0; }),
                  chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    std::size_t restart = first_chunk;
    if (restart > 0) --restart;
    // At most one join is made: the first pair, from the chunk before the edit onward, whose lines
    // together fit in half a chunk. add_run merges the boundary runs where they continue.
    for (std::size_t m = restart; m + 1 < chunks_.size() && m <= first_chunk; ++m) {
        Chunk& left = chunks_[m];
        Chunk& right = chunks_[m + 1];
        if (left.lines + right.lines > kChunkLines / 2) continue;
        const std::size_t joined = left.runs.size();
        for (const Run& run : right.runs) add_run(left, run);
        left.runs_changed_from(joined > 0 ? joined - 1 : 0);
        left.lines += right.lines;
        left.bytes += right.bytes;
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(m) + 1);
        break;
    }
    // No chunk went and none joined, so starts_ still has one element per chunk plus the total and
    // can be patched in place. The touched chunks get new starts, and every later one moves back
    // by the count erased.
    if (chunks_.size() + 1 == starts_.size()) {
        // The same chunks: the ones the lines went from start anew, the later ones earlier.
        for (std::size_t m = first_chunk; m + 1 < c; ++m) starts_.set(m + 1, starts_[m] + chunks_[m].lines);
        move_starts(c - 1, -static_cast<long long>(end - first));
    } else {
        // std::min keeps the restart inside the list when chunks at its end went.
        restart_chunks(std::min(restart, chunks_.size()));
    }
    if (!pieces_.empty()) keep_pieces_on_erase(first, before, gone);
    invalidate_from(first);
}

void WorkFile::clear_lines() {
    materialize();
    // Pieces are made explicit and flattened while the lines still exist, before the loaded text,
    // ends and side lines are dropped.
    flatten_pieces();
    windows_.close();
    ends_.clear();
    // With no loaded lines left, lines live only in chunks, so pristine_ goes off.
    pristine_ = false;
    reset_chunks();
    side_.clear();
    free_slots_.clear();
    buffer_.reset();
    buffer_size_ = 0;
    invalidate_from(0);
}

}  // namespace fdc
