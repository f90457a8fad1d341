// The assignment translator: rewrites the right side of an FDC assignment into Perl text,
// then stores the value (execute mode) or returns the text that stores it (translate mode).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/statement_parser.hpp"

namespace fdc {

struct Run;

// Tokens `target` of a line already lexed: the name or element reference as written; tokens
// `right`: the expression. Execute mode stores the value and returns nothing; translate mode
// returns the Perl text ("" for an array initialiser). After a reserved name the run has ended.
std::optional<std::string> FoundAssignment(Run& run, const LexedLine& line, Span target, Span right,
                                           bool execute);
// The same for two texts of their own.
std::optional<std::string> FoundAssignment(Run& run, std::string_view leftSide,
                                           std::string_view rightSide, bool execute);

}  // namespace fdc
