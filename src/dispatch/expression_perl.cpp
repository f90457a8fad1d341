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
#include "dispatch/table_names.hpp"
#include "run/limits.hpp"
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


// The one quoted part that a range is, or null.
const ExprPart* only_quoted(const std::vector<ExprPart>& parts) {
    if (parts.size() == 1 && parts[0].kind == Kind::Quoted &&
        (parts[0].text.front() == '"' || parts[0].text.front() == '\'')) {
        return &parts[0];
    }
    return nullptr;
}

// "Query..." with its argument, double quotes and every "()" removed: QueryFunction's text.
std::string query_text(const ExprPart& call, std::string_view arguments) {
    std::string text = std::string(call.name) + "(" + std::string(arguments) + ")";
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
    Generator(Run& run, const LexedLine& line, Style style, bool execute = false, bool read_through_svget = false,
              bool interpolate = true)
        : run_(run), line_(line), style_(style), execute_(execute), read_through_svget_(read_through_svget),
          interpolate_(interpolate) {}

    std::string text(TokenRange range) {
        const std::vector<ExprPart> parts = scan_parts(line_, range);
        std::string out;
        bool after_query = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string piece = part(parts, i);
            // In a condition a query call takes the white space around it.
            const bool query = style_ == Style::Condition && parts[i].kind == Kind::Call &&
                               parts[i].name.starts_with("Query");
            if (query) {
                while (!out.empty() && is_perl_space(out.back())) out.pop_back();
            }
            if (after_query) {
                out.append(after_space(piece));
            } else {
                out += piece;
            }
            after_query = query;
        }
        return out;
    }

    bool reads() const { return reads_; }
    bool converted() const { return converted_; }
    // The text reads through SVGet or ArrayGet; it names a table entry itself.
    bool uses_accessor() const { return uses_accessor_; }
    bool uses_table() const { return uses_table_; }

