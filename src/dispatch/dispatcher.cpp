// The dispatcher: the ordered table of FDC command forms, each with its handler for both
// execute mode and translate mode.
#include "dispatch/dispatcher.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "base/statement_parser.hpp"
#include "dispatch/assignment.hpp"
#include "dispatch/dispatch_rows.hpp"
#include "dispatch/evaluation.hpp"
#include "dispatch/table_names.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "base/line_text.hpp"
#include "run/change_reports.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "startup/preferences.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

namespace fdc {

namespace {

[[noreturn]] void failed_call(Run& run, const PerlError& e) {
    std::string text = e.what();
    if (text.empty() || text.back() != '\n') text += '\n';
    evalDie(run, text);
}

}  // namespace

Value invoke(Run& run, std::string_view name, Args args) {
    try {
        return call_operation(name, std::move(args));
    } catch (const PerlError& e) {
        failed_call(run, e);
    }
}

Value invoke_texts(Run& run, std::string_view name, std::initializer_list<std::string_view> texts) {
    try {
        return call_operation_texts(name, TextArgs(texts.begin(), texts.size()));
    } catch (const PerlError& e) {
        failed_call(run, e);
    }
}

namespace {

std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

// Rows that hand group 1 to one operation: "&Name('" + group 1 + "');".
RowText call_with_group(Dispatch& d, const Match& m, const char* op) {
    if (d.execute) {
        invoke_texts(d.run, op, {m.group(1)});
        return std::nullopt;
    }
    return "&" + std::string(op) + "(" + perl_literal(m.group(1)) + ");";
}

RowText nothing(Dispatch&, const Match&) { return std::nullopt; }

RowText preferences(Dispatch& d, const Match& m) {
    Preferences(d.run, m.group(1));
    return std::nullopt;
}

RowText delimiter(Dispatch& d, const Match& m) { return call_with_group(d, m, "Delimiter"); }

RowText assignment_row(Dispatch& d, const Match&) {
    if (d.target.kind == TargetForm::Kind::compares) {
        // "x == 1" drops what it compares: refused with the line, as "$x = 1" is.
        ReturnFatal(d.run, -2, 198, d.line);
        return std::nullopt;
    }
    // The right side up to the line's end, as written.
    auto text = FoundAssignment(d.run, d.lexed, d.target.target, {d.target.right.first, d.lexed.size()}, d.execute);
    if (d.execute || !text) return std::nullopt;
    return *text + "\n";
}

// The arguments of a call line, group 2 up to the line's end, read on the line's tokens: the
// ")" of a call written with "(" is left out. Where that ")" ends a token of more (a quote-like
// form), the text without it is read alone, as it always was.
std::string call_arguments(Dispatch& d, const Match& m) {
    const std::size_t start = m.start(2);
    // Group 2 begins at a token's first byte, or at the line's end.
    const std::size_t first = start < d.line.size() ? d.lexed.token_at(start) : d.lexed.size();
    TokenRange range{first, d.lexed.size()};
    const bool opened = start > 0 && d.line[start - 1] == '(';
    const bool on_tokens = first == d.lexed.size() || d.lexed[first].begin == start;
    if (opened && start < d.line.size() && d.line.back() == ')') {
        if (on_tokens && !range.empty() && d.lexed.view(range.last - 1) == ")") {
            --range.last;
        } else {
            return arguments_perl(d.run, d.line.substr(start, d.line.size() - start - 1));
        }
    }
    if (!on_tokens) return arguments_perl(d.run, d.line.substr(start));
    return arguments_perl(d.run, d.lexed, range);
}

RowText subroutine_call(Dispatch& d, const Match& m) {
    const std::string name = g(m, 1);
    // The arguments up to the ")" that closes the call, each part translated as in an
    // expression: "call f(a[1], (2 + 1) * $x)" passes the element's value and 9.
    const std::string argument = call_arguments(d, m);
    bool accepted = name == "srand" || name == "srandom";
    for (const std::string& defined : d.run.loop.defined_subroutines) {
        if (defined.find(name) != std::string::npos) accepted = true;
    }
    if (!accepted) {
        record_message(ReturnSet(d.run, 215, name));
        Output(d.run, kEndForced);
    }
    std::string statement = name.find("srand") != std::string::npos
                                ? name + "(" + argument + ");"
                                : "&" + name + "(" + argument + ");";
    if (!d.execute) return statement;
    EvalCheck(d.run, statement);
    return std::nullopt;
}

RowText array_declaration(Dispatch& d, const Match& m) {
    ArrayDeclare(d.run, m.group(1), m.group(2));
    return d.execute ? RowText() : RowText("");
}

RowText seed(Dispatch& d, const std::string& call) {
    if (!d.execute) return "&EvalCheck(" + perl_literal(table_names_in_code(call)) + ");";
    EvalCheck(d.run, call);
    return std::nullopt;
}

RowText srand_row(Dispatch& d, const Match& m) { return seed(d, "srand(" + g(m, 1) + ")"); }
RowText srandom_row(Dispatch& d, const Match& m) { return seed(d, "&srandom(" + g(m, 1) + ")"); }

RowText stop(Dispatch& d, const Match&) {
    if (d.execute) Output(d.run, kEndNormal);
    return "&Output(0);";
}

RowText remember(Dispatch& d, const Match& m) { return call_with_group(d, m, "Remember"); }
RowText provide(Dispatch& d, const Match& m) { return call_with_group(d, m, "Provide"); }
RowText require_row(Dispatch& d, const Match& m) { return call_with_group(d, m, "Require"); }
RowText read_row(Dispatch& d, const Match& m) { return call_with_group(d, m, "Read"); }
RowText delete_row(Dispatch& d, const Match& m) { return call_with_group(d, m, "Delete"); }

RowText return_row(Dispatch& d, const Match& m) {
    if (!d.execute) return "&ReturnCalled();&ReturnSet(" + perl_literal(m.group(1)) + ");";
    invoke(d.run, "ReturnCalled", {});
    invoke_texts(d.run, "ReturnSet", {m.group(1)});
    return std::nullopt;
}

void report_change(Run& run, const std::string& name, const Value& value) {
    ShowDebugData(run, name + " " + value.str());
}

std::string query_text(std::string_view query) {
    std::string q(query);
    std::erase(q, '"');
    for (std::size_t at; (at = q.find("()")) != std::string::npos;) q.erase(at, 2);
    return q;
}

RowText query(Dispatch& d, const Match& m) {
    const std::string left = g(m, 1);
    const bool stores = !m.group(2).empty();
    const std::string q = query_text(m.group(3));
    if (d.execute) {
        Value value = invoke_texts(d.run, "QueryFunction", {q});
        if (stores) {
            SVSet(d.run, left, value);
            report_change(d.run, left, value);
        }
        return std::nullopt;
    }
    if (!stores) return "&QueryFunction(" + perl_literal(q) + ");";
    return "&SVSet ('" + left + "'," + "&QueryFunction(" + perl_literal(q) + "));" + "&ShowDebugData('" +
           left + " '." + "&SVGet('" + read_name(d.run, left) + "'));";
}

RowText format_row(Dispatch& d, const Match& m) {
    const std::string variable = g(m, 1);
    std::string expression = g(m, 2);
    if (d.execute) {
        Value value = invoke_texts(d.run, "Format", {expression});
        if (value.str().find('"') != std::string::npos) {
            SVSet(d.run, variable, Value::text("\""));
        } else {
            SVSet(d.run, variable, value);
            report_change(d.run, variable, value);
        }
        return std::nullopt;
    }
    static const Pattern pair(R"('(.+)\s*,\s*(.+)')");
    if (Match p = pair.match(expression)) expression = g(p, 1) + ", " + g(p, 2);
    return "&SVSet('" + variable + "', " + "&Format(" + perl_literal(expression) + "));" + "&ShowDebugData('" +
           variable + " '." + "&SVGet('" + read_name(d.run, variable) + "'));";
}

RowText step(Dispatch& d, const Match& m) {
    const std::string variable = g(m, 1);
    const bool up = m.group(2) == "++";
    if (d.execute) {
        Value now = Value::number(shared::var_get(variable).num() + (up ? 1 : -1));
        shared::var_set(variable, now);
        report_change(d.run, variable, now);
        return std::nullopt;
    }
    const std::string entry = "$main::_g_FdcVars{" + variable + "}";
    return "&SVSet ('" + entry + "'," + "&EvalCheck('" + entry + (up ? " + 1'),0,1);" : " - 1'),0,1);") +
           "&ShowDebugData('" + variable + " '." + "&SVGet('" + read_name(d.run, variable) + "'));";
}

RowText fallback(Dispatch& d, const Match&) {
    static const Pattern dollar_assignment(R"(^\s*\$\S+\s*=.+)");
    if (dollar_assignment.test(d.line)) {
        ReturnFatal(d.run, -2, 198, d.line);
        return std::nullopt;
    }
    if (d.execute) {
        d.run.loop.syntax_valid = false;
        return std::nullopt;
    }
    static const Pattern ends_statement(R"(\s*;\s*$)");
    static const Pattern ends_close(R"(\}\s*$)");
    static const Pattern ends_open(R"(\{\s*$)");
    // Perl of the user's, passed through: its "$" names are FDC variables.
    if (ends_statement.test(d.raw) || ends_close.test(d.raw) || ends_open.test(d.raw)) {
        return table_names_in_code(d.raw);
    }
    return table_names_in_code(d.line) + ";\n";
}

using Handler = RowText (*)(Dispatch&, const Match&);
// False for a line (after its leading white space) that none of a row's patterns can match.
using Prefilter = bool (*)(std::string_view words);

// `^\s*$` and `^\s*#`.
bool blank_or_comment(std::string_view words) { return words.empty() || words.front() == '#'; }

// Which statements a row may take, read from the line's statement.
enum class Takes : std::uint8_t {
    line,         // a line rule, or a shape that the row's patterns alone decide
    word,         // the statement's first word is the row's word
    word_prefix,  // the first word begins with the row's word: the form reads its keyword as a
                  // prefix ("delimiters" gives "s")
    assignment,   // an assignment, or a comparison written in its place
};

struct RowSpec {
    Takes takes;
    std::string_view word;               // of word and word_prefix rows
    std::vector<const char*> patterns;   // the first that matches takes the line
    Handler handle;
    std::vector<const char*> needs = {};  // a line the row takes holds one of these texts
    Prefilter may = nullptr;
};

// The command forms in the order they are tried.
const std::vector<RowSpec>& row_specs() {
    using enum Takes;
    static const std::vector<RowSpec> rows = {
        /* 1 */ {line, "", {R"(^\s*$)", R"(^\s*#)"}, nothing, {}, blank_or_comment},
        /* 2 */ {word_prefix, "preferences", {R"(^\s*preferences\s*(.*))"}, preferences},
        /* 3 */ {word_prefix, "delimiter", {R"(^\s*delimiter(.*))"}, delimiter},
        /* 4 */ {assignment, "", {}, assignment_row},
        /* 5 */ {word, "call", {R"(^\s*call\s+&?(\w+)\s*\(?(.*)\)?)"}, subroutine_call},
        /* 6 */ {line, "", {R"(^\s*(\w+)\s*(\[.*\])\s*$)"}, array_declaration, {"["}},
        /* 7 */ {word, "srand", {R"(^\s*srand\s*\(\s*(.+)\s*\)\s*$)"}, srand_row},
        /* 8 */ {word, "srandom", {R"(^\s*srandom\s*\(\s*(.+)\s*\)\s*$)"}, srandom_row},
        /* 9 */ {word, "stop", {R"(^\s*stop\s*$)"}, stop},
        /* 10 */ {word_prefix, "moveto", {R"(^\s*moveto(.+))"}, moveto_row},
        /* 11 */ {word_prefix, "write", {R"(^\s*write(.+))"}, write_row},
        /* 12 */ {word, "remember", {R"(^\s*remember\s+(\S+)\s*(.*)$)"}, remember},
        /* 13 */ {word, "find", {R"(^\s*find\s+(\$\S+)\s*(.*))", R"(^\s*find\s+(".+")\s*(.*))",
                   R"(^\s*find\s+([-+]?[0-9]*\.?[0-9]*\.?[eE]?[-+]?[0-9]*)\s*(.*)$)"},
                  find_row},
        /* 14 */ {word, "replace", {R"(^\s*replace\s+word\s+with\s+(\$\S+)\s*(.*)$)",
                   R"(^\s*replace\s+word\s+with\s+([-+0-9.eE]+)\s*(.*)$)",
                   R"(^\s*replace\s+word\s+with\s+("[^"]*")\s*(.*)$)"},
                  replace_word_row},
        /* 15 */ {word, "replace", {R"(^\s*replace\s+(\$\S+)\s+with\s+(\$\S+))", R"(^\s*replace\s+(\$\S+)\s+with\s+("[^"]*"))",
                   R"(^\s*replace\s+(\$\S+)\s+with\s+([-+0-9.eE]+))", R"(^\s*replace\s+(".*")\s+with\s+(\$\S+))",
                   R"(^\s*replace\s+(".*")\s+with\s+("[^"]*"))", R"(^\s*replace\s+(".*")\s+with\s+([-+0-9.eE]+))",
                   R"(^\s*replace\s+([-+0-9.eE]+)\s+with\s+(\$\S+))",
                   R"(^\s*replace\s+([-+0-9.eE]+)\s+with\s+("[^"]*"))",
                   R"(^\s*replace\s+([-+0-9.eE]+)\s+with\s+([-+0-9.eE]+))"},
                  replace_row},
        /* 16 */ {word, "provide", {R"(^\s*provide\s+(.+)\s*$)"}, provide},
        /* 17 */ {word, "require", {R"(^\s*require\s+(.+)\s*$)"}, require_row},
        /* 18 */ {word, "read", {R"(^\s*read\s+(.+)\s*$)"}, read_row},
        /* 19 */ {word, "return", {R"(^\s*return\s+(.+)\s*$)"}, return_row},
        /* 20 */ {line, "", {R"(^\s*(\w+)\s*([=]*)\s*\(*\s*(Query[^)]+\))\s*\)*\s*$)",
                   R"(^\s*(\w+\[.+\])\s*([=]*)\s*\(*\s*(Query[^)]+\))\s*\)*\s*$)"},
                  query, {"Query"}},
        /* 21 */ {line, "", {R"(^\s*(\S+)\s*=\s*format\s*\((.+)\)\s*$)"}, format_row, {"format"}},
        /* 22 */ {word, "delete", {R"(^\s*delete\s+(.+)$)"}, delete_row},
        /* 23 */ {line, "", {R"(\$?(\w+)(\+\+))", R"(\$?(\w+)(\-\-))"}, step, {"++", "--"}},
        /* 24 */ {line, "", {R"(^)"}, fallback},
    };
    return rows;
}

