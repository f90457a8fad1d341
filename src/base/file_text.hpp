// Whole-file reads of the files a run takes in (FDC file, template, output file, name/value
// and include files).
#pragma once

#include <optional>
#include <string>

namespace fdc {

// The bytes of the file; none when it cannot be opened or read, a directory included, so
// the caller reports its open failure instead of an exception escaping.
std::optional<std::string> read_file_text(const std::string& path);

}  // namespace fdc
