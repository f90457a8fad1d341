// The working file's byte table: explicit elements and pieces of running totals, the
// pending shifts by blocks, incremental rebuilds and the position lookup.
#include "run/work_file.hpp"

#include <algorithm>
#include <bit>

namespace fdc {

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

// The pieces after lines change from `line` on: those ending before it stay, the part of a
// piece before it stays, held at the line before; `rest(piece, start, kept)` keeps what it
// wants of the piece from element `start` on.
template <class Piece, class Rest>
std::vector<Piece> split_at_line(const std::vector<Piece>& pieces, long long line, Rest&& rest) {
    std::vector<Piece> kept;
    kept.reserve(pieces.size() + 1);
    for (const Piece& piece : pieces) {
        if (piece.cap < line || piece.of_file) {
            kept.push_back(piece);
            continue;
        }
        const std::size_t start = first_on_line(piece, line);
        if (start > piece.from) kept.push_back({piece.from, start, piece.delta, line - 1, piece.add});
        rest(piece, start, kept);
    }
    return kept;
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
    if (pieces_.empty()) return;
    ensure_base();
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
        if (piece.cap < line || piece.of_file) continue;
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
    pieces_ = split_at_line(pieces_, line, [&](const Piece& piece, std::size_t start, std::vector<Piece>& kept) {
        if (start < piece.to) kept.push_back({start, piece.to, piece.delta + lines, piece.cap + lines, piece.add - bytes});
    });
    if (pieces_.size() > kMaxPieces) flatten_pieces();
}

long long WorkFile::gone_through(const std::vector<GoneRun>& gone, long long line) const {
    const auto it = std::upper_bound(gone.begin(), gone.end(), line,
                                     [](long long l, const GoneRun& g) { return l < static_cast<long long>(g.line); });
    const GoneRun& g = *(it - 1);
    if (!is_file_run(g.what)) return g.before + static_cast<long long>(entry_length(g.what));
    const auto file = static_cast<std::size_t>(g.what & ~kFileRun);
    const auto k = static_cast<std::size_t>(line - static_cast<long long>(g.line));
    return g.before + static_cast<long long>(ends().end(file + k) - ends().start(file));
}

void WorkFile::keep_pieces_on_erase(std::size_t first, long long before, const std::vector<GoneRun>& gone) {
    const auto line = static_cast<long long>(first);
    const auto lines = static_cast<long long>(gone.back().line + gone.back().count - first);
    const long long bytes = gone_through(gone, line + lines - 1) - before;
    pieces_ = split_at_line(pieces_, line, [&](const Piece& piece, std::size_t start, std::vector<Piece>& kept) {
        // Elements that showed a removed line keep its total: the file's lines of a run that
        // went are shown from the file's line index, an edited or empty line as a constant.
        // Those held at a removed last line keep it as a constant.
        const bool cap_removed = piece.cap < line + lines;
        const std::size_t past = first_on_line(piece, cap_removed ? piece.cap : line + lines);
        const std::size_t stop = std::max(start, past);
        for (const GoneRun& g : gone) {
            const std::size_t a = std::max(start, first_on_line(piece, static_cast<long long>(g.line)));
            const std::size_t b = std::min(stop, first_on_line(piece, static_cast<long long>(g.line + g.count)));
            if (a >= b) continue;
            if (is_file_run(g.what)) {
                const auto file = static_cast<long long>(g.what & ~kFileRun);
                kept.push_back({a, b, piece.delta - static_cast<long long>(g.line) + file,
                                file + static_cast<long long>(g.count) - 1,
                                piece.add + g.before - static_cast<long long>(ends().start(static_cast<std::size_t>(file))),
                                true});
            } else {
                kept.push_back({a, b, 0, -1, piece.add + g.before + static_cast<long long>(entry_length(g.what))});
            }
        }
        if (stop < piece.to) {
            if (cap_removed) {
                kept.push_back({stop, piece.to, piece.delta, line - 1, piece.add + gone_through(gone, piece.cap) - before});
            } else {
                kept.push_back({stop, piece.to, piece.delta - lines, piece.cap - lines, piece.add + bytes});
            }
        }
    });
    if (pieces_.size() > kMaxPieces) flatten_pieces();
}

// ---- Byte table -------------------------------------------------------------------------

void WorkFile::record_length_change(std::size_t index, long long delta) {
    if (delta != 0 && index < size_) record_event(index, -delta);
}

void WorkFile::record_event(std::size_t index, long long change) {
    if (index >= valid_) return;
    events_.emplace_back(index, change);
    // A long list since the last rebuild is folded into a recount from its lowest line: the
    // recount is a piece, no dearer than the list, and the list stays small.
    if (events_.size() > kMaxEvents) {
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
    const std::size_t blocks = (count + kShiftBlock - 1) / kShiftBlock;
    if (!tree_.empty() && blocks + 1 <= tree_.size()) return;
    const std::size_t old_cap = tree_.empty() ? 0 : tree_.size() - 1;
    const std::size_t cap = std::max({blocks, old_cap * 2, std::size_t{16}});
    diff_.resize(cap);
    touched_.resize((cap + 63) / 64, 0);
    tree_.assign(cap + 1, 0);
    for (std::size_t j = 1; j <= cap; ++j) {
        for (const Shift& s : diff_[j - 1]) tree_[j] += s.change;
        const std::size_t k = j + (j & (~j + 1));
        if (k <= cap) tree_[k] += tree_[j];
    }
}

namespace {

// The first of a block's shifts at or past element `index`.
template <class Cell>
auto first_at_or_after(Cell& cell, std::size_t index) {
    return std::lower_bound(cell.begin(), cell.end(), index,
                            [](const auto& s, std::size_t i) { return s.index < i; });
}

}  // namespace

void WorkFile::point_add(std::size_t index, long long change) {
    const std::size_t b = index / kShiftBlock;
    std::vector<Shift>& cell = diff_[b];
    const auto it = first_at_or_after(cell, index);
    if (it != cell.end() && it->index == index) {
        it->change += change;
        if (it->change == 0) cell.erase(it);  // shifts that cancel out are forgotten
    } else {
        cell.insert(it, Shift{index, change});
    }
    const std::uint64_t bit = std::uint64_t{1} << (b % 64);
    touched_[b / 64] = cell.empty() ? touched_[b / 64] & ~bit : touched_[b / 64] | bit;
    for (std::size_t j = b + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] += change;
}

long long WorkFile::pending(std::size_t index) const {
    if (tree_.empty()) return 0;
    const std::size_t b = index / kShiftBlock;
    long long sum = 0;
    for (std::size_t j = b; j > 0; j -= j & (~j + 1)) sum += tree_[j];
    for (const Shift& s : diff_[b]) {
        if (s.index > index) break;
        sum += s.change;
    }
    return sum;
}

void WorkFile::range_add(std::size_t first, std::size_t end, long long change) {
    if (change == 0 || first >= end || first >= size_) return;
    reserve_tree(size_);
    point_add(first, change);
    if (end < size_) point_add(end, -change);
}

void WorkFile::drop_pending_from(std::size_t index) {
    const std::size_t first = index / kShiftBlock;
    if (first >= diff_.size()) return;
    auto undo = [&](std::size_t b, std::vector<Shift>::iterator from) {
        std::vector<Shift>& cell = diff_[b];
        long long removed = 0;
        for (auto it = from; it != cell.end(); ++it) removed += it->change;
        cell.erase(from, cell.end());
        if (cell.empty()) {
            std::vector<Shift>().swap(cell);
            touched_[b / 64] &= ~(std::uint64_t{1} << (b % 64));
        }
        if (removed == 0) return;
        for (std::size_t j = b + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] -= removed;
    };
    // The block of `index` keeps its shifts below it; the later blocks that hold any, found
    // by their bits, lose them all.
    undo(first, first_at_or_after(diff_[first], index));
    const std::size_t next = first + 1;
    for (std::size_t w = next / 64; w < touched_.size(); ++w) {
        std::uint64_t bits = touched_[w];
        if (w == next / 64) bits &= ~std::uint64_t{0} << (next % 64);
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t b = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            undo(b, diff_[b].begin());
        }
    }
}

void WorkFile::grow_table(std::size_t count) {
    if (count <= size_) return;
    const long long p = size_ > 0 ? pending(size_ - 1) : 0;
    if (!base_.empty()) {
        base_.resize(count, -p);
    } else if (!pieces_.empty() && pieces_.back().to == size_ && pieces_.back().cap < 0 && pieces_.back().add == -p) {
        pieces_.back().to = count;
    } else {
        // While base_ is unmade, the new elements are a piece of one value (held at no line).
        pieces_.push_back({size_, count, 0, -1, -p});
    }
    if (!tree_.empty()) reserve_tree(count);
    invalidate_from(size_);
    size_ = count;
}

void WorkFile::ensure_base() {
    // Until now every element lay in a piece, so the values written here are never read.
    if (base_.size() != size_) base_.resize(size_);
}

void WorkFile::set_entry(std::size_t index, long long value) {
    const long long base = value - pending(index);
    if (const Piece* piece = piece_of(index)) {
        // The element leaves its piece.
        const auto at = static_cast<std::size_t>(piece - pieces_.data());
        Piece rest = *piece;
        rest.from = index + 1;
        pieces_[at].to = index;
        if (rest.from < rest.to) pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
        if (pieces_[at].from == pieces_[at].to) pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(at));
        if (base_.empty()) {
            // While base_ is unmade, the element is a piece of its own, held at no line.
            const auto place = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                                [](std::size_t i, const Piece& p) { return i < p.from; });
            pieces_.insert(place, Piece{index, index + 1, 0, -1, base});
            if (pieces_.size() > kMaxPieces) flatten_pieces();
            return;
        }
    }
    base_[index] = base;
}

