// The temporary FDC copy, held for removal at the end of the run and on every other way out.
#include "run/temporary_fdc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "base/exit_cleanup.hpp"
#include "run/run_options.hpp"

namespace fdc {
namespace {

int held_copy = -1;

}  // namespace

int create_temporary_fdc(const std::string& name) {
    return cleanup::create_owned(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600, held_copy);
}

void delete_temporary_fdc(RunOptions& options) {
    if (options.temporary_fdc_file) {
        ::unlink(options.temporary_fdc_file->c_str());
        cleanup::let_go(held_copy);
    }
    held_copy = -1;
    options.temporary_fdc_file.reset();
}

}  // namespace fdc
