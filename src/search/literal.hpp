// Literal (non-pattern) search of a text: plain substring search, optionally ignoring the
// case of the ASCII letters; occurrences are taken left to right without overlap.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/two_way.hpp"

namespace fdc {

// First occurrence of `needle` in `text` at or after `from` (ASCII letters folded with
// `ignore_case`); npos when none. An empty needle never matches.
std::size_t find_literal(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case);

class LiteralSearcher {
public:
    LiteralSearcher(std::string_view needle, bool ignore_case);

    std::size_t size() const { return needle_.size(); }

    // First occurrence at or after `from`; npos when none.
    std::size_t find(std::string_view text, std::size_t from = 0) const;

    // Number of occurrences in `text`, stepping past each one.
    long long count(std::string_view text) const;

    // Start of the k-th occurrence (k >= 1) counted from the right end of `text`, placed as
    // matching the reversed needle against the reversed text places it; npos when fewer.
    std::size_t find_kth_from_right(std::string_view text, long long k) const;

private:
    std::string needle_;
    std::size_t rare_;  // where the needle's least common byte is
    bool ignore_;
    TwoWaySearch folded_;    // the needle folded, when case is ignored
    TwoWaySearch backward_;  // from the right end
};

}  // namespace fdc
