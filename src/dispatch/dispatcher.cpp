// The dispatcher: the ordered table of FDC command forms, each with its handler for both
// execute mode and translate mode.
#include "dispatch/dispatcher.hpp"

#include <memory>
#include <vector>

#include "base/fdc_lexer.hpp"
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

RowText assignment(Dispatch& d, const Match& m) {
    auto text = FoundAssignment(d.run, m.group(1), m.group(2), d.execute);
    if (d.execute || !text) return std::nullopt;
    return *text + "\n";
}

RowText subroutine_call(Dispatch& d, const Match& m) {
    const std::string name = g(m, 1);
    // The arguments up to the ")" that closes the call, each part translated as in an
    // expression: "call f(a[1], (2 + 1) * $x)" passes the element's value and 9.
    std::string written = g(m, 2);
    if (m.start(2) > 0 && d.line[m.start(2) - 1] == '(' && !written.empty() && written.back() == ')') {
        written.pop_back();
    }
    const std::string argument = arguments_perl(d.run, written);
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

// `^\s*(\w+)\s*=` and `^\s*(\w+\[`: a word, then "=" after any white space or "[" at once.
bool word_then_equals(std::string_view words) {
    std::size_t end = 0;
    while (end < words.size() && is_word_char(words[end])) ++end;
    if (end == 0) return false;
    return (end < words.size() && words[end] == '[') || after_space(words.substr(end)).starts_with('=');
}

struct RowSpec {
    std::vector<const char*> patterns;   // the first that matches takes the line
    Handler handle;
    std::vector<const char*> unless = {};  // the row declines a line that matches one of these
    std::vector<const char*> needs = {};   // a line the row takes holds one of these texts
    Prefilter may = nullptr;
};

// The command forms in the order they are tried.
const std::vector<RowSpec>& row_specs() {
    static const std::vector<RowSpec> rows = {
        /* 1 */ {{R"(^\s*$)", R"(^\s*#)"}, nothing, {}, {}, blank_or_comment},
        /* 2 */ {{R"(^\s*preferences\s*(.*))"}, preferences},
        /* 3 */ {{R"(^\s*delimiter(.*))"}, delimiter},
        /* 4 */ {{R"(^\s*(\w+)\s*=\s*(.+)\s*$)", R"(^\s*(\w+\[.+\])\s*=\s*(.+)\s*$)"}, assignment,
                 {R"(\s*=\s*format\s*\()", R"(^\s*for\s*\()", R"(^\s*while\s*\()", R"(^\s*if\s*\()",
                  R"(^\s*\}?\s*else\s*\()", R"(^\s*\}?\s*elsif\s*\()"},
                 {"="}, word_then_equals},
        /* 5 */ {{R"(^\s*call\s+&?(\w+)\s*\(?(.*)\)?)"}, subroutine_call},
        /* 6 */ {{R"(^\s*(\w+)\s*(\[.*\])\s*$)"}, array_declaration, {}, {"["}},
        /* 7 */ {{R"(^\s*srand\s*\(\s*(.+)\s*\)\s*$)"}, srand_row},
        /* 8 */ {{R"(^\s*srandom\s*\(\s*(.+)\s*\)\s*$)"}, srandom_row},
        /* 9 */ {{R"(^\s*stop\s*$)"}, stop},
        /* 10 */ {{R"(^\s*moveto(.+))"}, moveto_row},
        /* 11 */ {{R"(^\s*write(.+))"}, write_row},
        /* 12 */ {{R"(^\s*remember\s+(\S+)\s*(.*)$)"}, remember},
        /* 13 */ {{R"(^\s*find\s+(\$\S+)\s*(.*))", R"(^\s*find\s+(".+")\s*(.*))",
                   R"(^\s*find\s+([-+]?[0-9]*\.?[0-9]*\.?[eE]?[-+]?[0-9]*)\s*(.*)$)"},
                  find_row},
        /* 14 */ {{R"(^\s*replace\s+word\s+with\s+(\$\S+)\s*(.*)$)",
                   R"(^\s*replace\s+word\s+with\s+([-+0-9.eE]+)\s*(.*)$)",
                   R"(^\s*replace\s+word\s+with\s+("[^"]*")\s*(.*)$)"},
                  replace_word_row},
        /* 15 */ {{R"(^\s*replace\s+(\$\S+)\s+with\s+(\$\S+))", R"(^\s*replace\s+(\$\S+)\s+with\s+("[^"]*"))",
                   R"(^\s*replace\s+(\$\S+)\s+with\s+([-+0-9.eE]+))", R"(^\s*replace\s+(".*")\s+with\s+(\$\S+))",
                   R"(^\s*replace\s+(".*")\s+with\s+("[^"]*"))", R"(^\s*replace\s+(".*")\s+with\s+([-+0-9.eE]+))",
                   R"(^\s*replace\s+([-+0-9.eE]+)\s+with\s+(\$\S+))",
                   R"(^\s*replace\s+([-+0-9.eE]+)\s+with\s+("[^"]*"))",
                   R"(^\s*replace\s+([-+0-9.eE]+)\s+with\s+([-+0-9.eE]+))"},
                  replace_row},
        /* 16 */ {{R"(^\s*provide\s+(.+)\s*$)"}, provide},
        /* 17 */ {{R"(^\s*require\s+(.+)\s*$)"}, require_row},
        /* 18 */ {{R"(^\s*read\s+(.+)\s*$)"}, read_row},
        /* 19 */ {{R"(^\s*return\s+(.+)\s*$)"}, return_row},
        /* 20 */ {{R"(^\s*(\w+)\s*([=]*)\s*\(*\s*(Query[^)]+\))\s*\)*\s*$)",
                   R"(^\s*(\w+\[.+\])\s*([=]*)\s*\(*\s*(Query[^)]+\))\s*\)*\s*$)"},
                  query, {}, {"Query"}},
        /* 21 */ {{R"(^\s*(\S+)\s*=\s*format\s*\((.+)\)\s*$)"}, format_row},
        /* 22 */ {{R"(^\s*delete\s+(.+)$)"}, delete_row},
        /* 23 */ {{R"(\$?(\w+)(\+\+))", R"(\$?(\w+)(\-\-))"}, step, {}, {"++", "--"}},
        /* 24 */ {{R"(^)"}, fallback},
    };
    return rows;
}

