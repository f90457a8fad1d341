// The FDC `delete` command: whole lines, columns over one or more lines, words of the
// cursor line and ranges of absolute byte positions, with their range checks.
#pragma once

#include <string_view>

#include "embed/value.hpp"

namespace fdc {

struct Run;

// The text after "delete": recognises the form and deletes. Reports 198 and 213 itself.
void Delete(Run& run, std::string_view argument);

// Removes lines first..last (1-based, inclusive); `saveAffected` sends the line report.
void DeleteLines(Run& run, const Value& first, const Value& last, int saveAffected = 1);

// Removes word `number` of the cursor line, counting from the cursor.
void DeleteWord(Run& run, const Value& number);

// Removes the bytes at absolute positions first..last (1-based, inclusive).
void DeleteBytes(Run& run, const Value& first, const Value& last);

// 1 when the range may be deleted; otherwise the run ends with 198.
int ValidLineRange(Run& run, const Value& first, const Value& last);
int ValidByteRange(Run& run, const Value& first, const Value& last);

}  // namespace fdc
