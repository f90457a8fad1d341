// The commands' change report, handed to the reports the run holds.
#include "run/change_reports.hpp"

#include "run/run.hpp"

namespace fdc {

int ShowDebugData(Run& run, const std::optional<std::string>& value, const std::optional<std::string>& start,
                  const std::optional<std::string>& end, const std::optional<std::string>& added) {
    return run.change_reports ? run.change_reports->show(run, value, start, end, added) : 0;
}

bool change_reports_listening(const Run& run) { return run.change_reports && run.change_reports->listening(run); }

}  // namespace fdc
