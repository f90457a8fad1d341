// How the run is ending: the statuses recorded so far and the marks that steer the end.
#pragma once

#include <sys/types.h>

#include <vector>

namespace fdc {

// A file by device and inode: the same file under any name or link.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

struct RunOutcome {
    // Statuses in the order recorded; the last one is the exit status. The message texts
    // live in @main::_g_ErrorMsgs.
    std::vector<int> exit_statuses;
    // A `return` command is running: the status it sets ends the run.
    bool return_called = false;
    // Set while Output is ending the run, so a second end does not recurse.
    bool ending = false;
    // Set when a result file named on the command line is a file the run reads: the end of
    // the run then writes no result file at all.
    bool result_files_refused = false;
    // Files read by include lines: met while the run goes on, so a result file is checked
    // against them only when it is about to be written.
    std::vector<FileIdentity> included_files;
};

}  // namespace fdc
