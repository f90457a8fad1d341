// Substring search in time linear in the text whatever its bytes: the two-way method (a
// critical factorization of the needle, its right part matched forward and its left part
// backward, the period remembered so that no byte is compared twice at one place). The bytes
// are compared through a map: as they are, or with the ASCII letters folded. A searcher for
// the backward direction reads the text from its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fdc {

class TwoWaySearch {
public:
    enum class Direction { forward, backward };
    TwoWaySearch(std::string_view needle, bool ignore_case, Direction direction = Direction::forward);

    std::size_t size() const { return needle_.size(); }

    // Forward: the first occurrence that starts at or after `from`. Backward: the last one that
    // ends at or before text.size() - `from`. Its start in `text`; npos when none, and for
    // an empty needle.
    std::size_t find(std::string_view text, std::size_t from = 0) const;

private:
    template <bool Fold, bool Backward>
    std::size_t search(std::string_view text, std::size_t from) const;

    std::string needle_;  // mapped, and reversed for the backward direction
    std::size_t suffix_ = 0;
    std::size_t period_ = 1;
    bool periodic_ = false;
    bool fold_ = false;
    bool backward_ = false;
};

}  // namespace fdc
