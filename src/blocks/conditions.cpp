// Heads of `if`, `elsif`, `while` and `for` blocks: conditions with query calls, word counts,
// element comparisons and position variables turned into calls in place; the Perl `for` head,
// whose bare names are variables. Both read the tokens of the line they stand on.
#include <algorithm>
#include <string>

#include "base/fdc_lexer.hpp"
#include "blocks/translator.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/expression_scan.hpp"

namespace fdc {
namespace {

using TK = Token::Kind;

// The items of one field of a for head, cut at the commas outside calls and brackets.
std::vector<TokenRange> for_items(const LexedLine& line, TokenRange field) {
    std::vector<TokenRange> items;
    for (const TokenRange& item : split_commas(line, field)) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

// The "=" of an assignment item: the first one outside quoted texts, never one of "==".
std::size_t assignment_sign(const LexedLine& line, TokenRange item) {
    for (std::size_t i = item.first; i < item.last; ++i) {
        if (is_token(line, i, TK::Operator, "=")) return i;
    }
    return item.last;
}

// The first field loses the "(" that opens the head, the last one the ")" that closes it,
// with the white space beside them.
std::string for_initialisation(Run& run, const LexedLine& line, TokenRange field) {
    if (!field.empty() && is_token(line, field.first, TK::Open, "(")) field = trim_span(line, {field.first + 1, field.last});
    std::vector<std::string> items;
    for (const TokenRange& item : for_items(line, field)) {
        const std::size_t sign = assignment_sign(line, item);
        const TokenRange left{item.first, sign};
        const TokenRange right{sign + 1, item.last};
        const bool assigns = sign < item.last && !trim_span(line, left).empty() && !trim_span(line, right).empty();
        items.push_back(assigns ? for_item_perl(run, line, left) + "=" + for_item_perl(run, line, right)
                                : for_item_perl(run, line, item));
    }
    return join(items, ", ") + ";";
}

std::string for_condition(Run& run, const LexedLine& line, TokenRange field) {
    std::vector<std::string> items;
    for (const TokenRange& item : for_items(line, field)) items.push_back(for_item_perl(run, line, item));
    return join(items, ", ") + ";";
}

std::string step_items(Run& run, const LexedLine& line, TokenRange field) {
    std::vector<std::string> items;
    for (const TokenRange& item : for_items(line, field)) items.push_back(for_item_perl(run, line, item));
    return join(items, ", ");
}

std::string for_step(Run& run, const LexedLine& line, TokenRange field) {
    if (field.empty()) return "";
    if (is_token(line, field.last - 1, TK::Close, ")")) return step_items(run, line, trim_span(line, {field.first, field.last - 1}));
    const std::string_view text = line.span(field.first, field.last);
    if (text.back() != ')') return step_items(run, line, field);
    // A quote-like form that ends a field past the third ("q(x)") loses its ")" all the same;
    // what is left of it is read again.
    const std::string rest = trim_right(text.substr(0, text.size() - 1));
    const LexedLine again(rest);
    return step_items(run, again, {0, again.size()});
}

}  // namespace

std::string rewrite_condition(Run& run, const LexedLine& line, Span condition) {
    return trim_left(condition_perl(run, line, condition));
}

std::string rewrite_condition(Run& run, std::string_view written) {
    const LexedLine line(written);
    return rewrite_condition(run, line, {0, line.size()});
}

std::string For(Run& run, const LexedLine& line, Span head) {
    // The fields cut at the ";" outside quoted texts; empty fields at the end go.
    std::vector<TokenRange> fields;
    std::size_t from = head.first;
    for (std::size_t i = head.first; i <= head.last; ++i) {
        if (i < head.last && !is_token(line, i, TK::Operator, ";")) continue;
        fields.push_back({from, i});
        from = i + 1;
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    for (TokenRange& field : fields) field = trim_span(line, field);
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    return "for (" + for_initialisation(run, line, fields[0]) + for_condition(run, line, fields[1]) +
           for_step(run, line, fields[2]) + ")";
}

std::string For(Run& run, std::string_view forArgs) {
    const LexedLine line(forArgs);
    return For(run, line, {0, line.size()});
}

}  // namespace fdc
