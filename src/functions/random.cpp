// srandom and random over the interpreter's own generator, so that a seed gives the same
// sequence as Perl's srand and rand.
#include "embed/eval_guard.hpp"
#include "functions/functions.hpp"

namespace fdc {
namespace {

// Compiled once and kept for the whole process (never freed after the interpreter).
sv* seed_sub() {
    static sv* const sub = compile_sub("sub { srand(defined $_[0] ? $_[0] : 0); 1 }").release();
    return sub;
}

sv* draw_sub() {
    static sv* const sub = compile_sub("sub { rand(2147483648.0) }").release();
    return sub;
}

}  // namespace

Value srandom(const Value& seed) {
    call_perl(seed_sub(), {seed});
    return Value::integer(1);
}

namespace functions {

Value op_srandom(Run&, Args& a) { return srandom(arg(a, 0)); }

Value op_random(Run&, Args&) { return call_perl(draw_sub(), {}); }

}  // namespace functions
}  // namespace fdc
