// Trigonometric and hyperbolic functions and their inverses, by the library's own formulas
// (so their rounding, and their refusals, are the library's and not the C library's).
#include <cmath>

#include "embed/errors.hpp"
#include "functions/domain_errors.hpp"
#include "functions/functions.hpp"
#include "functions/perl_arith.hpp"

namespace fdc::functions {
namespace {

// The first argument read as a number; each operation below uses only this one.
double x_of(const Args& args) { return arg(args, 0).num(); }

// Both ends pass; the caller picks the refusal text, so asin and acos can refuse differently.
void require_unit_range(double x, const char* refusal) {
    if (x < -1 || x > 1) throw PerlError(refusal);
}

// Only the open interval is refused: exactly -1 or 1 passes, so op_asec(1) reaches acos_of(1) and
// gives 0.
void require_outside_unit_range(double x) {
    if (x > -1 && x < 1) throw PerlError(kNotBetweenMinusOneAndOne);
}

void require_not_zero(double x) {
    if (x == 0) throw PerlError(kNotZero);
}

// The range check comes first, so perl_sqrt never sees a negative argument.
double asin_of(double x) {
    require_unit_range(x, kNotFromMinusOneToOne);
    return std::atan2(x, perl_sqrt(1.0 - x * x));
}

double acos_of(double x) {
    require_unit_range(x, kAcosRange);
    return std::atan2(perl_sqrt(1.0 - x * x), x);
}

// perl_log refuses a sum that rounds to 0: for x = -1e9, 1 + x*x rounds to 1e18, its root is 1e9,
// and the sum is 0.
double asinh_of(double x) { return perl_log(x + perl_sqrt(1.0 + x * x)); }

// exp(x) + exp(-x) and exp(x) - exp(-x), the parts of every hyperbolic formula.
double exp_sum(double x) { return std::exp(x) + std::exp(-x); }
double exp_difference(double x) { return std::exp(x) - std::exp(-x); }

Value number(double d) { return Value::number(d); }

}  // namespace

Value op_tan(Run&, Args& a) {
    double x = x_of(a);
    return number(perl_divide(std::sin(x), std::cos(x)));
}

Value op_sec(Run&, Args& a) { return number(perl_divide(1.0, std::cos(x_of(a)))); }

// sin(0) is exactly 0, so csc(0) raises 'Illegal division by zero' through perl_divide.
Value op_csc(Run&, Args& a) { return number(perl_divide(1.0, std::sin(x_of(a)))); }

Value op_cot(Run&, Args& a) {
    double x = x_of(a);
    return number(perl_divide(std::cos(x), std::sin(x)));
}

Value op_asin(Run&, Args& a) { return number(asin_of(x_of(a))); }

Value op_acos(Run&, Args& a) { return number(acos_of(x_of(a))); }

Value op_atan(Run&, Args& a) {
    double x = x_of(a);
    // Zero gives an integer 0, not the number 0.
    if (x == 0) return Value::integer(0);
    return number(std::atan2(x, 1.0));
}

Value op_asec(Run&, Args& a) {
    double x = x_of(a);
    require_outside_unit_range(x);
    return number(acos_of(perl_divide(1.0, x)));
}

Value op_acsc(Run&, Args& a) {
    double x = x_of(a);
    require_outside_unit_range(x);
    return number(asin_of(perl_divide(1.0, x)));
}

Value op_acot(Run&, Args& a) {
    double x = x_of(a);
    if (x == 0) return number(1.5707963267949);
    return number(std::atan2(1.0, x));
}

Value op_sinh(Run&, Args& a) { return number(exp_difference(x_of(a)) / 2.0); }

Value op_cosh(Run&, Args& a) { return number(exp_sum(x_of(a)) / 2.0); }

Value op_tanh(Run&, Args& a) {
    double x = x_of(a);
    return number(perl_divide(exp_difference(x), exp_sum(x)));
}

Value op_sech(Run&, Args& a) { return number(perl_divide(2.0, exp_sum(x_of(a)))); }

Value op_csch(Run&, Args& a) {
    double x = x_of(a);
    // Zero is refused with its own text before perl_divide could raise the division error.
    require_not_zero(x);
    return number(perl_divide(2.0, exp_difference(x)));
}

Value op_coth(Run&, Args& a) {
    double x = x_of(a);
    require_not_zero(x);
    return number(perl_divide(exp_sum(x), exp_difference(x)));
}

Value op_asinh(Run&, Args& a) { return number(asinh_of(x_of(a))); }

Value op_acosh(Run&, Args& a) {
    double x = x_of(a);
    // asinh of sqrt(x*x - 1) equals acosh for x >= 1; x = 1 gives asinh(0) = log(1) = 0.
    if (x < 1) throw PerlError(kNotBelowOne);
    return number(asinh_of(perl_sqrt(x * x - 1)));
}

Value op_atanh(Run&, Args& a) {
    double x = x_of(a);
    require_unit_range(x, kNotFromMinusOneToOne);
    // At x = 1 or -1 the root is 0, so perl_divide raises the division error.
    return number(asinh_of(perl_divide(x, perl_sqrt(1 - x * x))));
}

Value op_asech(Run&, Args& a) {
    double x = x_of(a);
    // x = 0 passes this check and then raises the division error from perl_divide.
    if (x < 0 || x > 1) throw PerlError(kNotFromZeroToOne);
    return number(asinh_of(perl_divide(perl_sqrt(1.0 - x * x), x)));
}

Value op_acsch(Run&, Args& a) {
    double x = x_of(a);
    require_not_zero(x);
    return number(asinh_of(perl_divide(1.0, x)));
}

Value op_acoth(Run&, Args& a) {
    double x = x_of(a);
    require_outside_unit_range(x);
    // y is built from terms that do not depend on the sign of x and is not negative; the sign is
    // put back below, e.g. x = -2 gives -y.
    double y = asinh_of(perl_divide(1.0, perl_sqrt(x * x - 1)));
    return number(x <= -1 ? -y : y);
}

}  // namespace fdc::functions
