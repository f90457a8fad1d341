// Files this process has created and must not leave behind: removed at process exit and on
// every signal that ends the process by default and can be caught (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGUSR1, SIGALRM, ...), unless let go first; the signal then ends the process as
// it would have. From the first such file on, SIGXFSZ is ignored, so a file-size limit shows
// as a failed write instead of killing the process.
#pragma once

#include <string>

namespace fdc::cleanup {

// Takes charge of `path`; returns a handle for let_go, or -1 when no place is free.
int remove_on_exit(const std::string& path);

// Ends the charge; the file is left as it is.
void let_go(int handle);

// A write to a closed pipe or socket fails with EPIPE instead of ending the process. A
// handler that does nothing, not SIG_IGN, so that programs started from Perl code get the
// default action back.
void survive_broken_pipes();

}  // namespace fdc::cleanup
