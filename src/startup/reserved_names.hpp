// The reserved-names table: names that FDC assignments and name/value files may not set
// (flag 0) and the status and match names that they may (flag 1).
#pragma once

namespace fdc {

struct Run;

// Fills run.ReservedNames with the 140 reserved names and their flags.
void build_reserved_names(Run& run);

}  // namespace fdc
