// Delimiter spans, change reports and byte-table upkeep for the editing commands.
#include "edit/edit_support.hpp"

#include <cmath>

#include "embed/shared_vars.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {

// Stops at the first byte whose delimiter membership differs from `delimiters`, or at the text's
// end; an `at` at or past the end gives 0.
std::size_t delimiter_span(const WorkFile& wf, std::string_view text, std::size_t at, bool delimiters) {
    std::size_t end = at;
    while (end < text.size() && wf.is_delimiter(static_cast<unsigned char>(text[end])) == delimiters) ++end;
    return end - at;
}

long long truncated_count(const Value& v) {
    double d = std::trunc(v.num());
    if (std::isnan(d)) return 0;
    // Clamping to ±1e15 keeps the cast within long long, e.g. 1e20 gives 1000000000000000.
    constexpr double limit = 1e15;
    if (d > limit) return static_cast<long long>(limit);
    if (d < -limit) return static_cast<long long>(-limit);
    return static_cast<long long>(d);
}

void bring_in_step(Run& run) {
    if (!run.work_file.fast_mode()) rebuild_all_lines(run);
    // The count is taken from the line vector's size, in fast mode as well.
    run.work_file.set_total_lines(static_cast<long long>(run.work_file.size()));
}

bool insert_mode() { return shared::var_get("_g_Insert_").truthy(); }

}  // namespace fdc
