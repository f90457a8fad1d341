// What the word, line and column moves share: the argument grammar, the count, the
// direction table, and the cursor reports.
#pragma once

#include <string>
#include <string_view>

#include "embed/value.hpp"

namespace fdc {

struct Run;

struct MoveArgument {
    bool matched = false;     // a count token was found
    std::string direction;    // "" absolute, "+" or "-"
    Value count;              // the token resolved through the variable store
    double number = 0;        // the count as a number
    bool integral = false;    // a finite whole number
};

MoveArgument parse_move_argument(Run& run, std::string_view argument);

// " <what> number <count> should be an integer." with the suggestion line.
std::string not_integer_lines(std::string_view what, const Value& count);

// A whole number as a count or position (saturating far outside any file).
long long whole(double number);

// The change report of a move: no value, the column as start and end.
void report_column(Run& run, long long column);


}  // namespace fdc
