// fmod, remainder, hypot, pow, log10, the rounding functions and double, by the library's
// own formulas: pow goes through the logarithm, floor and ceil step past whole numbers.
#include <cmath>

#include "embed/errors.hpp"
#include "functions/domain_errors.hpp"
#include "functions/functions.hpp"
#include "functions/perl_arith.hpp"

namespace fdc::functions {
namespace {

void require_two(const Args& a) {
    if (!arg(a, 0).defined() || !arg(a, 1).defined()) throw PerlError(kTwoArguments);
}

// The remainder with the sign of x, from whole multiples of |y|.
double fmod_of(double x, double y) {
    double ax = std::fabs(x);
    double ay = std::fabs(y);
    double r = ax - std::trunc(ax / ay) * ay;
    // An exact multiple is 0, never a negative zero.
    if (r == 0) return 0;
    return x < 0.0 ? -r : r;
}

Value checked_fmod(const Args& a) {
    require_two(a);
    double y = arg(a, 1).num();
    if (y == 0) throw PerlError(kSecondNotZero);
    return Value::number(fmod_of(arg(a, 0).num(), y));
}

double x_of(const Args& args) { return arg(args, 0).num(); }

}  // namespace

Value op_fmod(Run&, Args& a) { return checked_fmod(a); }

Value op_remainder(Run&, Args& a) { return checked_fmod(a); }

Value op_hypot(Run&, Args& a) {
    require_two(a);
    double x = arg(a, 0).num();
    double y = arg(a, 1).num();
    return Value::number(perl_sqrt(x * x + y * y));
}

Value op_pow(Run&, Args& a) {
    require_two(a);
    double x = arg(a, 0).num();
    double y = arg(a, 1).num();
    if (x < 0) {
        if (fmod_of(y, 1.0) != 0) throw PerlError(kPowNegativeBase);
        double magnitude = std::exp(y * perl_log(std::fabs(x)));
        bool odd = std::fmod(y, 2.0) != 0;
        return Value::number(odd ? -magnitude : magnitude);
    }
    if (x == 0) {
        if (y < 0) throw PerlError(kPowZeroBase);
        return Value::integer(y == 0 ? 1 : 0);
    }
    return Value::number(std::exp(y * perl_log(x)));
}

Value op_log10(Run&, Args& a) { return Value::number(perl_log(x_of(a)) / 2.30258509299405); }

Value op_round(Run&, Args& a) {
    double x = x_of(a);
    return x > 0 ? perl_int(x + 0.5) : perl_int(x - 0.5);
}

Value op_trunc(Run&, Args& a) {
    double x = x_of(a);
    return x < 0 ? perl_int(x + 1) : perl_int(x);
}

Value op_floor(Run&, Args& a) {
    double x = x_of(a);
    return x < 0 ? perl_int(x, -1) : perl_int(x);
}

Value op_ceil(Run&, Args& a) {
    double x = x_of(a);
    return x < 0 ? perl_int(x) : perl_int(x, 1);
}

Value op_double(Run&, Args& a) { return arg(a, 0); }

}  // namespace fdc::functions
