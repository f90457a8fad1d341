// The few exception types that carry control through the C++ side of the system.
// At the Perl boundary they become my_exit, croak, or the "reset stack" sentinel.
#pragma once

#include <stdexcept>
#include <string>

namespace fdc {

// The run ends with this process exit status (Perl's exit).
struct RunEnd {
    int status;
};

// The debugger's "reset stack" unwinding of a run.
struct ResetStack {};

// An error raised by evaluated Perl text (its $@), or an error to raise into it.
class PerlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace fdc