// After its word, the texts that a pattern takes each after white space (`\s+word`, or
// `\s+(\$` and `\s+("` that open a group without alternatives): a line that lacks them is
// not tried against the pattern.
std::vector<std::string> following_words(std::string_view pattern, std::string_view keyword) {
    constexpr std::string_view head = R"(^\s*)";
    constexpr std::string_view space = R"(\s+)";
    std::vector<std::string> words;
    if (keyword.empty() || !pattern.starts_with(head) || !pattern.substr(head.size()).starts_with(keyword)) {
        return words;
    }
    std::size_t at = head.size() + keyword.size();
    auto letter = [&](std::size_t i) {
        return i < pattern.size() && ((pattern[i] >= 'a' && pattern[i] <= 'z') || (pattern[i] >= 'A' && pattern[i] <= 'Z'));
    };
    while (pattern.substr(at).starts_with(space)) {
        std::size_t i = at + space.size();
        if (letter(i)) {
            std::size_t end = i;
            while (letter(end)) ++end;
            if (end < pattern.size() && std::string_view("?*+{").find(pattern[end]) != std::string_view::npos) break;
            words.emplace_back(pattern.substr(i, end - i));
            at = end;
            continue;
        }
        // A group that must begin with a "$" or a quote.
        if (i >= pattern.size() || pattern[i] != '(') break;
        std::string first;
        if (pattern.substr(i + 1).starts_with(R"(\$)")) first = "$";
        else if (pattern.substr(i + 1).starts_with("\"")) first = "\"";
        if (first.empty()) break;
        std::size_t close = i + 1;
        bool plain = true;
        for (int depth = 1; close < pattern.size() && depth > 0; ++close) {
            const char c = pattern[close];
            if (c == '\\') ++close;
            else if (c == '(' || c == '[') plain = false;
            else if (c == '|') plain = false;
            else if (c == ')') --depth;
        }
        if (!plain || (close < pattern.size() && std::string_view("?*+{").find(pattern[close]) != std::string_view::npos)) break;
        words.push_back(first);
        break;
    }
    return words;
}

