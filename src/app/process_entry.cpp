// The executable: the process entry around the main program.
#include <cstdlib>

#include "app/program.hpp"

int main(int argc, char** argv) {
    std::exit(fdc::process_entry(argc, argv, fdc::fdcparse_program()));
}
