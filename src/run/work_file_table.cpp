// The working file's byte table: explicit elements and pieces of running totals, the
// Fenwick tree of pending shifts, incremental rebuilds and the position lookup.
#include "run/work_file.hpp"

#include <algorithm>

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
        if (piece.cap < line) {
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
    pieces_ = split_at_line(pieces_, line, [&](const Piece& piece, std::size_t start, std::vector<Piece>& kept) {
        if (start < piece.to) kept.push_back({start, piece.to, piece.delta + lines, piece.cap + lines, piece.add - bytes});
    });
    if (pieces_.size() > kMaxPieces) flatten_pieces();
}

void WorkFile::keep_pieces_on_erase(std::size_t first, long long before, const std::vector<long long>& through) {
    const auto line = static_cast<long long>(first);
    const auto lines = static_cast<long long>(through.size());
    const long long bytes = through.back() - before;
    auto removed = [&](long long l) { return through[static_cast<std::size_t>(l - line)]; };
    pieces_ = split_at_line(pieces_, line, [&](const Piece& piece, std::size_t start, std::vector<Piece>& kept) {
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
    });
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
    auto undo = [&](std::size_t i) {
        const long long c = diff_[i];
        if (c == 0) return;
        diff_[i] = 0;
        for (std::size_t j = i + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] -= c;
    };
    // The indices added since the last drop: those from `index` on go now, those whose
    // shifts cancelled out are forgotten, and the rest join the ordered ones; only the part
    // of the order they land in is merged, so a drop costs about what it removes.
    auto mid = touched_.begin() + static_cast<std::ptrdiff_t>(touched_ordered_);
    const auto kept_end = std::remove_if(mid, touched_.end(), [&](std::size_t i) {
        if (i >= index) undo(i);
        return diff_[i] == 0;
    });
    touched_.erase(kept_end, touched_.end());
    mid = touched_.begin() + static_cast<std::ptrdiff_t>(touched_ordered_);
    if (mid != touched_.end()) {
        std::sort(mid, touched_.end());
        const auto low = std::lower_bound(touched_.begin(), mid, *mid);
        std::inplace_merge(low, mid, touched_.end());
        touched_.erase(std::unique(low, touched_.end()), touched_.end());
    }
    const auto from = std::lower_bound(touched_.begin(), touched_.end(), index);
    for (auto it = from; it != touched_.end(); ++it) undo(*it);
    touched_.erase(from, touched_.end());
    touched_ordered_ = touched_.size();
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
    touched_ordered_ = 0;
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

}  // namespace fdc