// True when the text after the line's first word `words` holds each of `following` in turn,
// each after white space.
bool has_following(std::string_view rest, const std::vector<std::string>& following) {
    for (const std::string& w : following) {
        const std::string_view after = after_space(rest);
        if (after.size() == rest.size() || !after.starts_with(w)) return false;
        rest = after.substr(w.size());
    }
    return true;
}

// The patterns are compiled when a line first reaches them: most runs use a few of the forms.
struct Row {
    Takes takes;
    std::string_view word;
    std::vector<LazyPattern> patterns;
    std::vector<std::vector<std::string>> following;  // of each pattern
    Handler handle;
    std::vector<std::string_view> needs;
    Prefilter may;

    // False when the row cannot take the line.
    bool may_take(const Dispatch& d, std::string_view words, std::string_view first) const {
        switch (takes) {
            case Takes::line:
                break;
            case Takes::word:
                if (first != word) return false;
                break;
            case Takes::word_prefix:
                if (!first.starts_with(word)) return false;
                break;
            case Takes::assignment:
                if (d.target.kind == TargetForm::Kind::compares) return true;
                return d.target.kind == TargetForm::Kind::assigns && !d.target.right.empty() &&
                       !calls_format(d.lexed, d.target.right);
        }
        if (may && !may(words)) return false;
        if (needs.empty()) return true;
        for (std::string_view n : needs) {
            if (d.line.find(n) != std::string_view::npos) return true;
        }
        return false;
    }
};

