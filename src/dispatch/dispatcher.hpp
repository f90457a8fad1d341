// The top-level FDC loop and the dispatcher: each FDC line is recognised by the first of an
// ordered table of command forms, then either run (execute mode) or turned into Perl text.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;

// Walks run.FdcInMemory from the first line to the end: collects blocks, follows include
// lines, runs each command. Ends the run (through Output) or returns when the lines end.
void Conditional(Run& run);

// Execute mode: runs one FDC line (without its line end) at top level.
void WhichCommand(Run& run, std::string_view line);

// Translate mode: the Perl text that runs `line` inside generated code. Sets
// run.SyntaxIsValid to 0 when no form takes the line.
std::string WhichCommandText(Run& run, std::string_view line);

// The seam for blocks (if/while/for) and subroutines: runs the collected block text
// (its lines, each followed by "\n"), first line `header`.
void Loop(Run& run, const std::string& block, std::string_view header);

// The seam for include lines: runs the FDC file named by `line`.
void includeSub(Run& run, std::string_view line);

}  // namespace fdc
