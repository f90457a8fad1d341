// The debugger's change reports, which commands make after they act: "A:" (what a command
// affected), "V:" (a value on a line with client data), "P:" (a value without).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/change_reports.hpp"

namespace fdc {

struct Run;

// The reports that commands make through ShowDebugData; the program hands them to the run.
ChangeReports& debugger_change_reports();

// " 131 196" for the recorded codes, "0" when none is recorded.
std::string codes_text(const std::vector<int>& codes);

// One affect record per line that a range with a "BYTE/n" end touches. Leaves the cursor line
// as it found it.
std::string ConvertFromBytes(Run& run, const std::string& start, const std::optional<std::string>& end,
                             const std::string& codes);

// A "name value" text as the records show it: table references as FDC names, variable
// subscripts as their values, newlines as "<NewLine>", the value grouped in Tcl word syntax.
std::string ConvertDebugValueData(Run& run, std::string_view value);

}  // namespace fdc
