// Include lines: their argument and file names, and the files the prepared lines name.
#include "startup/include_files.hpp"

#include <sys/stat.h>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "run/run.hpp"

namespace fdc {

std::optional<std::string_view> include_argument(std::string_view line) {
    static const LazyPattern include(R"(^\s*include\b\s*(.+))");
    // The pattern runs only on a line whose first word begins with the keyword.
    if (!after_space(line).starts_with("include")) return std::nullopt;
    Match m = include.match(line);
    if (!m) return std::nullopt;
    return m.group(1);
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
