// Inside the assignment translator: the six ways of storing a rewritten right side.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/fdc_lexer.hpp"
#include "base/statement_parser.hpp"

namespace fdc {

struct Run;

struct RewrittenAssignment {
    std::string name;     // as written, without "$": x or a[1][2]
    std::string target;   // "$x", or a[1][2] with nothing between name and subscripts
    std::string right;    // the right side, rewritten
    bool reads = false;   // it reads variables, elements or calls: glued texts are evaluated
    bool uses_accessor = false;  // it reads through SVGet or ArrayGet
    bool uses_table = false;     // it names a table entry itself
    bool element = false;        // the name is an element, "[" right after its word: a[1]
};

// The right side as written, read by the statement parser: the class it belongs to, and what
// the classes need of it.
struct WrittenRightSide {
    const LexedLine& line;
    Span tokens;               // the right side's tokens, without white space at the ends
    RightSideClass kind = RightSideClass::Expression;
    bool glued = false;        // quoted texts, numbers and words only, joined by "."
    bool initialiser = false;  // "[" ... "]": an array initialiser
    std::string argument;      // WordCount: its argument, translated
};

// True when the right side is quoted texts, numbers and words only, joined by ".": such a
// side is glued as written, never evaluated.
bool glues_as_written(const LexedLine& line, Span right);

// Stores the value (execute mode) or returns the Perl text that stores it.
std::optional<std::string> store_assignment(Run& run, const RewrittenAssignment& a, const WrittenRightSide& side,
                                            bool execute);

}  // namespace fdc
