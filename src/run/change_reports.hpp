// How a command reports what it changed: the debugger implements the reports and the run
// holds them, so the commands below the debugger never include it.
#pragma once

#include <optional>
#include <string>

namespace fdc {

struct Run;

class ChangeReports {
public:
    virtual ~ChangeReports() = default;
    // See ShowDebugData.
    virtual int show(Run& run, const std::optional<std::string>& value, const std::optional<std::string>& start,
                     const std::optional<std::string>& end, const std::optional<std::string>& added) = 0;
    // False when show would do nothing and return 0 now, so callers may skip building its texts.
    virtual bool listening(const Run& run) const = 0;
};

// Without a client and outside a next_show step, or during an append run before its last line,
// does nothing and returns 0; else reports and returns 1. A run without reports does nothing.
int ShowDebugData(Run& run, const std::optional<std::string>& value = std::nullopt,
                  const std::optional<std::string>& start = std::nullopt,
                  const std::optional<std::string>& end = std::nullopt,
                  const std::optional<std::string>& added = std::nullopt);

// False when ShowDebugData would do nothing now: a command that only reports may skip it.
bool change_reports_listening(const Run& run);

// ShowDebugData with the columns or positions of a change given as numbers: their texts are
// made only when a report is listening.
void report_positions(Run& run, long long start, long long end);
void report_positions(Run& run, long long start, long long end, long long added);

}  // namespace fdc
