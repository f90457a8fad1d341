// The commands' change report, handed to the reports the run holds.
#include "run/change_reports.hpp"

#include "run/run.hpp"

namespace fdc {

// A run with no reports installed reports nothing and returns 0, as a report that is not listening
// does.
int ShowDebugData(Run& run, const std::optional<std::string>& value, const std::optional<std::string>& start,
                  const std::optional<std::string>& end, const std::optional<std::string>& added) {
    return run.change_reports ? run.change_reports->show(run, value, start, end, added) : 0;
}

bool change_reports_listening(const Run& run) { return run.change_reports && run.change_reports->listening(run); }

// Checking the listener first means the number texts are built only when a report will use them;
// the value column stays absent.
void report_positions(Run& run, long long start, long long end) {
    if (!change_reports_listening(run)) return;
    ShowDebugData(run, std::nullopt, std::to_string(start), std::to_string(end));
}

// Same as above, with the added count as the fourth column.
void report_positions(Run& run, long long start, long long end, long long added) {
    if (!change_reports_listening(run)) return;
    ShowDebugData(run, std::nullopt, std::to_string(start), std::to_string(end), std::to_string(added));
}

}  // namespace fdc
