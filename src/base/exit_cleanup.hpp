// Files this process has created and must not leave behind: removed at process exit and on
// every signal that ends the process by default and can be caught (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGUSR1, SIGALRM, SIGSEGV, ...), unless let go first; the signal then ends the
// process as it would have. The handlers run on a stack of their own, so a crash on a stack
// overflow removes the files too. From the first such file on, SIGXFSZ is ignored, so a
// file-size limit shows as a failed write instead of killing the process.
#pragma once

#include <sys/types.h>

#include <string>

namespace fdc::cleanup {

// Installs the handlers where a signal still has its default action. Called at start-up, so
// that they are in place before any file exists, and again with each new file (Perl code may
// have put a default action back meanwhile).
void catch_ending_signals();

// Creates `path` (open with `flags` | O_CREAT | O_EXCL and `mode`) and takes charge of it in
// one step that no ending signal comes between: a signal sent meanwhile waits until the file
// is in charge, and then removes it. Returns the descriptor, or -1 with errno set; `handle`
// is for let_go (-1 when nothing was taken in charge).
int create_owned(const std::string& path, int flags, mode_t mode, int& handle);

// Gives the unnamed file `fd` (opened with O_TMPFILE) the name `path` and takes charge of it
// in one step that no ending signal comes between. 0, or -1 with errno set; `handle` as for
// create_owned.
int link_owned(int fd, const std::string& path, int& handle);

// Ends the charge; the file is left as it is. An owner that removes its file removes it
// before letting go, so that no moment is left where a signal would leave it.
void let_go(int handle);

// A write to a closed pipe or socket fails with EPIPE instead of ending the process. A
// handler that does nothing, not SIG_IGN, so that programs started from Perl code get the
// default action back.
void survive_broken_pipes();

}  // namespace fdc::cleanup
