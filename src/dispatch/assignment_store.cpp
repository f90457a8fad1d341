// The six storage classes of the assignment translator, first that accepts the right side.
#include "dispatch/assignment_store.hpp"

#include <algorithm>

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"
#include "dispatch/dispatch_rows.hpp"
#include "dispatch/evaluation.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/expression_scan.hpp"
#include "dispatch/table_names.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/pattern.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

using Text = std::optional<std::string>;


// Execute mode, debug mode only: the change report of the name and its new value, which is
// read only then (a read may report a missing variable).
template <typename F>
void report(Run& run, const std::string& name, F value) {
    if (run.options.debug_mode) ShowDebugData(run, name + " " + value());
}

std::string report_text(const RewrittenAssignment& a, const std::string& read) {
    return "&ShowDebugData('" + a.name + " '." + read + ");";
}

std::string with_report(const RunOptions& options, std::string text, const std::string& report) {
    return options.debug_mode ? text + report : text;
}

// The pieces glued as text: a quoted piece, single or double, gives its content; a "." with
// white space on both sides, or next to a quoted text, goes with that white space, which
// serves no other (". ." keeps its second dot); numbers keep their decimal points.
std::string glue(const LexedLine& line, Span range) {
    using TK = Token::Kind;
    std::string out;
    bool space_free = false;  // the white space just written may serve an operator
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Token& t = line[i];
        const bool next_ok = i + 1 < range.last && (line[i + 1].kind == TK::Space || line[i + 1].kind == TK::Quoted);
        const bool before_ok =
            i > range.first && ((line[i - 1].kind == TK::Space && space_free) || line[i - 1].kind == TK::Quoted);
        if (t.kind == TK::Operator && line.view(i) == "." && before_ok && next_ok) {
            // The operator goes with the white space on both sides, which serves no other.
            if (line[i - 1].kind == TK::Space) out.resize(out.size() - line.view(i - 1).size());
            if (line[i + 1].kind == TK::Space) ++i;
            space_free = false;
            continue;
        }
        out.append(t.kind == TK::Quoted ? quoted_content(line.view(i)) : line.view(i));
        space_free = t.kind == TK::Space;
    }
    return out;
}


// Texts glued without evaluation hold only quoted texts, numbers and words; anything that
// reads a value or computes one is evaluated, so the value, never its name or its code, is
// stored.
Text concatenation(Run& run, const RewrittenAssignment& a, const WrittenRightSide& side, bool execute) {
    const bool uses_table = a.uses_table;
    if (execute) {
        if (uses_table || a.reads || !side.glued) {
            SVSet(run, a.target, EvalCheck(run, a.right));
            report(run, a.name, [&] { return std::string(SVGet(run, a.target).str()); });
        } else {
            const std::string text = glue(side.line, side.tokens);
            SVSet(run, a.target, Value::text(text));
            report(run, a.name, [&] { return std::string(text); });
        }
        return std::nullopt;
    }
    std::string value;
    if (uses_table) {
        value = "&EvalCheck(" + perl_literal(a.right) + "),0,1);";
    } else {
        value = a.right + ");";
    }
    return with_report(run.options, "&SVSet ('" + a.target + "', " + value,
                       report_text(a, "&SVGet('" + a.target + "')"));
}

Text word_count(Run& run, const RewrittenAssignment& a, const WrittenRightSide& side, bool execute) {
    if (execute) {
        SVSet(run, a.target, invoke(run, "wordCount", {Value::text(side.argument)}));
        report(run, a.name, [&] { return std::string(SVGet(run, a.target).str()); });
        return std::nullopt;
    }
    return with_report(run.options, "&SVSet ('" + a.target + "'," + "&wordCount('" + side.argument + "'));",
                       report_text(a, "&SVGet('" + a.target + "')"));
}

Text literal(Run& run, const RewrittenAssignment& a, bool execute, bool blank) {
    if (execute) {
        SVSet(run, a.target, Value::text(blank ? "" : a.right));
        report(run, a.name, [&] { return std::string(blank ? "" : a.right); });
        return std::nullopt;
    }
    return with_report(run.options, "&SVSet ('" + a.target + "', " + (blank ? "''" : a.right) + ");",
                       "&ShowDebugData('" + a.name + " " + (blank ? "\"\"" : a.right) + "');");
}

