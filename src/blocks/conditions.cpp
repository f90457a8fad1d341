// Heads of `if`, `elsif`, `while` and `for` blocks: conditions with query calls, word counts,
// element comparisons and position variables turned into calls; the Perl `for` head.
#include <string>

#include "blocks/translator.hpp"
#include "embed/pattern.hpp"

namespace fdc {
namespace {

std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

// Double quotes and every "()" removed: the argument text of QueryFunction.
std::string query_argument(std::string text) {
    std::erase(text, '"');
    for (std::size_t at; (at = text.find("()")) != std::string::npos;) text.erase(at, 2);
    return text;
}

struct PositionName {
    Pattern pattern;
    const char* name;
};

// The first "$" + name of a position variable (also in the table form) becomes a call.
std::string position_calls(std::string text, std::initializer_list<const char*> names) {
    static const PositionName positions[] = {
        {Pattern(R"((\$)(main::_g_FdcVars\{)?Current_Position(\})?)"), "Current_Position"},
        {Pattern(R"((\$)(main::_g_FdcVars\{)?Line_Start(\})?)"), "Line_Start"},
        {Pattern(R"((\$)(main::_g_FdcVars\{)?Line_End(\})?)"), "Line_End"},
        {Pattern(R"((\$)(main::_g_FdcVars\{)?File_End(\})?)"), "File_End"},
    };
    for (const PositionName& p : positions) {
        for (const char* wanted : names) {
            if (std::string_view(wanted) != p.name) continue;
            text = p.pattern.replace_first(
                text, [&](const Match&) { return "\n&SVGet('" + std::string(p.name) + "')"; });
        }
    }
    return text;
}

std::string query_call(std::string condition) {
    static const Pattern query(R"(\s*(Query[^)]+\))\s*)");
    static const Pattern call(R"(\s*(Query[^)]+)\)\s*)");
    static const Pattern tails[] = {Pattern(R"((==\s*.+))"), Pattern(R"((!=\s*.+))"), Pattern(R"((<\s*.+))"),
                                    Pattern(R"((>\s*.+))")};
    Match q = query.match(condition);
    if (!q) return condition;
    std::string text = g(q, 1);
    std::string tail;
    for (const Pattern& t : tails) {
        if (Match m = t.match(text)) {
            tail = g(m, 1);
            text.erase(m.start(1));
            break;
        }
    }
    text = query_argument(text);
    condition = call.replace_first(condition, [&](const Match&) { return "\n&QueryFunction('" + text + "')"; });
    return condition + " " + tail;
}

std::string element_by_word(const std::string& condition) {
    static const Pattern comparisons[] = {
        Pattern(R"((\$\w+\[.*\])\s*(ne)\s*(.+))"), Pattern(R"((\$\w+\[.*\])\s*(gt)\s*(.+))"),
        Pattern(R"((\$\w+\[.*\])\s*(lt)\s*(.+))"), Pattern(R"((\$\w+\[.*\])\s*(eq)\s*(.+))"),
        Pattern(R"((\$\w+\[.*\])\s*(le)\s*(.+))"), Pattern(R"((\$\w+\[.*\])\s*(ge)\s*(.+))"),
    };
    static const Pattern element(R"((\$\w+\[.*\]))");
    for (const Pattern& c : comparisons) {
        Match m = c.match(condition);
        if (!m) continue;
        std::string operand = g(m, 3);
        if (Match e = element.match(operand)) operand = "&ArrayGet('" + g(e, 1) + "')";
        return "&ArrayGet('" + g(m, 1) + "') " + g(m, 2) + " " + operand + " ";
    }
    return condition;
}

}  // namespace

std::string rewrite_condition(std::string_view written) {
    static const Pattern word_count(R"(\s*WordCount(.+)\s*)");
    std::string condition = query_call(std::string(written));
    if (word_count.test(condition)) {
        condition.replace(condition.find("WordCount"), 9, "\n&wordCount");
    }
    condition = element_by_word(condition);
    condition = position_calls(condition, {"Current_Position", "Line_Start", "Line_End", "File_End"});
    return trim_left(condition);
}

std::string Modify(std::string_view str) {
    static const Pattern query(R"(^\s*(Query[^)]+\))\s*$)");
    static const Pattern number(R"(^([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?$)");
    static const Pattern quoted(R"(^".*"$)");
    std::string operand = trim_both(str);
    if (Match q = query.match(operand)) return trim_right("&QueryFunction('" + query_argument(g(q, 1)) + "')");
    if (!number.test(operand) && !quoted.test(operand) && operand.find('$') == std::string::npos) {
        operand = "$" + operand;
    }
    return trim_right(position_calls(operand, {"Line_Start", "Line_End"}));
}

namespace {

// Items joined by "," and one blank: "a, b".
std::string join_items(const std::vector<std::string>& items) { return join(items, ", "); }

std::string for_initialisation(const std::string& field) {
    static const Pattern open(R"(^\s*\(\s*(.+)\s*)");
    static const Pattern comma(",");
    static const Pattern assignment(R"(\s*(.+)\s*(=)\s*(.+)\s*)");
    static const Pattern bare_open(R"(^\s*\(\s*)");
    // An empty initialisation ("(; ...") loses its "(" all the same.
    Match m = open.match(field);
    std::string rest = m ? g(m, 1) : bare_open.replace_first(field, [](const Match&) { return std::string(); });
    std::vector<std::string> items;
    for (const std::string& item : perl_split(comma, rest)) {
        Match a = assignment.match(item);
        items.push_back(a ? Modify(a.group(1)) + "=" + Modify(a.group(3)) : Modify(item));
    }
    return join_items(items) + ";";
}

std::string for_condition(const std::string& field) {
    static const Pattern comma(",");
    static const Pattern symbolic(R"(<=|>=|<|>|==|!=|=|&&|\|\||!|\+|\-|\/|\*|\.)");
    static const Pattern word(R"(lt|le|gt|ge|eq|ne|and|or|not)");
    std::vector<std::string> items;
    for (const std::string& item : perl_split(comma, field)) {
        const Pattern& operators = symbolic.test(item) ? symbolic : word;
        std::vector<std::string> fields = perl_split(operators, item);
        Match op = operators.match(item);
        std::string left = Modify(fields.empty() ? std::string() : fields.front());
        std::string right = fields.size() >= 2 ? Modify(fields.back()) : std::string();
        items.push_back(left + " " + std::string(op ? op.group(0) : "") + " " + right);
    }
    return join_items(items) + ";";
}

std::string for_step(const std::string& field) {
    static const Pattern close(R"(\s*(.+)\s*\)\s*$)");
    static const Pattern comma(",");
    static const Pattern word(R"((\w+))");
    static const Pattern bare_close(R"(\s*\)\s*$)");
    // An empty step ("; )") loses its ")" all the same.
    Match m = close.match(field);
    std::string rest = m ? g(m, 1) : bare_close.replace_first(field, [](const Match&) { return std::string(); });
    std::vector<std::string> items;
    for (const std::string& item : perl_split(comma, rest)) {
        Match w = word.match(item);
        items.push_back(w ? Modify(w.group(1)) + item.substr(w.end(1)) : item);
    }
    return join_items(items);
}

}  // namespace

std::string For(std::string_view forArgs) {
    static const Pattern separator(R"(\s*;\s*)");
    std::vector<std::string> fields = perl_split(separator, forArgs);
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    std::string condition = for_condition(fields[1]);
    condition = position_calls(condition, {"Current_Position", "Line_Start", "Line_End", "File_End"});
    return "for (" + for_initialisation(fields[0]) + condition + for_step(fields[2]) + ")";
}

}  // namespace fdc
