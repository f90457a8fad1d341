// The statement parser: one walk over a lexed FDC line gives its statements, one-line blocks
// with their bodies and elsif/else chains, and the class of an assignment's right side.
#include "base/statement_parser.hpp"

#include <algorithm>
#include <optional>

#include "base/line_text.hpp"

namespace fdc {
namespace {

using TK = Token::Kind;

// Works on the tokens of one LexedLine. statements() splits a range at ";" and hands each piece to
// statement(). statement() may go through one_line_block and head_and_body, which call
// statements() again for a block's body, so nested blocks are parsed by the same walk.
class Parser {
public:
    explicit Parser(const LexedLine& line) : line_(line) {}

    std::vector<Statement> statements(Span range) {
        std::vector<Statement> out;
        std::size_t from = range.first;
        for (std::size_t i = range.first; i < range.last; ++i) {
            const Token& t = line_[i];
            // A bracket pair that closes inside the range is jumped over whole, so "a=1; if (x)
            // {b=2; c=3}" is cut only at its first ";". An opener that is unpaired, or that closes
            // outside the range, is not jumped over.
            if (t.kind == TK::Open && t.pair > static_cast<std::int32_t>(i) &&
                static_cast<std::size_t>(t.pair) < range.last) {
                i = static_cast<std::size_t>(t.pair);
            } else if (t.kind == TK::Operator && line_.view(i) == ";") {
                add(out, {from, i});
                from = i + 1;
            }
        }
        // The piece after the last ";", which may be empty; add() drops empty pieces.
        add(out, {from, range.last});
        return out;
    }

    Statement statement(Span range) {
        const Span r = trim_span(line_, range);
        // One-line blocks are tried first. The other forms are tried in turn: return, assignment,
        // block head, leading keyword.
        if (std::optional<Statement> block = one_line_block(r, false)) return std::move(*block);
        Statement s;
        s.tokens = r;
        if (r.empty()) return s;
        // "return" must be a whole word followed by white space or nothing. "return(x)" is not a
        // Return; it falls through and ends as Other, since return is no listed keyword.
        if (is(r.first, TK::Word, "return") && (r.first + 1 == r.last || line_[r.first + 1].kind == TK::Space)) {
            s.kind = Statement::Kind::Return;
            s.right = trim_span(line_, {r.first + 1, r.last});
            return s;
        }
        // "my x = 1" declares x; "myval = 1" and "my = 1" assign to names of their own.
        const std::size_t declared = is(r.first, TK::Word, "my") && r.first + 1 < r.last &&
                                             line_[r.first + 1].kind == TK::Space
                                         ? skip(r.first + 1, r.last)
                                         : r.first;
        // Tries the target after "my" first, then from the first token. "my x = 1" assigns x with
        // declared_my set; "my = 1" fails the first try and assigns to "my". Without "my" both
        // tries start at the same token.
        for (const std::size_t first : {declared, r.first}) {
            if (std::optional<std::size_t> equals = assignment_equals({first, r.last})) {
                s.kind = Statement::Kind::Assignment;
                s.declared_my = first != r.first;
                s.target = trim_span(line_, {first, *equals});
                s.right = trim_span(line_, {*equals + 1, r.last});
                return s;
            }
        }
        // A line ending in an unpaired "{" ("if (x) {") is a block head. The body follows on later
        // lines.
        if (block_head(r, s)) return s;
        if (line_[r.first].kind == TK::Word) {
            // Only listed first words get a keyword and a right side. For Other, both stay empty.
            s.kind = kind_of_word(line_.view(r.first));
            if (s.kind != Statement::Kind::Other) {
                s.keyword = line_.view(r.first);
                s.right = trim_span(line_, {r.first + 1, r.last});
            }
        }
        return s;
    }

private:
    const LexedLine& line_;

