// The working file's invariants, checked whole: what the comments of work_file.hpp state,
// recounted from the lines, the chunks, the pieces and the pending shifts without the class's
// own reading paths, so that a check reads no cache and moves no hint. It costs time and
// memory in proportion to the file: tests call it (and a debug build may), a run never does.
#include <stdexcept>
#include <string>

#include "run/work_file.hpp"

namespace fdc {

namespace {

// The index value that means no index: `broken` then leaves the number off the message, and
// `expect` uses it as its default.
constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// The message is the invariant's text with the index, when one is given, after a space: "wrong
// line count in chunk" with index 3 becomes "WorkFile invariant broken: wrong line count in chunk
// 3".
[[noreturn]] void broken(const char* what, std::size_t index) {
    std::string message = std::string("WorkFile invariant broken: ") + what;
    if (index != kNoIndex) message += " " + std::to_string(index);
    throw std::logic_error(message);
}

// The message is made only when the invariant is broken: most checks run once a line.
void expect(bool holds, const char* what, std::size_t index = kNoIndex) {
    if (!holds) broken(what, index);
}

}  // namespace

// Recounts each line's length by walking the line index or the chunks' runs directly, then the
// running totals, then every table element as base plus pending shifts, and compares each of these
// with what the class keeps.
void WorkFile::check_invariants() const {
    // ---- Lines ----
    std::vector<std::uint64_t> lengths;
    // Both branches below must push exactly one length per array line, which the check after them
    // confirms.
    lengths.reserve(size());
    // An unedited file's lines are just the loaded file's index: each line starts where the one
    // before ended, so its length is its end minus the previous end.
    if (pristine_) {
        expect(chunks_.empty() && starts_.size() == 1 && starts_[0] == 0, "an unedited file holds no chunk");
        expect(side_.empty() && free_slots_.empty(), "an unedited file has no side store");
        expect(hint_count_ == 0, "an unedited file keeps no run read");
        std::uint64_t start = 0;
        for (std::size_t i = 0; i < ends().size(); ++i) {
            const std::uint64_t end = ends().end(i);
            expect(end > start, "an unedited line is empty or out of order: line", i);
            // A buffer line must stay below kSide, because a length field of kSide marks a side
            // line of that length or longer.
            expect(end - start < kSide, "an unedited line is too long for an entry: line", i);
            lengths.push_back(end - start);
            start = end;
        }
        // A file read in windows has no buffer, so there is no buffer size to match.
        if (!windows_.active()) expect(start == buffer_size_, "the unedited lines do not end with the buffer");
    } else {
        // starts_ holds one element more than the chunks: each chunk's first line, then the line
        // count.
        expect(starts_.size() == chunks_.size() + 1 && starts_[0] == 0, "the chunk starts do not match the chunks");
        // Each slot's state: 0 not yet seen, 1 held by a run, 2 on the free list; every slot must
        // end up nonzero.
        std::vector<char> slot_used(side_.size(), 0);
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            const Chunk& chunk = chunks_[c];
            // Chunks are never empty, and one grown past kChunkLines is split, so a count outside
            // 1..kChunkLines is broken.
            expect(chunk.lines > 0 && chunk.lines <= kChunkLines, "wrong line count in chunk", c);
            expect(starts_[c + 1] == starts_[c] + chunk.lines, "wrong start after chunk", c);
            expect(chunk.runs_made <= chunk.runs.size(), "runs counted past the runs of chunk", c);
            std::uint64_t bytes = 0;
            std::size_t lines = 0;
            for (std::size_t r = 0; r < chunk.runs.size(); ++r) {
                const Run& run = chunk.runs[r];
                const std::size_t line = lengths.size();
                expect(run.count > 0, "an empty run: line", line);
                // Only runs below runs_made have had their first line and bytes before counted;
                // later ones may hold old values until they are counted again.
                if (r < chunk.runs_made) {
                    expect(run.first == lines && run.before == bytes, "a run's first line or bytes before are wrong: line",
                           line);
                }
                // Side entries are tested first because they carry the top bit, and is_file_run
                // excludes them.
                if (is_side(run.what)) {
                    const std::size_t slot = slot_of(run.what);
                    expect(run.count == 1, "a side run of more than one line: line", line);
                    expect(slot < side_.size(), "a side entry past the side store: line", line);
                    expect(!slot_used[slot], "two lines share a side slot: line", line);
                    slot_used[slot] = 1;
                    // An empty line is stored as a run with `what` 0, so a side slot holding no
                    // text is broken.
                    expect(!side_[slot].empty(), "an empty side line (empty lines are entry 0): line", line);
                    // The field is the length capped at kSide: a side line of kSide bytes or more
                    // reads its true length from side_.
                    expect((run.what & kSide) == side_length_field(side_[slot].size()),
                           "a side entry's length field is wrong: line", line);
                    lengths.push_back(entry_length(run.what));
                } else if (is_file_run(run.what)) {
                    // Without kFileRun, `what` is the run's first line in the loaded file, and
                    // run.at must be that line's start.
                    const auto file = static_cast<std::size_t>(run.what & ~kFileRun);
                    expect(file + run.count <= ends().size(), "a run reaches past the loaded file's lines: line", line);
                    expect(run.at == ends().start(file), "a run's start in the file is wrong: line", line);
                    for (std::size_t k = 0; k < run.count; ++k) lengths.push_back(ends().end(file + k) - ends().start(file + k));
                } else {
                    expect(run.what == 0, "a run is neither the file's, nor a side line, nor empty: line", line);
                    lengths.insert(lengths.end(), run.count, 0);
                }
                std::uint64_t own = 0;
                // The lengths this run pushed are those from `line` on, so their sum is the run's
                // own byte count.
                for (std::size_t k = line; k < lengths.size(); ++k) own += lengths[k];
                expect(own == run.bytes, "a run's own bytes are wrong: line", line);
                bytes += own;
                lines += run.count;
            }
            expect(lines == chunk.lines, "the runs do not hold the lines of chunk", c);
            expect(bytes == chunk.bytes, "the byte sum is wrong in chunk", c);
        }
        expect(starts_.back() == lengths.size(), "the line count is not the chunks' lines");
        // A free slot must lie inside the side store, be held by no run and hold no text.
        for (const std::uint32_t slot : free_slots_) {
            expect(slot < side_.size() && !slot_used[slot] && side_[slot].empty(),
                   "a free side slot is in use: slot", slot);
            slot_used[slot] = 2;
        }
        // With the loops above, every slot is either held by exactly one line or free.
        for (std::size_t slot = 0; slot < side_.size(); ++slot) {
            expect(slot_used[slot] != 0, "a side slot is neither used nor free: slot", slot);
        }

        // What reads keep between calls.
        if (hint_count_ > 0) {
            // The chunk that holds hint_first_, or none when hint_first_ lies past the lines.
            const std::size_t c = hint_first_ < starts_.back() ? starts_.find(hint_first_) : chunks_.size();
            bool found = false;
            if (c < chunks_.size()) {
                for (const Run& run : chunks_[c].runs) found = found || (run.what == hint_what_ && run.count == hint_count_);
            }
            expect(found, "the run last read is not a chunk's");
            // Each line of the remembered run, read through run_entry as a real read would be,
            // must have its recounted length; the bound stops at the array's end.
            for (std::size_t k = 0; k < hint_count_ && hint_first_ + k < lengths.size(); ++k) {
                expect(entry_length(run_entry(hint_what_, k)) == lengths[hint_first_ + k], "the run last read is wrong");
            }
        }
        if (sums_made_) {
            expect(chunk_sums_.size() == chunks_.size() + 1, "the chunks' sums do not match the chunks");
            std::vector<std::uint64_t> tree(chunks_.size() + 1, 0);
            // The Fenwick tree is built in the usual way: node j adds itself into node j plus its
            // lowest set bit (~j + 1 is -j). For example, node 6 adds into node 8.
            for (std::size_t j = 1; j < tree.size(); ++j) {
                tree[j] += chunks_[j - 1].bytes;
                const std::size_t k = j + (j & (~j + 1));
                if (k < tree.size()) tree[k] += tree[j];
            }
            expect(tree == chunk_sums_, "the chunks' sums are not their byte sums");
            if (prefix_chunk_ != kNone) {
                expect(prefix_chunk_ < chunks_.size(), "the bytes before a chunk are kept for no chunk");
                std::uint64_t before = 0;
                // The bytes kept for prefix_chunk_ must equal the sum of the byte counts of the
                // chunks before it.
                for (std::size_t c = 0; c < prefix_chunk_; ++c) before += chunks_[c].bytes;
                expect(before == prefix_bytes_, "the bytes kept before a chunk are wrong");
            }
        }
    }
    expect(lengths.size() == size(), "the line count is not the lines held");

