// The interpreter's warnings: the switch ($^W) and a hook that takes their texts instead of
// printing them.
#pragma once

#include <string_view>

namespace fdc::warnings {

// From now on every interpreter warning goes to `sink`, the whole text with its line end,
// and is not printed. Installed once; a later call only changes the sink.
void capture_with(void (*sink)(std::string_view text) noexcept);

// The interpreter's global warning switch.
void set_switch(bool on);

}  // namespace fdc::warnings
