// Heads of `if`, `elsif`, `while` and `for` blocks: conditions with query calls, word counts,
// element comparisons and position variables turned into calls in place; the Perl `for` head,
// whose bare names are variables.
#include <string>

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

std::string for_initialisation(Run& run, const std::string& field) {
    static const Pattern open(R"(^\s*\(\s*)");
    static const Pattern assignment(R"(\s*(.+)\s*(=)\s*(.+)\s*)");
    const std::string rest = open.replace_first(field, [](const Match&) { return std::string(); });
    std::vector<std::string> items;
    for (const std::string& item : for_items(rest)) {
        Match a = assignment.match(item);
        items.push_back(a ? for_item_perl(run, a.group(1)) + "=" + for_item_perl(run, a.group(3))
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
    static const Pattern separator(R"(\s*;\s*)");
    std::vector<std::string> fields = perl_split(separator, forArgs);
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    return "for (" + for_initialisation(run, fields[0]) + for_condition(run, fields[1]) +
           for_step(run, fields[2]) + ")";
}

}  // namespace fdc
