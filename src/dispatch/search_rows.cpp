// The find, replace-word and replace rows of the dispatcher: the argument texts they build.
#include <algorithm>

#include "dispatch/dispatch_rows.hpp"
#include "dispatch/table_names.hpp"
#include "dispatch/text_tools.hpp"
#include "results/status.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

// Printable ASCII alone: there the patterns' white space is the blank and their "." any byte.
bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// What the patterns give for a printable text with "as" at `at`: blanks, then a quoted format
// up to the last quote (one byte at least) or "$" and the bytes before a blank; then blanks
// and the options.
std::pair<std::string, std::string> split_printable(std::string_view options, std::size_t at) {
    const std::size_t size = options.size();
    std::size_t i = at + 2;
    while (i < size && options[i] == ' ') ++i;
    std::size_t end = 0;
    std::string_view format;
    if (i == at + 2 || i == size) {
        return {"", std::string(options)};
    } else if (options[i] == '"') {
        const std::size_t close = options.rfind('"');
        if (close < i + 2) return {"", std::string(options)};
        format = options.substr(i + 1, close - i - 1);
        end = close + 1;
    } else if (options[i] == '$') {
        end = i + 1;
        while (end < size && options[end] != ' ') ++end;
        if (end == i + 1) return {"", std::string(options)};
        format = options.substr(i, end - i);
    } else {
        return {"", std::string(options)};
    }
    while (end < size && options[end] == ' ') ++end;
    return {std::string(format), std::string(options.substr(end))};
}

// A format given as `as "..."` or `as $var` at the front of the options: (format, options).
// `leading` tells whether the patterns allow white space before "as".
std::pair<std::string, std::string> split_format(std::string_view options, const Pattern& quoted,
                                                 const Pattern& variable, bool leading) {
    // Both forms start with "as" after optional white space; without it neither can match.
    // The set skipped is wider than the patterns' white space, so a miss here is a miss there.
    static constexpr std::string_view blank(" \t\n\r\f\v\x85\xa0");
    const std::size_t first = options.find_first_not_of(blank);
    if (first == std::string::npos || options.compare(first, 2, "as") != 0) return {"", std::string(options)};
    // Most lines are plain text, followed here without running the patterns.
    if (printable(options)) {
        if (first != 0 && !leading) return {"", std::string(options)};
        return split_printable(options, first);
    }
    Match f = quoted.match(options);
    if (!f) f = variable.match(options);
    if (!f) return {"", std::string(options)};
    return {g(f, 1), g(f, 2)};
}

}  // namespace

RowText find_row(Dispatch& d, const Match& m) {
    std::string text = g(m, 1);
    const std::string options = g(m, 2);
    std::string argument;
    if (text.find('\'') != std::string::npos) {
        if (!text.empty() && text.front() == '"') text.erase(0, 1);
        if (!text.empty() && text.back() == '"') text.pop_back();
        std::string escaped;
        for (char c : text) {
            if (c == '\'' || c == '"') escaped += '\\';
            escaped += c;
        }
        argument = "\"" + escaped + "\" " + options;
    } else {
        argument = text + " " + options;
    }
    if (d.execute) {
        invoke_texts(d.run, "Find", {argument});
        return std::nullopt;
    }
    return "&Find(" + perl_literal(argument) + ");";
}

RowText replace_word_row(Dispatch& d, const Match& m) {
    static const Pattern quoted(R"re(^as\s+"(.+)"\s*(.*)$)re");
    static const Pattern variable(R"(^as\s+(\$\S+)\s*(.*)$)");
    const std::string_view word = m.group(1);
    auto [format, options] = split_format(m.group(2), quoted, variable, false);
    if (d.execute) {
        invoke_texts(d.run, "ReplaceWord", {word, format, options});
        return std::nullopt;
    }
    return "&ReplaceWord(" + perl_literal(word) + "," + perl_literal(format) + ", " + perl_literal(options) + ");";
}

RowText replace_row(Dispatch& d, const Match& m) {
    static const Pattern quoted(R"re(^\s*as\s+"(.+)"\s*(.*)$)re");
    static const Pattern variable(R"(^\s*as\s+(\$\S+)\s*(.*)$)");
    if (d.run.options.parse_type == ParseType::output) {
        ReturnFatal(d.run, kStopAlways, 198, "Replace command can only be used with input parsing\n");
        return std::nullopt;
    }
    const std::string_view self = m.group(1);
    const std::string_view that = m.group(2);
    auto [format, options] = split_format(d.line.substr(m.end()), quoted, variable, true);
    if (d.execute) {
        invoke_texts(d.run, "Replace", {self, that, format, options});
        return std::nullopt;
    }
    // Quotes in the texts are escaped so that a block's Perl stays whole ("it's").
    return "&Replace(" + perl_literal(self) + ", " + perl_literal(that) + ", " + perl_literal(format) + ", " +
           perl_literal(options) + ");";
}

}  // namespace fdc
