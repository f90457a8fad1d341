// The rewrite steps of the assignment translator and mathFixAssignment.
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
                              : expression_perl(run, right, execute);
    return store_assignment(
        run, {name, target_of(name), std::move(perl.text), perl.reads, perl.uses_accessor, perl.uses_table}, execute);
}

std::string mathFixAssignment(std::string_view rightSide) {
    static const Pattern list(R"(\s*(min|max|sum|fmod|remainder|hypot|pow)\s*\((.+)\)\s*)");
    static const Pattern comma(R"(\s*,\s*)");
    static const Pattern single[] = {
        Pattern(R"(\s*(atanh|atan|tanh|tan|acoth|acot|coth|cot)\s*\((.+)\)\s*)"),
        Pattern(R"(\s*(asinh|asin|sinh|acosh|acos|cosh)\s*\((.+)\)\s*)"),
        Pattern(R"(\s*(asech|asec|sech|sec|acsch|acsc|csch|csc)\s*\((.+)\)\s*)"),
        Pattern(R"(\s*(log10|round|srandom|random|double|trunc|floor|ceil)\s*\((.+)\)\s*)"),
    };
    std::string right = trim(rightSide);
    // The call runs from the function's name to the ")" that closes group 2.
    auto rewrite = [&](const Match& m, std::string args) {
        std::erase(args, '"');
        std::string call = "&" + g(m, 1) + "(" + args + ")";
        right.replace(m.start(1), m.end(2) + 1 - m.start(1), call);
    };
    if (Match m = list.match(right)) {
        std::string args = comma.replace_all(trim(m.group(2)), [](const Match&) { return std::string(","); });
        rewrite(m, args);
        std::replace(right.begin(), right.end(), ' ', ',');
        return right;
    }
    for (const Pattern& p : single) {
        if (Match m = p.match(right)) {
            rewrite(m, trim(m.group(2)));
            return right;
        }
    }
    return right;
}

}  // namespace fdc
