// The change-report hook that commands call after they act. Without a client and outside a
// next_show step it does nothing and returns 0.
#pragma once

#include <optional>
#include <string>

namespace fdc {

struct Run;

int ShowDebugData(Run& run, const std::optional<std::string>& value = std::nullopt,
                  const std::optional<std::string>& start = std::nullopt,
                  const std::optional<std::string>& end = std::nullopt,
                  const std::optional<std::string>& added = std::nullopt);

}  // namespace fdc
