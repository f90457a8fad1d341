// Include files: each named file is cut into brace-balanced groups, and each group is
// translated like a subroutine definition and evaluated when the include line is reached.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "base/text_lines.hpp"
#include "blocks/blocks.hpp"
#include "blocks/subroutine_lines.hpp"
#include "blocks/translator.hpp"
#include "dispatch/evaluation.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "startup/include_files.hpp"

namespace fdc {
namespace {

void define_group(Run& run, const std::string& file, std::vector<std::string>& group) {
    const LexedLine first(group.front());
    if (std::optional<SubroutineHead> head = subroutine_head(first, {0, first.size()})) {
        run.loop.defined_subroutines.push_back(head->name);
    }
    EvalCheck(run, join(SubCmd(run, file, group), "\n"));
    run.loop.held_loop_text.clear();
    group.clear();
}

}  // namespace

void includeSub(Run& run, std::string_view argument) {
    static const Pattern passed_over(R"(^\s*$|^\s*#)");
    long long count = run.loop.line_number;
    for (const std::string& name : include_file_names(argument)) {
        if (!run.client_link.connected) ++count;
        std::ifstream in(name, std::ios::binary);
        if (name.empty() || !in) OpenFailed(run, name, false);
        if (struct stat st {}; ::stat(name.c_str(), &st) == 0) run.outcome.included_files.push_back({st.st_dev, st.st_ino});
        // The lines end as the FDC file's do: LF, CR LF or a lone CR. A file that opens but
        // cannot be read (a folder) has no lines.
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const TextLines lines = TextLines::split(std::move(bytes).str());
        std::vector<std::string> group;
        long long depth = 0;
        for (std::string_view read : lines) {
            std::string line(TextLines::without_end(read));
            if (passed_over.test(line)) continue;
            for (std::size_t at; (at = line.find("elseif")) != std::string::npos;) line.replace(at, 6, "elsif");
            const BraceCount braces = braces_outside_quotes(line);
            depth = std::max(0LL, depth + braces.opens - braces.closes);
            if (depth > kMaxNesting) {
                record_message(ReturnSet(run, 198, "Blocks nested deeper than " + std::to_string(kMaxNesting) +
                                                       " levels at the line of " + name + ": " + line));
                Output(run, kEndNormal);
            }
            group.push_back(line + "\n");
            if (depth > 0) continue;
            if (run.client_link.connected) ++count;
            define_group(run, name, group);
        }
    }
    run.loop.line_number = count;
}

}  // namespace fdc
