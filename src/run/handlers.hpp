// Work that a subsystem hands to one above it, through handlers that the program sets in the
// run: writing the result files at the end of the run, and the blocks and include lines of the
// top-level loop.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;

// Where the result files are written (name/value files, input file), so that the end of the
// run does not depend on the name/value subsystem directly.
struct ResultWriters {
    void (*createNV)(Run& run, int exit_status) = nullptr;        // output name/value file
    void (*CreateAllFiles)(Run& run, int exit_status) = nullptr;  // every result file
};

// Where blocks and include lines go. While a handler is missing, the construct ends the run
// with 198 saying that it is not supported yet.
struct BlockHandlers {
    // A whole block: its lines, each followed by "\n".
    void (*Loop)(Run& run, const std::string& block) = nullptr;
    // The text after the word "include".
    void (*includeSub)(Run& run, std::string_view files) = nullptr;
};

}  // namespace fdc
