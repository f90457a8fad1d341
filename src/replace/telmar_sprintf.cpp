// TelmarSprintf: one value through sprintf (plain_sprintf's or the interpreter's), then the
// exponent clean-up, the switch of g to e and the padding to the conversion's width.
#include "replace/formatting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/line_text.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "replace/format_tidy.hpp"
#include "replace/plain_sprintf.hpp"
#include "results/status.hpp"
#include "run/limits.hpp"

namespace fdc {

namespace {

// Widths and precisions above this would build texts of many megabytes, or make the
// interpreter die or run out of memory: such a format is a mismatch, not a crash.
constexpr double kMaxFieldWidth = 1000000;

// The redundant-argument warning of newer interpreters is not a mismatch here: a format
// without conversions formats to itself and is reported as 217 instead.
// The compiled subs are kept for the process and never destroyed: the interpreter is gone
// by the time static objects are.
const Value& sprintf_sub() {
    static const Value* sub = [] {
        try {
            return new Value(compile_sub(
                "sub { use warnings; no warnings 'redundant'; sprintf $_[0], $_[1] }"));
        } catch (const PerlError&) {
            return new Value(compile_sub("sub { use warnings; sprintf $_[0], $_[1] }"));
        }
    }();
    return *sub;
}

// Raises a warning through the interpreter, so that whichever capture is on receives it.
void raise_warning(std::string_view text) {
    static const Value* warn_sub = new Value(compile_sub("sub { warn $_[0] }"));
    call_perl(warn_sub->get(), {Value::text(text)});
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// True when a conversion of `format` asks for a width, precision or argument index that
// is too large, or takes its width from a value that is.
bool too_wide(std::string_view format, const Value& value) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        while (j < format.size()) {
            char c = format[j];
            if (digit(c)) {
                std::size_t k = j;
                while (k < format.size() && digit(format[k])) ++k;
                double n = std::strtod(std::string(format.substr(j, k - j)).c_str(), nullptr);
                if (n > kMaxFieldWidth) return true;
                j = k;
                continue;
            }
            if (c == '*') {
                double n = value.num();
                if (n > kMaxFieldWidth || n < -kMaxFieldWidth) return true;
            } else if (std::string_view(" +-#.$vhlqLVztj").find(c) == std::string_view::npos) {
                break;
            }
            ++j;
        }
        i = j > i ? j - 1 : i;
    }
    return false;
}

// An upper bound of the bytes the format can give for this value: its plain bytes, and for
// each conversion its numbers (width, precision, index) plus the value and the longest
// number text; a vector flag formats every byte of the value.
double output_bound(std::string_view format, const Value& value) {
    const double value_bytes = static_cast<double>(value.str().size());
    double total = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size() || format[i + 1] == '%') {
            total += 1;
            if (format[i] == '%' && i + 1 < format.size()) ++i;
            continue;
        }
        double numbers = 0;
        bool vector = false;
        std::size_t j = i + 1;
        while (j < format.size()) {
            const char c = format[j];
            if (digit(c)) {
                std::size_t k = j;
                while (k < format.size() && digit(format[k])) ++k;
                numbers += std::strtod(std::string(format.substr(j, k - j)).c_str(), nullptr);
                j = k;
                continue;
            }
            if (c == '*') numbers += std::abs(value.num());
            else if (c == 'v' || c == 'V') vector = true;
            else if (std::string_view(" +-#.$hlqLztj").find(c) == std::string_view::npos) break;
            ++j;
        }
        const double one = numbers + value_bytes + 512;
        total += vector ? one * (value_bytes + 1) : one;
        i = j > i ? j : i;
    }
    return total;
}

// Ends the run with 198: the format's text would pass the cap.
void refuse_output(Run& run, const std::string& fmt) {
    constexpr std::size_t shown = 60;
    ReturnFatal(run, kStopForced, 198,
                "format " + fmt.substr(0, shown) + (fmt.size() > shown ? "..." : "") + "\n would give more than " +
                    std::to_string(kMaxFormatBytes) + " bytes");
}

std::string perl_sprintf(const Value& format, const Value& value) {
    try {
        return call_perl(sprintf_sub().get(), {format, value}).str();
    } catch (const PerlError& error) {
        raise_warning(error.what());
        return "";
    }
}

// One sprintf: computed here when plain_sprintf can, else by the interpreter.
std::string one_sprintf(std::string_view fmt, const Value& value, bool computed) {
    if (computed) {
        if (std::optional<std::string> text = plain_sprintf(fmt, value)) return std::move(*text);
    }
    return perl_sprintf(Value::text(fmt), value);
}

std::string telmar_sprintf(Run& run, const Value& format, const Value& value, bool computed) {
    if (!format.defined()) return perl_sprintf(format, value);
    const std::string fmt = format.str();
    std::optional<std::string> plain = computed ? plain_sprintf(fmt, value) : std::nullopt;
    if (!plain) {
        if (too_wide(fmt, value)) {
            raise_warning("Format width or precision too large in sprintf\n");
            return "";
        }
        if (!(output_bound(fmt, value) <= static_cast<double>(kMaxFormatBytes))) {
            refuse_output(run, fmt);
            return "";
        }
    }
    std::string text = plain ? std::move(*plain) : perl_sprintf(format, value);

    const std::optional<format_tidy::EgConversion> conversion = format_tidy::find_eg_conversion(fmt);
    if (!conversion) return text;
    const long long width = conversion->width;
    const char letter = fmt[conversion->letter_at];
    // The width is found by a pattern that does not pair "%%", so it can be a number of a
    // literal text ("%%1111111111e"): the padding to it is output like any other.
    if (width > kMaxFormatBytes) {
        refuse_output(run, fmt);
        return "";
    }

    format_tidy::exponent_cleanup(text);
    if ((letter == 'g' || letter == 'G') && static_cast<long long>(text.size()) < width) {
        std::string as_e = fmt;
        as_e[conversion->letter_at] = 'e';
        text = one_sprintf(as_e, value, computed);
        format_tidy::exponent_cleanup(text);
        format_tidy::trailing_zero_cleanup(text);
    }
    if (static_cast<long long>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

std::string TelmarSprintf(Run& run, std::string_view format, std::string_view value) {
    return TelmarSprintf(run, Value::text(format), Value::text(value));
}

std::string TelmarSprintf(Run& run, const Value& format, const Value& value) {
    return telmar_sprintf(run, format, value, true);
}

std::string TelmarSprintfThroughInterpreter(Run& run, const Value& format, const Value& value) {
    return telmar_sprintf(run, format, value, false);
}

bool format_wants_blank(std::string_view format_as_passed) {
    // As %\s+.+ : a "%", white space, and after it some byte other than a line end.
    const std::string_view f = format_as_passed;
    for (std::size_t at = f.find('%'); at != std::string_view::npos; at = f.find('%', at + 1)) {
        if (at + 1 >= f.size() || !is_perl_space(f[at + 1])) continue;
        for (std::size_t i = at + 2; i < f.size(); ++i) {
            if (f[i] != '\n') return true;
        }
    }
    return false;
}

}  // namespace fdc
