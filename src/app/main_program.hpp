// The main program: start-up, command line and the run loop.
#pragma once

namespace fdc {

struct Run;

void main_program(Run& run);

}  // namespace fdc
