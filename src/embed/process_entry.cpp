// The executable: the process entry around the start-up main program.
#include <cstdlib>

#include "embed/interpreter.hpp"
#include "startup/main_program.hpp"

int main(int argc, char** argv) {
    std::exit(fdc::process_entry(argc, argv, fdc::main_program));
}
