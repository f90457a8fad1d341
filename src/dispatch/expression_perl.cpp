// The Perl text of an FDC expression: one pass over the scanned parts, calls and element
// references translated with their own arguments and subscripts.
#include "dispatch/expression_perl.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/line_text.hpp"
#include "dispatch/evaluation.hpp"
#include "dispatch/expression_scan.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

using Kind = ExprPart::Kind;

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_list_function(std::string_view name) { return one_of(name, {"min", "max", "sum"}); }

bool is_pair_function(std::string_view name) { return one_of(name, {"fmod", "remainder", "hypot", "pow"}); }

bool is_single_function(std::string_view name) {
    return one_of(name, {"atanh", "atan", "tanh", "tan", "acoth", "acot", "coth", "cot", "asinh", "asin",
                         "sinh", "acosh", "acos", "cosh", "asech", "asec", "sech", "sec", "acsch", "acsc",
                         "csch", "csc", "log10", "round", "srandom", "random", "double", "trunc", "floor",
                         "ceil"});
}

bool is_word_operator(std::string_view word) {
    return one_of(word, {"lt", "le", "gt", "ge", "eq", "ne", "cmp", "and", "or", "not", "xor", "x"});
}

bool is_comparison_word(std::string_view word) { return one_of(word, {"lt", "le", "gt", "ge", "eq", "ne"}); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }


// The content of a text that is one double-quoted part, else the text as it stands: the
// functions take "2.5" as 2.5.
std::string without_quotes(const std::string& argument) {
    const std::vector<ExprPart> parts = scan_expression(argument);
    if (parts.size() == 1 && parts[0].kind == Kind::Quoted && parts[0].text.front() == '"') {
        return parts[0].text.substr(1, parts[0].text.size() - 2);
    }
    return argument;
}

// "Query..." with its argument, double quotes and every "()" removed: QueryFunction's text.
std::string query_text(const ExprPart& call) {
    std::string text = call.name + "(" + call.arguments + ")";
    std::erase(text, '"');
    for (std::size_t at; (at = text.find("()")) != std::string::npos;) text.erase(at, 2);
    return text;
}

// The word that a text begins or ends with, past white space.
std::string_view first_word(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_perl_space(text[i])) ++i;
    std::size_t e = i;
    while (e < text.size() && is_word_char(text[e])) ++e;
    return text.substr(i, e - i);
}

std::string_view last_word(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && is_perl_space(text[e - 1])) --e;
    std::size_t i = e;
    while (i > 0 && is_word_char(text[i - 1])) --i;
    return text.substr(i, e - i);
}

std::string join(const std::vector<std::string>& items, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += between;
        out += items[i];
    }
    return out;
}

enum class Style {
    Assignment,    // the right side of an assignment
    CallArgument,  // the argument of a query or WordCount call that keeps its own text
    Condition,     // the condition of an if, elsif or while head
    ForHead,       // an item of a for head: bare names are variables too
};

class Generator {
public:
    Generator(Run& run, Style style, bool execute = false, bool read_through_svget = false)
        : run_(run), style_(style), execute_(execute), read_through_svget_(read_through_svget) {}

    std::string text(std::string_view expression) {
        const std::vector<ExprPart> parts = scan_expression(expression);
        std::string out;
        bool after_query = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string piece = part(parts, i);
            // In a condition a query call takes the white space around it.
            const bool query = style_ == Style::Condition && parts[i].kind == Kind::Call &&
                               parts[i].name.starts_with("Query");
            if (query) out = trim_right(out);
            if (after_query) piece = trim_left(piece);
            out += piece;
            after_query = query;
        }
        return out;
    }

    bool reads() const { return reads_; }
    bool converted() const { return converted_; }