// A pattern that begins `^\s*` and a word can only match a line whose first word after
// white space begins so; the test spares trying the row's patterns on every other line.
std::string leading_keyword(std::string_view pattern) {
    constexpr std::string_view head = R"(^\s*)";
    if (!pattern.starts_with(head)) return {};
    std::size_t end = head.size();
    while (end < pattern.size() && ((pattern[end] >= 'a' && pattern[end] <= 'z') ||
                                    (pattern[end] >= 'A' && pattern[end] <= 'Z'))) {
        ++end;
    }
    // A quantifier would make the last letter optional.
    if (end < pattern.size() && std::string_view("?*+{").find(pattern[end]) != std::string_view::npos) {
        if (end == head.size()) return {};
        --end;
    }
    return std::string(pattern.substr(head.size(), end - head.size()));
}

// After its keyword, the texts that a pattern takes each after white space (`\s+word`, or
// `\s+(\$` and `\s+("` that open a group without alternatives): a line that lacks them is
// not tried against the pattern.
std::vector<std::string> following_words(std::string_view pattern, std::size_t keyword_size) {
    constexpr std::string_view head = R"(^\s*)";
    constexpr std::string_view space = R"(\s+)";
    std::vector<std::string> words;
    if (keyword_size == 0) return words;
    std::size_t at = head.size() + keyword_size;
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
    std::vector<LazyPattern> patterns;
    std::vector<std::vector<std::string>> following;  // of each pattern
    std::vector<LazyPattern> unless;
    Handler handle;
    std::string keyword;  // when every pattern begins `^\s*keyword`, else ""
    std::vector<std::string_view> needs;
    Prefilter may;

    // False when none of the patterns can match the line.
    bool may_take(std::string_view line, std::string_view words) const {
        if (!keyword.empty() && (words.empty() || words.front() != keyword.front() || !words.starts_with(keyword))) {
            return false;
        }
        if (may && !may(words)) return false;
        if (needs.empty()) return true;
        for (std::string_view n : needs) {
            if (line.find(n) != std::string_view::npos) return true;
        }
        return false;
    }
};

const std::vector<Row>& rows() {
    static const std::vector<Row> compiled = [] {
        std::vector<Row> out;
        for (const RowSpec& spec : row_specs()) {
            Row row{{}, {}, {}, spec.handle, {}, {spec.needs.begin(), spec.needs.end()}, spec.may};
            for (const char* p : spec.patterns) row.patterns.emplace_back(p);
            for (const char* p : spec.unless) row.unless.emplace_back(p);
            row.keyword = leading_keyword(spec.patterns.front());
            for (const char* p : spec.patterns) {
                if (leading_keyword(p) != row.keyword) row.keyword.clear();
            }
            for (const char* p : spec.patterns) row.following.push_back(following_words(p, row.keyword.size()));
            out.push_back(std::move(row));
        }
        return out;
    }();
    return compiled;
}

// A command that takes quoted texts, with a "\"" that the lexer reads as a text left open:
// "write \"{\\\"" escapes its last quote. The rows' patterns would take that quote as the
// text's end; the line is read as the lexer reads it everywhere else.
bool text_left_open(std::string_view line, std::string_view words) {
    if (line.find('\\') == std::string_view::npos || line.find('"') == std::string_view::npos) return false;
    if (!words.starts_with("find") && !words.starts_with("replace") && !words.starts_with("write")) return false;
    const LexedLine lexed(line);
    for (const Token& t : lexed.tokens()) {
        if (t.kind == Token::Kind::Operator && line[t.begin] == '"') return true;
    }
    return false;
}

RowText dispatch(Run& run, std::string_view line, bool execute) {
    Dispatch d{run, execute, chomp(line), line};
    const std::string_view words = after_space(d.line);
    if (text_left_open(d.line, words)) {
        d.run.loop.syntax_valid = false;
        return std::nullopt;
    }
    for (const Row& row : rows()) {
        if (!row.may_take(d.line, words)) continue;
        for (std::size_t i = 0; i < row.patterns.size(); ++i) {
            if (!has_following(words.substr(row.keyword.size()), row.following[i])) continue;
            Match m = row.patterns[i]->match(d.line);
            if (!m) continue;
            bool declined = false;
            for (const auto& u : row.unless) declined = declined || u->test(d.line);
            if (declined) break;
            return row.handle(d, m);
        }
    }
    return std::nullopt;
}

}  // namespace

void WhichCommand(Run& run, std::string_view line) { dispatch(run, line, true); }

std::string WhichCommandText(Run& run, std::string_view line) {
    return dispatch(run, line, false).value_or("");
}

}  // namespace fdc
