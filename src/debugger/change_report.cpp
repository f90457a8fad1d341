// The change-report hook: builds the affect, value and print records of one command and sends
// them to the client, collects them during an automatic run, or prints them on the console.
#include "debugger/change_report.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "embed/perl_io.hpp"
#include "embed/value.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

// Client data counts as present only when the token is set, is not empty and is not the word
// "NONE".
bool has_client_data(const DebuggerState& debugger) {
    const std::optional<std::string>& token = debugger.line_client_token;
    return token && !token->empty() && *token != "NONE";
}

// Perl's text form of a number (integers in full).
std::string number_text(double d) { return Value::number(d).str(); }

// The position is read fresh as text each time, so every affect record shows the value at the
// moment it is built.
std::string current_position(Run& run) { return SVGetText(run, "Current_Position", 0); }

std::string affect_head(Run& run, long long line, const std::string& column, const std::string& codes) {
    std::string client = run.debugger.line_client_token.value_or("");
    std::string position = current_position(run);
    return "A: {" + client + " " + std::to_string(line) + " " + position + " " + column + " {" + codes + "} ";
}

// Line and column are taken from the work file's cursor. The added field is written only when an
// end is given as well.
std::string affect_record(Run& run, const std::string& codes, const std::string& start,
                          const std::optional<std::string>& end, const std::optional<std::string>& added) {
    const WorkFile& work = run.work_file;
    std::string record = affect_head(run, work.cursor_line(), std::to_string(work.cursor_column()), codes) + start;
    if (end) {
        record += " " + *end;
        if (added) record += " " + *added;
    }
    return record + "} \n";
}

// A range end: its line and its column (as text for the record, as a number for arithmetic).
struct RangeEnd {
    // The line number is one-based; range_end uses the total line count plus one when a byte
    // offset lies past every line.
    long long line;
    std::string column;
    double column_number;
};

// Accumulation stops once the value passes 2^60, so a long run of digits cannot overflow long long
// and simply yields a large number. The caller passes only the digits matched by \d+, so "12"
// gives 12.
long long saturated_number(std::string_view digits) {
    long long value = 0;
    for (char c : digits) {
        if (value > (1LL << 60)) return value;
        value = value * 10 + (c - '0');
    }
    return value;
}

RangeEnd range_end(const WorkFile& wf, const std::optional<std::string>& designator) {
    static const Pattern byte(R"(BYTE\/(\d+))");
    std::string text = designator.value_or("");
    Match m = byte.match(text);
    if (!m) return {wf.cursor_line(), text, Value::text(text).num()};
    const long long b = saturated_number(m.group(1));
    const long long last = std::min<long long>(wf.total_lines(), static_cast<long long>(wf.table_size()));
    if (last > 0) {
        const std::size_t index = wf.first_reaching(b, static_cast<std::size_t>(last));
        if (index < static_cast<std::size_t>(last)) {
            const auto line = static_cast<long long>(index) + 1;
            long long column = b - wf.table_at(line - 1);
            return {line, std::to_string(column), static_cast<double>(column)};
        }
    }
    return {wf.total_lines() + 1, "0", 0};
}

// The converted value's name and the rest, split at the first run of white space.
std::pair<std::string, std::string> name_and_rest(const std::string& converted) {
    // Text without white space comes back whole as the name, with an empty rest.
    static const Pattern split(R"(^(\S*)\s+(.*)$)");
    if (Match m = split.match(converted)) return {std::string(m.group(1)), std::string(m.group(2))};
    return {converted, ""};
}

// The text is cut at "[" and then each piece at "]". The first piece is kept with a "[" after it.
// Every later part is preceded by "][" except the first one after the name. Parts that start like
// a variable are replaced by that variable's value, with any "$" removed first.
std::string subscripts_resolved(Run& run, const std::string& text) {
    static const Pattern open_bracket(R"(\[)");
    static const Pattern close_bracket(R"(\])");
    static const Pattern variable(R"(^\$?[A-Za-z_])");
    std::string result;
    bool first_piece = true;
    bool first_part = true;
    for (const std::string& piece : perl_split(open_bracket, text)) {
        for (const std::string& part : perl_split(close_bracket, piece)) {
            if (first_part && !first_piece) {
                first_part = false;
            } else {
                result += "][";
            }
            if (first_piece) {
                first_piece = false;
                result = piece + "[";
            } else if (variable.test(part)) {
                std::string name;
                for (char c : part) {
                    if (c != '$') name += c;
                }
                result += SVGetText(run, name);
            } else {
                result += part;
            }
        }
    }
    // Only the first "[ " is turned into a single space.
    if (std::size_t at = result.find("[ "); at != std::string::npos) result.replace(at, 2, " ");
    return result;
}

// When the rest holds braces, it is double-quoted and each brace, "$" and '"' gets a backslash, so
// "x {a}" becomes x "\{a\}". When the rest holds a space, tab, "$" or '"', it is braced, so "x a
// b" becomes "x {a b}". Otherwise, and when there is no space at all, the text is returned
// unchanged.
std::string grouped(const std::string& text) {
    static const Pattern name_rest(R"(^(\S*) (.*)$)");
    Match m = name_rest.match(text);
    if (!m) return text;
    std::string name(m.group(1));
    std::string rest(m.group(2));
    if (contains(rest, "{") || contains(rest, "}")) {
        std::string quoted;
        for (char c : rest) {
            if (c == '{' || c == '}' || c == '$' || c == '"') quoted += '\\';
            quoted += c;
        }
        return name + " \"" + quoted + "\"";
    }
    if (rest.find_first_of(" \t$\"") != std::string::npos) return name + " {" + rest + "}";
    return text;
}

}  // namespace

