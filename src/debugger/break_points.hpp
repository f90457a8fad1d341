// Break points of the debugger: set ("b"), delete ("d"), listing ("s") and the test of a line.
#pragma once

#include <optional>
#include <string>

namespace fdc {

struct DebuggerState;
struct Run;

struct DebugAnswer {
    std::string text;
    bool error = false;
};

// `argument`: as typed after the command word; none when the command had none.
// `afterEnd`: the FDC lines are used up.
std::optional<DebugAnswer> set_break_point(Run& run, const std::optional<std::string>& argument, bool afterEnd);
std::optional<DebugAnswer> delete_break_point(DebuggerState& debugger, const std::optional<std::string>& argument,
                                              bool afterEnd);
DebugAnswer show_break_points(const DebuggerState& debugger, bool afterEnd);

bool break_point_at(const DebuggerState& debugger, const std::string& lineNumber);

}  // namespace fdc
