// The two-way search over mapped bytes, forward and backward.
#include "search/two_way.hpp"

#include <algorithm>
#include <cstring>

namespace fdc {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

// The start of the maximal suffix of `x` under the byte order (or its reverse) less one, as
// an unsigned count that may wrap to kNone; its period through `period`.
std::size_t maximal_suffix(const unsigned char* x, std::size_t m, bool reverse_order, std::size_t& period) {
    std::size_t before = kNone;  // the suffix starts at before + 1
    std::size_t j = 0;
    std::size_t k = 1;
    std::size_t p = 1;
    while (j + k < m) {
        const unsigned char a = x[j + k];
        const unsigned char b = x[before + k];
        if (reverse_order ? b < a : a < b) {
            j += k;
            k = 1;
            p = j - before;
        } else if (a == b) {
            if (k != p) {
                ++k;
            } else {
                j += p;
                k = 1;
            }
        } else {
            before = j++;
            k = p = 1;
        }
    }
    period = p;
    return before;
}

}  // namespace

TwoWaySearch::TwoWaySearch(std::string_view needle, bool ignore_case, Direction direction)
    : needle_(needle), fold_(ignore_case), backward_(direction == Direction::backward) {
    if (fold_) {
        for (char& c : needle_) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    }
    if (backward_) std::reverse(needle_.begin(), needle_.end());
    const auto* x = reinterpret_cast<const unsigned char*>(needle_.data());
    const std::size_t m = needle_.size();
    if (m == 0) return;
    // The critical factorization: the later of the two maximal suffixes.
    std::size_t forward_period = 1;
    std::size_t reverse_period = 1;
    const std::size_t forward = maximal_suffix(x, m, false, forward_period);
    const std::size_t reverse = maximal_suffix(x, m, true, reverse_period);
    if (reverse + 1 < forward + 1) {
        suffix_ = forward + 1;
        period_ = forward_period;
    } else {
        suffix_ = reverse + 1;
        period_ = reverse_period;
    }
    // The needle has the period of its right part throughout: a match of the right part
    // moves on by the period, and the bytes known to match are not compared again.
    periodic_ = std::memcmp(x, x + period_, suffix_) == 0;
    if (!periodic_) period_ = std::max(suffix_, m - suffix_) + 1;
}

template <bool Fold, bool Backward>
std::size_t TwoWaySearch::search(std::string_view text, std::size_t from) const {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const auto* x = reinterpret_cast<const unsigned char*>(needle_.data());
    const std::size_t m = needle_.size();
    // Byte i of the text in the search's direction, mapped.
    auto at = [t, n](std::size_t i) {
        const unsigned char c = Backward ? t[n - 1 - i] : t[i];
        return Fold ? fold(c) : c;
    };
    auto found = [n, m](std::size_t j) { return Backward ? n - j - m : j; };
    const std::size_t suffix = suffix_;
    std::size_t memory = 0;
    for (std::size_t j = from; j <= n && m <= n - j;) {
        std::size_t i = periodic_ ? std::max(suffix, memory) : suffix;
        while (i < m && x[i] == at(i + j)) ++i;
        if (i < m) {
            j += i - suffix + 1;
            memory = 0;
            continue;
        }
        // The right part matched: the left part, right to left, down to what is known.
        const std::size_t known = periodic_ ? memory : 0;
        i = suffix;
        while (i > known && x[i - 1] == at(i - 1 + j)) --i;
        if (i <= known) return found(j);
        j += period_;
        if (periodic_) memory = m - period_;
    }
    return std::string_view::npos;
}

std::size_t TwoWaySearch::find(std::string_view text, std::size_t from) const {
    if (needle_.empty() || from > text.size()) return std::string_view::npos;
    if (backward_) return fold_ ? search<true, true>(text, from) : search<false, true>(text, from);
    return fold_ ? search<true, false>(text, from) : search<false, false>(text, from);
}

}  // namespace fdc