// The call as translated: its double quotes and every "()" go, as QueryFunction takes it.
Text query(Run& run, const RewrittenAssignment& a, bool execute) {
    std::string q = a.right;
    std::erase(q, '"');
    for (std::size_t at; (at = q.find("()")) != std::string::npos;) q.erase(at, 2);
    if (execute) {
        SVSet(run, a.target, invoke(run, "QueryFunction", {Value::text(q)}));
        report(run, a.name, [&] { return std::string(SVGet(run, a.target).str()); });
        return std::nullopt;
    }
    return with_report(run.options, "&SVSet ('" + a.target + "'," + "&QueryFunction(" + perl_literal(q) + "));",
                       report_text(a, "&SVGet ('" + a.target + "')"));
}

// The element value is evaluated once, in place, as the text runs: it is not handed to
// EvalCheck again, which would run a value read from a file as code. Only EvalCheck's rule
// for an empty or missing value (it gives 0) is kept.
Text element_target(Run& run, const RewrittenAssignment& a, bool execute) {
    if (execute) {
        ArraySet(run, a.target, EvalCheck(run, a.right));
        report(run, a.name, [&] { return std::string(ArrayDebug(run, a.name)); });
        return std::nullopt;
    }
    return with_report(run.options,
                       "&ArraySet ('" + a.target + "', " + "(grep { defined && length } scalar(" + a.right +
                           "))[0] // 0);",
                       report_text(a, "&ArrayDebug('" + a.name + "')"));
}

Text expression(Run& run, const RewrittenAssignment& a, bool initialiser, bool execute) {
    const bool reads = a.uses_accessor;
    const std::string value_report = report_text(a, "&SVGet('" + read_name(run, a.name) + "')");
    if (execute) {
        if (initialiser) {
            ArrayDeclare(run, a.name, a.right, true);
            report(run, a.name, [&] { return std::string(ArrayDebug(run, a.name)); });
        } else {
            SVSet(run, a.target, EvalCheck(run, a.right));
            report(run, a.name, [&] { return std::string(SVGet(run, a.target).str()); });
        }
        return std::nullopt;
    }
    if (reads) return with_report(run.options, "&SVSet('" + a.name + "', " + a.right + ", 0, 1);", value_report);
    if (initialiser) {
        ArrayDeclare(run, a.name, a.right, true);
        return with_report(run.options, "", report_text(a, "&ArrayDebug('" + a.name + "')"));
    }
    return with_report(run.options, "&SVSet('" + a.name + "', " + "&EvalCheck(" + perl_literal(a.right) + "),0,1);",
                       value_report);
}

}  // namespace

bool glues_as_written(const LexedLine& line, Span right) {
    static const Pattern piece(R"(^(\.|[-+]?[0-9]*\.?[0-9]*[0-9]\.?([eE][-+]?[0-9]+)?|\w+)$)");
    for (const ExprPart& part : scan_parts(line, {right.first, right.last})) {
        // A quote-like form (qq(...)) is Perl to evaluate, not a text to glue.
        if (part.kind == ExprPart::Kind::Quoted && (part.text.front() == '"' || part.text.front() == '\'')) continue;
        if (part.kind != ExprPart::Kind::Text) return false;
        for (const std::string& token : perl_split_whitespace(part.text)) {
            if (!piece.test(token)) return false;
        }
    }
    return true;
}

std::optional<std::string> store_assignment(Run& run, const RewrittenAssignment& a, const WrittenRightSide& side,
                                            bool execute) {
    switch (side.kind) {
        case RightSideClass::Concatenation:
            return concatenation(run, a, side, execute);
        case RightSideClass::WordCount:
            return word_count(run, a, side, execute);
        case RightSideClass::Literal:
        case RightSideClass::Blank:
            return literal(run, a, execute, side.kind == RightSideClass::Blank);
        case RightSideClass::Query:
            return query(run, a, execute);
        case RightSideClass::Expression:
            break;
    }
    if (a.element) return element_target(run, a, execute);
    return expression(run, a, side.initialiser, execute);
}

}  // namespace fdc
