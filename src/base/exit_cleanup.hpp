// Files this process has created and must not leave behind: removed at process exit and on
// SIGHUP, SIGINT and SIGTERM, unless let go first. From the first such file on, SIGXFSZ is
// ignored, so a file-size limit shows as a failed write instead of killing the process.
#pragma once

#include <string>

namespace fdc::cleanup {

// Takes charge of `path`; returns a handle for let_go, or -1 when no place is free.
int remove_on_exit(const std::string& path);

// Ends the charge; the file is left as it is.
void let_go(int handle);

}  // namespace fdc::cleanup
