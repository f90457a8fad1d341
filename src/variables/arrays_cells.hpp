// The cells of FDC arrays: nested Perl lists under a reference, read and written by path.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "embed/value.hpp"

namespace fdc::cells {

// The value at `path` below a reference to nested lists; nothing when a list on the way,
// or the cell itself, is absent.
std::optional<Value> fetch(const Value& root, std::span<const long long> path);

// Stores `value` at `path` in the array variable `name`, creating the lists on the way
// (a variable that holds no list gets a new one).
void store(std::string_view name, std::span<const long long> path, const Value& value);

// A reference to a new list holding `items` in order.
Value list_of(const std::vector<Value>& items);

// The cells of a new declaration: "fdcDefault" in the first cell at each of `depth` levels.
Value placeholder(int depth);

}  // namespace fdc::cells
