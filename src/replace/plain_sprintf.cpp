// One plain conversion of a plain number, formatted as the interpreter's sprintf does it:
// floating conversions go to the C library's snprintf with the same conversion (as the
// interpreter does), "%.0f" alone takes the interpreter's own rounding, and %d formats the
// interpreter's integer value of the argument.
#include "replace/plain_sprintf.hpp"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fdc {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Widths and precisions up to four digits: far below the caps TelmarSprintf checks.
constexpr std::size_t kMaxNumberDigits = 4;
// Longer formats or values are left to the interpreter and the checks around it.
constexpr std::size_t kMaxFormatSize = 256;
constexpr std::size_t kMaxValueSize = 1000;
// Above this an integer conversion may meet the interpreter's own limits.
constexpr double kMaxIntegerMagnitude = 1e15;

struct Conversion {
    std::size_t start = 0;  // the "%"
    std::size_t end = 0;    // just past the letter
    bool flagged = false;   // any of - + blank # 0
    bool alternate = false;
    bool has_width = false;
    bool has_precision = false;
    unsigned precision = 0;
    char letter = 0;
};

std::optional<Conversion> parse(std::string_view format) {
    if (format.size() > kMaxFormatSize) return std::nullopt;
    Conversion c;
    c.start = format.find('%');
    if (c.start == std::string_view::npos) return std::nullopt;
    if (format.find('%', c.start + 1) != std::string_view::npos) return std::nullopt;
    // Plain ASCII text around it: no byte can change how the result is encoded.
    for (char ch : format) {
        if (ch < ' ' || ch > '~') return std::nullopt;
    }
    std::size_t i = c.start + 1;
    for (; i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos; ++i) {
        c.flagged = true;
        if (format[i] == '#') c.alternate = true;
    }
    std::size_t digits = 0;
    for (; i < format.size() && digit(format[i]); ++i) ++digits;
    if (digits > kMaxNumberDigits) return std::nullopt;
    c.has_width = digits > 0;
    if (i < format.size() && format[i] == '.') {
        c.has_precision = true;
        ++i;
        digits = 0;
        for (; i < format.size() && digit(format[i]); ++i) {
            ++digits;
            c.precision = c.precision * 10 + static_cast<unsigned>(format[i] - '0');
        }
        if (digits > kMaxNumberDigits) return std::nullopt;
    }
    if (i >= format.size() || std::string_view("feEgGd").find(format[i]) == std::string_view::npos)
        return std::nullopt;
    c.letter = format[i];
    c.end = i + 1;
    if (c.letter == 'd' && c.alternate) return std::nullopt;
    return c;
}

// The interpreter's "%.0f" without flags or width: its own round half to even, which
// differs from the C library's just above a half (0.5000000000000001 gives "0").
bool own_rounding(double nv, std::string& out) {
    const bool negative = nv < 0;
    if (negative) nv = -nv;
    if (!(nv != 0.0 && nv < static_cast<double>(UINT64_MAX))) return false;
    auto uv = static_cast<std::uint64_t>(nv);
    if (static_cast<double>(uv) != nv) {
        nv += 0.5;
        uv = static_cast<std::uint64_t>(nv);
        if ((uv & 1) && static_cast<double>(uv) == nv) --uv;
    }
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = static_cast<char>('0' + uv % 10);
    } while (uv /= 10);
    if (negative) *--p = '-';
    out.append(p, static_cast<std::size_t>(buffer + sizeof buffer - p));
    return true;
}

template <typename T>
void append_printf(std::string& out, const char* conversion, T number) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, conversion, number);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, conversion, number);
    out.resize(at + static_cast<std::size_t>(n));
}

// The interpreter's integer value of a plain decimal text: without an exponent the digits
// before the point (it does not round), with one the number cut towards zero.
bool integer_of(std::string_view text, double nv, long long& iv) {
    if (text.find_first_of("eE") != std::string_view::npos) {
        if (!(std::fabs(nv) < kMaxIntegerMagnitude)) return false;
        iv = static_cast<long long>(nv);
        return true;
    }
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++i;
    while (i < text.size() && text[i] == '0') ++i;
    long long magnitude = 0;
    for (int digits = 0; i < text.size() && digit(text[i]); ++i, ++digits) {
        if (digits == 15) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    iv = negative ? -magnitude : magnitude;
    return true;
}

bool radix_is_point() {
    const std::lconv* l = std::localeconv();
    return l && l->decimal_point && l->decimal_point[0] == '.' && l->decimal_point[1] == '\0';
}

}  // namespace

bool plain_decimal(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = 0;
    for (; i < n && digit(text[i]); ++i) ++mantissa;
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && digit(text[i]); ++i) ++mantissa;
    }
    if (mantissa == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        for (; i < n && digit(text[i]); ++i) ++exponent;
        if (exponent == 0) return false;
    }
    return i == n;
}

std::optional<std::string> plain_sprintf(std::string_view format, const Value& value) {
    const std::optional<Conversion> c = parse(format);
    if (!c || !value.defined() || !radix_is_point()) return std::nullopt;

    // The number the interpreter's sprintf takes. A text is read here without touching the
    // scalar: a number cached in it would change what the interpreter does with it later.
    double nv = 0;
    long long iv = 0;
    if (value.is_number()) {
        nv = value.num();
        if (!std::isfinite(nv)) return std::nullopt;
        if (c->letter == 'd') {
            if (!(std::fabs(nv) < kMaxIntegerMagnitude)) return std::nullopt;
            iv = value.integer_value();
        }
    } else {
        const std::string text = value.str();
        if (text.size() > kMaxValueSize || !plain_decimal(text)) return std::nullopt;
        // A plain decimal is read as strtod reads it (an integer as its exact value, which
        // rounds the same way).
        nv = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(nv)) return std::nullopt;
        if (c->letter == 'd' && !integer_of(text, nv, iv)) return std::nullopt;
    }

    std::string out(format.substr(0, c->start));
    out.reserve(out.size() + 32 + format.size());
    if (c->letter == 'd') {
        std::string conversion(format.substr(c->start, c->end - c->start - 1));
        conversion += "lld";
        append_printf(out, conversion.c_str(), iv);
    } else if (c->letter == 'f' && !c->flagged && !c->has_width && c->has_precision &&
               c->precision == 0 && own_rounding(nv, out)) {
        // done
    } else {
        const std::string conversion(format.substr(c->start, c->end - c->start));
        append_printf(out, conversion.c_str(), nv);
    }
    out.append(format.substr(c->end));
    return out;
}

}  // namespace fdc
