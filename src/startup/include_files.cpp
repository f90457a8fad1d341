// Include lines: their argument and file names, and the files the prepared lines name.
#include "startup/include_files.hpp"

#include <sys/stat.h>

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"
#include "base/statement_parser.hpp"
#include "embed/pattern.hpp"
#include "run/run.hpp"

namespace fdc {

std::optional<std::string_view> include_argument(const LexedLine& line) {
    const Span words = trim_span(line, {0, line.size()});
    if (words.empty() || line[words.first].kind != Token::Kind::Word || line.view(words.first) != "include") {
        return std::nullopt;
    }
    const Span rest = trim_span(line, {words.first + 1, words.last});
    if (rest.empty()) return std::nullopt;
    std::string_view argument = line.text().substr(line[rest.first].begin);
    if (argument.ends_with('\n')) argument.remove_suffix(1);
    return argument;
}

std::optional<std::string_view> include_argument(std::string_view line) {
    // Only a line whose first word begins with the keyword is lexed.
    if (!after_space(line).starts_with("include")) return std::nullopt;
    return include_argument(LexedLine(line));
}

std::vector<std::string> include_file_names(std::string_view argument) {
    static const Pattern comma(",");
    static const Pattern blank(R"(\s)");
    std::vector<std::string> names =
        perl_split(argument.find(',') != std::string_view::npos ? comma : blank, argument);
    for (std::string& name : names) {
        std::erase(name, '"');
        name = trim_both(name);
    }
    return names;
}

void note_include_files(Run& run) {
    for (std::string_view line : run.fdc_lines.prepared) {
        // The line end stays: the argument stops before it as it does on the chomped line.
        std::optional<std::string_view> argument = include_argument(line);
        if (!argument) continue;
        for (const std::string& name : include_file_names(*argument)) {
            struct stat st {};
            if (!name.empty() && ::stat(name.c_str(), &st) == 0) {
                run.outcome.included_files.push_back({st.st_dev, st.st_ino});
            }
        }
    }
}

}  // namespace fdc
