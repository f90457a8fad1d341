// The working file held in memory: loading, the byte table and its upkeep, the absolute
// position lookup and the word delimiter set.
#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fdc {

struct Run;

// Loads `file` into the working file (CR LF to LF, tabs expanded under -tabs) and stores
// File_End. `to_create` (the input file of an input parse) has no effect on the loading.
// A file that cannot be opened ends the run through OpenFailed (205).
void CopyFile(Run& run, const std::string& file,
              const std::optional<std::string>& to_create = std::nullopt);

// The loading steps after the read, on file contents already in memory.
void load_contents(Run& run, std::string_view contents);

// One line with its tabs expanded to stops every 8 columns.
std::string expand_tabs(std::string_view line);

// Adds a change to the byte table from a line on (0-based; default the cursor line) and
// refreshes File_End and TotalLines. Does nothing in fast mode. The text form follows the
// command-level rule: a text without a decimal digit adds its length, otherwise it is read
// as a number.
void RecomputePosition(Run& run);
void RecomputePosition(Run& run, long long change,
                       std::optional<long long> first_index = std::nullopt);
void RecomputePosition(Run& run, std::string_view change,
                       std::optional<long long> first_index = std::nullopt);

// Byte-table rebuilds of an input parse with and without a template.
void computePosition(Run& run);
void computePositionNoTemp(Run& run);

// Code that changes FileInMemory, or elements of BytesPerLine, outside the functions of this
// header reports the first line (0-based index) or element it changed, so that the next
// rebuild starts there. RecomputePosition does this itself. A table whose storage, size or
// end elements changed is noticed without a report.
void lines_changed(Run& run, std::size_t first_index = 0);
// Code that has just set every element of BytesPerLine to the running totals of the lines
// reports it here, so that the next rebuild can start from where the lines change next.
void byte_table_rebuilt(Run& run);

// Appends a "\n" line to the line array and counts it, as the line moves of an input parse
// do: the byte-table element after the counted lines becomes the one before it plus 1.
void append_counted_line(Run& run);

// An absolute position (1-based) turned into a cursor: the first line whose byte-table
// element reaches it, or the line after the last.
struct CursorPlace {
    long long line = 1;    // 1-based
    long long column = 0;  // 0-based
};
CursorPlace position_lookup(Run& run, long long position);

// The byte-table element of a 1-based line (element line-1); 0 for line 0 and for
// elements that do not exist.
long long byte_table_at(const Run& run, long long line);

// The FDC `delimiter` command: sets run.Delim.
void Delimiter(Run& run, std::string_view text);

// The delimiter set as a byte table, read from run.Delim (cached while it is unchanged).
const std::bitset<256>& delimiter_bytes(Run& run);
bool is_delimiter(Run& run, unsigned char c);

}  // namespace fdc
