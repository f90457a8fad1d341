// An FDC expression as Perl text, built in one pass over its parts. A value never stands in
// the text: a variable is read from the table (or through SVGet), an element through
// ArrayGet, an argument of min, max or sum by name or as a reference to its value.
#pragma once

#include <string>
#include <string_view>

#include "dispatch/expression_scan.hpp"

namespace fdc {

struct Run;

struct ExpressionPerl {
    std::string text;
    bool reads = false;          // the text reads variables, elements or calls: it must be evaluated
    bool uses_accessor = false;  // it reads through SVGet, ArrayGet or QueryFunction
    bool uses_table = false;     // it names a table entry itself
};

// Each entry reads tokens `range` of a line already lexed, and gives what the text of the
// range gives lexed alone, the nesting cap (198) included.

// A "$" variable is written as its table entry, in a block and a subroutine alike; execute
// mode checks it now (a missing one is reported with 130 and counts as 0), translate mode
// reads it through SVGet where nothing else in the text reads the table.
// `evaluated`: execute mode evaluates the text as Perl (it is more than texts, numbers and
// words glued), so its double-quoted texts read FDC variables as they do in a block.
ExpressionPerl expression_perl(Run& run, const LexedLine& line, TokenRange range, bool execute,
                               bool evaluated = true);

// The arguments of a subroutine call line: as an expression, every variable its table entry,
// read when the call runs and unchecked (a missing one is passed as undefined). The text
// entry lexes a text of its own.
std::string arguments_perl(Run& run, const LexedLine& line, TokenRange range);
std::string arguments_perl(Run& run, std::string_view arguments);

// A query or WordCount call as written, with the elements of its argument as ArrayGet
// calls and, in execute mode, its variables as table entries (checked as above).
std::string call_arguments_perl(Run& run, const LexedLine& line, TokenRange range, bool execute);

// The condition of an if, elsif or while head: every query call, WordCount call and position
// variable becomes a call, every element compared as text an ArrayGet call; the rest of the
// condition stays as written.
std::string condition_perl(Run& run, const LexedLine& line, TokenRange range);

// One item of a for head (an assignment, a condition or a step): as a condition, and every
// bare name a "$" variable.
std::string for_item_perl(Run& run, const LexedLine& line, TokenRange range);

// Ends the run with 198 when tokens `range`, counted as their text alone, nest deeper than
// the cap (kMaxNesting). Every entry above checks its own range first.
void check_nesting(Run& run, const LexedLine& line, TokenRange range);
// The same for a whole line, before the statement parser reads it: the parser goes one level
// deeper for each one-line block nested in another.
void check_line_nesting(Run& run, const LexedLine& line);
// Ends the run with 198: a line nested deeper than the cap.
void end_nested_too_deep(Run& run);

// The name that a read of `name` through SVGet reads: TO inside a subroutine with a line
// `global name TO`, else the name itself.
std::string read_name(const Run& run, std::string_view name);

// A position variable ("Current_Position", "Line_Start", "Line_End", "File_End").
bool is_position_variable(std::string_view name);

}  // namespace fdc
