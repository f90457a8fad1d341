// The FDC `write` command: numbers, variables, strings, formatted values and keywords,
// written at the cursor or over the byte range of the option "from A to B".
#pragma once

#include <string_view>

#include "edit/write_engine.hpp"

namespace fdc {

struct Run;

// Arguments as the dispatcher passes them; `options` is the text after the value.
void writeNumber(Run& run, std::string_view number, std::string_view options);
void writeVariable(Run& run, std::string_view name, std::string_view options);
void writeString(Run& run, std::string_view text, std::string_view options);
void writeFormat(Run& run, std::string_view value, std::string_view format,
                 std::string_view options);
// "Space", "Tab", "Newline", "SingleQuote" or "DoubleQuote"; any other clears the syntax flag.
void writeKeyword(Run& run, std::string_view keyword);

// The range of an option text "from A to B"; the run ends with 198 when it is not one.
WriteRange optionalParse(Run& run, std::string_view options);

}  // namespace fdc
