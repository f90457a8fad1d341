// The program that the interpreter runs: the main program with its run, and the operations.
#pragma once

#include "embed/interpreter.hpp"

namespace fdc {

struct Run;

const Program& fdcparse_program();

// Hands a run what the subsystems report through: the debugger's change reports and the
// status conditions.
void connect_run(Run& run);

}  // namespace fdc
