// The executable: the process entry around the main program.
#include <cstdlib>

#include "app/program.hpp"
#include "base/exit_cleanup.hpp"
#include "run/large_memory.hpp"

int main(int argc, char** argv) {
    fdc::use_huge_pages_for_heap();
    // A diagnostic that meets a closed standard error must not end the run half-way.
    fdc::cleanup::survive_broken_pipes();
    // In place before any file of the run exists, so that no signal ever finds one unguarded.
    fdc::cleanup::catch_ending_signals();
    std::exit(fdc::process_entry(argc, argv, fdc::fdcparse_program()));
}
