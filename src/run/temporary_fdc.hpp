// The temporary copy of FDC text read from standard input belongs to this process: unnamed
// where the file system allows, so that nothing can be left behind; else removed on every way
// out, an exit from user Perl and a terminating signal included.
#pragma once

#include <string>

namespace fdc {

struct RunOptions;

// Creates the copy for reading and writing: unnamed (O_TMPFILE) in the working folder where
// the file system allows, else as `name` (never an existing file or a link), taken in charge
// with no moment between the two where a signal would leave it behind, and remembered in
// options.temporary_fdc_file. The descriptor, or -1 (errno set).
int create_temporary_fdc(RunOptions& options, const std::string& name);

// Removes the copy, once; options.temporary_fdc_file is forgotten with it.
void delete_temporary_fdc(RunOptions& options);

}  // namespace fdc
