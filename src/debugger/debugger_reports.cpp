// Texts of the debugger's answers: help, listings, error and info reports, the summary.
#include "debugger/debugger_reports.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

// Removes only one trailing "\n"; a "\r" before it stays.
std::string without_newline(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return std::string(line);
}

// Internal helpers, the "Perl" entry and loop iterators are left out of the "a" listing.
bool hidden_from_listing(const std::string& name) {
    return name == "_g_Insert_" || name == "_g_TimeIt_" || name == "Perl" || name.starts_with("__LoopIterator__");
}

std::string cursor_place(const WorkFile& wf) {
    return std::to_string(wf.cursor_line()) + "." + std::to_string(wf.cursor_column());
}

}  // namespace

// The text is cut first and then padded: "42" becomes "   42" and "123456" becomes "12345".
std::string pad5(std::string_view text) {
    std::string cut(text.substr(0, 5));
    return std::string(5 - cut.size(), ' ') + cut;
}

std::string debug_help_text() {
    static const char* const lines[] = {
        "List of all Supported Debug Commands:",
        " h = help (show list of all debug commands)",
        " ? = (same as help)",
        " c = continue (continue to next FDC command where break is set)",
        " n = next (continue to next FDC line)",
        " b = break <line> (set a break point at a particular line number)",
        " d = delete <line> (delete a break point set at a line number)",
        " s = show (list of current break points defined)",
        " l = list (show list of FDC commands with line numbers)",
        " g = go (turn off debugging and use the rest of the FDC commands)",
        " w = where (show line that is currently being debugged)",
        " i = info (show general info as:",
        " Current_Position, Match_Start, and Match_End variables)",
        " p = print <var> (print a single variable value,",
        " as the variable can be specified as \"var\" or \"$var\"",
        " m = memory (show current input file contents as changed by FDC),",
        " e = errors (show all errors encountered so far)",
        " a = all (show values of all variables defined within FDC)",
        " v = values (show all name/value pairs that exist)",
        " q = quit (same as stop in FDC where all processing will stop",
        " and exit will occur)",
        " ex = exit (same as quit for now)",
    };
    // Lines are joined with "\n", and no line end follows the last one.
    std::string text;
    for (const char* line : lines) {
        if (!text.empty()) text += "\n";
        text += line;
    }
    return text;
}

std::string ShowErrors(const ClientLink& link, bool showTitle, bool forceDisplay) {
    const std::vector<std::string> messages = shared::error_messages();
    // Returns nothing at all only when all three conditions hold; with no messages otherwise, the
    // text is " No Errors exist".
    if (messages.empty() && client_connected(link) && !forceDisplay) return "";
    std::string text = showTitle ? "List of Syntax/Parsing Errors found so far:\n" : "";
    // Messages are appended as stored, with no separator. Two messages give the title, both
    // messages, then " 2 Errors found".
    for (const std::string& message : messages) text += message;
    if (messages.empty()) {
        text += " No Errors exist";
    } else {
        text += " " + std::to_string(messages.size()) + " Errors found";
    }
    return text;
}

std::string ShowInfo(Run& run, std::string_view title) {
    std::string text = title.empty() ? "" : std::string(title) + "\n";
    // Each value follows the "=" directly, with no blank in between.
    text += " Current Position =" + SVGetText(run, "Current_Position") + "\n";
    text += " Start of Match =" + SVGetText(run, "Match_Start") + "\n";
    text += " End of Match =" + SVGetText(run, "Match_End") + "\n";
    text += " Start Line Position =" + SVGetText(run, "Line_Start") + "\n";
    text += " End Line Position =" + SVGetText(run, "Line_End") + "\n";
    text += " Current Line Number =" + std::to_string(run.work_file.cursor_line()) + "\n";
    const long long index = run.work_file.cursor_line() - 1;
    const bool on_a_line = index >= 0 && index < static_cast<long long>(run.work_file.size());
    text += " Current Line =" + (on_a_line ? without_newline(run.work_file.line_copy(static_cast<std::size_t>(index)))
                                           : std::string());
    return text;
}

