// The change-report hook. The client link is not built: the hook never acts.
#include "debugger/change_report.hpp"

#include "startup/run.hpp"

namespace fdc {

int ShowDebugData(Run& run, const std::optional<std::string>&, const std::optional<std::string>&,
                  const std::optional<std::string>&, const std::optional<std::string>&) {
    if (!run.ClientConnected) return 0;
    return 0;
}

}  // namespace fdc
