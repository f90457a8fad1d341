// The argument grammar and the helpers shared by the moves.
#include "moves/moveto_args.hpp"

#include <cmath>

#include "embed/pattern.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"

namespace fdc {

std::string evalMove(std::string_view first_sign, std::string_view second_sign) {
    if (first_sign.empty()) return "";
    if (second_sign.empty()) return std::string(first_sign);
    return first_sign == second_sign ? "+" : "-";
}

MoveArgument parse_move_argument(Run& run, std::string_view argument) {
    static const Pattern grammar(R"(\s*([\+\-])?\s*([\+\-])?\s*(\$?\S+))");
    MoveArgument a;
    Match m = grammar.match(argument);
    if (!m) return a;
    a.matched = true;
    a.direction = evalMove(m.group(1), m.group(2));
    a.count = SVGet(run, m.group(3));
    a.number = a.count.num();
    // Infinite or unmeasurable counts would never finish a move: they are not whole numbers.
    // A whole number of any size is one; `whole` saturates it far past any file, where each
    // move meets its own limit (the end of the file, or the lines and blanks it may add).
    a.integral = std::isfinite(a.number) && std::trunc(a.number) == a.number;
    return a;
}

std::string not_integer_lines(std::string_view what, const Value& count) {
    return "\n " + std::string(what) + " number " + count.str() +
           " should be an integer.\n Suggestion: use a calculation like 'x = int($y)'";
}

long long whole(double number) {
    constexpr double limit = 4611686018427387904.0;  // 2^62
    if (std::isnan(number)) return 0;
    if (number > limit) return static_cast<long long>(limit);
    if (number < -limit) return -static_cast<long long>(limit);
    return static_cast<long long>(number);
}

void report_column(Run& run, long long column) {
    const std::string c = std::to_string(column);
    ShowDebugData(run, std::nullopt, c, c);
}

}  // namespace fdc
