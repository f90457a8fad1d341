// The embedded interpreter's lifecycle: process entry, installation of the program, and
// the main program run as the main code unit.
#pragma once

namespace fdc {

struct Run;

using MainProgram = void (*)(Run&);

// The whole process: create, parse an empty program with the user's arguments as @ARGV,
// install, run `main_program`, tear down. Returns the process exit status.
int process_entry(int argc, char** argv, MainProgram main_program);

// Installs operations, shared variables and the main program. Always 0.
int install_program();

// For unit tests: an interpreter set up as for a run (arguments as @ARGV), installed, not run.
void start_interpreter_for_tests(int argc, char** argv);

}  // namespace fdc
