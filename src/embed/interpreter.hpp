// The embedded interpreter's lifecycle: process entry, installation of the program, and
// the main program run as the main code unit.
#pragma once

#include <span>

#include "embed/operations.hpp"

namespace fdc {

// What the interpreter runs, handed in by the composition root.
struct Program {
    void (*main)();                              // the main code unit; creates the run
    std::span<const OperationEntry> operations;  // registered as subs of package main, each
                                                 // bound to what it acts on
};

// The whole process: create, parse an empty program with the user's arguments as @ARGV,
// install, run the program's main, tear down. Returns the process exit status.
int process_entry(int argc, char** argv, const Program& program);

// Installs operations, shared variables and the main program. Always 0.
int install_program();

// For unit tests: an interpreter set up as for a run (arguments as @ARGV), installed, not run.
void start_interpreter_for_tests(int argc, char** argv, const Program& program);

}  // namespace fdc
