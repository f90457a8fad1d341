// The top-level FDC loop and the dispatcher: each FDC line is recognised by the first of an
// ordered table of command forms, then either run (execute mode) or turned into Perl text.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;
class LexedLine;
struct Statement;

// Walks run.fdc_lines.prepared from the first line to the end: collects blocks, follows include
// lines, runs each command. Never returns: the run ends through Output.
[[noreturn]] void Conditional(Run& run);

// Execute mode: runs one FDC line at top level. An unrecognised line clears
// run.loop.syntax_valid.
void WhichCommand(Run& run, std::string_view line);
// The same for a line already lexed and parsed: `statement` is parse_statement over all of
// `line`'s tokens.
void WhichCommand(Run& run, const LexedLine& line, const Statement& statement);

// Translate mode: the Perl text that runs `line` inside generated code; "" when the line
// yields no statement. An unrecognised form clears run.loop.syntax_valid.
std::string WhichCommandText(Run& run, std::string_view line);

}  // namespace fdc
