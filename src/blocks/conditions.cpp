// Heads of `if`, `elsif`, `while` and `for` blocks: conditions with query calls, word counts,
// element comparisons and position variables turned into calls in place; the Perl `for` head,
// whose bare names are variables.
#include <string>

#include "base/fdc_lexer.hpp"
#include "blocks/translator.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/expression_scan.hpp"
#include "embed/pattern.hpp"

namespace fdc {

std::string rewrite_condition(Run& run, std::string_view written) {
    return trim_left(condition_perl(run, written));
}

namespace {

// The items of one part of a for head, split at the commas outside calls and brackets.
std::vector<std::string> for_items(std::string_view part) {
    std::vector<std::string> items;
    for (std::string& item : split_at_commas(part)) {
        if (!trim_both(item).empty()) items.push_back(std::move(item));
    }
    return items;
}

// The "=" of an assignment item: the first one outside quoted texts, never one of "==".
std::size_t assignment_sign(std::string_view item) {
    const LexedLine line(item);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i].kind == Token::Kind::Operator && line.view(i) == "=") return line[i].begin;
    }
    return std::string_view::npos;
}

std::string for_initialisation(Run& run, const std::string& field) {
    static const Pattern open(R"(^\s*\(\s*)");
    const std::string rest = open.replace_first(field, [](const Match&) { return std::string(); });
    std::vector<std::string> items;
    for (const std::string& item : for_items(rest)) {
        const std::size_t sign = assignment_sign(item);
        const bool assigns = sign != std::string_view::npos && !trim_both(item.substr(0, sign)).empty() &&
                             !trim_both(item.substr(sign + 1)).empty();
        items.push_back(assigns ? for_item_perl(run, item.substr(0, sign)) + "=" + for_item_perl(run, item.substr(sign + 1))
                                : for_item_perl(run, item));
    }
    return join(items, ", ") + ";";
}

std::string for_condition(Run& run, const std::string& field) {
    std::vector<std::string> items;
    for (const std::string& item : for_items(field)) items.push_back(for_item_perl(run, item));
    return join(items, ", ") + ";";
}

std::string for_step(Run& run, const std::string& field) {
    static const Pattern close(R"(\s*\)\s*$)");
    const std::string rest = close.replace_first(field, [](const Match&) { return std::string(); });
    std::vector<std::string> items;
    for (const std::string& item : for_items(rest)) items.push_back(for_item_perl(run, item));
    return join(items, ", ");
}

}  // namespace

std::string For(Run& run, std::string_view forArgs) {
    // The fields split at the ";" outside quoted texts.
    std::vector<std::string> fields;
    for (std::string_view field : cut_at(forArgs, separators_outside_quotes(forArgs, ';'))) {
        fields.push_back(trim_both(field));
    }
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    return "for (" + for_initialisation(run, fields[0]) + for_condition(run, fields[1]) +
           for_step(run, fields[2]) + ")";
}

}  // namespace fdc
