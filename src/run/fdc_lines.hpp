// The FDC text of the run, as read and as prepared for the loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fdc {

struct FdcLines {
    std::vector<std::string> as_read{""};                        // the file's lines, unprepared
    std::vector<std::string> prepared{""};                       // what the FDC loop walks
    std::vector<std::optional<std::string>> client_data{std::nullopt};  // a client's token per line
};

}  // namespace fdc
