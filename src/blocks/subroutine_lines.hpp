// The lines of a subroutine definition that are told by their words: the head, the `global`
// line and the `local`, `print` and `return` lines, read from the lexer's tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/fdc_lexer.hpp"
#include "base/statement_parser.hpp"

namespace fdc {

// "subroutine NAME(PARAMETERS) {": the name may follow the word directly ("subroutinef(a) {"
// names f), the parameters are the text up to the first ")", and what follows the "{" is
// not read.
struct SubroutineHead {
    std::string name;
    std::string parameters;
};
std::optional<SubroutineHead> subroutine_head(const LexedLine& line, Span range);

// "global FROM TO": each name a word, "$" before it allowed; text after TO is not read.
struct GlobalLine {
    std::string from;
    std::string to;
};
std::optional<GlobalLine> global_line(const LexedLine& line, Span range);

// A line of its own kind by its first word: that word itself, and no assignment
// ("localCount = 0" and "print = 3" store values, as they do at top level).
enum class KeywordLine { none, local, print, return_line };
KeywordLine keyword_line(const LexedLine& line, Span range);

// The first token of the range after white space when it is a word, else "".
std::string_view first_word(const LexedLine& line, Span range);

}  // namespace fdc
