// Perl's numeric built-ins as the function library needs them: the same results and the
// interpreter's own error texts where Perl refuses an argument.
#pragma once

#include "embed/value.hpp"

namespace fdc::functions {

// a / b; b == 0 raises "Illegal division by zero".
double perl_divide(double a, double b);
// Natural logarithm; x <= 0 raises "Can't take log of X".
double perl_log(double x);
// x < 0 raises "Can't take sqrt of X".
double perl_sqrt(double x);

// int(x) + add: truncation toward zero, an integer value where Perl's int gives one.
Value perl_int(double x, long long add = 0);

}  // namespace fdc::functions
