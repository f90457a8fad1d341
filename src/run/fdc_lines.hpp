// The FDC text of the run, as read and as prepared for the loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/text_lines.hpp"

namespace fdc {

struct FdcLines {
    TextLines as_read{""};                                       // the file's lines, unprepared
    TextLines prepared{""};                                      // what the FDC loop walks
    std::vector<std::optional<std::string>> client_data{std::nullopt};  // a client's token per line
};

}  // namespace fdc
