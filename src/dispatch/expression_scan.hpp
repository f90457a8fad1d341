// The parts of an FDC expression, found by scanning it left to right: quoted texts, "$"
// names, element references with balanced brackets and calls with balanced parentheses.
// Every translation of an expression or a condition works on these parts, so no rewrite can
// reach into a part that an earlier one generated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fdc {

struct ExprPart {
    enum class Kind {
        Text,      // operators, numbers, bare words, anything else
        Quoted,    // "..." or '...', quotes included
        Variable,  // $name
        Element,   // name[...] or $name[...], one or more subscripts
        Call,      // name(...) or &name(...)
    };
    Kind kind = Kind::Text;
    std::string text;                     // the part as written
    std::string name;                     // variable, array or function name
    bool dollar = false;                  // an element written with "$"
    bool ampersand = false;               // a call written with "&"
    std::vector<std::string> subscripts;  // an element's subscripts, as written
    std::string arguments;                // a call's text between its parentheses
};

// A text that is not closed (a quote, a bracket or a parenthesis) ends as Text.
std::vector<ExprPart> scan_expression(std::string_view text);

// The arguments of a call: split at the commas that stand outside quotes, brackets and
// parentheses; with no such comma, at the runs of white space outside them. Each argument
// loses the white space at its ends; empty arguments are left out.
std::vector<std::string> split_call_arguments(std::string_view arguments);

// The text split at every comma outside quotes, brackets and parentheses.
std::vector<std::string> split_at_commas(std::string_view text);

}  // namespace fdc
