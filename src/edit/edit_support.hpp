// Helpers shared by the delete and write commands: patterns over the word delimiter set,
// change reports with numbers, and the byte-table upkeep after lines have changed.
#pragma once

#include <string>
#include <string_view>

#include "embed/pattern.hpp"
#include "embed/value.hpp"

namespace fdc {

struct Run;

// Patterns built from run.Work.delimiters(), recompiled only when the set changes.
struct DelimPatterns {
    Pattern word;         // [$_g_Delim]*([^$_g_Delim]+)
    Pattern only_delims;  // ^[$_g_Delim]+$
    Pattern aligned;      // ^([$_g_Delim]*)?([^$_g_Delim]+)([$_g_Delim]*)?
    explicit DelimPatterns(const std::string& delim);
};
const DelimPatterns& delim_patterns(Run& run);

// The default delimiter set (no set of the user's in force).
inline constexpr std::string_view kDefaultDelim = " \t\n\r\x0c";

// A change report with no value and numeric start, end and added bytes.
void report_change(Run& run, long long start, long long end, long long added);
void report_change(Run& run, long long start, long long end);

// A resolved FDC number as a whole count (truncated toward zero, as Perl's int does).
long long whole_number(const Value& v);

// After lines were added, removed or changed: the line count becomes the number of lines
// and, unless in fast mode, the byte table is rebuilt and File_End stored.
void bring_in_step(Run& run);


// The write mode: the FDC variable "_g_Insert_" (1 insert, 0 overwrite).
bool insert_mode();

}  // namespace fdc
