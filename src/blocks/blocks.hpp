// Blocks, loops, FDC subroutines, include files and custom blocks: the entry points that the
// top-level loop, the command line and evaluated text use.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct BlockHandlers;
struct Run;

// Translates a whole block (its lines, each followed by "\n") into Perl text and evaluates
// it once. An evaluation error ends the run with 198.
void Loop(Run& run, const std::string& loopExpr);

// The include line: reads each named file and defines what its brace-balanced groups hold.
void includeSub(Run& run, std::string_view argument);

// The end of a subroutine with a `global FROM TO` line: hands TO's value on.
void Globalize(Run& run, std::string_view fromName, std::string_view toName);

// A subroutine call nested deeper than the limit: ends the run.
[[noreturn]] void CallTooDeep(Run& run, std::string_view name);

// Evaluates every custom block of the FDC file; lists the first that fails on standard
// output. 0 when none failed, 1 otherwise.
int customCheck(Run& run, std::string_view fdcFile);

// Makes the top-level loop hand blocks and include lines to Loop and includeSub.
void install_block_handlers(BlockHandlers& handlers);

// The -custom option: the custom check of the last command-line argument, whose result
// ends the process as its exit status.
[[noreturn]] void custom_check_of_command_line(Run& run);

}  // namespace fdc