// Each code carries its own leading space, which affect_head places directly after "{".
std::string codes_text(const std::vector<int>& codes) {
    if (codes.empty()) return "0";
    std::string text;
    for (int code : codes) text += " " + std::to_string(code);
    return text;
}

std::string ConvertFromBytes(Run& run, const std::string& start, const std::optional<std::string>& end,
                             const std::string& codes) {
    const long long remembered = run.work_file.cursor_line();
    const RangeEnd from = range_end(run.work_file, start);
    const RangeEnd to = range_end(run.work_file, end);
    std::string records;
    try {
        for (long long line = from.line; line <= to.line; ++line) {
            const bool first = line == from.line;
            std::string affect_start = first ? from.column : "0";
            const double start_number = first ? from.column_number : 0;
            // The cursor is moved to each line before its record is built, and affect_head reads
            // Current_Position after that move.
            run.work_file.set_cursor_line(line);
            const long long length = run.work_file.numbered_length(line);
            std::string field;
            std::string affect_end;
            std::string change;
            if (line == to.line && to.column_number < static_cast<double>(length)) {
                field = affect_end = to.column;
                change = number_text(start_number - to.column_number);
            } else {
                field = std::to_string(length);
                if (start_number == 0) {
                    affect_start = affect_end = "LINE/" + std::to_string(line);
                    change = number_text(0.0 - static_cast<double>(length));
                } else {
                    affect_end = std::to_string(length);
                    change = number_text(start_number - static_cast<double>(length));
                }
            }
            records += affect_head(run, line, field, codes) + affect_start + " " + affect_end + " " + change + "} \n";
        }
    } catch (...) {
        run.work_file.set_cursor_line(remembered);
        throw;
    }
    run.work_file.set_cursor_line(remembered);
    return records;
}

// Table references lose their wrapper, so "$main::_g_FdcVars{X} 5" becomes "X 5". Subscripts are
// resolved only when a "[" is present, and newlines are replaced before grouping, so a value
// always fits on one record line.
std::string ConvertDebugValueData(Run& run, std::string_view value) {
    static const Pattern table_reference(R"(\$?main::_g_FdcVars\{(\w*)\})");
    std::string text = table_reference.replace_all(value, [](const Match& m) { return std::string(m.group(1)); });
    if (contains(text, "[")) text = subscripts_resolved(run, text);
    replace_every(text, "\n", "<NewLine>");
    return grouped(text);
}

namespace {

// Without a client and outside a next_show step, or in an append run, nothing is reported.
bool reporting(const Run& run) {
    // Append mode silences reports even when a client is connected.
    return (run.client_link.connected || run.debugger.showing_changes) && !run.debugger.append_mode;
}

// It returns 0 only when no report is wanted, which lets report_value print the text itself;
// otherwise it returns 1, even when no record came out. While a connected client is replayed,
// records are collected instead of sent. A value that opens like a number followed by white space,
// such as "3 abc", is left out, while "X 3" is reported.
int report_changes(Run& run, const std::optional<std::string>& value, const std::optional<std::string>& start,
                   const std::optional<std::string>& end, const std::optional<std::string>& added) {
    if (!reporting(run)) return 0;
    const bool collecting = run.client_link.connected && run.debugger.replaying_client;
    const std::string codes = codes_text(run.outcome.exit_statuses);
    const bool given_value = value && !value->empty();
    std::string records;

    if (has_client_data(run.debugger)) {
        const std::string& client = *run.debugger.line_client_token;
        if (start) {
            const bool bytes = contains(*start, "BYTE") || (end && contains(*end, "BYTE"));
            records = bytes ? ConvertFromBytes(run, *start, end, codes) : affect_record(run, codes, *start, end, added);
            static const Pattern moves(R"(move_[0-9]*\s*$)");
            // Affect records are not collected for client tokens that end in "move_" followed by
            // digits.
            if (collecting && !moves.test(client)) run.debugger.collected_affects.emplace_back(records);
        }
        static const Pattern number_like(R"(^[-+]?[0-9]*\.?[0-9]*\.?([eE]?[-+]?[0-9]*)?\s+)");
        if (given_value && !number_like.test(*value)) {
            std::string converted = ConvertDebugValueData(run, *value);
            records += "V: {" + client + " " + converted + "} \n";
            if (collecting) {
                auto [name, rest] = name_and_rest(converted);
                // A value keyed by the same client and name replaces the one collected before it.
                run.debugger.collected_values[client + " " + name] = rest;
            }
        }
    } else if (given_value) {
        records = "P: {" + ConvertDebugValueData(run, *value) + "} \n";
    }

    // Without a client, records go to standard output. A connected client gets them framed unless
    // they are being collected, in which case nothing is sent now.
    if (!records.empty()) {
        if (!run.client_link.connected) {
            io::print_stdout(records);
        } else if (!collecting) {
            send_framed(run, records);
        }
    }
    return 1;
}

// This adapter routes the ChangeReports hook to report_changes and reporting.
class DebuggerChangeReports final : public ChangeReports {
public:
    int show(Run& run, const std::optional<std::string>& value, const std::optional<std::string>& start,
             const std::optional<std::string>& end, const std::optional<std::string>& added) override {
        return report_changes(run, value, start, end, added);
    }
    bool listening(const Run& run) const override { return reporting(run); }
};

}  // namespace

// A function-local static holds a single instance, created on the first call and shared by every
// caller.
ChangeReports& debugger_change_reports() {
    static DebuggerChangeReports reports;
    return reports;
}

}  // namespace fdc
