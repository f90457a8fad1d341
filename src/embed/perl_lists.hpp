// Nested Perl lists under a reference (the cells of FDC arrays): read and written by path.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "embed/value.hpp"

namespace fdc::lists {

// A copy of the value at `path` below a reference to nested lists; nothing when a list on
// the way, or the cell itself, is absent.
std::optional<Value> fetch(const Value& root, std::span<const long long> path);

// Stores a copy of `value` at `path` below `root`, a reference to a list, creating the lists
// on the way (a cell on the way that holds no list gets a new one).
void store(const Value& root, std::span<const long long> path, const Value& value);

// The number of cells of the list `root` refers to; nothing when it refers to no list.
std::optional<long long> length(const Value& root);

// A reference to a new list holding copies of `items` in order.
Value list_of(const std::vector<Value>& items);

}  // namespace fdc::lists
