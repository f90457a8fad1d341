// The read command: takes a word, characters, several words, a column block or a byte range
// from the working file at the cursor into an FDC variable, with an optional format check.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fdc {

struct Run;

// The FDC `read` command: everything after the keyword.
void Read(Run& run, std::string_view readArgs);

// The optional forms ("by N", "at column C width W lines L", "from P1 to P2"). No value
// when the text is none of them or the read failed (a condition has been reported).
std::optional<std::string> OptionalRead(Run& run, std::string_view readArgs);

// The pattern of a lower-case conversion letter; empty for a letter without one.
std::string GetFormat(char formatType);

}  // namespace fdc
