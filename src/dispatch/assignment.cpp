// The rewrite steps of the assignment translator: the name, the "call" word, the reserved-name
// check and the right side as Perl.
#include "dispatch/assignment.hpp"

#include <algorithm>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"
#include "dispatch/assignment_store.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

// "call" as a word of its own, outside quoted texts, becomes "&" and takes the white space
// after it.
std::string rewrite_calls(std::string_view right) {
    if (right.find("call") == std::string_view::npos) return std::string(right);
    const LexedLine line(right);
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i].kind == Token::Kind::Word && line.view(i) == "call") {
            out += '&';
            if (i + 1 < line.size() && line[i + 1].kind == Token::Kind::Space) ++i;
        } else {
            out.append(line.view(i));
        }
    }
    return out;
}

std::string target_of(const std::string& name) {
    static const Pattern element(R"(^(\w+)\s*(\[.+\]))");
    static const Pattern plain(R"(^\s*(\w+))");
    if (Match m = element.match(name)) return g(m, 1) + g(m, 2);
    if (Match m = plain.match(name)) return "$" + g(m, 1);
    return "$" + name;
}

}  // namespace

std::optional<std::string> FoundAssignment(Run& run, std::string_view leftSide, std::string_view rightSide,
                                           bool execute) {
    static const Pattern double_call(R"(^\s*&&)");

    std::string name = trim(leftSide);
    if (!name.empty() && name.front() == '$') name.erase(0, 1);

    std::string right = trim(rewrite_calls(rightSide));
    right = double_call.replace_first(right, [](const Match&) { return std::string("&"); });
    if (is_unassignable(run.reserved_names, name)) {
        ReturnFatal(run, kStopAlways, 197, run.options.fdc_file.value_or(""), right, name);
        return std::nullopt;
    }
    // A query call on its own, and a word count, keep their text for their own classes.
    ExpressionPerl perl = is_query_call(right) || is_word_count(right)
                              ? ExpressionPerl{call_arguments_perl(run, right, execute), true}
                              : expression_perl(run, right, execute, !glues_as_written(right));
    return store_assignment(
        run, {name, target_of(name), std::move(perl.text), perl.reads, perl.uses_accessor, perl.uses_table}, execute);
}

}  // namespace fdc
