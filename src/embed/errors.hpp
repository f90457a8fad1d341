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

// The process exit status of a run's status: one that does not fit in a byte must not read
// as success, so a status above 255 exits 255 and a negative one its low byte (-1 is 255),
// or 255 where that byte is 0.
constexpr int process_exit_status(int status) {
    if (status > 255) return 255;
    if (status >= 0) return status;
    const int low = static_cast<int>(static_cast<unsigned>(status) & 0xFFu);
    return low == 0 ? 255 : low;
}

// The debugger's "reset stack" unwinding of a run.
struct ResetStack {};

// An error raised by evaluated Perl text (its $@), or an error to raise into it.
class PerlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace fdc
