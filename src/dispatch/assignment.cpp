// The rewrite steps of the assignment translator: the name, the "call" word, the reserved-name
// check and the right side as Perl.
#include "dispatch/assignment.hpp"

#include <algorithm>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"
#include "base/statement_parser.hpp"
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
// after it; beside an "&" of the user's ("call &f(2)", "&call f(2)") it adds none.
std::string rewrite_calls(std::string_view right) {
    if (right.find("call") == std::string_view::npos) return std::string(right);
    const LexedLine line(right);
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i].kind == Token::Kind::Word && line.view(i) == "call") {
            std::size_t next = i + 1;
            if (next < line.size() && line[next].kind == Token::Kind::Space) ++next;
            const bool ampersand_after = next < line.size() && line.view(next) == "&";
            const bool ampersand_before = i > 0 && line.view(i - 1) == "&";
            if (!ampersand_after && !ampersand_before) out += '&';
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
    std::string name = trim(leftSide);
    if (!name.empty() && name.front() == '$') name.erase(0, 1);

    const std::string right = trim(rewrite_calls(rightSide));
    if (is_unassignable(run.reserved_names, name)) {
        ReturnFatal(run, kStopAlways, 197, run.options.fdc_file.value_or(""), right, name);
        return std::nullopt;
    }
    // The class is read from the right side's tokens, lexed once here.
    const LexedLine written(right);
    const Span all{0, written.size()};
    WrittenRightSide side{written, classify_right_side(written, all), glues_as_written(written),
                          right.size() >= 2 && right.front() == '[' && right.back() == ']', {}};
    ExpressionPerl perl;
    if (side.kind == RightSideClass::Query) {
        const Span call = lone_call(written, all);
        perl = {call_arguments_perl(run, written, {call.first, call.last}, execute), true};
    } else if (side.kind == RightSideClass::WordCount) {
        // The argument between the call's parentheses.
        std::size_t open = 1;
        while (written[open].kind == Token::Kind::Space) ++open;
        side.argument = call_arguments_perl(run, written, {open + 1, static_cast<std::size_t>(written[open].pair)},
                                            execute);
        perl = {right, true};
    } else {
        perl = expression_perl(run, written, execute, !side.glued);
    }
    return store_assignment(
        run, {name, target_of(name), std::move(perl.text), perl.reads, perl.uses_accessor, perl.uses_table}, side,
        execute);
}

}  // namespace fdc
