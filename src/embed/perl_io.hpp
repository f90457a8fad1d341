// All output of the system goes through PerlIO, so its order with what user Perl prints is right.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fdc::io {

void print_stdout(std::string_view text);
void print_stderr(std::string_view text);
void flush_stdout();
// Standard error unbuffered (always), standard output unbuffered (debug mode).
void set_stderr_unbuffered();
void set_stdout_unbuffered();

// One line of standard input with its line end, read through Perl's STDIN so that it follows
// a re-opened file descriptor 0; nothing at the end of input.
std::optional<std::string> read_stdin_line();
// Forgets an end of input met before (standard input has been replaced).
void reset_stdin();
// True (and the flag cleared) when a write to Perl's STDOUT has failed.
bool stdout_write_failed();

}  // namespace fdc::io
