// The block translator: walks the lines of a block and turns heads, one-line blocks,
// assignments, custom blocks and commands into one Perl text; Loop evaluates it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "blocks/blocks.hpp"
#include "blocks/translator.hpp"
#include "base/fdc_lexer.hpp"
#include "base/statement_parser.hpp"
#include "dispatch/assignment.hpp"
#include "dispatch/dispatcher.hpp"
#include "dispatch/evaluation.hpp"
#include "dispatch/expression_perl.hpp"
#include "dispatch/table_names.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

std::vector<std::string> split_block(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class Walk {
public:
    Walk(Run& run, bool inSubCmd, const LineId& curLineNum, const std::vector<std::string>& lines)
        : run_(run), inSubCmd_(inSubCmd), given_(curLineNum), lines_(lines) {}

    std::string translate() {
        for (std::size_t i = 0; i < lines_.size() && !sub_head_; ++i) i = step(i);
        // Each statement was written whole where it was made: nothing rewrites the joined text.
        if (statements_.empty() || sub_head_) return join(statements_, "");
        return join(statements_, "\n");
    }

private:
    Run& run_;
    bool inSubCmd_;
    const LineId& given_;
    std::vector<std::string> lines_;
    std::vector<std::string> statements_;
    bool sub_head_ = false;

    std::string line_id() { return given_ ? *given_ : std::to_string(++run_.loop.line_number); }
    std::string hook(const std::string& hookLine, const std::string& id, bool spaced) {
        return run_.options.debug_mode ? debugger_hook(table_name_rewrite(hookLine), id, spaced) : std::string();
    }

    // One line of the walk; returns the index of the last line it consumed.
    std::size_t step(std::size_t i) {
        std::string current = trim_left(lines_[i]);
        const std::string hookLine = current;
        const LexedLine line(current);
        if (opening_head(line, HeadPlace::top) == "custom") return gather_custom(i);
        std::vector<std::string>& gathered = run_.custom_block_found;
        if (!gathered.empty()) {
            gather_line(current);
            return i;
        }
        if (const std::string_view name = subroutine_head_name(line); !name.empty()) {
            run_.loop.defined_subroutines.emplace_back(name);
            statements_ = SubCmd(run_, "", lines_);
            sub_head_ = true;
            return i;
        }
        if (one_line_block(line, hookLine)) return i;
        const Statement s = line_statement(run_, line);
        if (!assignment(line, s, hookLine)) other(line, s, line.text(), hookLine);
        return i;
    }

    // A line that is a one-line block: its head, its body and its elsif/else chain as the
    // statement parser read them from the line's tokens, each branch written once.
    bool one_line_block(const LexedLine& line, const std::string& hookLine) {
        if (line.text().find('{') == std::string_view::npos) return false;
        check_line_nesting(run_, line);
        const std::vector<Statement> statements = parse_statements(line);
        if (statements.empty() || statements.front().kind != Statement::Kind::OneLineBlock) return false;
        for (const Statement& s : statements) write_body_statement(line, s, hookLine);
        return true;
    }

    void write_block(const LexedLine& line, const Statement& block, const std::string& hookLine) {
        write_branch(line, block, false, hookLine);
        for (const Statement& branch : block.chain) write_branch(line, branch, true, hookLine);
        statements_.push_back("}");
    }

    // A head with its condition converted as in a head of its own line, then its body.
    void write_branch(const LexedLine& line, const Statement& branch, bool chained, const std::string& hookLine) {
        std::string head = chained ? "}" : "";
        const Span& parens = branch.parenthesised;
        if (parens.empty()) {
            head.append(line.span(branch.head.first, branch.head.last));
        } else {
            std::string keyword = head + std::string(line.span(branch.head.first, parens.first));
            if (branch.keyword == "for") {
                head = keyword.substr(0, keyword.find("for")) + For(run_, line, parens);
            } else {
                head = keyword + "(" + rewrite_condition(run_, line, branch.condition) + ")";
            }
        }
        std::string statement = hook(hookLine, line_id(), false);
        const bool loop = head.starts_with("while") || head.starts_with("for");
        statement += loop && guard_loops(run_) ? iteration_guard(run_.loop, head + " {\n") : head + " {";
        statements_.push_back(statement);
        // A body of one command keeps its text whole, a ";" of Perl's included.
        const Statement::Kind only = branch.body.size() == 1 ? branch.body[0].kind : Statement::Kind::OneLineBlock;
        if (only != Statement::Kind::OneLineBlock && only != Statement::Kind::Assignment &&
            only != Statement::Kind::Return) {
            const Span body = trim_span(line, branch.inside);
            other(line, parse_statement(line, body), line.span(body.first, body.last), hookLine);
            return;
        }
        for (const Statement& s : branch.body) write_body_statement(line, s, hookLine);
    }

    void write_body_statement(const LexedLine& line, const Statement& s, const std::string& hookLine) {
        if (s.kind == Statement::Kind::OneLineBlock) {
            write_block(line, s, hookLine);
            return;
        }
        const std::string_view text = line.span(s.tokens.first, s.tokens.last);
        // Inside a subroutine "return" leaves the subroutine, as on a line of its own.
        if (s.kind == Statement::Kind::Return && given_) {
            statements_.push_back(hook(hookLine, line_id(), true) +
                                  table_names_in_code(end_statement(std::string(text), ";{}")));
            return;
        }
        if (!assignment(line, s, hookLine)) other(line, s, text, hookLine);
    }

    // An assignment of the tree, "my" before its target left out. A right side that begins
    // with a call of format is the format command's.
    bool assignment(const LexedLine& line, const Statement& s, const std::string& hookLine) {
        if (s.kind != Statement::Kind::Assignment || s.right.empty() || calls_format(line, s.right)) return false;
        std::optional<std::string> text = FoundAssignment(run_, line, s.target, s.right, false);
        if (text && !text->empty()) statements_.push_back(hook(hookLine, line_id(), true) + *text);
        return true;
    }

    // A head line as the parser read it: "for (...) {", "} else {", "if (...) {",
    // "} elsif (...) {" or "while (...) {", whose condition fills the parentheses that end the
    // head; any other statement is a command, its `text` as written.
    void other(const LexedLine& line, const Statement& s, std::string_view text, const std::string& hookLine) {
        if (s.kind == Statement::Kind::BlockHead && head_line(line, s, hookLine)) return;
        // A statement that is the whole line goes on as the line already lexed.
        const bool whole =
            text.data() == line.text().data() && text.size() == line.text().size() && !text.ends_with('\n');
        const std::string command = whole ? command_text(run_, line, s) : command_text(run_, std::string(text));
        if (!command.empty()) statements_.push_back(hook(hookLine, line_id(), true) + command);
    }

    // The index of the head's keyword token.
    static std::size_t keyword_token(const LexedLine& line, const Statement& s) {
        std::size_t k = s.head.first;
        while (line.view(k).data() != s.keyword.data()) ++k;
        return k;
    }

    // The text after the head's keyword up to its "{", without the white space before it.
    static std::string_view after_keyword(const LexedLine& line, const Statement& s) {
        const std::string_view text = line.span(keyword_token(line, s) + 1, s.head.last);
        const std::size_t start = text.find_first_not_of(" \t\n\r\f\v");
        return start == std::string_view::npos ? std::string_view() : text.substr(start);
    }

    bool head_line(const LexedLine& line, const Statement& s, const std::string& hookLine) {
        const std::string_view rest = after_keyword(line, s);
        const Span around = trim_span(line, {keyword_token(line, s) + 1, s.head.last});
        const std::string_view trimmed = rest.substr(0, rest.find_last_not_of(" \t\n\r\f\v") + 1);
        const std::string current(line.text());
        if (s.keyword == "for") {
            if (s.after_close || rest.size() < 2 || rest.front() != '(') return false;
            std::string statement = hook(hookLine, line_id(), true);
            const std::string head = For(run_, line, {around.first, s.head.last}) + "{";
            statements_.push_back(statement + (guard_loops(run_) ? iteration_guard(run_.loop, head) : head));
            return true;
        }
        if (s.keyword == "else") {
            if (!s.after_close || !rest.empty()) return false;
            const std::string id = line_id();
            std::string statement = current;
            if (run_.options.debug_mode) {
                const std::string hooked = debugger_hook(table_name_rewrite(hookLine), id, true);
                // "&Debugger(...);" without its ";" as the condition of an elsif.
                statement.replace(statement.find("else"), 4, "elsif(" + hooked.substr(0, hooked.size() - 1) + ")");
            }
            statements_.push_back(statement);
            return true;
        }
        if (s.after_close != (s.keyword == "elsif")) return false;
        if (trimmed.size() < 2 || trimmed.front() != '(' || trimmed.back() != ')') return false;
        // "} elsif" keeps the white space between its words.
        const std::string keyword(line.span(s.head.first, keyword_token(line, s) + 1));
        if (around.last - around.first >= 2 && line.view(around.first) == "(" && line.view(around.last - 1) == ")") {
            return write_head(keyword, line, {around.first + 1, around.last - 1}, hookLine);
        }
        // A head whose last character closes a quote-like form ("q(a)"): the text between its
        // outer characters, read alone as it always was.
        const LexedLine alone(trimmed.substr(1, trimmed.size() - 2));
        return write_head(keyword, alone, {0, alone.size()}, hookLine);
    }

    bool write_head(const std::string& keyword, const LexedLine& line, Span inside, const std::string& hookLine) {
        const std::string id = line_id();
        std::string condition = rewrite_condition(run_, line, inside);
        std::string statement;
        if (keyword.front() == '}') {
            if (run_.options.debug_mode) {
                const std::string hooked = debugger_hook(table_name_rewrite(hookLine), id, true);
                condition = hooked.substr(0, hooked.size() - 1) + " && (" + condition + ")";
            }
        } else {
            statement = hook(hookLine, id, true);
        }
        if (keyword == "while" && guard_loops(run_)) {
            statement += iteration_guard(run_.loop, "while (" + condition + ") {\n");
        } else {
            statement += keyword + " (" + condition + ") {";
        }
        statements_.push_back(statement);
        return true;
    }

    // The Perl of a custom block, its "$" names bound as the place binds them.
    std::string custom_text(const std::string& text) { return custom_block_text(run_, text, custom_place(run_)); }

    // A line handed over while a custom block of a subroutine is being gathered.
    void gather_line(const std::string& current) {
        std::vector<std::string>& gathered = run_.custom_block_found;
        gathered.push_back(current);
        auto holding = [&](char c) {
            return std::count_if(gathered.begin(), gathered.end(),
                                 [c](const std::string& e) { return e.find(c) != std::string::npos; });
        };
        if (holding('{') != holding('}')) return;
        statements_.push_back(custom_text(join(gathered, "\n")));
        gathered.clear();
    }

    // A custom block from line `first` on; returns the index of its closing line. Its lines
    // are Perl: braces, ";" and the word "local" inside quoted texts, regexes and comments are
    // the user's text.
    std::size_t gather_custom(std::size_t first) {
        long long depth = 0;
        std::optional<std::string> first_piece;
        for (std::size_t j = first; j < lines_.size(); ++j) {
            const std::string line = lines_[j];
            const LexedLine lexed(line, LexMode::perl);
            std::size_t close = std::string::npos;  // the last "}" of the line
            for (const Token& t : lexed.tokens()) {
                if (t.kind == Token::Kind::Open && line[t.begin] == '{') ++depth;
                if (t.kind == Token::Kind::Close && line[t.begin] == '}') {
                    depth = std::max(0LL, depth - 1);
                    close = t.begin;
                }
            }
            if (depth > 0) {
                if (trim_right(line).empty()) continue;
                const std::string rest = end_statement(line, "}{;");
                first_piece = first_piece ? *first_piece + "\n" + rest : rest;
                continue;
            }
            const std::string closing = close == std::string::npos ? line : line.substr(0, close + 1);
            if (!inSubCmd_ || j == first) {
                statements_.push_back(custom_text(first_piece ? *first_piece + "\n" + closing : closing));
            } else if (first_piece) {
                run_.custom_block_found.push_back(*first_piece);
            }
            // Text after the closing brace is walked as a line of its own.
            if (close != std::string::npos && !trim_right(line.substr(close + 1)).empty()) {
                lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(j) + 1, line.substr(close + 1));
            }
            return j;
        }
        if (inSubCmd_ && first_piece) run_.custom_block_found.push_back(*first_piece);
        return lines_.size() - 1;
    }
};

}  // namespace

std::string LoopConversion(Run& run, bool inSubCmd, const LineId& curLineNum, const std::vector<std::string>& lines) {
    run.loop.held_loop_text.clear();
    for (const std::string& line : lines) run.loop.held_loop_text += line + "\n";
    return Walk(run, inSubCmd, curLineNum, lines).translate();
}

void Loop(Run& run, const std::string& loopExpr) {
    const std::string text = LoopConversion(run, false, std::nullopt, split_block(loopExpr));
    SVDef(run);
    EvalCheck(run, text);
    run.loop.held_loop_text.clear();
}

}  // namespace fdc
