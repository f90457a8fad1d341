// The temporary copy of FDC text read from standard input belongs to this process: it is
// removed on every way out, an exit from user Perl and a terminating signal included.
#pragma once

#include <string>

namespace fdc {

struct RunOptions;

// Creates the copy `name` for reading and writing and takes charge of it, with no moment
// between the two where a signal would leave it behind. The descriptor, or -1 (errno set).
int create_temporary_fdc(const std::string& name);

// Removes the copy, once; options.temporary_fdc_file is forgotten with it.
void delete_temporary_fdc(RunOptions& options);

}  // namespace fdc
