// The find, replace-word and replace rows of the dispatcher: the argument texts they build.
#include "dispatch/dispatch_rows.hpp"
#include "dispatch/text_tools.hpp"
#include "results/status.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

// A format given as `as "..."` or `as $var` at the front of the options: (format, options).
std::pair<std::string, std::string> split_format(std::string_view options, const Pattern& quoted,
                                                 const Pattern& variable) {
    // Both forms start with "as" after optional white space; without it neither can match.
    // The set skipped is wider than the patterns' white space, so a miss here is a miss there.
    static constexpr std::string_view blank(" \t\n\r\f\v\x85\xa0");
    const std::size_t first = options.find_first_not_of(blank);
    if (first == std::string::npos || options.compare(first, 2, "as") != 0) return {"", std::string(options)};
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
    return "&Find('" + argument + "');";
}

RowText replace_word_row(Dispatch& d, const Match& m) {
    static const Pattern quoted(R"re(^as\s+"(.+)"\s*(.*)$)re");
    static const Pattern variable(R"(^as\s+(\$\S+)\s*(.*)$)");
    const std::string_view word = m.group(1);
    auto [format, options] = split_format(m.group(2), quoted, variable);
    if (d.execute) {
        invoke_texts(d.run, "ReplaceWord", {word, format, options});
        return std::nullopt;
    }
    return "&ReplaceWord('" + single_quote_body(word) + "','" + single_quote_body(format) + "', '" +
           single_quote_body(options) + "');";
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
    auto [format, options] = split_format(d.line.substr(m.end()), quoted, variable);
    if (d.execute) {
        invoke_texts(d.run, "Replace", {self, that, format, options});
        return std::nullopt;
    }
    // Quotes in the texts are escaped so that a block's Perl stays whole ("it's").
    return "&Replace('" + single_quote_body(self) + "', '" + single_quote_body(that) + "', '" +
           single_quote_body(format) + "', '" + single_quote_body(options) + "');";
}

}  // namespace fdc
