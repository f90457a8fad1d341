// The change-report hook that commands call after they act, and the records it makes: "A:"
// (what a command affected), "V:" (a value on a line with client data), "P:" (a value without).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdc {

struct Run;

// Without a client and outside a next_show step, or during an append run before its last line,
// does nothing and returns 0; else reports and returns 1.
int ShowDebugData(Run& run, const std::optional<std::string>& value = std::nullopt,
                  const std::optional<std::string>& start = std::nullopt,
                  const std::optional<std::string>& end = std::nullopt,
                  const std::optional<std::string>& added = std::nullopt);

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