private:
    Run& run_;
    Style style_;
    bool execute_;
    bool read_through_svget_;  // translate mode: variables read through SVGet
    bool reads_ = false;
    bool converted_ = false;   // a query call or an element comparison was converted
    std::array<bool, 4> position_seen_{};

    bool in_head() const { return style_ == Style::Condition || style_ == Style::ForHead; }

    std::string part(const std::vector<ExprPart>& parts, std::size_t i) {
        const ExprPart& p = parts[i];
        switch (p.kind) {
            case Kind::Text:
                return style_ == Style::ForHead ? bare_names(p.text) : p.text;
            case Kind::Quoted:
                return p.text;
            case Kind::Variable:
                return variable(p.name);
            case Kind::Element:
                return element(parts, i);
            case Kind::Call:
                return call(p);
        }
        return p.text;
    }

    // A for head names its variables without "$": every bare word that is not a number or an
    // operator becomes a "$" name.
    static std::string bare_names(std::string_view text) {
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            if (!is_word_char(text[i])) {
                out += text[i++];
                continue;
            }
            std::size_t e = i;
            while (e < text.size() && is_word_char(text[e])) ++e;
            const std::string_view word = text.substr(i, e - i);
            const bool number = is_digit(word.front()) || (i > 0 && text[i - 1] == '.');
            if (!number && !is_word_operator(word)) out += '$';
            out.append(word);
            i = e;
        }
        return out;
    }

    std::string variable(const std::string& name) {
        reads_ = true;
        if (style_ == Style::CallArgument) return execute_ ? table_entry(name) : "$" + name;
        if (is_position_variable(name)) return position(name);
        if (in_head()) return "$" + name;
        if (name == "_g_TimeIt_") return "&SVGet('_g_TimeIt_')";
        if (execute_) return table_entry(name);
        return read_through_svget_ ? "&SVGet('" + name + "')" : "$main::_g_FdcVars{" + name + "}";
    }

    // Read through SVGet, which works the value out when the text runs; in a head only the
    // first mention of each, as the later ones read the value that the first stored.
    std::string position(const std::string& name) {
        static constexpr std::array<std::string_view, 4> names = {"Current_Position", "Line_Start", "Line_End",
                                                                  "File_End"};
        const std::size_t k = std::find(names.begin(), names.end(), name) - names.begin();
        if (in_head() && position_seen_[k]) return "$" + name;
        position_seen_[k] = true;
        return "\n&SVGet('" + name + "')";
    }

    std::string table_entry(const std::string& name) {
        if (shared::var_defined(name)) return "$main::_g_FdcVars{" + name + "}";
        ReturnFatal(run_, kStopIfNoReturn, 130, name);
        return "0";
    }

    // A subscript as ArrayGet resolves it when the text runs: a number, or a "$" name.
    static std::string subscript(const std::string& written) {
        static const Pattern word(R"(^\w+$)");
        std::string text = trim_both(written);
        if (!text.empty() && text.front() == '$') text.erase(0, 1);
        if (word.test(text) && !std::all_of(text.begin(), text.end(), is_digit)) return "$" + text;
        return single_quote_body(text);
    }

    static bool has_bare_subscript(const ExprPart& p) {
        return std::any_of(p.subscripts.begin(), p.subscripts.end(), [](const std::string& s) {
            const std::string t = trim_both(s);
            return !t.empty() && t.front() != '$' && !std::all_of(t.begin(), t.end(), is_digit);
        });
    }

    std::string element(const std::vector<ExprPart>& parts, std::size_t i) {
        const ExprPart& p = parts[i];
        reads_ = true;
        if (in_head()) {
            // Perl reads "$a[2] == 1" from the table itself; an element compared as text, one
            // without "$" and one with a bare-name subscript are read through ArrayGet.
            const bool compared = (i > 0 && parts[i - 1].kind == Kind::Text &&
                                   is_comparison_word(last_word(parts[i - 1].text))) ||
                                  (i + 1 < parts.size() && parts[i + 1].kind == Kind::Text &&
                                   is_comparison_word(first_word(parts[i + 1].text)));
            if (!compared && p.dollar && !has_bare_subscript(p)) return p.text;
            if (compared) converted_ = true;
            return "&ArrayGet('" + single_quote_body(p.text) + "')";
        }
        std::string reference = p.name;
        for (const std::string& s : p.subscripts) reference += "[" + subscript(s) + "]";
        // Inside a query call, whose text ends at its first ")", the call takes no parentheses.
        return style_ == Style::CallArgument ? "ArrayGet '" + reference + "'" : "&ArrayGet('" + reference + "')";
    }

    std::string call(const ExprPart& p) {
        const std::string head = p.text.substr(0, p.text.find('(') + 1);
        if (style_ == Style::CallArgument) return head + text(p.arguments) + ")";
        if (p.name.starts_with("Query")) {
            reads_ = converted_ = true;
            const std::string call = "&QueryFunction('" + single_quote_body(query_text(p)) + "')";
            return style_ == Style::Condition ? "\n" + call : call;
        }
        if (p.name == "WordCount" && in_head()) return "\n&wordCount(" + text(p.arguments) + ")";
        if (is_list_function(p.name)) return list_call(p);
        reads_ = true;
        if (p.name == "WordCount") return "&wordCount('" + single_quote_body(trim_both(p.arguments)) + "')";
        if (is_pair_function(p.name) || is_single_function(p.name) || p.name == "atan2") {
            std::vector<std::string> items;
            for (const std::string& a : split_call_arguments(p.arguments)) {
                items.push_back(text(is_single_function(p.name) ? without_quotes(a) : a));
            }
            return (p.name == "atan2" ? "atan2(" : "&" + p.name + "(") + join(items, ",") + ")";
        }
        return head + text(p.arguments) + ")";
    }

    // min, max and sum resolve their arguments themselves: a variable goes by name, a plain
    // value as it stands, anything else as a reference to its value, which they take as a
    // value and never as text to evaluate.
    std::string list_call(const ExprPart& p) {
        reads_ = true;
        std::vector<std::string> items;
        for (const std::string& written : split_call_arguments(p.arguments)) {
            const std::string argument = without_quotes(written);
            const std::vector<ExprPart> parts = scan_expression(argument);
            if (parts.size() == 1 && parts[0].kind == Kind::Variable) {
                const std::string& name = parts[0].name;
                if (execute_ && !SVGet(run_, name).defined()) {
                    ReturnFatal(run_, kStopIfNoReturn, 130, name);
                    continue;  // left out, with its comma
                }
                items.push_back("'$" + name + "'");
            } else if (style_ == Style::ForHead && bare_names(argument) != argument && is_plain_value(argument)) {
                items.push_back("'$" + argument + "'");  // a bare name in a for head
            } else if (is_plain_value(argument)) {
                items.push_back(argument);
            } else {
                items.push_back("\\scalar(" + text(argument) + ")");
            }
        }
        return "&" + p.name + "(" + join(items, ",") + ")";
    }
};

}  // namespace