long long WorkFile::step_at(std::size_t index) const {
    // Within a piece below its cap, the step is the length of the line shown: no running
    // totals and no sums of pending shifts are read.
    long long step = 0;
    if (pieces_.empty() && !implicit_) {
        step = base_[index] - base_[index - 1];
    } else {
        const Piece* piece = implicit_ || pristine_ ? nullptr : piece_of(index);
        if (!piece || piece->of_file || index == piece->from) return table_entry(index) - table_entry(index - 1);
        const long long line = static_cast<long long>(index) + piece->delta;
        if (line >= 0 && line <= piece->cap) step = static_cast<long long>(length(static_cast<std::size_t>(line)));
    }
    if (!tree_.empty()) {
        const std::vector<Shift>& cell = diff_[index / kShiftBlock];
        const auto it = first_at_or_after(cell, index);
        if (it != cell.end() && it->index == index) step += it->change;
    }
    return step;
}

long long WorkFile::table_entry(std::size_t index) const {
    if (implicit_) return static_cast<long long>(ends().end(index));  // implicit only while pristine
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
        record_event(first, change);
        record_event(end, -change);
    }
    if (sorted_ == 1) {
        // Adding one amount to a run of elements can only break the order at its two ends;
        // new elements can break it where they begin.
        auto breaks = [&](std::size_t i) { return i > 0 && i < size_ && step_at(i) < 0; };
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
        if (!base_.empty()) base_.resize(count);  // an unmade base_ stays so: the pieces cover it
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
            if (last && !last->of_file && last->to == a && last->delta == 0 && last->add == fresh.add &&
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
    if (implicit_) return ends().first_ending_after(0, limit, static_cast<std::uint64_t>(std::max<long long>(position, 1) - 1));
    if (sorted()) {
        // A lower bound by halves.
        std::size_t len = limit;
        while (len > 0) {
            const std::size_t half = len / 2;
            const std::size_t mid = index + half;
            if (table_entry(mid) < position) {
                index = mid + 1;
                len -= half + 1;
            } else {
                len = half;
            }
        }
    } else {
        // The pending shifts summed on the way, block by block.
        long long p = 0;
        const Shift* next = nullptr;
        const Shift* stop = nullptr;
        for (; index < limit; ++index) {
            if (!tree_.empty() && index % kShiftBlock == 0) {
                const std::vector<Shift>& cell = diff_[index / kShiftBlock];
                next = cell.data();
                stop = next + cell.size();
            }
            if (next != stop && next->index == index) p += (next++)->change;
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

}  // namespace fdc
