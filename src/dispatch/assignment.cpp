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
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

using TK = Token::Kind;

bool is_call_word(const LexedLine& line, std::size_t i) { return line[i].kind == TK::Word && line.view(i) == "call"; }

// "call" as a word of its own, outside quoted texts, becomes "&" and takes the white space
// after it; beside an "&" of the user's ("call &f(2)", "&call f(2)") it adds none.
std::string rewrite_calls(const LexedLine& line, Span range) {
    std::string out;
    for (std::size_t i = range.first; i < range.last; ++i) {
        if (is_call_word(line, i)) {
            std::size_t next = i + 1;
            if (next < range.last && line[next].kind == TK::Space) ++next;
            const bool ampersand_after = next < range.last && line.view(next) == "&";
            const bool ampersand_before = i > range.first && line.view(i - 1) == "&";
            if (!ampersand_after && !ampersand_before) out += '&';
            if (i + 1 < range.last && line[i + 1].kind == TK::Space) ++i;
        } else {
            out.append(line.view(i));
        }
    }
    return out;
}

// The variable or element that the target names: "$x" for x or $x, "a[1]" for a[1] or
// a [1], the subscripts up to the last "]". `name`: the target's text without its "$". Read
// by its characters: the lexer takes "q[1]" for a quoted form, where a target is an element.
std::string target_of(std::string_view name) {
    const std::string_view text = after_space(name);
    std::size_t w = 0;
    while (w < text.size() && is_word_char(text[w])) ++w;
    if (w == 0) return "$" + std::string(name);
    const std::string word(text.substr(0, w));
    std::size_t open = w;
    while (open < text.size() && is_perl_space(text[open])) ++open;
    // The subscripts end at the last "]" before a line end.
    const std::string_view upto = text.substr(0, text.find('\n', open));
    const std::size_t close = upto.rfind(']');
    if (text.size() == name.size() && open < upto.size() && upto[open] == '[' && close != std::string_view::npos &&
        close >= open + 2) {
        return word + std::string(upto.substr(open, close + 1 - open));
    }
    return "$" + word;
}

// The target is stored as an element when "[" follows its word at once and it ends in "]"
// with something between.
bool written_as_element(std::string_view name) {
    const std::string_view text = after_space(name);
    std::size_t w = 0;
    while (w < text.size() && is_word_char(text[w])) ++w;
    return w > 0 && text.size() >= w + 3 && text[w] == '[' && text.back() == ']';
}

// The assignment of tokens `target` of `left` and `right` of `written`, both trimmed.
std::optional<std::string> assign(Run& run, const LexedLine& left, Span target, const LexedLine& written,
                                  Span all, bool execute) {
    std::string_view name = left.span(target.first, target.last);
    if (!name.empty() && name.front() == '$') name.remove_prefix(1);
    const std::string right(written.span(all.first, all.last));
    if (is_unassignable(run.reserved_names, std::string(name))) {
        ReturnFatal(run, kStopAlways, 197, run.options.fdc_file.value_or(""), right, std::string(name));
        return std::nullopt;
    }
    WrittenRightSide side{written, all, classify_right_side(written, all), glues_as_written(written, all),
                          right.size() >= 2 && right.front() == '[' && right.back() == ']', {}};
    ExpressionPerl perl;
    // A lone call is capped as the whole right side, its parentheses around it counted.
    if (side.kind == RightSideClass::Query || side.kind == RightSideClass::WordCount) {
        check_nesting(run, written, {all.first, all.last});
    }
    if (side.kind == RightSideClass::Query) {
        const Span call = lone_call(written, all);
        perl = {call_arguments_perl(run, written, {call.first, call.last}, execute), true};
    } else if (side.kind == RightSideClass::WordCount) {
        // The argument between the call's parentheses.
        std::size_t open = all.first + 1;
        while (written[open].kind == TK::Space) ++open;
        side.argument = call_arguments_perl(run, written, {open + 1, static_cast<std::size_t>(written[open].pair)},
                                            execute);
        perl = {right, true};
    } else {
        perl = expression_perl(run, written, {all.first, all.last}, execute, !side.glued);
    }
    return store_assignment(
        run, {std::string(name), target_of(name), std::move(perl.text), perl.reads, perl.uses_accessor,
              perl.uses_table, written_as_element(name)},
        side, execute);
}

// The right side read on the tokens it was lexed with; only "call" words make a new text of
// it, lexed once.
std::optional<std::string> assign_right(Run& run, const LexedLine& left, Span target, const LexedLine& line,
                                        Span right, bool execute) {
    target = trim_span(left, target);
    right = trim_span(line, right);
    for (std::size_t i = right.first; i < right.last; ++i) {
        if (!is_call_word(line, i)) continue;
        const std::string rewritten = trim(rewrite_calls(line, right));
        const LexedLine written(rewritten);
        return assign(run, left, target, written, {0, written.size()}, execute);
    }
    return assign(run, left, target, line, right, execute);
}

}  // namespace

std::optional<std::string> FoundAssignment(Run& run, const LexedLine& line, Span target, Span right,
                                           bool execute) {
    return assign_right(run, line, target, line, right, execute);
}

std::optional<std::string> FoundAssignment(Run& run, std::string_view leftSide, std::string_view rightSide,
                                           bool execute) {
    const LexedLine left(leftSide);
    const LexedLine right(rightSide);
    return assign_right(run, left, {0, left.size()}, right, {0, right.size()}, execute);
}

}  // namespace fdc