bool is_position_variable(std::string_view name) {
    return one_of(name, {"Current_Position", "Line_Start", "Line_End", "File_End"});
}

ExpressionPerl expression_perl(Run& run, std::string_view expression, bool execute) {
    Generator first(run, Style::Assignment, execute);
    std::string text = first.text(expression);
    // A text that reads neither elements nor calls of SVGet reads its variables through
    // SVGet too, so that a missing one is reported when the text runs.
    if (!execute && !contains(text, "ArrayGet") && !contains(text, "SVGet")) {
        text = Generator(run, Style::Assignment, execute, true).text(expression);
    }
    return {std::move(text), first.reads()};
}

std::string arguments_perl(Run& run, std::string_view arguments) {
    return Generator(run, Style::Assignment).text(arguments);
}

std::string call_arguments_perl(Run& run, std::string_view call, bool execute) {
    return Generator(run, Style::CallArgument, execute).text(call);
}

std::string condition_perl(Run& run, std::string_view condition) {
    Generator generator(run, Style::Condition);
    std::string text = generator.text(condition);
    // A converted comparison or query call is followed by one blank.
    if (generator.converted()) text = trim_right(text) + " ";
    return text;
}

std::string for_item_perl(Run& run, std::string_view item) {
    return Generator(run, Style::ForHead).text(trim_both(item));
}

}  // namespace fdc
