// The executable: the process entry around the main program.
#include <cstdlib>

#include "app/program.hpp"
#include "run/large_memory.hpp"

int main(int argc, char** argv) {
    fdc::use_huge_pages_for_heap();
    std::exit(fdc::process_entry(argc, argv, fdc::fdcparse_program()));
}
