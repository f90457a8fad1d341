// Lines of a test as strings, to and from the run's TextLines.
#pragma once

#include <string>
#include <vector>

#include "base/text_lines.hpp"

namespace fdc {

inline TextLines text_lines(const std::vector<std::string>& lines) {
    TextLines out;
    for (const std::string& line : lines) out.push_back(line);
    return out;
}

inline std::vector<std::string> strings_of(const TextLines& lines) { return {lines.begin(), lines.end()}; }

}  // namespace fdc
