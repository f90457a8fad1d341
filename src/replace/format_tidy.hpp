// The clean-ups TelmarSprintf applies to a sprintf result, and where in a format it finds
// the e or g conversion they apply to. Each follows one fixed pattern of the original
// formatting code; the unit tests hold them against those patterns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fdc::format_tidy {

// ^([^e]+e[+-])(0+)(0|[1-9]\d*)$ without case, group 2 dropped: "1.5e+07" -> "1.5e+7".
void exponent_cleanup(std::string& text);

// ^([^\.]+\.\d)(0+)(e.+)$ without case, group 2 dropped: "1.5000e-5" -> "1.5e-5".
void trailing_zero_cleanup(std::string& text);

// The first match of %\s*(\d+)(\.\d*)?([eg]) without case (width: group 1), else of
// %\s*(\.\d+)([eg]) (width -1); letter_at is the place of the letter.
struct EgConversion {
    long long width = -1;
    std::size_t letter_at = 0;
};
std::optional<EgConversion> find_eg_conversion(std::string_view format);

}  // namespace fdc::format_tidy
