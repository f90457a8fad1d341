// The run-level byte-table operations: shifts and rebuilds of the working file's table, with
// File_End stored from it.
#include <algorithm>

#include "embed/shared_vars.hpp"
#include "embed/value.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {

void store_file_end(Run& run) {
    const std::optional<long long> last = run.work_file.table_last();
    // A plain name and a number: what SVSet would store, stored straight into the table.
    if (last) {
        shared::var_set_integer(shared::Known::file_end, *last);
    } else {
        SVSet(run, "File_End", Value());
    }
}

void rebuild_all_lines(Run& run) {
    computePositionNoTemp(run.work_file);
    store_file_end(run);
}

void RecomputePosition(Run& run) { RecomputePosition(run, 0LL); }

void RecomputePosition(Run& run, std::string_view change, std::optional<long long> first_index) {
    const bool has_digit = std::any_of(change.begin(), change.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    const long long bytes = has_digit ? static_cast<long long>(Value::text(change).num())
                                      : static_cast<long long>(change.size());
    RecomputePosition(run, bytes, first_index);
}

void RecomputePosition(Run& run, long long change, std::optional<long long> first_index) {
    const long long first = std::max<long long>(first_index.value_or(run.work_file.cursor_line() - 1), 0);
    if (run.work_file.shift(change, static_cast<std::size_t>(first))) store_file_end(run);
}

}  // namespace fdc