const std::vector<Row>& rows() {
    static const std::vector<Row> compiled = [] {
        std::vector<Row> out;
        for (const RowSpec& spec : row_specs()) {
            Row row{spec.takes, spec.word, {}, {}, spec.handle, {spec.needs.begin(), spec.needs.end()}, spec.may};
            for (const char* p : spec.patterns) {
                row.patterns.emplace_back(p);
                row.following.push_back(following_words(p, spec.word));
            }
            out.push_back(std::move(row));
        }
        return out;
    }();
    return compiled;
}

// An element of an array named q, qq or qw, which the lexer reads as a quote: "q[1]".
bool quoted_element(const LexedLine& line, std::size_t i) {
    if (line[i].kind != Token::Kind::QuoteLike) return false;
    const std::string_view v = line.view(i);
    return (v.starts_with("q[") || v.starts_with("qq[") || v.starts_with("qw[")) && v.ends_with(']');
}

// The target form of a line. The tree's assignment, and two lines that it reads otherwise:
// "return = 5" (a return to the tree; the assignment refuses the reserved word) and
// "q[1] = 2" (an element, as in every other place). A target followed by "==", "=~" or
// "=>" compares or matches where an assignment stands.
TargetForm target_form(const LexedLine& line, const Statement& s) {
    using Kind = TargetForm::Kind;
    if (s.kind == Statement::Kind::Assignment) return {Kind::assigns, s.target, s.right};
    const std::size_t first = s.tokens.first;
    if (s.tokens.empty() || (line[first].kind != Token::Kind::Word && !quoted_element(line, first))) return {};
    std::size_t i = first + 1;
    while (i < s.tokens.last && line[i].kind == Token::Kind::Open && line.view(i) == "[" &&
           line[i].pair > static_cast<std::int32_t>(i) && static_cast<std::size_t>(line[i].pair) < s.tokens.last) {
        i = static_cast<std::size_t>(line[i].pair) + 1;
    }
    const Span target{first, i};
    i = skip_space(line, i, s.tokens.last);
    if (i >= s.tokens.last || line[i].kind != Token::Kind::Operator) return {};
    const std::string_view op = line.view(i);
    if (op == "=") return {Kind::assigns, target, trim_span(line, {i + 1, s.tokens.last})};
    if (op == "==" || op == "=~" || op == "=>") return {Kind::compares, target, {}};
    return {};
}

