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

// The number of cells of the list `root` refers to; nothing when it refers to no list.
std::optional<long long> length(const Value& root);

// A reference to a new list holding `items` in order.
Value list_of(const std::vector<Value>& items);

// The cells of a new declaration: the placeholder in the first cell at each of `depth` levels.
Value placeholder(int depth);

// The placeholder of a declared cell never stored: the text "fdcDefault", which SVGet shows,
// with the number 0 beside it, which no stored or read value carries. So a value
// "fdcDefault" read from a file or stored by a command is data, never taken for it.
bool is_placeholder(const Value& cell);

}  // namespace fdc::cells
