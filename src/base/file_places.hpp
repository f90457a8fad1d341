// Whether two paths lead to one file, also before it exists: the guards that keep a result
// file of a run from being a file the run reads or its other result file.
#pragma once

#include <string>

namespace fdc {

// True when `a` and `b` name the same entry of the same folder (the folder compared by device
// and inode, so "./x", "d/../x" and a path through a linked folder are one), when a link on
// either side leads to the other's entry (a link that leads to nothing yet included), or when
// both exist and are one file by device and inode (hard links).
bool same_file_or_place(const std::string& a, const std::string& b);

}  // namespace fdc