    // Running totals of the lines: through[i] the bytes of lines 0..i.
    std::vector<long long> through(lengths.size());
    long long running = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) through[i] = running += static_cast<long long>(lengths[i]);
    auto bytes_to = [&](long long line) { return line < 0 ? 0 : through[static_cast<std::size_t>(line)]; };

    // ---- The byte table ----
    if (implicit_) {
        // An implicit table exists only in an unedited file: element i is the end of line i, so it
        // has no base, pieces or shifts.
        expect(pristine_, "the table is implicit in an edited file");
        expect(size_ == ends().size(), "an implicit table is not one element a line");
        expect(base_.empty() && pieces_.empty() && tree_.empty(), "an implicit table holds elements of its own");
    } else {
        expect(base_.empty() || base_.size() == size_, "the table's base is neither unmade nor whole");
    }
    std::size_t covered = 0;  // while base_ is unmade, the pieces cover the table from 0 without a gap
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        const Piece& piece = pieces_[p];
        expect(piece.from < piece.to && piece.to <= size_, "a piece is empty or outside the table: piece", p);
        expect(p == 0 || pieces_[p - 1].to <= piece.from, "pieces out of order or overlapping at piece", p);
        // An of_file piece's cap names a line of the loaded file; any other piece's cap names a
        // line of the array, or is -1.
        const std::size_t lines = piece.of_file ? ends().size() : size();
        expect(piece.cap >= (piece.of_file ? 0 : -1) && piece.cap < static_cast<long long>(lines),
               "a piece is held at no line: piece", p);
        if (base_.empty()) {
            expect(piece.from == covered, "a gap before piece", p);
            covered = piece.to;
        }
    }
    // An implicit table has neither base nor pieces, so coverage is checked only for an explicit
    // one.
    if (!implicit_ && base_.empty()) expect(covered == size_, "the pieces do not cover a table without a base");

    // Pending shifts: by blocks, in order, none 0 and none past the table; the tree sums them.
    if (tree_.empty()) {
        // The tree is allocated on the first shift, so before that no block may hold a shift.
        for (const auto& cell : diff_) expect(cell.empty(), "shifts pending without their tree");
    } else {
        // The tree is 1-based with one node per block, and touched_ has one bit per block rounded
        // up to 64-bit words: 130 blocks take 3 words.
        expect(tree_.size() == diff_.size() + 1 && touched_.size() == (diff_.size() + 63) / 64,
               "the pending shifts' blocks, tree and bits differ in size");
        std::vector<long long> tree(tree_.size(), 0);
        for (std::size_t b = 0; b < diff_.size(); ++b) {
            const auto& cell = diff_[b];
            for (std::size_t s = 0; s < cell.size(); ++s) {
                // Element 300 belongs in block 1 when kShiftBlock is 256.
                expect(cell[s].index / kShiftBlock == b && cell[s].index < size_,
                       "a pending shift outside its block: block", b);
                expect(cell[s].change != 0, "a pending shift of 0 in block", b);
                expect(s == 0 || cell[s - 1].index < cell[s].index, "pending shifts out of order in block", b);
                tree[b + 1] += cell[s].change;
            }
            const bool bit = (touched_[b / 64] >> (b % 64)) & 1;
            expect(bit == !cell.empty(), "a block's touched bit is wrong: block", b);
        }
        for (std::size_t j = 1; j < tree.size(); ++j) {
            const std::size_t k = j + (j & (~j + 1));
            if (k < tree.size()) tree[k] += tree[j];
        }
        expect(tree == tree_, "the pending shifts' tree is not their sums");
    }

    // Every element from the raw parts.
    std::vector<long long> table(size_);
    long long pending = 0;
    const Shift* shift = nullptr;  // the next pending shift of the block, in order
    const Shift* block_end = nullptr;
    std::size_t piece = 0;
    // A single pass: pending gathers the shifts at or below i from each block's sorted list, and
    // the piece index only moves forward because pieces are ordered and never overlap.
    for (std::size_t i = 0; i < size_; ++i) {
        if (!tree_.empty() && i % kShiftBlock == 0 && i / kShiftBlock < diff_.size()) {
            shift = diff_[i / kShiftBlock].data();
            block_end = shift + diff_[i / kShiftBlock].size();
        }
        // Indexes within a block strictly increase, so at most one shift applies at each element.
        if (shift != block_end && shift->index == i) pending += (shift++)->change;
        while (piece < pieces_.size() && pieces_[piece].to <= i) ++piece;
        long long base;
        if (implicit_) {
            base = static_cast<long long>(ends().end(i));
        } else if (piece < pieces_.size() && pieces_[piece].from <= i) {
            const Piece& pc = pieces_[piece];
            const long long shown = std::min(static_cast<long long>(i) + pc.delta, pc.cap);
            base = (pc.of_file ? static_cast<long long>(ends().end(static_cast<std::size_t>(shown))) : bytes_to(shown)) + pc.add;
        } else {
            base = base_[i];
        }
        table[i] = base + pending;
    }

    // Only a table marked as non-decreasing is checked for order; marks of -1 (not in order) or 0
    // (unknown) make no claim.
    if (sorted_ == 1) {
        for (std::size_t i = 1; i < size_; ++i) {
            expect(table[i - 1] <= table[i], "the table is marked in order but falls at element", i);
        }
    }

    // Since the last rebuild, below valid_: each element is its line's running total (the last
    // line's past the lines) plus the events at or below it.
    expect(events_.size() <= kMaxEvents, "more events kept than the table folds");
    // A sorted copy lets the events at or below each element be summed in one pass without
    // reordering events_ itself.
    std::vector<std::pair<std::size_t, long long>> events(events_);
    std::sort(events.begin(), events.end());
    for (const auto& ev : events) {
        expect(ev.first < valid_, "an event at or past the valid elements: element", ev.first);
    }
    // valid_ may be larger than the table, for example kNone, so it is clamped to size_.
    const std::size_t valid = std::min(valid_, size_);
    long long off = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < valid; ++i) {
        for (; next < events.size() && events[next].first <= i; ++next) off += events[next].second;
        // An element past the last line compares with the last line's total, and an empty array
        // with 0. With lines of 3, 0 and 5 bytes, element 4 must be 8 plus its events.
        const long long recount = through.empty() ? 0 : through[std::min(i, through.size() - 1)];
        expect(table[i] == recount + off, "the table is not the recount plus its events at element", i);
    }

    // ---- Delimiters ----
    std::bitset<256> bytes;
    for (std::size_t i = 0; i < delim_.size(); ++i) {
        // A backslash escapes the next character, and that character is the one set; a backslash
        // at the very end is set as itself. So "\.," sets '.' and ','.
        if (delim_[i] == '\\' && i + 1 < delim_.size()) ++i;
        bytes.set(static_cast<unsigned char>(delim_[i]));
    }
    expect(bytes == delim_bytes_, "the delimiter bytes are not the delimiter set");
}

}  // namespace fdc
