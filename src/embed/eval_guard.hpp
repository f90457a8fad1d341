// The one guard around every evaluation of Perl text and every call of a Perl sub.
// A Perl exit becomes RunEnd, the "reset stack" sentinel becomes ResetStack, and a
// die becomes PerlError carrying $@ — all thrown in plain C++ context.
#pragma once

#include <string_view>
#include <vector>

#include "embed/value.hpp"

struct sv;

namespace fdc {

// Evaluates `code` in package main, scalar context.
Value eval_text(std::string_view code);

// Same, in list context; the items of the result.
std::vector<Value> eval_text_list(std::string_view code);

// Calls a code reference (or a sub named by `sub`, a text) with the arguments, scalar context.
Value call_perl(sv* sub, const std::vector<Value>& args);

// Compiles `code` once (it must evaluate to a code reference) and keeps it for the process.
Value compile_sub(std::string_view code);

// The scalar croaked across Perl frames for the "reset stack" unwinding.
sv* reset_stack_sentinel();

}  // namespace fdc