    // After a one-line block there can be more on the same piece, e.g. "if (x) {a = 1} y = 2". The
    // loop re-parses what is left until a statement reaches the end or is not a block.
    void add(std::vector<Statement>& out, Span range) {
        Span r = trim_span(line_, range);
        while (!r.empty()) {
            out.push_back(statement(r));
            const Statement& s = out.back();
            // "if (x) {a = 1} y = 2": what follows the block is the next statement.
            if (s.kind != Statement::Kind::OneLineBlock || s.tokens.last >= r.last) break;
            r = trim_span(line_, {s.tokens.last, r.last});
        }
    }

    // A head ("}" before elsif or else allowed) whose "{" ends the line, unpaired.
    bool block_head(Span r, Statement& s) const {
        std::size_t i = r.first;
        const bool closed = is(i, TK::Close, "}");
        // A leading "}" is stepped over, and after_close records it.
        if (closed) i = skip(i + 1, r.last);
        if (i >= r.last || line_[i].kind != TK::Word) return false;
        const std::string_view w = line_.view(i);
        const bool opening = w == "if" || w == "for" || w == "while";
        // if, for and while may not follow a "}"; elsif and else may, with or without it.
        if (!(opening && !closed) && w != "elsif" && w != "else") return false;
        // The last token must be a "{" that never closes on the line. "if (x) {a}" is a one-line
        // block, not a head.
        if (!is(r.last - 1, TK::Open, "{") || line_[r.last - 1].pair >= 0) return false;
        s.kind = Statement::Kind::BlockHead;
        s.keyword = w;
        s.after_close = closed;
        const std::size_t j = skip(i + 1, r.last);
        // The condition is recorded only when the "(" right after the keyword closes within the
        // range. "else {" has none.
        if (std::optional<std::size_t> close = is(j, TK::Open, "(") ? closing(j, r.last) : std::nullopt) {
            s.condition = {j + 1, *close};
            s.parenthesised = {j, *close + 1};
        }
        // The head stops short of the final "{".
        s.head = {r.first, r.last - 1};
        return true;
    }

    // The statements named by their first word.
    static Statement::Kind kind_of_word(std::string_view w) {
        // Each of these first words makes a Command; the words before the loop get kinds of their
        // own.
        static constexpr std::string_view commands[] = {"delimiter", "call", "srand", "srandom", "stop",
                                                        "moveto", "write", "remember", "find", "replace",
                                                        "require", "read", "delete"};
        if (w == "custom") return Statement::Kind::Custom;
        if (w == "include") return Statement::Kind::Include;
        if (w == "subroutine") return Statement::Kind::Subroutine;
        if (w == "provide") return Statement::Kind::Provide;
        if (w == "preferences") return Statement::Kind::Preferences;
        for (std::string_view c : commands) {
            if (w == c) return Statement::Kind::Command;
        }
        return Statement::Kind::Other;
    }

    bool is(std::size_t i, TK kind, std::string_view text) const { return is_token(line_, i, kind, text); }
    std::size_t skip(std::size_t i, std::size_t last) const { return skip_space(line_, i, last); }

    // The "}" that closes the bracket opened at `i`, when it closes within the range.
    std::optional<std::size_t> closing(std::size_t i, std::size_t last) const {
        // Refuses a token that is not an opener, or one that is unpaired (pair -1).
        const Token& t = line_[i];
        if (t.kind != TK::Open || t.pair <= static_cast<std::int32_t>(i)) return std::nullopt;
        const std::size_t close = static_cast<std::size_t>(t.pair);
        if (close >= last) return std::nullopt;
        return close;
    }

    // name = ..., name[...]... = ...: the index of the "=".
    std::optional<std::size_t> assignment_equals(Span r) const {
        std::size_t i = r.first;
        // A "$" name never starts an assignment here.
        if (i < r.last && line_[i].kind == TK::Name) {
            // "$x = 1" is refused later, by the dispatcher
            return std::nullopt;
        }
        if (i >= r.last || line_[i].kind != TK::Word) return std::nullopt;
        ++i;
        // Each "[...]" subscript must close within the range: "a[1][2] = 3" gets to its "=", while
        // an unclosed "[" gives no assignment.
        while (i < r.last && is(i, TK::Open, "[")) {
            std::optional<std::size_t> close = closing(i, r.last);
            if (!close) return std::nullopt;
            i = *close + 1;
        }
        i = skip(i, r.last);
        // Only a lone "=" counts. The lexer makes "==", "+=" and "=>" tokens of their own, so "a
        // == b" and "a += 1" are not assignments.
        if (is(i, TK::Operator, "=")) return i;
        return std::nullopt;
    }

