// One plain conversion of a plain number, formatted as the interpreter's sprintf does it.
// The interpreter hands a floating conversion to the C library's printf, whose digits are
// exact; std::to_chars gives the same digits (it is specified as printf in the C locale),
// and the flags and width are laid out here as printf lays them out. "%.0f" alone takes the
// interpreter's own rounding, and %d formats the interpreter's integer value of the argument.
#include "replace/plain_sprintf.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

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
    bool left = false;      // -
    bool plus = false;      // +
    bool blank = false;     // " "
    bool alternate = false; // #
    bool zeros = false;     // 0
    unsigned width = 0;
    bool has_precision = false;
    unsigned precision = 0;
    char letter = 0;
    bool flagged() const { return left || plus || blank || alternate || zeros; }
};

// Up to kMaxNumberDigits digits from `i`; false when there are more.
bool read_number(std::string_view format, std::size_t& i, unsigned& number) {
    std::size_t digits = 0;
    for (; i < format.size() && digit(format[i]); ++i, ++digits) {
        if (digits == kMaxNumberDigits) return false;
        number = number * 10 + static_cast<unsigned>(format[i] - '0');
    }
    return true;
}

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
    for (bool flag = true; flag && i < format.size(); ) {
        switch (format[i]) {
            case '-': c.left = true; break;
            case '+': c.plus = true; break;
            case ' ': c.blank = true; break;
            case '#': c.alternate = true; break;
            case '0': c.zeros = true; break;
            default: flag = false; continue;
        }
        ++i;
    }
    if (!read_number(format, i, c.width)) return std::nullopt;
    if (i < format.size() && format[i] == '.') {
        c.has_precision = true;
        ++i;
        if (!read_number(format, i, c.precision)) return std::nullopt;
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

// printf's layout of a number's text: `digits` without its sign, which `negative` gives.
void lay_out(const Conversion& c, bool negative, std::string_view digits, bool zeros_allowed,
             std::string& out) {
    const char sign = negative ? '-' : c.plus ? '+' : c.blank ? ' ' : 0;
    const std::size_t size = digits.size() + (sign ? 1 : 0);
    const std::size_t pad = c.width > size ? c.width - size : 0;
    if (pad && !c.left && !(c.zeros && zeros_allowed)) out.append(pad, ' ');
    if (sign) out.push_back(sign);
    if (pad && !c.left && c.zeros && zeros_allowed) out.append(pad, '0');
    out.append(digits);
    if (pad && c.left) out.append(pad, ' ');
}

void format_floating(const Conversion& c, double nv, std::string& out) {
    const std::chars_format kind = c.letter == 'f'                     ? std::chars_format::fixed
                                   : (c.letter == 'e' || c.letter == 'E') ? std::chars_format::scientific
                                                                          : std::chars_format::general;
    const int precision = c.has_precision ? static_cast<int>(c.precision) : 6;
    // The widest: 309 digits before the point, the precision after it, an exponent.
    char buffer[330 + 10000];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, nv, kind, precision);
    std::string_view text(buffer, static_cast<std::size_t>(r.ptr - buffer));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t at = out.size();
    lay_out(c, negative, text, true, out);
    if (c.letter == 'E' || c.letter == 'G') {
        for (std::size_t i = at; i < out.size(); ++i) {
            if (out[i] == 'e') out[i] = 'E';
        }
    }
}

void format_integer(const Conversion& c, long long iv, std::string& out) {
    char buffer[24];
    const std::uint64_t magnitude =
        iv < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(iv) : static_cast<std::uint64_t>(iv);
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    std::string_view digits(buffer, static_cast<std::size_t>(r.ptr - buffer));
    std::string with_precision;
    if (c.has_precision) {
        // A precision is the least count of digits; ".0" shows a zero as nothing.
        if (c.precision == 0 && magnitude == 0) digits = {};
        if (digits.size() < c.precision) {
            with_precision.assign(c.precision - digits.size(), '0');
            with_precision.append(digits);
            digits = with_precision;
        }
    }
    lay_out(c, iv < 0, digits, !c.has_precision, out);
}

// The C library's own printf, for the alternate form; its decimal point must be a point.
bool format_by_printf(const Conversion& c, std::string_view format, double nv, std::string& out) {
    const std::lconv* l = std::localeconv();
    if (!l || !l->decimal_point || std::string_view(l->decimal_point) != ".") return false;
    const std::string conversion(format.substr(c.start, c.end - c.start));
    const int n = std::snprintf(nullptr, 0, conversion.c_str(), nv);
    if (n < 0) return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, conversion.c_str(), nv);
    out.resize(at + static_cast<std::size_t>(n));
    return true;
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

// A plain decimal read as the interpreter reads it: correctly rounded (an integer from its
// exact value, which rounds the same way). False when out of range either way.
bool read_decimal(std::string_view text, double& nv) {
    if (text.front() == '+') text.remove_prefix(1);
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), nv);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(nv);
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
    if (!c || !value.defined()) return std::nullopt;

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
        if (text.size() > kMaxValueSize || !plain_decimal(text) || !read_decimal(text, nv))
            return std::nullopt;
        if (c->letter == 'd' && !integer_of(text, nv, iv)) return std::nullopt;
    }

    std::string out;
    out.reserve(format.size() + c->width + c->precision + 24);
    out.append(format.substr(0, c->start));
    if (c->letter == 'd') {
        format_integer(*c, iv, out);
    } else if (c->letter == 'f' && !c->flagged() && c->width == 0 && c->has_precision &&
               c->precision == 0 && own_rounding(nv, out)) {
        // done
    } else if (c->alternate) {
        if (!format_by_printf(*c, format, nv, out)) return std::nullopt;
    } else {
        format_floating(*c, nv, out);
    }
    out.append(format.substr(c->end));
    return out;
}

}  // namespace fdc
