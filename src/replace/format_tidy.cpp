// The clean-ups of a sprintf result, written out from their patterns: the patterns are
// anchored and never need to try a second way, so a walk over the bytes gives their match.
#include "replace/format_tidy.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/line_text.hpp"

namespace fdc::format_tidy {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool caseless_e(char c) { return c == 'e' || c == 'E'; }
bool e_or_g(char c) { return c == 'e' || c == 'E' || c == 'g' || c == 'G'; }

}  // namespace

void exponent_cleanup(std::string& text) {
    // [^e]+ ends at the first e; "$" may stand before a last line end.
    const auto e_at = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), caseless_e) - text.begin());
    if (e_at == 0 || e_at + 1 >= text.size()) return;
    if (text[e_at + 1] != '+' && text[e_at + 1] != '-') return;
    const std::size_t from = e_at + 2;
    std::size_t end = text.size();
    if (end > from && text[end - 1] == '\n') --end;
    if (end - from < 2 || text[from] != '0') return;
    std::size_t zeros = 0;
    for (std::size_t i = from; i < end; ++i) {
        if (!digit(text[i])) return;
        if (zeros == i - from && text[i] == '0') ++zeros;
    }
    if (zeros == end - from) --zeros;  // all zeros: the last one stays
    text.erase(from, zeros);
}

void trailing_zero_cleanup(std::string& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size() || !digit(text[dot + 1])) return;
    const std::size_t from = dot + 2;
    std::size_t k = from;
    while (k < text.size() && text[k] == '0') ++k;
    if (k == from || k >= text.size() || !caseless_e(text[k])) return;
    std::size_t m = k + 1;
    while (m < text.size() && text[m] != '\n') ++m;
    if (m == k + 1) return;           // "." needs a byte after the e
    if (m + 1 < text.size()) return;  // a line end before the last byte
    text.erase(from, k - from);
}

std::optional<EgConversion> find_eg_conversion(std::string_view fmt) {
    for (std::size_t at = fmt.find('%'); at != std::string_view::npos; at = fmt.find('%', at + 1)) {
        std::size_t i = at + 1;
        while (i < fmt.size() && is_perl_space(fmt[i])) ++i;
        const std::size_t digits_from = i;
        while (i < fmt.size() && digit(fmt[i])) ++i;
        if (i == digits_from) continue;
        const std::size_t digits_end = i;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            while (i < fmt.size() && digit(fmt[i])) ++i;
        }
        if (i < fmt.size() && e_or_g(fmt[i])) {
            const std::string digits(fmt.substr(digits_from, digits_end - digits_from));
            return EgConversion{std::strtoll(digits.c_str(), nullptr, 10), i};
        }
    }
    for (std::size_t at = fmt.find('%'); at != std::string_view::npos; at = fmt.find('%', at + 1)) {
        std::size_t i = at + 1;
        while (i < fmt.size() && is_perl_space(fmt[i])) ++i;
        if (i >= fmt.size() || fmt[i] != '.') continue;
        const std::size_t digits_from = ++i;
        while (i < fmt.size() && digit(fmt[i])) ++i;
        if (i > digits_from && i < fmt.size() && e_or_g(fmt[i])) return EgConversion{-1, i};
    }
    return std::nullopt;
}

}  // namespace fdc::format_tidy
