// Name/value files and result files: reading the name/value file, `provide`, `require`,
// writing name/value files and the input file of an input parse.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embed/value.hpp"

namespace fdc {

struct ResultWriters;
struct Run;

// Reads a name/value file into the variable table; no file = the -n file.
void readNV(Run& run, const std::optional<std::string>& file = std::nullopt);

// The parts of an array line, `^\s*(\w+)\s+\{\s*\{\s*dim(.+)\s*\}\s*\{(.*)\}\s*\}\s*$` (nested)
// or `^\s*(\w+)\s+\{\s*dim(.+)\s*\}\s*\{(.*)\}\s*$`, as those patterns would take them, found
// in one pass: the patterns backtrack without bound on a long line.
struct BracedArray {
    std::string_view name, sizes, cells;
};
std::optional<BracedArray> braced_array(std::string_view line, bool nested);

// Stores a list read from a name/value file.
void ListNV(Run& run, std::string_view name, std::string_view listText);

// ".5" -> "0.5", "-.25" -> "-0.25"; removes the first line break. Undefined stays undefined.
Value ZeroPad(const Value& value);
// The same on a text.
std::string zero_padded(std::string_view text);

// The FDC commands `provide` and `require`.
void Provide(Run& run, std::string_view text);
void Require(Run& run, std::string_view text);
void Require(Run& run, const std::vector<std::string>& names);

// Writes a name/value file: the status line and the provided variables; no file = the -n file.
void createNV(Run& run, int status);
void createNV(Run& run, int status, const std::string& file);

// Writes the result files of the parse type.
void CreateAllFiles(Run& run, int status = 0);

// Installs createNV and CreateAllFiles as the writers that the end of the run calls.
void install_result_writers(ResultWriters& writers);

}  // namespace fdc
