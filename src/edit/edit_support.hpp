// Helpers shared by the delete and write commands: spans over the word delimiter set, change
// reports with numbers, and the byte-table upkeep after lines have changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "embed/value.hpp"
#include "run/change_reports.hpp"

namespace fdc {

struct Run;
class WorkFile;

// The bytes of `text` from `at` on that are all in the working file's delimiter set
// (`delimiters`), or all outside it: a class [$_g_Delim] or [^$_g_Delim] repeated.
std::size_t delimiter_span(const WorkFile& wf, std::string_view text, std::size_t at, bool delimiters);

// A resolved FDC number as a whole count (truncated toward zero, as Perl's int does).
long long truncated_count(const Value& v);

// After lines were added, removed or changed: the line count becomes the number of lines
// and, unless in fast mode, the byte table is rebuilt and File_End stored.
void bring_in_step(Run& run);


// The write mode: the FDC variable "_g_Insert_" (1 insert, 0 overwrite).
bool insert_mode();

}  // namespace fdc
