// The temporary FDC copy, unnamed or held for removal at the end of the run and on every
// other way out.
#include "run/temporary_fdc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "base/exit_cleanup.hpp"
#include "run/run_options.hpp"

namespace fdc {
namespace {

int held_copy = -1;

}  // namespace

int create_temporary_fdc(RunOptions& options, const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    cleanup::catch_ending_signals();  // and a file-size limit fails a write, as for a named file
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    const int fd = cleanup::create_owned(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600, held_copy);
    if (fd >= 0) options.temporary_fdc_file = name;
    return fd;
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
