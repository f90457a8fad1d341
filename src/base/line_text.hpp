// Small text helpers of FDC lines: white-space trimming with Perl's \s set (blank, \t, \n,
// \v, \f, \r), Perl's \w set, substring tests and replacing every occurrence of a text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace fdc {

inline bool is_perl_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters, digits and "_" (\w over bytes, no locale).
inline bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A text of one or more word characters (^\w+$ over bytes).
inline bool all_word_chars(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), is_word_char);
}

// The text after its leading white space, as a view: where `^\s*word` would look for the word.
inline std::string_view after_space(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_perl_space(s[i])) ++i;
    return s.substr(i);
}

inline std::string trim_left(std::string_view s) { return std::string(after_space(s)); }

inline std::string trim_right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && is_perl_space(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

inline std::string trim_both(std::string_view s) { return trim_right(trim_left(s)); }

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Left to right, the inserted text never searched again; `from` must not be empty.
inline void replace_every(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace fdc