private:
    Run& run_;
    const LexedLine& line_;
    Style style_;
    bool execute_;
    bool read_through_svget_;  // translate mode: variables read through SVGet
    bool interpolate_;         // double-quoted texts read FDC variables
    bool reads_ = false;
    bool converted_ = false;   // a query call or an element comparison was converted
    bool uses_accessor_ = false;
    bool uses_table_ = false;
    bool evaluated_argument_ = false;  // inside the argument of QueryPosition
    std::array<bool, 4> position_seen_{};

    bool in_head() const { return style_ == Style::Condition || style_ == Style::ForHead; }

    std::string accessor(std::string text) {
        uses_accessor_ = true;
        return text;
    }

    std::string entry(std::string_view name) {
        uses_table_ = true;
        return table_entry(name);
    }

    std::string part(const std::vector<ExprPart>& parts, std::size_t i) {
        const ExprPart& p = parts[i];
        switch (p.kind) {
            case Kind::Text:
                return style_ == Style::ForHead ? bare_names(p.text) : std::string(p.text);
            case Kind::Quoted:
                return quoted(p.text);
            case Kind::Variable:
                return variable(p.name);
            case Kind::Element:
                return element(parts, i);
            case Kind::Call:
                return call(p);
        }
        return std::string(p.text);
    }

    // Where FDC text is translated into Perl, or a right side at top level is evaluated as
    // Perl, a text that interpolates reads FDC variables (and a double-quoted one keeps its
    // "@"); texts glued at top level are stored as written.
    std::string quoted(std::string_view text) {
        if (!interpolate_ || style_ == Style::CallArgument) return std::string(text);
        bool named = false;
        std::string written = fdc_quoted_text(text, &named);
        if (named) uses_table_ = true;
        return written;
    }

    // A for head names its variables without "$": every bare word that is not a number or an
    // operator becomes a variable.
    std::string bare_names(std::string_view text) {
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
            if (!number && !is_word_operator(word)) {
                out += entry(word);
            } else {
                out.append(word);
            }
            i = e;
        }
        return out;
    }

    std::string variable(std::string_view name) {
        reads_ = true;
        // QueryPosition evaluates its argument as Perl, which reads the table: elsewhere a
        // query resolves a "$" name itself.
        if (style_ == Style::CallArgument) {
            if (execute_) return checked_entry(name);
            return evaluated_argument_ ? entry(name) : "$" + std::string(name);
        }
        if (is_position_variable(name)) return position(name);
        if (in_head()) return entry(name);
        if (name == "_g_TimeIt_") return accessor("&SVGet('_g_TimeIt_')");
        if (execute_) return checked_entry(name);
        return read_through_svget_ ? accessor("&SVGet('" + read_name(name) + "')") : entry(name);
    }

    std::string read_name(std::string_view name) const { return fdc::read_name(run_, name); }

    // Read through SVGet, which works the value out when the text runs; in a head only the
    // first mention of each, as the later ones read the value that the first stored.
    std::string position(std::string_view name) {
        static constexpr std::array<std::string_view, 4> names = {"Current_Position", "Line_Start", "Line_End",
                                                                  "File_End"};
        const std::size_t k = std::find(names.begin(), names.end(), name) - names.begin();
        if (in_head() && position_seen_[k]) return entry(name);
        position_seen_[k] = true;
        return accessor("\n&SVGet('" + read_name(name) + "')");
    }

    std::string checked_entry(std::string_view name) {
        if (shared::var_defined(name)) return entry(name);
        ReturnFatal(run_, kStopIfNoReturn, 130, std::string(name));
        return "0";
    }

    // A subscript as ArrayGet resolves it when the text runs: a number, or a "$" name.
    static std::string subscript(std::string_view written) {
        static const Pattern word(R"(^\w+$)");
        std::string text = trim_both(written);
        if (!text.empty() && text.front() == '$') text.erase(0, 1);
        if (word.test(text) && !std::all_of(text.begin(), text.end(), is_digit)) return "$" + text;
        return text;
    }

    // The reference that ArrayGet reads: the name and each subscript in brackets.
    static std::string reference(const ExprPart& p) {
        std::string out(p.name);
        for (std::string_view s : p.subscripts) out += "[" + subscript(s) + "]";
        return out;
    }

    static bool has_bare_subscript(const ExprPart& p) {
        return std::any_of(p.subscripts.begin(), p.subscripts.end(), [](std::string_view s) {
            const std::string t = trim_both(s);
            return !t.empty() && t.front() != '$' && !std::all_of(t.begin(), t.end(), is_digit);
        });
    }

    // Perl's own element access of the table entry: "$a[$i]" as written, each subscript
    // translated.
    std::string table_element(const ExprPart& p) {
        std::string out = entry(p.name);
        std::size_t from = p.tokens.first + 1;
        for (const TokenRange& s : p.subscript_tokens) {
            out.append(line_.span(from, s.first));
            out += text(s);
            from = s.last;
        }
        out.append(line_.span(from, p.tokens.last));
        return out;
    }

    bool compared_as_text(const std::vector<ExprPart>& parts, std::size_t i) const {
        return (i > 0 && parts[i - 1].kind == Kind::Text && is_comparison_word(last_word(parts[i - 1].text))) ||
               (i + 1 < parts.size() && parts[i + 1].kind == Kind::Text &&
                is_comparison_word(first_word(parts[i + 1].text)));
    }

    std::string element(const std::vector<ExprPart>& parts, std::size_t i) {
        const ExprPart& p = parts[i];
        reads_ = true;
        if (in_head()) {
            // Perl reads "$a[2] == 1" from the table itself; an element compared as text, one
            // without "$" and one with a bare-name subscript are read through ArrayGet.
            const bool compared = compared_as_text(parts, i);
            if (!compared && p.dollar && !has_bare_subscript(p)) return table_element(p);
            if (compared) converted_ = true;
            return accessor("&ArrayGet(" + perl_literal(reference(p)) + ")");
        }
        // A query or WordCount argument is read by the operation itself, which reads an
        // element by its written name as at top level and in a condition.
        if (style_ == Style::CallArgument && !evaluated_argument_) return (p.dollar ? "" : "$") + std::string(p.text);
        // Inside a query call, whose text ends at its first ")", the call takes no parentheses.
        if (style_ == Style::CallArgument) return accessor("ArrayGet " + perl_literal(reference(p)));
        return accessor("&ArrayGet(" + perl_literal(reference(p)) + ")");
    }

    std::string call(const ExprPart& p) {
        const std::string head(line_.span(p.tokens.first, p.argument_tokens.first));
        if (style_ == Style::CallArgument) {
            // QueryPosition evaluates its argument; the other calls read it by name.
            const bool was = evaluated_argument_;
            evaluated_argument_ = p.name == "QueryPosition";
            std::string out = head + text(p.argument_tokens) + ")";
            evaluated_argument_ = was;
            return out;
        }
        if (p.name.starts_with("Query")) {
            reads_ = converted_ = true;
            const std::string call = "&QueryFunction(" + perl_literal(query_text(p, query_arguments(p))) + ")";
            return style_ == Style::Condition ? "\n" + call : call;
        }
        if (p.name == "WordCount" && in_head()) return "\n&wordCount(" + text(p.argument_tokens) + ")";
        if (is_list_function(p.name)) return list_call(p);
        reads_ = true;
        if (p.name == "WordCount") return "&wordCount(" + perl_literal(trim_both(p.arguments)) + ")";
        if (is_pair_function(p.name) || is_single_function(p.name) || p.name == "atan2") {
            std::vector<std::string> items;
            for (const TokenRange& a : split_arguments(line_, p.argument_tokens)) {
                const std::vector<ExprPart> inner = scan_parts(line_, a);
                const ExprPart* q = is_single_function(p.name) ? only_quoted(inner) : nullptr;
                // A one-argument function takes "2.5" as 2.5: the quotes go.
                items.push_back(q ? std::string(q->text.substr(1, q->text.size() - 2)) : text(a));
            }
            return (p.name == "atan2" ? "atan2(" : "&" + std::string(p.name) + "(") + join(items, ",") + ")";
        }
        return head + text(p.argument_tokens) + ")";
    }

    // The argument of a query call in a condition: QueryPosition's as it evaluates it, the
    // others' as written.
    std::string query_arguments(const ExprPart& p) {
        if (p.name != "QueryPosition") return std::string(p.arguments);
        Generator argument(run_, line_, Style::CallArgument);
        argument.evaluated_argument_ = true;
        return argument.text(p.argument_tokens);
    }

    // min, max and sum resolve their arguments themselves: a variable goes by name, a plain
    // value as it stands, anything else (a quoted text included) as a reference to its value,
    // which they take as a value and never as text to evaluate.
    std::string list_call(const ExprPart& p) {
        reads_ = true;
        std::vector<std::string> items;
        for (const TokenRange& a : split_arguments(line_, p.argument_tokens)) {
            const std::vector<ExprPart> parts = scan_parts(line_, a);
            const std::string_view argument = line_.span(a.first, a.last);
            if (parts.size() == 1 && parts[0].kind == Kind::Variable) {
                const std::string name(parts[0].name);
                if (execute_ && !SVGet(run_, name).defined()) {
                    ReturnFatal(run_, kStopIfNoReturn, 130, name);
                    continue;  // left out, with its comma
                }
                items.push_back("'$" + name + "'");
            } else if (style_ == Style::ForHead && is_plain_value(argument) && !is_digit(argument.front())) {
                items.push_back("'$" + std::string(argument) + "'");  // a bare name in a for head
            } else if (is_plain_value(argument)) {
                items.push_back(std::string(argument));
            } else {
                items.push_back("\\scalar(" + text(a) + ")");
            }
        }
        return "&" + std::string(p.name) + "(" + join(items, ",") + ")";
    }
};

}  // namespace

