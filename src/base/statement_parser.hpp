// The statement parser: the lexer's tokens of one FDC line read once into a small tree of
// statements (one-line blocks with their body and their elsif/else chain, returns, the rest),
// and the class of an assignment's right side read from its tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fdc_lexer.hpp"

namespace fdc {

struct Statement {
    enum class Kind {
        Assignment,    // name = right side, or name[...] = right side
        OneLineBlock,  // a head, its body in braces closed on the line, its elsif/else chain
        Return,        // "return" and its value
        BlockHead,     // a head whose "{" stays open on the line: the block goes on below
        Command,       // a command of the dispatcher's table, by its first word
        Custom,        // "custom" and the user's Perl, kept as written
        Include,       // "include" and its file names
        Subroutine,    // a subroutine head
        Provide,       // "provide" and its names
        Preferences,   // "preferences" and its words
        Other,         // anything else: Perl passed through, or a line no form takes
    };
    Kind kind = Kind::Other;
    Span tokens;  // the statement without the white space at its ends

    // Assignment: the target as written and the right side; "my" written before the target
    // (a word of its own) is left out of it.
    Span target;
    Span right;
    bool declared_my = false;

    // OneLineBlock: "if", "while", "for", "elsif" or "else"; a "}" written before elsif or else
    // (always there for the branches of a chain); the condition inside its parentheses, and
    // for a for head its parentheses with them.
    std::string_view keyword;  // Command: the command word as well
    bool after_close = false;
    Span head;  // from its first token ("}" or the keyword) up to its condition's ")"
    Span condition;
    Span parenthesised;
    Span inside;  // between the braces
    std::vector<Statement> body;
    std::vector<Statement> chain;  // each a OneLineBlock: elsif or else
};

// The statements of tokens `range`, cut at every ";" outside brackets and quoted texts.
// Text after a one-line block's last brace is a statement of its own. Nested one-line blocks
// recurse once for each level: the lexer's depth bounds them.
std::vector<Statement> parse_statements(const LexedLine& line, Span range);
std::vector<Statement> parse_statements(const LexedLine& line);

// One statement of the range, which holds no ";" at its top.
Statement parse_statement(const LexedLine& line, Span range);

// The tree as one readable line, for the tests: "if(cond){x = 1}elsif(c){...}".
std::string describe(const LexedLine& line, const std::vector<Statement>& statements);

// The class of an assignment's right side, from its tokens: the first that accepts it.
enum class RightSideClass {
    Concatenation,  // a "." with white space on both sides, or between two double-quoted texts
    WordCount,      // one WordCount call alone
    Literal,        // one number, one double-quoted text or one word alone
    Blank,          // one double-quoted text of white space only
    Query,          // one query call alone, in any number of parentheses
    Expression,     // anything else (an element target and an initialiser are told apart later)
};
RightSideClass classify_right_side(const LexedLine& line, Span range);

// For a WordCount or query right side: the call's tokens (parentheses around it left out).
Span lone_call(const LexedLine& line, Span range);

// The offsets of the ";" where an FDC line is split into statements: outside quoted texts,
// and outside the braces of a block that closes on the same line, whose body keeps its own.
std::vector<std::size_t> statement_separators(std::string_view text);

// Where a line opens a block by its first word: at top level (a "{" may come before elsif and
// else; subroutine heads count) or inside a subroutine (a "}" may come before them).
enum class HeadPlace { top, subroutine };

// The keyword of the block head that the line begins with, or "". The heads of "while", "if",
// "for", "custom" and "subroutine" are prefix tests: a first word that only begins with the
// keyword ("iffy = 2", "format_x = 1") opens a block, of one line when it has no brace. "elsif"
// and "else" are words of their own followed by white space and more text.
std::string_view opening_head(const LexedLine& line, HeadPlace place);
// The same test on the statement of tokens `range`, as if it were a line of its own.
std::string_view opening_head(const LexedLine& line, Span range, HeadPlace place);

// "subroutine NAME (": the name, which may follow the keyword without a space
// ("subroutinef(" names f), and the index of the "(" token.
struct SubroutineName {
    std::string_view name;
    std::size_t open = 0;
};
std::optional<SubroutineName> subroutine_name(const LexedLine& line, Span range);

// The name of a subroutine head "subroutine NAME (...)" that may end in one "{", or "". The
// name may follow the keyword without a space ("subroutinef()" names f); the head ends with
// the ")" of its parameters, however they are written.
std::string_view subroutine_head_name(const LexedLine& line);

// A right side that begins with a call of format: the format command takes the line, not the
// assignment.
bool calls_format(const LexedLine& line, Span right);


}  // namespace fdc
