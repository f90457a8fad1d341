// The program that the interpreter runs: the main program with its run, and the operations.
#pragma once

#include "embed/interpreter.hpp"

namespace fdc {

const Program& fdcparse_program();

}  // namespace fdc
