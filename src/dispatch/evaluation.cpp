// EvalCheck, evalDie and the warning capture.
#include "dispatch/evaluation.hpp"
#include "dispatch/dispatch_operations.hpp"

#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "embed/warning_hook.hpp"
#include "results/status.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// Installed as the warning hook: it stores the text in the current run's loop state, and any
// exception from that copy is swallowed so the hook never throws.
void store_warning(std::string_view text) noexcept {
    try {
        current_run().loop.warning_found = std::string(text);
    } catch (...) {
    }
}

}  // namespace

bool is_plain_value(std::string_view text) {
    static const Pattern number(R"(^([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?$)");
    static const Pattern integer(R"(^[-+]?[0-9]+$)");
    static const Pattern word(R"(^\w+$)");
    // Excludes a digit, sign, digit run: "2-3" passes the number pattern because its exponent
    // letter is optional, yet it is evaluated as arithmetic; "1e-5" stays plain.
    static const Pattern arithmetic(R"([0-9][-+][0-9])");
    return (number.test(text) || integer.test(text) || word.test(text)) && !arithmetic.test(text);
}

Value EvalCheck(Run& run, const Value& value) {
    if (!value.defined()) return Value::integer(0);
    std::string text = value.str();
    if (text.empty()) return Value::integer(0);
    if (is_plain_value(text)) return value;
    try {
        return eval_text(text);
    } catch (const PerlError& e) {
        evalDie(run, e.what());
    }
}

Value EvalCheck(Run& run, std::string_view text) { return EvalCheck(run, Value::text(text)); }

void evalDie(Run& run, std::string_view error_text) {
    static const Pattern location(R"(\s+at\s+.*\s+line\s+.*$)");
    static const Pattern eval_call(R"(\s+&EvalCheck)");
    auto drop = [](const Match&) { return std::string(); };
    // Drops the first " at ... line ..." location tail and the " &EvalCheck" mention from the
    // interpreter's message.
    std::string message = location.replace_first(error_text, drop);
    message = eval_call.replace_first(message, drop);
    message += "line = \n";
    // Held loop text takes precedence and is cleared once reported, so it never shows up in a
    // later message.
    if (!run.loop.held_loop_text.empty()) {
        message += run.loop.held_loop_text;
        run.loop.held_loop_text.clear();
    } else {
        message += run.loop.held_line;
    }
    NoVarMsg(run, message);
}

void TrapWarnings(LoopState& loop, bool enable) {
    if (enable) {
        warnings::set_switch(true);
        warnings::capture_with(store_warning);
    } else if (!loop.warnings_enabled) {
        warnings::set_switch(false);
    }
    // Cleared so captured_warning reports only warnings raised since this call.
    loop.warning_found = std::string();
}

std::string captured_warning(const LoopState& loop) { return loop.warning_found.value_or(""); }

Value op_EvalCheck(Run& run, Args& args) { return EvalCheck(run, arg(args, 0)); }

}  // namespace fdc