// A text nested deeper than the cap ends the run before anything is generated from it, so
// that neither the generator nor the interpreter goes as deep as the input asks. The range
// is counted alone, as it would be on a line of its own; it lies no deeper than its line.
void check_nesting(Run& run, const LexedLine& line, TokenRange range) {
    constexpr auto cap = static_cast<std::size_t>(kMaxNesting);
    if (line.depth() <= cap || range_depth(line, range) <= cap) return;
    end_nested_too_deep(run);
}

void check_line_nesting(Run& run, const LexedLine& line) {
    if (line.depth() > static_cast<std::size_t>(kMaxNesting)) end_nested_too_deep(run);
}

void end_nested_too_deep(Run& run) {
    ReturnFatal(run, kStopForced, 198,
                "Brackets and calls nested deeper than " + std::to_string(kMaxNesting) + " levels in one FDC line");
    Output(run, kEndForced);
}

std::string read_name(const Run& run, std::string_view name) {
    for (const auto& [from, to] : run.loop.global_reads) {
        if (from == name) return to;
    }
    return std::string(name);
}

bool is_position_variable(std::string_view name) {
    return one_of(name, {"Current_Position", "Line_Start", "Line_End", "File_End"});
}

ExpressionPerl expression_perl(Run& run, const LexedLine& line, TokenRange range, bool execute, bool evaluated) {
    check_nesting(run, line, range);
    Generator first(run, line, Style::Assignment, execute, false, !execute || evaluated);
    std::string text = first.text(range);
    // A text that reads neither elements nor calls of SVGet reads its variables through
    // SVGet too, so that a missing one is reported when the text runs.
    if (!execute && !first.uses_accessor()) {
        Generator again(run, line, Style::Assignment, execute, true);
        text = again.text(range);
        return {std::move(text), first.reads(), again.uses_accessor(), again.uses_table()};
    }
    return {std::move(text), first.reads(), first.uses_accessor(), first.uses_table()};
}

