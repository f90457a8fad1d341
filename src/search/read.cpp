// The read command: parses the variable, the format and the optional arguments, reads a word
// or characters at the cursor (or one of the optional forms), checks the format and stores.
#include "search/read.hpp"

#include <string>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "embed/value.hpp"
#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "search/read_parts.hpp"
#include "search/text_scan.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

struct ReadCommand {
    std::string variable;
    std::optional<std::string> format;  // the format text as resolved
    std::string rest;
};

std::optional<ReadCommand> parse_command(Run& run, std::string_view args) {
    static const LazyPattern as_word(R"(^(\S+)\s+as\s+word\s*(.*))");
    static const Pattern as_quoted(R"(^(\S+)\s+as\s+(".+")\s*(.*))");
    static const LazyPattern as_variable(R"(^(\S+)\s+as\s+(\$\S+)\s*(.*))");
    static const Pattern plain(R"(^\s*(\S+)\s*(.*))");
    // Each form is tried only on a text that holds what it needs.
    if (Match m = contains(args, "word") ? as_word.match(args) : Match()) {
        return ReadCommand{std::string(m.group(1)), std::nullopt, std::string(m.group(2))};
    }
    Match m = contains(args, "\"") ? as_quoted.match(args) : Match();
    if (!m && contains(args, "$")) m = as_variable.match(args);
    if (m) {
        return ReadCommand{std::string(m.group(1)), argument_text(run, m.group(2)),
                           std::string(m.group(3))};
    }
    if (Match p = plain.match(args)) {
        return ReadCommand{std::string(p.group(1)), std::nullopt, std::string(p.group(2))};
    }
    return std::nullopt;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f") == std::string::npos; }

// The rest of the cursor's line, newline included; the cursor moves past it.
ReadOutcome read_characters(WorkFile& wf) {
    ReadOutcome out;
    out.affect_start = wf.cursor_column();
    const WorkFile::Pass pass(wf);
    std::string_view text = text_from(pass, wf.cursor_line(), wf.cursor_column());
    out.text = std::string(text);
    wf.set_cursor_column(wf.cursor_column() + (static_cast<long long>(text.size())));
    out.affect_end = wf.cursor_column() - 1;
    return out;
}

// The next word from the cursor on, over following lines when the rest of a line is blank.
ReadOutcome read_word(Run& run, std::string_view rest) {
    const Delimiters delims = delimiters(run.work_file);
    const WorkFile::Pass pass(run.work_file);
    std::string_view text = text_from(pass, run.work_file.cursor_line(), run.work_file.cursor_column());
    // Whether the cursor's line lies in the array is told by its number: a read would end `text`.
    auto in_array = [&run] {
        const long long n = run.work_file.cursor_line();
        return n >= 1 && n <= static_cast<long long>(run.work_file.size());
    };
    while (!in_array() || delims.all_delims(text)) {
        if (run.work_file.cursor_line() >= run.work_file.total_lines()) {
            ReturnFatal(run, kStopIfNoReturn, 196, "read " + std::string(rest));
            ReadOutcome out;
            out.reported = true;
            return out;
        }
        run.work_file.set_cursor_line(run.work_file.cursor_line() + 1);
        run.work_file.set_cursor_column(0);
        text = text_from(pass, run.work_file.cursor_line(), 0);
    }
    const std::size_t start = delims.skip_delims(text, 0);
    const std::size_t end = delims.skip_word(text, start);
    ReadOutcome out;
    out.text = std::string(text.substr(start, end - start));
    out.affect_start = run.work_file.cursor_column() + static_cast<long long>(start);
    run.work_file.set_cursor_column(run.work_file.cursor_column() + (static_cast<long long>(end)));
    out.affect_end = run.work_file.cursor_column() - 1;
    return out;
}

bool every_word_a_number(std::string_view text) {
    std::vector<std::string> words = perl_split_whitespace(text);
    if (words.empty()) return false;
    for (const std::string& w : words) {
        if (!is_number_word(w)) return false;
    }
    return true;
}

}  // namespace

void Read(Run& run, std::string_view readArgs) {
    const std::string_view args = readArgs;
    std::optional<ReadCommand> command = parse_command(run, args);
    if (!command) {
        ReturnFatal(run, kStopForced, 198, "read " + std::string(args));
        return;
    }
    std::optional<ReadFormat> format;
    if (command->format) {
        format = parse_read_format(run, *command->format);
        if (!format) return;
    }
    const std::string& rest = command->rest;

    static const LazyPattern optional_form(
        R"(\s*at\s+column\s+\$?\S+\s+width\s+\$?\S+\s+lines\s+\$?\S+|\s*from\s+\$?\S+\s+to\s+\$?\S+\s*|\s*by\s+\$?\S+)");
    static const LazyPattern by_form(R"(\s*by\s+\$?\S+)");
    // Each optional form holds one of its words.
    const bool optional =
        (contains(rest, "at") || contains(rest, "from") || contains(rest, "by")) && optional_form.test(rest);
    ReadOutcome read;
    if (optional) {
        read = optional_read(run, rest);
    } else if (!blank(rest)) {
        std::size_t first = rest.find_first_not_of(" \t\n\r\f");
        ReturnFatal(run, kStopAlways, 198, "read " + rest.substr(first));
        return;
    } else if (format && format->letter == 'c') {
        read = read_characters(run.work_file);
    } else {
        read = read_word(run, rest);
    }
    if (read.reported) return;
    if (!read.text || read.text->empty()) {
        ReturnFatal(run, kStopAlways, 212, command->variable, command->format.value_or(""), rest);
        return;
    }
    std::string text = std::move(*read.text);

    // A character read without a width reads one character; the optional reads take the
    // text they were asked for.
    if (format && format->letter == 'c' && format->width == 0 && !optional) format->width = 1;
    const bool unchecked = optional && format && format->letter == 's' && format->width == 0;
    if (format && !unchecked) apply_read_format(run, *format, text, read.affect_end);
    if (!text.empty() && text.back() == '\n') text.pop_back();

    static const LazyPattern element(R"(^\S+\[.+\])");
    const std::string& variable = command->variable;
    if (variable.find('$') != std::string::npos && !element.test(variable)) {
        ReturnFatal(run, kStopAlways, 198, "read " + std::string(args));
        return;
    }
    if (optional && contains(rest, "by") && by_form.test(rest)) {
        run.name_values.list_variables[variable] = 1;
    } else if (optional && every_word_a_number(text)) {
        run.name_values.list_variables[variable] = 0;
    }
    SVSet(run, variable, Value::text(text));
    if (!change_reports_listening(run)) return;
    std::string shown = variable.starts_with("$") ? variable.substr(1) : variable;
    ShowDebugData(run, shown + " " + text, std::to_string(read.affect_start),
                  std::to_string(read.affect_end));
}

}  // namespace fdc
