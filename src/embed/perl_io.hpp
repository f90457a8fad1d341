// All output of the system goes through PerlIO, so its order with what user Perl prints is right.
#pragma once

#include <string_view>

namespace fdc::io {

void print_stdout(std::string_view text);
void print_stderr(std::string_view text);
void flush_stdout();
// Standard error unbuffered (always), standard output unbuffered (debug mode).
void set_stderr_unbuffered();
void set_stdout_unbuffered();

}  // namespace fdc::io
