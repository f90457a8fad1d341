// The run-level operations on the working file: loading, the byte-table upkeep that stores
// File_End, the `delimiter` command. Everything else goes through the WorkFile class.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/positions.hpp"
#include "run/work_file.hpp"

namespace fdc {

struct Run;

// Loads `file` into the working file (CR LF to LF, tabs expanded under -tabs) and stores
// File_End. `to_create` (the input file of an input parse) has no effect on the loading.
// A file that cannot be opened ends the run through OpenFailed (205).
void CopyFile(Run& run, const std::string& file,
              const std::optional<std::string>& to_create = std::nullopt);

// The loading steps after the read, on file contents already in memory.
void load_contents(Run& run, std::string_view contents);

// Adds a change to the byte table from a line on (0-based; default the cursor line) and
// refreshes File_End and the line count. Does nothing in fast mode. The text form follows
// the command-level rule: a text without a decimal digit adds its length, otherwise it is
// read as a number.
void RecomputePosition(Run& run);
void RecomputePosition(Run& run, long long change,
                       std::optional<long long> first_index = std::nullopt);
void RecomputePosition(Run& run, std::string_view change,
                       std::optional<long long> first_index = std::nullopt);


// Stores File_End from the byte table as it stands (undefined for an empty table).
void store_file_end(Run& run);

// After lines were added, removed or changed: the byte table rebuilt over every line (also
// in fast mode) and File_End stored.
void rebuild_all_lines(Run& run);

// The FDC `delimiter` command: sets the working file's delimiter set.
void Delimiter(WorkFile& wf, std::string_view text);

}  // namespace fdc
