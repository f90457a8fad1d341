// The reserved-names table: names that FDC assignments and name/value files may not set
// (flag 0) and the status and match names that they may (flag 1).
#pragma once

#include <string>

namespace fdc {

struct Run;

// Fills run.reserved_names with the 140 reserved names and their flags.
void build_reserved_names(Run& run);

// True for a reserved name that may not be assigned (flag 0); compared exactly.
bool is_unassignable(const Run& run, const std::string& name);

}  // namespace fdc
