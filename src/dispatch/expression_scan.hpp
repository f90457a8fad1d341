// The parts of an FDC expression, found on the lexer's tokens left to right: quoted texts
// (regexes and quote-like forms included), "$" names, element references and calls, whose
// brackets the lexer paired. Every translation of an expression or a condition works on these
// parts, so no rewrite can reach into a part that an earlier one generated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/fdc_lexer.hpp"

namespace fdc {

using TokenRange = Span;

struct ExprPart {
    enum class Kind {
        Text,      // operators, numbers, bare words, anything else
        Quoted,    // "...", '...', a regex or a quote-like form, as one opaque part
        Variable,  // $name
        Element,   // name[...] or $name[...], one or more subscripts
        Call,      // name(...) or &name(...)
    };
    Kind kind = Kind::Text;
    TokenRange tokens;                        // the whole part
    std::string_view text;                    // the part as written
    std::string_view name;                    // variable, array or function name
    bool dollar = false;                      // an element written with "$"
    bool ampersand = false;                   // a call written with "&"
    std::vector<TokenRange> subscript_tokens;  // an element's subscripts, inside the brackets
    std::vector<std::string_view> subscripts;  // the same, as written
    TokenRange argument_tokens;               // a call's tokens between its parentheses
    std::string_view arguments;               // the same, as written
};

// The parts of the tokens `range` of `line`; the views point into the line's text. A quote
// left open makes the rest of the range one Text part; an unpaired bracket is Text.
std::vector<ExprPart> scan_parts(const LexedLine& line, TokenRange range);

// The parts of a text; the views point into `text`, the token ranges into a line that is gone.
std::vector<ExprPart> scan_expression(std::string_view text);

// The arguments of a call: split at the commas that stand outside quotes, brackets and
// parentheses; with no such comma, at the runs of white space outside them, unless an
// operator stands alone between two of them ("x / 7" is one argument). Each argument loses
// the white space at its ends; empty arguments are left out.
std::vector<TokenRange> split_arguments(const LexedLine& line, TokenRange range);
std::vector<std::string> split_call_arguments(std::string_view arguments);

// The text split at every comma outside quotes, brackets and parentheses.
std::vector<TokenRange> split_commas(const LexedLine& line, TokenRange range);
std::vector<std::string> split_at_commas(std::string_view text);


// The deepest nesting of brackets in tokens `range`, counted as a lexer of their text alone
// counts it: a bracket paired outside the range is unpaired inside it.
std::size_t range_depth(const LexedLine& line, TokenRange range);

}  // namespace fdc
