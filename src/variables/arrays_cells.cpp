// Nested Perl lists behind FDC arrays: walking and filling them by path.
#include "variables/arrays_cells.hpp"

#include "embed/perl_lists.hpp"
#include "embed/shared_vars.hpp"

namespace fdc::cells {

std::optional<Value> fetch(const Value& root, std::span<const long long> path) { return lists::fetch(root, path); }

void store(std::string_view name, std::span<const long long> path, const Value& value) {
    Value root = shared::var_get(name);
    if (!root.is_array_ref()) {
        root = list_of({});
        shared::var_set(name, root);  // a copy of the reference: the same list
    }
    lists::store(root, path, value);
}

std::optional<long long> length(const Value& root) { return lists::length(root); }

Value list_of(const std::vector<Value>& items) { return lists::list_of(items); }

namespace {

constexpr std::string_view kPlaceholderText = "fdcDefault";

}  // namespace

bool is_placeholder(const Value& cell) { return cell.has_text_and_number() && cell.str() == kPlaceholderText; }

Value placeholder(int depth) {
    Value cell = Value::text_and_number(kPlaceholderText, 0);
    for (int level = 0; level < depth; ++level) cell = list_of({cell});
    return cell;
}

}  // namespace fdc::cells