// The statement's first token when it is a word, else "".
std::string_view first_word(const LexedLine& line, const Statement& s) {
    if (s.tokens.empty() || line[s.tokens.first].kind != Token::Kind::Word) return {};
    return line.view(s.tokens.first);
}

// A command that takes quoted texts, with a "\"" that the lexer reads as a text left open:
// "write \"{\\\"" escapes its last quote. The rows' patterns would take that quote as the
// text's end; the line is read as the lexer reads it everywhere else.
bool text_left_open(const LexedLine& line, std::string_view first) {
    const std::string_view text = line.text();
    if (text.find('\\') == std::string_view::npos || text.find('"') == std::string_view::npos) return false;
    if (!first.starts_with("find") && !first.starts_with("replace") && !first.starts_with("write")) return false;
    for (const Token& t : line.tokens()) {
        if (t.kind == Token::Kind::Operator && text[t.begin] == '"') return true;
    }
    return false;
}

RowText dispatch(Run& run, const LexedLine& lexed, const Statement& statement, std::string_view raw, bool execute) {
    Dispatch d{run, execute, chomp(raw), raw, lexed, target_form(lexed, statement)};
    const std::string_view words = after_space(d.line);
    const std::string_view first = first_word(lexed, statement);
    if (text_left_open(lexed, first)) {
        d.run.loop.syntax_valid = false;
        return std::nullopt;
    }
    for (const Row& row : rows()) {
        if (!row.may_take(d, words, first)) continue;
        if (row.patterns.empty()) return row.handle(d, Match());
        for (std::size_t i = 0; i < row.patterns.size(); ++i) {
            if (!has_following(words.substr(row.word.size()), row.following[i])) continue;
            Match m = row.patterns[i]->match(d.line);
            if (m) return row.handle(d, m);
        }
    }
    return std::nullopt;
}

