// The top-level FDC loop and the dispatcher: each FDC line is recognised by the first of an
// ordered table of command forms, then either run (execute mode) or turned into Perl text.
#pragma once

#include <string>
#include <string_view>

#include "base/statement_parser.hpp"

namespace fdc {

struct Run;

// Walks run.fdc_lines.prepared from the first line to the end: collects blocks, follows include
// lines, runs each command. Never returns: the run ends through Output.
[[noreturn]] void Conditional(Run& run);

// Execute mode: runs one FDC line at top level. An unrecognised line clears
// run.loop.syntax_valid.
void WhichCommand(Run& run, std::string_view line);
// The statement of a whole line, as the dispatcher reads it. A line that may hold one-line
// blocks and is nested deeper than kMaxNesting ends the run (198) instead.
Statement line_statement(Run& run, const LexedLine& line);

// WhichCommand for a line already lexed and parsed: `statement` is its line_statement.
void WhichCommand(Run& run, const LexedLine& line, const Statement& statement);

// Translate mode: the Perl text that runs `line` inside generated code; "" when the line
// yields no statement. An unrecognised form clears run.loop.syntax_valid.
std::string WhichCommandText(Run& run, std::string_view line);
// WhichCommandText for a line already lexed and parsed: `statement` is its line_statement.
std::string WhichCommandText(Run& run, const LexedLine& line, const Statement& statement);

}  // namespace fdc
