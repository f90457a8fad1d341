// The reserved-names table: names that FDC assignments and name/value files may not set
// (flag 0) and the status and match names that they may (flag 1).
#pragma once

#include <string>
#include <unordered_map>

namespace fdc {

// Name -> flag: 0 may not be assigned, 1 may.
using ReservedNames = std::unordered_map<std::string, int>;

// Fills the table with the 140 reserved names and their flags.
void build_reserved_names(ReservedNames& names);

// True for a reserved name that may not be assigned (flag 0); compared exactly.
bool is_unassignable(const ReservedNames& names, const std::string& name);

}  // namespace fdc
