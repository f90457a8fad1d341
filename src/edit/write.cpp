// The five write commands and their option "from A to B".
#include "edit/write.hpp"

#include <algorithm>
#include <string>

#include "base/line_text.hpp"
#include "edit/edit_support.hpp"
#include "embed/pattern.hpp"
#include "replace/formatting.hpp"
#include "replace/warning_capture.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {

namespace {

std::optional<WriteRange> range_of(Run& run, std::string_view options) {
    if (options.empty()) return std::nullopt;
    return optionalParse(run, options);
}

// The blanks a write at the cursor adds past the end of its line (its newline aside): none
// in insert mode, which puts the data at the line's end at the furthest.
long long blanks_past_line_end(const WorkFile& wf) {
    if (insert_mode()) return 0;
    return std::max(0LL, wf.cursor_column() - wf.numbered_text_length(wf.cursor_line()));
}

// The engine of the run: with a template or without one.
void engine(Run& run, std::string data, const std::optional<WriteRange>& range) {
    // Writing past the end of a line pads it with blanks up to the cursor column.
    if (run.options.template_file && !range &&
        padding_refused(run, blanks_past_line_end(run.work_file),
                        "write at column " + std::to_string(run.work_file.cursor_column()))) {
        return;
    }
    if (run.options.template_file) {
        parse(run, std::move(data), range);
    } else {
        parseNoTemp(run, std::move(data), range);
    }
}

// A fraction written without its leading digit (".5") gets two decimals ("0.50").
std::string with_leading_digit(Run& run, std::string text) {
    static const Pattern bare_fraction(R"(^\.\d+$)");
    if (bare_fraction.test(text)) return TelmarSprintf(run, "%.2f", text);
    return text;
}

// An unset variable: with checks on the 130 message and a forced end; with checks off
// only Undefined_Variable is set.
void report_unset(Run& run, std::string_view name) {
    if (run.options.conditions_end_run) {
        record_message(ReturnSet(run, 130, name));
        Output(run, kEndForced);
    }
    ReturnSet(run, 130, name);
}

Value option_end(Run& run, std::string_view group) {
    static const Pattern variable(R"(\$\w)");
    if (variable.test(group)) return SVGet(run, group.substr(group.find('$') + 1));
    return Value::text(group);
}

void write_newline(Run& run) {
    const std::size_t index = static_cast<std::size_t>(run.work_file.cursor_line() - 1);
    WorkFile& wf = run.work_file;
    const std::size_t size_before = wf.size();
    wf.pad_to(index + 1);
    std::string line = wf.line_copy(index);
    // A column on or past the line's newline splits before it: every line keeps one newline.
    const bool had_newline = !line.empty() && line.back() == '\n';
    const std::size_t text_length = line.size() - (had_newline ? 1 : 0);
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(wf.cursor_column(), 0LL)), text_length);
    std::string after = line.substr(at);
    line.resize(at);
    line.push_back('\n');
    wf.set_line(index, line);
    // Nothing after the split is no line: the cursor then stands after the last line.
    if (!after.empty()) wf.insert_lines(index + 1, {std::move(after)});
    const auto added = static_cast<long long>(wf.size() - size_before);
    wf.set_total_lines(std::max(wf.total_lines() + added, static_cast<long long>(index) + 1));
    wf.set_cursor_column(0);
    rebuild_all_lines(run);
    run.work_file.set_cursor_line(run.work_file.cursor_line() + (1));
    const std::string at_line = "NL/" + std::to_string(run.work_file.cursor_line());
    ShowDebugData(run, std::nullopt, at_line, at_line);
}

}  // namespace

WriteRange optionalParse(Run& run, std::string_view options) {
    static const Pattern from_to(R"(from\s+(.+)\s+to\s+(.+))");
    Match m = from_to.match(options);
    if (!m) {
        ReturnFatal(run, kStopAlways, 198, "Unrecognized Write Argument: " + std::string(options));
        return {};
    }
    const Value from = option_end(run, m.group(1));
    const Value to = option_end(run, m.group(2));
    const Value file_end = SVGet(run, "File_End");
    const std::string f = from.str(), t = to.str(), fe = file_end.str();
    if (from.num() >= to.num()) {
        ReturnFatal(run, kStopAlways, 198,
                    "Write command:\n\"from\" argument (" + f + ") is >= \"to\" argument (" + t +
                        ")\n");
    } else if (from.num() > file_end.num()) {
        ReturnFatal(run, kStopAlways, 198,
                    "Write command:\n\"from\" argument (" + f + ") is greater than size of file (" +
                        fe + ")\n");
    } else if (!(from.num() >= 1)) {
        // Positions are counted from 1: a start below that (or none) is no byte of the file.
        ReturnFatal(run, kStopAlways, 198,
                    "Write command:\n\"from\" argument (" + f + ") is less than first byte in file (1)\n");
    } else if (to.num() > file_end.num()) {
        ReturnFatal(run, kStopAlways, 198,
                    "\"to\" argument (" + t + ") is greater than size of file (" + fe + ")\n");
    }
    return {truncated_count(from), truncated_count(to)};
}

void writeNumber(Run& run, std::string_view number, std::string_view options) {
    const auto range = range_of(run, options);
    engine(run, with_leading_digit(run, std::string(number)), range);
}

void writeVariable(Run& run, std::string_view name, std::string_view options) {
    const auto range = range_of(run, options);
    Value value = SVGet(run, name, 0);
    if (!value.defined()) {
        report_unset(run, name);
        return;
    }
    engine(run, with_leading_digit(run, value.str()), range);
}

void writeString(Run& run, std::string_view text, std::string_view options) {
    const auto range = range_of(run, options);
    engine(run, std::string(text), range);
}

void writeFormat(Run& run, std::string_view value_text, std::string_view format_text,
                 std::string_view options) {
    const auto range = range_of(run, options);
    Value value = SVGet(run, value_text, 0);
    Value format = SVGet(run, format_text);
    // An unset variable is reported as a plain variable write reports it.
    if (!value.defined()) {
        report_unset(run, value_text);
        return;
    }
    std::string text = value.str();
    std::erase(text, '"');

    std::string result;
    const std::string warning = capture_format_warnings(
        run.loop, [&] { result = TelmarSprintf(run, format, Value::text(text)); });
    if (result == "\"" || result == "\"\n") result = "$DoubleQuote";
    else if (result == "'" || result == "'\n") result = "$SingleQuote";

    const std::string resolved_format = format.str();
    if (!warning.empty()) {
        ReturnFatal(run, kStopIfNoReturn, 132, value_text, resolved_format);
    } else if (resolved_format.find('%') == std::string::npos) {
        record_message(ReturnSet(run, 217, resolved_format,
                                 "write " + std::string(value_text) + " as " +
                                     std::string(format_text) + " " + std::string(options)));
    }

    if (!std::all_of(result.begin(), result.end(), is_perl_space)) {
        while (!result.empty() && is_perl_space(result.back())) result.pop_back();
    }
    if (format_wants_blank(format_text)) result.insert(0, 1, ' ');

    engine(run, std::move(result), range);
}

void writeKeyword(Run& run, std::string_view keyword) {
    if (keyword == "Newline") {
        write_newline(run);
        return;
    }
    std::string data;
    if (keyword == "Space") data = " ";
    else if (keyword == "Tab") data = "\t";
    else if (keyword == "SingleQuote") data = "$SingleQuote";
    else if (keyword == "DoubleQuote") data = "$DoubleQuote";
    else {
        run.loop.syntax_valid = false;
        return;
    }
    engine(run, std::move(data), std::nullopt);
}

}  // namespace fdc