    // A head ("}" before elsif and else; the keyword; its parenthesised condition, none for
    // else) and its body in braces, then its chain. `branch`: the "}" that closed the block
    // before it is implied.
    std::optional<Statement> one_line_block(Span r, bool branch) {
        // A chain is kept only when its first block parses.
        std::optional<Statement> block = head_and_body(r.first, r.last, branch);
        if (!block) return std::nullopt;
        // The chain: each branch begins right after the "}" of the one before it.
        std::size_t at = block->tokens.last;
        while (true) {
            const std::size_t k = skip(at, r.last);
            if (k >= r.last) break;
            // With branch set, head_and_body refuses if, for and while. A following "if" therefore
            // ends the chain, and add() parses it as the next statement.
            std::optional<Statement> next = head_and_body(k, r.last, true);
            if (!next || next->kind != Statement::Kind::OneLineBlock ||
                (next->keyword != "elsif" && next->keyword != "else")) {
                break;
            }
            at = next->tokens.last;
            block->chain.push_back(std::move(*next));
        }
        // The block's tokens now reach from its head to the "}" of its last branch.
        block->tokens = {r.first, at};
        return block;
    }

    std::optional<Statement> head_and_body(std::size_t first, std::size_t last, bool branch) {
        first = skip(first, last);
        std::size_t i = first;
        bool closed = branch;
        // Only a first block may bring its own "}". For a branch, that "}" is implied.
        if (!branch && is(i, TK::Close, "}")) {
            closed = true;
            i = skip(i + 1, last);
        }
        if (i >= last || line_[i].kind != TK::Word) return std::nullopt;
        Statement s;
        s.kind = Statement::Kind::OneLineBlock;
        s.keyword = line_.view(i);
        s.after_close = closed;
        const bool opening = s.keyword == "if" || s.keyword == "for" || s.keyword == "while";
        if (!(opening && !closed) && s.keyword != "elsif" && s.keyword != "else") return std::nullopt;
        std::size_t j = skip(i + 1, last);
        // The "(" must be paired. Its ")" must also close within the range, or there is no block
        // at all.
        if (is(j, TK::Open, "(") && line_[j].pair > 0) {
            std::optional<std::size_t> close = closing(j, last);
            if (!close) return std::nullopt;
            s.condition = {j + 1, *close};
            s.parenthesised = {j, *close + 1};
            j = skip(*close + 1, last);
        } else if (s.keyword != "else" || !closed) {
            return std::nullopt;
        }
        // The head runs to the ")", or only to the keyword for else.
        s.head = {first, s.parenthesised.empty() ? i + 1 : s.parenthesised.last};
        if (!is(j, TK::Open, "{")) return std::nullopt;
        std::optional<std::size_t> close = closing(j, last);
        // "{}" with nothing inside is refused. "{ }" passes, and its only token is white space, so
        // the body has no statements.
        if (!close || *close == j + 1) return std::nullopt;
        s.inside = {j + 1, *close};
        // The body is parsed by the same Parser, so a nested one-line block is parsed the same
        // way.
        s.body = statements(s.inside);
        s.tokens = {first, *close + 1};
        return s;
    }
};

// Renders one statement as compact text. "if (x) {a = 1} else {b = 2}" becomes
// "if(x){assign[a](1)}else{assign[b](2)}": the condition and both sides are their trimmed spans,
// and the body statements inside are joined by "; ".
void describe_one(const LexedLine& line, const Statement& s, std::string& out) {
    auto text = [&](Span span) { return std::string(line.span(span.first, span.last)); };
    switch (s.kind) {
        case Statement::Kind::Assignment:
            out += std::string(s.declared_my ? "my " : "") + "assign[" + text(s.target) + "](" + text(s.right) + ")";
            return;
        case Statement::Kind::Return:
            out += "return(" + text(s.right) + ")";
            return;
        case Statement::Kind::BlockHead:
            // A head keeps its "{" open in the text, e.g. "}elsif-head(x){...".
            out += (s.after_close ? "}" : "") + std::string(s.keyword) + "-head";
            if (!s.parenthesised.empty()) out += "(" + text(s.condition) + ")";
            out += "{...";
            return;
        case Statement::Kind::Command:
            out += "command:" + std::string(s.keyword) + "(" + text(s.right) + ")";
            return;
        case Statement::Kind::Custom:
        case Statement::Kind::Include:
        case Statement::Kind::Subroutine:
        case Statement::Kind::Provide:
        case Statement::Kind::Preferences:
            out += std::string(s.keyword) + "(" + text(s.right) + ")";
            return;
        case Statement::Kind::Other:
            out += "other(" + text(s.tokens) + ")";
            return;
        case Statement::Kind::OneLineBlock:
            break;
    }
    auto branch = [&](const Statement& b) {
        out += std::string(b.keyword);
        if (b.keyword != "else") out += "(" + text(b.condition) + ")";
        out += "{";
        for (std::size_t k = 0; k < b.body.size(); ++k) {
            if (k) out += "; ";
            describe_one(line, b.body[k], out);
        }
        out += "}";
    };
    if (s.after_close) out += "}";
    branch(s);
    for (const Statement& b : s.chain) branch(b);
}

// `^([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?$`, read by hand.
bool plain_number(std::string_view s) {
    auto digits = [&](std::size_t& i) {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    std::size_t i = 0;
    // ".5" and "5." pass, since one digit on either side of the point is enough. "." alone fails.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t whole = digits(i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t fraction = digits(i);
        if (fraction == 0 && whole == 0) return false;
        // One more point is allowed after the fraction digits, so "1.5." passes, as the pattern's
        // trailing "\.?" allows.
        if (fraction > 0 && i < s.size() && s[i] == '.') ++i;
    } else if (whole == 0) {
        return false;
    }
    // The exponent letter, its sign and its digits are each optional on their own, so "5e" and
    // "5e-" pass.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    digits(i);
    return i == s.size();
}

// An empty text counts as white only.
bool white_only(std::string_view s) { return std::all_of(s.begin(), s.end(), is_perl_space); }

bool double_quoted(const LexedLine& line, std::size_t i) {
    // A Quoted token holds at least its two quotes, so front() has a byte to read.
    return i < line.size() && line[i].kind == TK::Quoted && line.view(i).front() == '"';
}

// One call whose "(" closes at the end of the range: the name's token, or none.
std::optional<std::size_t> call_name(const LexedLine& line, Span r) {
    if (r.empty() || line[r.first].kind != TK::Word) return std::nullopt;
    std::size_t j = r.first + 1;
    // White space may stand between the name and "(": "f (x)".
    j = skip_space(line, j, r.last);
    if (j >= r.last || line[j].kind != TK::Open || line.view(j) != "(") return std::nullopt;
    // The "(" must pair with the range's last token, so "f(x) + g(y)" is no single call.
    if (line[j].pair != static_cast<std::int32_t>(r.last - 1)) return std::nullopt;
    return r.first;
}

}  // namespace

std::vector<Statement> parse_statements(const LexedLine& line, Span range) { return Parser(line).statements(range); }

std::vector<Statement> parse_statements(const LexedLine& line) { return parse_statements(line, {0, line.size()}); }

Statement parse_statement(const LexedLine& line, Span range) { return Parser(line).statement(range); }

// Joins the statements with " ; ", so the separators of a line show in its rendering.
std::string describe(const LexedLine& line, const std::vector<Statement>& statements) {
    std::string out;
    for (std::size_t k = 0; k < statements.size(); ++k) {
        if (k) out += " ; ";
        describe_one(line, statements[k], out);
    }
    return out;
}

Span lone_call(const LexedLine& line, Span range) {
    Span r = trim_span(line, range);
    // Takes off parentheses that wrap the whole range, one layer at a time. "((f(x)))" becomes
    // "f(x)". "(a)+(b)" stays as it is, because its first "(" closes before the end.
    while (!r.empty() && line[r.first].kind == TK::Open && line.view(r.first) == "(" &&
           line[r.first].pair == static_cast<std::int32_t>(r.last - 1)) {
        r = trim_span(line, {r.first + 1, r.last - 1});
    }
    return r;
}

// The tests run in order: concatenation, WordCount, a single literal, a signed number, a Query
// call, and anything else is an Expression.
RightSideClass classify_right_side(const LexedLine& line, Span range) {
    const Span r = trim_span(line, range);
    for (std::size_t i = r.first; i < r.last; ++i) {
        if (line[i].kind != TK::Operator || line.view(i) != ".") continue;
        // White space on both sides, with something before and after it.
        if (i > r.first + 1 && i + 2 < r.last && line[i - 1].kind == TK::Space && line[i + 1].kind == TK::Space) {
            return RightSideClass::Concatenation;
        }
        std::size_t before = i;
        while (before > r.first && line[before - 1].kind == TK::Space) --before;
        std::size_t after = i + 1;
        after = skip_space(line, after, r.last);
        // '"a"."b"' counts even without spaces. Both neighbours, after white space, must be
        // double-quoted texts.
        if (before > r.first && double_quoted(line, before - 1) && double_quoted(line, after)) {
            return RightSideClass::Concatenation;
        }
    }
    const Span call = lone_call(line, r);
    // WordCount is tested on the range as it stands. A Query call is tested only after outer
    // parentheses are taken off.
    if (std::optional<std::size_t> name = call_name(line, r); name && line.view(*name) == "WordCount") {
        return RightSideClass::WordCount;
    }
    if (r.last == r.first + 1) {
        const std::string_view v = line.view(r.first);
        if (double_quoted(line, r.first)) {
            // '""' and '" "' are Blank; '"x"' is Literal. A single-quoted text passes none of
            // these tests and ends as an Expression.
            return white_only(quoted_content(v)) ? RightSideClass::Blank : RightSideClass::Literal;
        }
        if (line[r.first].kind == TK::Word) return RightSideClass::Literal;
        // "0x1A" is Literal through all_word_chars, and "1.5e3" through plain_number.
        if (line[r.first].kind == TK::Number && (plain_number(v) || all_word_chars(v))) return RightSideClass::Literal;
    }
    // A sign and a number.
    if (r.last == r.first + 2 && (line.view(r.first) == "-" || line.view(r.first) == "+") &&
        line[r.first + 1].kind == TK::Number && plain_number(line.view(r.first + 1))) {
        // Needs exactly two tokens: "-5" is Literal, while "- 5" has a space token between and is
        // not.
        return RightSideClass::Literal;
    }
    if (std::optional<std::size_t> name = call_name(line, call); name && line.view(*name).starts_with("Query")) {
        return RightSideClass::Query;
    }
    return RightSideClass::Expression;
}

// Gives the keyword a line opens a block with, or an empty view. A top line may start with "{";
// any other line may start with "}". After that bracket, only elsif and else count.
std::string_view opening_head(const LexedLine& line, Span range, HeadPlace place) {
    std::size_t i = skip_space(line, range.first, range.last);
    const std::string_view bracket = place == HeadPlace::top ? "{" : "}";
    bool bracketed = false;
    if (i < range.last && line.view(i) == bracket) {
        bracketed = true;
        i = skip_space(line, i + 1, range.last);
    }
    if (i >= range.last || line[i].kind != TK::Word) return {};
    const std::string_view word = line.view(i);
    // At least one character after the keyword: of the word itself or of what follows it.
    const std::size_t rest = line[range.last - 1].end - line[i].end;
    if (word == "elsif" || word == "else") {
        const bool spaced = i + 1 < range.last && line[i + 1].kind == TK::Space;
        // elsif and else must be followed by a space token and at least one more byte: "else {"
        // passes, "else" or "else " does not.
        return spaced && rest >= 2 ? word : std::string_view();
    }
    if (bracketed) return {};
    static constexpr std::string_view prefixed[] = {"while", "if", "for", "custom", "subroutine"};
    for (std::string_view keyword : prefixed) {
        if (keyword == "subroutine" && place != HeadPlace::top) continue;
        // A word that only begins with a keyword counts: "foreach" gives "for", and "customer"
        // gives "custom". A bare "if" with nothing after it does not count.
        if (word.starts_with(keyword) && (word.size() > keyword.size() || rest > 0)) return keyword;
    }
    return {};
}

std::string_view opening_head(const LexedLine& line, HeadPlace place) {
    return opening_head(line, {0, line.size()}, place);
}

std::optional<SubroutineName> subroutine_name(const LexedLine& line, Span range) {
    constexpr std::string_view keyword = "subroutine";
    const Span r = trim_span(line, range);
    if (r.empty() || line[r.first].kind != TK::Word || !line.view(r.first).starts_with(keyword)) return std::nullopt;
    // A name glued to the keyword, as in "subroutinefoo(", is the rest of the word.
    std::string_view name = line.view(r.first).substr(keyword.size());
    std::size_t i = r.first + 1;
    if (name.empty()) {
        i = skip_space(line, i, r.last);
        // A name of word characters: a word, or digits with letters glued to them.
        if (i >= r.last || !all_word_chars(line.view(i))) return std::nullopt;
        name = line.view(i++);
    }
    i = skip_space(line, i, r.last);
    if (i >= r.last || line[i].kind != TK::Open || line.view(i) != "(") return std::nullopt;
    // Holds the token index of the "(", so that callers can read the parameter list.
    return SubroutineName{name, i};
}

std::string_view subroutine_head_name(const LexedLine& line) {
    const Span r = trim_span(line, {0, line.size()});
    const std::optional<SubroutineName> head = subroutine_name(line, r);
    if (!head) return {};
    const std::size_t i = head->open;
    Span end = r;
    // A trailing "{" is taken off, with the white space before it.
    if (line[end.last - 1].kind == TK::Open && line.view(end.last - 1) == "{") end = trim_span(line, {i, end.last - 1});
    // After that, the line must end in a ")" that comes after the "(". "subroutine f() {" gives f;
    // "subroutine f(" gives nothing.
    const bool closed = end.last > i + 1 && line[end.last - 1].kind == TK::Close && line.view(end.last - 1) == ")";
    return closed ? head->name : std::string_view();
}

bool calls_format(const LexedLine& line, Span right) {
    if (right.empty() || line[right.first].kind != TK::Word || line.view(right.first) != "format") return false;
    const Span rest = trim_span(line, {right.first + 1, right.last});
    // The "(" may follow white space: "format (x)" and "format(x)" both count.
    return !rest.empty() && line.view(rest.first) == "(";
}

std::vector<std::size_t> statement_separators(std::string_view text) {
    std::vector<std::size_t> points = separators_outside_quotes(text, ';');
    // With no "{" on the line, every semicolon outside quotes is kept without lexing again.
    if (points.empty() || text.find('{') == std::string_view::npos) return points;
    // The stretches of the blocks closed on the line, outermost only.
    const LexedLine line(text);
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Token& t = line[i];
        // Jumping to the pair keeps only the outermost blocks. An unpaired "{" makes no block, so
        // semicolons after it are kept. Blocks come out in ascending order.
        if (t.kind == TK::Open && line.view(i) == "{" && t.pair > static_cast<std::int32_t>(i)) {
            blocks.emplace_back(t.begin, line[static_cast<std::size_t>(t.pair)].begin);
            i = static_cast<std::size_t>(t.pair);
        }
    }
    std::vector<std::size_t> kept;
    std::size_t b = 0;
    for (std::size_t at : points) {
        while (b < blocks.size() && blocks[b].second < at) ++b;
        if (b < blocks.size() && blocks[b].first < at && at < blocks[b].second) continue;
        kept.push_back(at);
    }
    return kept;
}

}  // namespace fdc