RowText dispatch_text(Run& run, std::string_view line, bool execute) {
    const LexedLine lexed(chomp(line));
    const Statement statement = line_statement(run, lexed);
    return dispatch(run, lexed, statement, line, execute);
}

}  // namespace

Statement line_statement(Run& run, const LexedLine& line) {
    if (line.depth() > static_cast<std::size_t>(kMaxNesting)) {
        // The parser goes one level deeper for each one-line block nested in another, and only
        // a line that begins with a "}" or a head's word may hold them.
        const Span words = trim_span(line, {0, line.size()});
        static constexpr std::string_view heads[] = {"if", "for", "while", "elsif", "else"};
        const std::string_view first = words.empty() ? std::string_view() : line.view(words.first);
        if (first == "}" || std::find(std::begin(heads), std::end(heads), first) != std::end(heads)) {
            end_nested_too_deep(run);
        }
    }
    return parse_statement(line, {0, line.size()});
}

void WhichCommand(Run& run, std::string_view line) { dispatch_text(run, line, true); }

void WhichCommand(Run& run, const LexedLine& line, const Statement& statement) {
    dispatch(run, line, statement, line.text(), true);
}

std::string WhichCommandText(Run& run, std::string_view line) {
    return dispatch_text(run, line, false).value_or("");
}

std::string WhichCommandText(Run& run, const LexedLine& line, const Statement& statement) {
    return dispatch(run, line, statement, line.text(), false).value_or("");
}

}  // namespace fdc