std::string arguments_perl(Run& run, std::string_view arguments) {
    const LexedLine line(arguments);
    return arguments_perl(run, line, {0, line.size()});
}

std::string arguments_perl(Run& run, const LexedLine& line, TokenRange range) {
    check_nesting(run, line, range);
    return Generator(run, line, Style::Assignment).text(range);
}

std::string call_arguments_perl(Run& run, const LexedLine& line, TokenRange range, bool execute) {
    check_nesting(run, line, range);
    return Generator(run, line, Style::CallArgument, execute).text(range);
}

namespace {

constexpr std::size_t kChainGroup = 64;

// A long chain of "||" (or of "&&") takes the interpreter's compiler time in the square of its
// length and a stack frame for each term, so that tens of thousands of terms overflow it. A
// condition only decides, so such a chain is written as statements of a sub instead, each
// term tested in turn: the same terms in the same order, the same short cut. That holds only
// where nothing of lower precedence, and no "//" beside "||", stands at the top of the
// condition. The operators where the chain is cut, or none.
std::vector<std::size_t> chain_cuts(const LexedLine& line, TokenRange range) {
    static constexpr std::string_view lower[] = {"?", ":", "..", "...", ",", "=>", "=", "+=", "-=", "*=", "/=",
                                                 ".=", "%=", "**=", "||=", "&&=", "//=", "|=", "&=", "^=",
                                                 "<<=", ">>=", "x="};
    std::vector<std::size_t> ors;
    std::vector<std::size_t> ands;
    bool defined_or = false;
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Token& t = line[i];
        const std::string_view v = line.view(i);
        // A bracket paired outside the range stands alone in it.
        if (t.kind == Token::Kind::Open && t.pair > static_cast<std::int32_t>(i) &&
            static_cast<std::size_t>(t.pair) < range.last) {
            i = static_cast<std::size_t>(t.pair);
        } else if (t.kind == Token::Kind::Operator) {
            if (v == "||") ors.push_back(i);
            if (v == "&&") ands.push_back(i);
            if (v == "//") defined_or = true;
            if (std::find(std::begin(lower), std::end(lower), v) != std::end(lower)) return {};
        } else if (t.kind == Token::Kind::Word && (v == "and" || v == "or" || v == "not" || v == "xor")) {
            return {};
        }
    }
    if (ors.size() >= 4 * kChainGroup) return defined_or ? std::vector<std::size_t>{} : ors;
    if (ors.empty() && !defined_or && ands.size() >= 4 * kChainGroup) return ands;
    return {};
}

}  // namespace

std::string condition_perl(Run& run, const LexedLine& line, TokenRange range) {
    check_nesting(run, line, range);
    Generator generator(run, line, Style::Condition);
    const std::vector<std::size_t> cuts = chain_cuts(line, range);
    std::string text;
    if (cuts.empty()) {
        text = generator.text(range);
    } else {
        const bool any = line.view(cuts.front()) == "||";
        const std::string test = any ? "return 1 if (" : "return 0 unless (";
        text = "(sub { ";
        std::size_t from = range.first;
        for (std::size_t k = 0; k <= cuts.size(); ++k) {
            const std::size_t to = k < cuts.size() ? cuts[k] : range.last;
            text += test + generator.text({from, to}) + "); ";
            from = to + 1;
        }
        text += any ? "return 0; })->()" : "return 1; })->()";
    }
    // A converted comparison or query call is followed by one blank.
    if (generator.converted()) text = trim_right(text) + " ";
    return text;
}

std::string for_item_perl(Run& run, const LexedLine& line, TokenRange range) {
    range = trim_span(line, range);
    check_nesting(run, line, range);
    return Generator(run, line, Style::ForHead).text(range);
}

}  // namespace fdc
