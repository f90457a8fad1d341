// The `preferences` command, which sets the run switches from its words, and the readable
// check of files named on the command line.
#pragma once

#include <optional>
#include <string_view>

namespace fdc {

struct Run;

// `text` is what follows the word `preferences` (absent: no text). No words puts the
// defaults back; an unknown word records 198 and the run goes on.
void Preferences(Run& run, std::optional<std::string_view> text);

// 1 when the process may read the file; otherwise records 194 and ends the run (forced end).
int CheckFile(Run& run, std::string_view fileName);

}  // namespace fdc
