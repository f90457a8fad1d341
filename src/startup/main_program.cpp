// The main program (placeholder until the start-up sequence lands).
#include "startup/main_program.hpp"

#include "embed/errors.hpp"
#include "embed/perl_io.hpp"
#include "startup/run.hpp"

namespace fdc {

void main_program(Run&) {
    io::print_stderr("fdcparse: not built yet\n");
    throw RunEnd{199};
}

}  // namespace fdc
