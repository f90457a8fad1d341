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

// The bridge hands on no run: these bind row I of Table to the run that `run` gives when the
// bridge calls them (current_run() for the system's table).
template <const auto& Table, std::size_t I, Run& (*run)()>
Value call_row(Args& args) {
    return Table[I].fn(run(), args);
}

template <const auto& Table, std::size_t I, Run& (*run)()>
Value call_row_texts(TextArgs args) {
    return Table[I].text_fn(run(), args);
}

inline bool has_text_form(const RunOperation& row) { return row.text_fn != nullptr; }

// The bridge's entries for a table of rows that ends in an empty row: one function for each
// row is made at compile time, bound to the run that `run` gives; whether a row has a text
// form is read when the entries are made (a function's address compared with null is no
// constant expression in every build).
template <const auto& Table, Run& (*run)() = current_run>
auto bridge_entries() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<OperationEntry, sizeof...(I)>{OperationEntry{
            Table[I].name, call_row<Table, I, run>,
            has_text_form(Table[I]) ? call_row_texts<Table, I, run> : nullptr}...};
    }(std::make_index_sequence<std::size(Table) - 1>());
}

std::span<const OperationEntry> system_operations();

}  // namespace fdc
