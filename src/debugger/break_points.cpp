// Break points, keyed by the line number exactly as typed ("05" and "5" are two).
#include "debugger/break_points.hpp"

#include "debugger/debugger_reports.hpp"
#include "embed/pattern.hpp"
#include "embed/value.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// An absent argument and an empty one both count as no argument, so every command answers them
// with the same "must specify" error.
bool blank(const std::optional<std::string>& argument) { return !argument || argument->empty(); }

DebugAnswer plain(std::string text) { return {std::move(text), false}; }
DebugAnswer error(std::string text) { return {std::move(text), true}; }

}  // namespace

// The checks run in a fixed order: no argument, a finished session, then digits-only and non-zero,
// then a duplicate key, then the count of prepared FDC lines. Because the key is the typed text,
// "05" passes the digit test, counts as 5 and is stored apart from "5". With 12 prepared lines,
// "13" gets "cannot be greater than 12" and "0" or "00" gets the integer error.
std::optional<DebugAnswer> set_break_point(Run& run, const std::optional<std::string>& argument, bool afterEnd) {
    static const Pattern digits(R"(^[0-9]*$)");
    if (blank(argument)) return error("break command must specify line number");
    if (afterEnd) return plain("ERROR: no break points can be set\nERROR: after debug session has completed.");
    const std::string& line = *argument;
    const double number = Value::text(line).num();
    // The digits pattern also accepts an empty string, but blank() has already rejected that case.
    if (!digits.test(line) || number == 0) return error("break point must be an integer (" + line + ")");
    if (run.debugger.break_points.count(line)) return error("break point already exists at line " + line);
    const std::size_t count = run.fdc_lines.prepared.size();
    // The comparison is done in double, the type the typed number was read as.
    if (number > static_cast<double>(count)) {
        return error("break point cannot be greater than " + std::to_string(count) +
                     ",\n which is number of FDC that currently exist");
    }
    // Only the presence of the key matters, because break_point_at tests with count; the stored 1
    // is never read here.
    run.debugger.break_points[line] = 1;
    return plain(" set break point at line " + line);
}

// The typed text is first removed as an exact key, so "5" does not remove "05". Only when nothing
// matched is it tested as "all", with optional white space around it. When neither applies, the
// result is empty and the command loop prints no answer.
std::optional<DebugAnswer> delete_break_point(DebuggerState& debugger, const std::optional<std::string>& argument,
                                              bool afterEnd) {
    static const Pattern all(R"(^\s*all\s*$)");
    if (blank(argument)) return error("must specify break point to delete or \"all\"");
    if (afterEnd) return plain("ERROR: no break points are defined\nERROR: after debug session has completed.");
    if (debugger.break_points.empty()) return error("no break points exist");
    const std::string& line = *argument;
    if (debugger.break_points.erase(line)) return plain(" deleted break point at line " + line);
    if (all.test(line)) {
        debugger.break_points.clear();
        return plain(" all break points have been deleted");
    }
    return std::nullopt;
}

// The answer for a finished session is returned as a plain answer even though its text starts with
// ERROR, the same as set and delete do.
DebugAnswer show_break_points(const DebuggerState& debugger, bool afterEnd) {
    if (afterEnd) return plain("ERROR: no break points are defined\nERROR: after debug session has completed.\n");
    if (debugger.break_points.empty()) return error("no break points exist");
    std::string text = "List of Currently Defined Break Points:\n";
    // The map keeps its keys in text order, so "10" comes before "9".
    for (const auto& [line, set] : debugger.break_points) text += " line " + pad5(line) + "\n";
    return plain(text);
}

// The lookup is by exact text, so the line number must be spelled the way the break point was
// typed.
bool break_point_at(const DebuggerState& debugger, const std::string& lineNumber) {
    return debugger.break_points.count(lineNumber) != 0;
}

}  // namespace fdc
