// The command line: the argument count, the option rows tested in a fixed order, the FDC
// file and the input/output file taken by position, and the checks after the options.
#pragma once

#include <string>
#include <vector>

namespace fdc {

struct Run;

// Reads the user's arguments into the run. Loads and preprocesses the FDC file when its
// argument is met, and prepares the input/output file. Every failure ends the run.
void read_command_line(Run& run, const std::vector<std::string>& args);

}  // namespace fdc
