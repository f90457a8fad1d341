// Perl's numeric built-ins: division, log, sqrt and int with the interpreter's error texts.
#include "functions/perl_arith.hpp"

#include <cmath>
#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"

namespace fdc::functions {
namespace {

// The interpreter's own refusal, e.g. "Can't take log of -1e+08". No line end: the
// interpreter adds the place of the calling text, as for its own errors.
[[noreturn]] void refuse(const char* what, double x) {
    // Kept for the whole process: a static Value would be freed after the interpreter.
    static sv* const format_g = compile_sub("sub { sprintf '%g', $_[0] }").release();
    Value shown = call_perl(format_g, {Value::number(x)});
    throw PerlError(std::string("Can't take ") + what + " of " + shown.str());
}

}  // namespace

double perl_divide(double a, double b) {
    if (b == 0) throw PerlError("Illegal division by zero");
    return a / b;
}

double perl_log(double x) {
    if (x <= 0.0) refuse("log", x);
    return std::log(x);
}

double perl_sqrt(double x) {
    if (x < 0.0) refuse("sqrt", x);
    return std::sqrt(x);
}

Value perl_int(double x, long long add) {
    double whole = std::trunc(x);
    constexpr double iv_limit = 9223372036854775807.0;
    if (std::isfinite(whole) && whole > -iv_limit && whole < iv_limit) {
        long long result = 0;
        if (!__builtin_add_overflow(static_cast<long long>(whole), add, &result)) {
            return Value::integer(result);
        }
    }
    return Value::number(whole + static_cast<double>(add));
}

}  // namespace fdc::functions
