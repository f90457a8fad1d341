// The built-in function library of FDC expressions: the adapters registered as subs of
// package main under their lower-case FDC names, and the two that C++ callers use directly.
#pragma once

#include <string_view>

#include "embed/operations.hpp"

namespace fdc {

struct Run;

// The FDC WordCount: the words of the working file up to line `arg` (or up to the line
// before the cursor when `arg` is empty). Reports 211 for an argument without a digit.
Value wordCount(Run& run, std::string_view arg);

// Seeds the interpreter's random generator; returns 1.
Value srandom(const Value& seed);

namespace functions {

// Trigonometric functions and their inverses.
Value op_tan(Run&, Args&);
Value op_sec(Run&, Args&);
Value op_csc(Run&, Args&);
Value op_cot(Run&, Args&);
Value op_asin(Run&, Args&);
Value op_acos(Run&, Args&);
Value op_atan(Run&, Args&);
Value op_asec(Run&, Args&);
Value op_acsc(Run&, Args&);
Value op_acot(Run&, Args&);

// Hyperbolic functions and their inverses.
Value op_sinh(Run&, Args&);
Value op_cosh(Run&, Args&);
Value op_tanh(Run&, Args&);
Value op_sech(Run&, Args&);
Value op_csch(Run&, Args&);
Value op_coth(Run&, Args&);
Value op_asinh(Run&, Args&);
Value op_acosh(Run&, Args&);
Value op_atanh(Run&, Args&);
Value op_asech(Run&, Args&);
Value op_acsch(Run&, Args&);
Value op_acoth(Run&, Args&);

// Two-argument functions, logarithm and rounding.
Value op_fmod(Run&, Args&);
Value op_remainder(Run&, Args&);
Value op_hypot(Run&, Args&);
Value op_pow(Run&, Args&);
Value op_log10(Run&, Args&);
Value op_round(Run&, Args&);
Value op_trunc(Run&, Args&);
Value op_floor(Run&, Args&);
Value op_ceil(Run&, Args&);
Value op_double(Run&, Args&);

// Random numbers.
Value op_srandom(Run&, Args&);
Value op_random(Run&, Args&);

// Lists of values and variables.
Value op_min(Run&, Args&);
Value op_max(Run&, Args&);
Value op_sum(Run&, Args&);

Value op_wordCount(Run&, Args&);

}  // namespace functions
}  // namespace fdc
