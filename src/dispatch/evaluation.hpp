// Evaluation of generated Perl text and of FDC expressions, with the 198 report of an
// evaluation error, and the capture of interpreter warnings.
#pragma once

#include <string>
#include <string_view>

#include "embed/value.hpp"

namespace fdc {

// A number as written, or a single word: EvalCheck returns it as it stands, never evaluated.
bool is_plain_value(std::string_view text);

struct LoopState;
struct Run;

// A plain value comes back unchanged, "" gives 0, anything else is evaluated as Perl in
// package main. An evaluation error ends the run with 198 (evalDie); does not return then.
Value EvalCheck(Run& run, std::string_view text);
// The same for a value: an undefined one gives 0, a plain one comes back as it is.
Value EvalCheck(Run& run, const Value& value);

// Turns the interpreter's error text into the 198 message and ends the run.
[[noreturn]] void evalDie(Run& run, std::string_view error_text);

// 1: the warning switch on and the capturing hook installed; 0: the switch back as it was at
// start-up. Either way loop.warning_found becomes "".
void TrapWarnings(LoopState& loop, bool enable);

// The captured warning text ("" when none since the last switch).
std::string captured_warning(const LoopState& loop);

// Runs `f` between TrapWarnings(1) and TrapWarnings(0); returns the captured warning text
// ("" when none). The capture ends even when `f` throws.
template <typename F>
std::string with_trapped_warnings(LoopState& loop, F f) {
    struct Guard {
        LoopState& l;
        ~Guard() { TrapWarnings(l, false); }
    };
    TrapWarnings(loop, true);
    std::string captured;
    {
        Guard guard{loop};
        f();
        captured = captured_warning(loop);
    }
    return captured;
}


}  // namespace fdc
