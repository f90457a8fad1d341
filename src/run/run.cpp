// The process-wide run context.
#include "run/run.hpp"

namespace fdc {
namespace {
Run* the_run = nullptr;
Run fallback_run;
}  // namespace

Run& current_run() { return the_run ? *the_run : fallback_run; }
void set_current_run(Run* run) { the_run = run; }

}  // namespace fdc
