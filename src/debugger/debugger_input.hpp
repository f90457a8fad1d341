// Reading one command line from standard input through Perl's STDIN, so that it follows the
// client link's duplication of the command connection onto file descriptor 0.
#pragma once

#include <optional>
#include <string>

namespace fdc {

// One line with its line end; nothing at the end of input.
std::optional<std::string> read_stdin_line();

}  // namespace fdc