// Each plain line gets the next number. A custom block, from its head line until the braces
// balance, gets one number, written at the line that closes it. For example, "a", "custom x {",
// "b", "}", "c" gives "1. a", "2. custom ...", "3. c". A block that never closes gets no entry.
std::string fdc_listing(const FdcLines& lines) {
    static const Pattern custom_head(R"(^\s*custom)");
    std::string text;
    long long number = 0;
    long long open = 0;  // braces of a custom block being passed over
    for (std::string_view line : lines.prepared) {
        if (open > 0) {
            // In a line holding both braces, only "{" is counted.
            if (line.find('{') != std::string::npos) {
                ++open;
            } else if (line.find('}') != std::string::npos) {
                --open;
            }
            if (open == 0) text += pad5(std::to_string(++number)) + ". custom ...\n";
            continue;
        }
        // The head line's own brace is counted by open = 1 and is not counted again.
        if (custom_head.test(line)) {
            open = 1;
            continue;
        }
        text.append(pad5(std::to_string(++number))).append(". ").append(line);
    }
    return text;
}

std::string variable_listing(Run& run) {
    std::vector<std::string> names = shared::var_names();
    std::sort(names.begin(), names.end());
    std::string text = "All FDC Variables Defined:\n";
    for (const std::string& name : names) {
        if (hidden_from_listing(name)) continue;
        // An array reference is shown as <ARRAY> instead of as text.
        if (shared::var_get(name).is_array_ref()) {
            text += " " + name + " = <ARRAY>\n";
        } else {
            text += " " + name + " = " + SVGetText(run, name) + "\n";
        }
    }
    return text;
}

std::string name_value_listing(Run& run) {
    const NameValueState& name_values = run.name_values;
    // Read entries are sorted by name, then by value, so a name read with several values appears
    // once per value. The provided names follow in their own order, unsorted, so a name in both
    // lists appears twice.
    std::vector<TextMap::Entry> entries(name_values.entries_read.begin(), name_values.entries_read.end());
    std::sort(entries.begin(), entries.end(), [](const TextMap::Entry& a, const TextMap::Entry& b) {
        return a.name != b.name ? a.name < b.name : a.value < b.value;
    });
    std::string text = "Name/Value Variables Defined:\n";
    for (const auto& [name, value] : entries) {
        text.append(" ").append(name).append(" = ").append(value).append("\n");
    }
    for (const std::string& name : name_values.provided.in_order()) {
        text += " " + name + " = " + SVGetText(run, name) + "\n";
    }
    return text;
}

std::string memory_listing(const WorkFile& wf) {
    std::string text = "File in Memory Contents:\n";
    const WorkFile::Pass pass(wf);
    for (std::size_t i = 0; i < wf.size(); ++i) {
        // Lines are written as stored, with one blank before each line after the first.
        if (i > 0) text += " ";
        text += pass.line(i);
    }
    return text;
}

// For example, "$main::_g_FdcVars{x} + 1" becomes "$x + 1".
std::string banner_line(std::string_view shownLine) {
    static const Pattern table_reference(R"(\$main::_g_FdcVars\{(\w*)\})");
    return table_reference.replace_all(shownLine, [](const Match& m) { return "$" + std::string(m.group(1)); });
}

std::string with_session_summary(Run& run, std::string message) {
    std::vector<std::string> affects;
    std::set<std::string> seen;
    // Null entries are skipped; after a clear, the list holds a single null. Repeated affect
    // records keep only their first occurrence.
    for (const auto& record : run.debugger.collected_affects) {
        if (record && seen.insert(*record).second) affects.push_back(*record);
    }
    std::string values;
    for (const auto& [key, value] : run.debugger.collected_values) values += "V: {" + key + " " + value + "} \n";
    // The count leaves out the position record. With nothing collected, only the position record
    // is appended and there is no "N:" line.
    const std::size_t count = affects.size() + run.debugger.collected_values.size();
    const std::string position = "V: {NONE Current_Position " + cursor_place(run.work_file) + "} \n";
    if (count == 0) return message + position;

    // With two distinct affects and one value, the order is "N: 3 \n", the affects, the position,
    // then the value.
    message += "N: " + std::to_string(count) + " \n";
    for (const std::string& record : affects) message += record;
    message += position + values;
    // The lookahead keeps the tag itself: "x, V: {" becomes "xV: {". The removal runs over the
    // caller's part of the message as well.
    static const Pattern before_tag(R"([ \t,]+(?=A:|V:))");
    message = before_tag.replace_all(message, [](const Match&) { return std::string(); });
    if (socket_msgs_traced()) DebugPrint(run.client_link, "QEL: (AFFECT/VALUE) msg=" + message);
    return message;
}

}  // namespace fdc
