// Loading the FDC file of the command line, from a named file or from standard input
// through a temporary copy that the end of the run deletes.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;

// The FDC argument: "-" reads standard input into the temporary copy; a named file must be
// readable. The lines are read and preprocessed into run.fdc_lines.prepared.
void load_fdc_file(Run& run, std::string_view argument);

// Name of the temporary copy of this process (process id + ".fdc").
std::string temporary_fdc_name();

// Creates `name` (never an existing file or a link) with mode 0600, copies everything
// readable from `fd` into it and returns the text read back from the copy; remembers it in
// run.options.temporary_fdc_file. Fails through OpenFailed with the forced flag.
std::string copy_to_temporary_fdc(Run& run, const std::string& name, int fd);

}  // namespace fdc
