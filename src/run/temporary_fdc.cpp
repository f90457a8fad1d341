// The temporary FDC copy, held for removal at the end of the run and on every other way out.
#include "run/temporary_fdc.hpp"

#include <unistd.h>

#include "base/exit_cleanup.hpp"
#include "run/run_options.hpp"

namespace fdc {
namespace {

int held_copy = -1;

}  // namespace

void own_temporary_fdc(const std::string& name) { held_copy = cleanup::remove_on_exit(name); }

void delete_temporary_fdc(RunOptions& options) {
    if (options.temporary_fdc_file) {
        cleanup::let_go(held_copy);
        ::unlink(options.temporary_fdc_file->c_str());
    }
    held_copy = -1;
    options.temporary_fdc_file.reset();
}

}  // namespace fdc
