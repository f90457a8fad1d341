// Files this process has created and must not leave behind: removed at process exit and on
// SIGHUP, SIGINT and SIGTERM, unless let go first. SIGXFSZ is ignored while any is held, so a
// file-size limit shows as a failed write instead of killing the process.
#pragma once

#include <string>

namespace fdc::cleanup {

// Takes charge of `path`; returns a handle for let_go, or -1 when no place is free.
int remove_on_exit(const std::string& path);

// Ends the charge; `remove_now`: removes the file first.
void let_go(int handle, bool remove_now);

}  // namespace fdc::cleanup
