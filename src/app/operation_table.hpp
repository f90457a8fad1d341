// Every operation of the system that evaluated Perl text can call, by name.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <utility>

#include "embed/operations.hpp"
#include "run/run.hpp"

namespace fdc {

// One row of the table: an operation on the run, and its form on texts (absent for most).
struct RunOperation {
    const char* name;
    Value (*fn)(Run&, Args&);
    Value (*text_fn)(Run&, TextArgs) = nullptr;
};

// The bridge hands on a context; these give row I of Table the run that it is.
template <const auto& Table, std::size_t I>
Value call_row(OperationContext& context, Args& args) {
    return Table[I].fn(run_of(context), args);
}

template <const auto& Table, std::size_t I>
Value call_row_texts(OperationContext& context, TextArgs args) {
    return Table[I].text_fn(run_of(context), args);
}

inline bool has_text_form(const RunOperation& row) { return row.text_fn != nullptr; }

// The bridge's entries for a table of rows that ends in an empty row: one function for each
// row is made at compile time; whether a row has a text form is read when the entries are
// made (a function's address compared with null is no constant expression in every build).
template <const auto& Table>
auto bridge_entries() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<OperationEntry, sizeof...(I)>{OperationEntry{
            Table[I].name, call_row<Table, I>, has_text_form(Table[I]) ? call_row_texts<Table, I> : nullptr}...};
    }(std::make_index_sequence<std::size(Table) - 1>());
}

std::span<const OperationEntry> system_operations();

}  // namespace fdc
