// The FDC WordCount: a running count of the words of the working file, line by line, up to
// a given line or the line before the cursor.
#include <string>

#include "embed/pattern.hpp"
#include "functions/functions.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

std::string_view without_parentheses(std::string_view arg) {
    if (!arg.empty() && arg.front() == '(') arg.remove_prefix(1);
    if (!arg.empty() && arg.back() == ')') arg.remove_suffix(1);
    return arg;
}

bool has_digit(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

// A word is a run of non-blanks followed by white space, so the last word of a last line
// without a line end is not counted.
long long words_in(std::string_view line) {
    static const Pattern word(R"(\s*\S+\s+)");
    return static_cast<long long>(word.match_all(line).size());
}

}  // namespace

Value wordCount(Run& run, std::string_view arg) {
    arg = without_parentheses(arg);
    bool to_line = !arg.empty();
    double last_line = 0;
    if (to_line) {
        Value resolved = SVGet(run, arg);
        std::string text = resolved.str();
        if (!has_digit(text)) {
            record_message(ReturnSet(run, 211, "WordCount(" + text + ")", arg, text));
            return Value();
        }
        last_line = resolved.num();
    }
    long long total = 0;
    long long counted = 0;
    const WorkFile::Pass pass(run.work_file);
    for (std::size_t i = 0; i < run.work_file.size(); ++i) {
        total += words_in(pass.line(i));
        ++counted;
        bool done = run.work_file.cursor_line() - 1 == 0 ||
                    (to_line ? static_cast<double>(counted) == last_line
                             : counted == run.work_file.cursor_line() - 1);
        if (done) return Value::integer(total);
    }
    // No line of the file is the one asked for.
    return Value();
}

namespace functions {

Value op_wordCount(Run& run, Args& a) { return wordCount(run, arg_text(a, 0)); }

}  // namespace functions
}  // namespace fdc
