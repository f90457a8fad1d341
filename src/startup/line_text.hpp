// White-space trimming of FDC lines, with Perl's \s set (blank, \t, \n, \v, \f, \r).
#pragma once

#include <string>
#include <string_view>

namespace fdc {

inline bool is_perl_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::string trim_left(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_perl_space(s[i])) ++i;
    return std::string(s.substr(i));
}

inline std::string trim_right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && is_perl_space(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

inline std::string trim_both(std::string_view s) { return trim_right(trim_left(s)); }

}  // namespace fdc
