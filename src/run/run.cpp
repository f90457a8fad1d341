// The process-wide run context.
#include "run/run.hpp"

namespace fdc {
namespace {
Run* the_run = nullptr;
Run the_fallback_run;
}  // namespace

Run& current_run() { return the_run ? *the_run : the_fallback_run; }
Run& fallback_run() { return the_fallback_run; }
void set_current_run(Run* run) { the_run = run; }

}  // namespace fdc
