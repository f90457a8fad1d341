// The FDC lexer: one pass over a line, brackets paired by one stack.
#include "base/fdc_lexer.hpp"

#include <algorithm>
#include <array>

#include "base/line_text.hpp"

namespace fdc {
namespace {

using Kind = Token::Kind;

// Matches ASCII digits only, with no locale, so a Number token always starts with one of '0' to
// '9'.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives the partner of a bracket delimiter; any other character closes itself. delimited_end nests
// only when the two differ, so "q{a{b}}" nests but "q|a|" ends at the first "|". Only "(", "[" and
// "{" become Open tokens; "<" is paired here only as a quote delimiter.
char closing_of(char open) {
    switch (open) {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        default: return open;
    }
}

// Longest first, so that "<=>" is not read as "<=" and ">".
constexpr std::array<std::string_view, 35> kOperators = {
    "<=>", "**=", "||=", "&&=", "//=", "...", "<<=", ">>=", "=~", "!~", "==", "!=",
    "<=",  ">=",  "&&",  "||",  "//",  "->",  "++",  "--",  "**", "..", "::", "+=",
    "-=",  "*=",  "/=",  ".=",  "%=",  "<<",  ">>",  "=>",  "|=", "&=", "^=",
};

// Perl's named operators and list operators after which a term, and so a regex, follows.
constexpr std::array<std::string_view, 30> kTermWords = {
    "split", "grep", "map",    "join",  "push", "unshift", "return", "and", "or",  "not",
    "xor",   "if",   "elsif",  "unless", "while", "until", "lt",     "gt",  "le",  "ge",
    "eq",    "ne",   "cmp",    "print", "printf", "say",   "sort",   "die", "warn", "when",
};

// The characters after "$" that make one of Perl's punctuation variables.
constexpr std::string_view kPunctuationVariables = "&`'+!@/\\,;.<>|\"?";

// One forward scan. Each step() call makes exactly one token, and push() moves i_ to that token's
// end, so every call advances by at least one byte. Tokens therefore cover the text with no gaps
// or overlaps. out_ holds the tokens, and open_ is the stack that pairs brackets as they close.
class Lexer {
public:
    // The mode only turns on Perl comments, punctuation variables and "$#". Names, quotes and
    // regexes are read the same in both modes.
    Lexer(std::string_view text, LexMode mode) : s_(text), perl_(mode == LexMode::perl) {}

    // Lexes to the end, then reports depth_ through the out parameter and moves the tokens out, so
    // each Lexer is good for one run.
    std::vector<Token> run(std::size_t& depth) {
        while (i_ < s_.size()) step();
        depth = depth_;
        return std::move(out_);
    }

private:
    std::string_view s_;
    bool perl_;
    std::size_t i_ = 0;
    std::vector<Token> out_;
    std::vector<std::uint32_t> open_;  // indices of the brackets not yet closed
    // The most brackets open at the same time. It is raised in open() before anyone knows whether
    // those brackets will ever close.
    std::size_t depth_ = 0;

    // Every token starts unpaired (-1); close() pairs brackets afterwards. Moving i_ here is what
    // advances the scan.
    void push(Kind kind, std::size_t begin, std::size_t end) {
        out_.push_back({kind, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), -1});
        i_ = end;
    }

    // The last token that is not white space or a comment, or null.
    const Token* previous() const {
        // Walks back from the newest token. White space and comments are skipped, so "split  /,/"
        // still sees "split".
        for (auto it = out_.rbegin(); it != out_.rend(); ++it) {
            if (it->kind != Kind::Space && it->kind != Kind::Comment) return &*it;
        }
        return nullptr;
    }

    // True only when the last significant token is an Operator with exactly this text, e.g. "->"
    // before a word.
    bool previous_is(std::string_view op) const {
        const Token* p = previous();
        return p && p->kind == Kind::Operator && s_.substr(p->begin, p->end - p->begin) == op;
    }

    // Perl's rule for "/": where a term is expected it opens a regex (at the start, after an
    // operator, an opening bracket or a list operator); after a term it divides.
    bool term_expected() const {
        const Token* p = previous();
        // At the start of the line a term is expected, so "/x/" there is a regex.
        if (!p) return true;
        const std::string_view v = s_.substr(p->begin, p->end - p->begin);
        switch (p->kind) {
            case Kind::Open:
                return true;
            case Kind::Operator:
                // "$i++ / 2" divides; a lone "$" or "@" is a sigil ("$/" is a variable).
                return v != "++" && v != "--" && v != "$" && v != "@";
            // "split /,/" gives a regex because split is listed. A word not in the list, such as a
            // function name, makes "/" divide.
            case Kind::Word:
                return std::find(kTermWords.begin(), kTermWords.end(), v) != kTermWords.end();
            // After a Name, Number, Quoted, QuoteLike, Close or Special token, "/" divides: "$x /
            // 2", "(a) / 2".
            default:
                return false;
        }
    }

    // The order of the tests matters. Whole quotes and regexes are taken first, so a "#", "$" or
    // ";" inside them never starts anything. Numbers come before words because digits are word
    // characters too.
    void step() {
        const char c = s_[i_];
        if (is_perl_space(c)) {
            std::size_t e = i_;
            while (e < s_.size() && is_perl_space(s_[e])) ++e;
            return push(Kind::Space, i_, e);
        }
        if (c == '"' || c == '\'' || c == '`') {
            // An unclosed quote becomes a one-byte Operator and the rest is lexed as code: '"abc'
            // gives the tokens '"' and "abc".
            const std::size_t e = delimited_end(i_ + 1, c, c);
            if (e != std::string_view::npos) return push(Kind::Quoted, i_, e);
            return push(Kind::Operator, i_, i_ + 1);
        }
        // "/a,b/gi" where a term is expected: delimited_end returns the offset just past the
        // second "/", and flags_end adds "gi". An unclosed "/" falls through to the operator list
        // ("/", "//" or "/=").
        if (c == '/' && term_expected()) {
            const std::size_t e = delimited_end(i_ + 1, '/', '/');
            if (e != std::string_view::npos) return push(Kind::QuoteLike, i_, flags_end(e));
        }
        if (perl_ && c == '#') {
            const std::size_t e = s_.find('\n', i_);
            // The comment stops before the newline, so the newline starts the next Space token.
            return push(Kind::Comment, i_, e == std::string_view::npos ? s_.size() : e);
        }
        if (perl_ && c == '$' && i_ + 1 < s_.size()) {
            const char n = s_[i_ + 1];
            // "$#a", "$#{a}", "$#$a": the last index of an array, not a comment.
            if (n == '#' && i_ + 2 < s_.size() && (is_word_char(s_[i_ + 2]) || s_[i_ + 2] == '{' || s_[i_ + 2] == '$')) {
                return push(Kind::Special, i_, i_ + 2);
            }
            // For example "$/" or "$;" become a two-byte Special. A lone "$#" that is not followed
            // by a name is not caught here, so in Perl mode its "#" then starts a comment.
            if (kPunctuationVariables.find(n) != std::string_view::npos) return push(Kind::Special, i_, i_ + 2);
        }
        // Runs in both modes. "$x" and "$::x" become Names; a "$" followed by anything else falls
        // to the operator list as a lone byte.
        if (c == '$' && i_ + 1 < s_.size() && (is_word_char(s_[i_ + 1]) || s_.substr(i_ + 1).starts_with("::"))) {
            return push(Kind::Name, i_, name_end(i_ + 1));
        }
        if (is_digit(c)) return push(Kind::Number, i_, number_end(i_));
        if (is_word_char(c)) return word();
        if (c == '(' || c == '[' || c == '{') return open();
        if (c == ')' || c == ']' || c == '}') return close();
        for (std::string_view op : kOperators) {
            if (s_.substr(i_).starts_with(op)) return push(Kind::Operator, i_, i_ + op.size());
        }
        // Any other byte stands alone, including a lone "$" or "@". term_expected reads those as
        // sigils.
        push(Kind::Operator, i_, i_ + 1);
    }

    // One past the closing delimiter of a text whose body starts at `from`, or npos. Bracket
    // delimiters nest; a backslash escapes the next byte.
    std::size_t delimited_end(std::size_t from, char open, char close) const {
        // Counts nested opening brackets so that "{a{b}c}" ends at its last "}". A backslash makes
        // the loop jump over the next byte. A backslash as the very last byte pushes k past the
        // end, and the result is npos.
        std::size_t nested = 0;
        for (std::size_t k = from; k < s_.size(); ++k) {
            const char c = s_[k];
            if (c == '\\') {
                ++k;
            } else if (c == close && open != close && nested > 0) {
                --nested;
            } else if (c == close) {
                return k + 1;
            } else if (c == open && open != close) {
                ++nested;
            }
        }
        return std::string_view::npos;
    }

    // Takes the word characters glued after a closing delimiter as modifiers: "g", "gi", "x".
    std::size_t flags_end(std::size_t from) const {
        while (from < s_.size() && is_word_char(s_[from])) ++from;
        return from;
    }

    // Takes a word, then any number of "::" parts: "main::y" goes to its end, and "x::" ends after
    // the "::".
    std::size_t name_end(std::size_t from) const {
        std::size_t e = from;
        for (;;) {
            while (e < s_.size() && is_word_char(s_[e])) ++e;
            if (s_.substr(e).starts_with("::")) {
                e += 2;
                continue;
            }
            return e;
        }
    }

    // "1.5e-3": digits "1", the point and "5", then "e-3" because a digit follows the sign. "1..5"
    // stops at "1", leaving ".." as an operator. "1e+" ends after "e": the glue loop takes "e" but
    // not "+".
    std::size_t number_end(std::size_t from) const {
        std::size_t e = from;
        while (e < s_.size() && is_digit(s_[e])) ++e;
        // A decimal point, but not the range operator "..".
        if (e < s_.size() && s_[e] == '.' && !s_.substr(e).starts_with("..")) {
            ++e;
            while (e < s_.size() && is_digit(s_[e])) ++e;
        }
        if (e < s_.size() && (s_[e] == 'e' || s_[e] == 'E')) {
            std::size_t k = e + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            if (k < s_.size() && is_digit(s_[k])) e = k;
        }
        // Letters glued to the digits stay with them ("0x1A", "12abc").
        while (e < s_.size() && is_word_char(s_[e])) ++e;
        return e;
    }

    // Reads the whole word run first, then asks whether the word opens a quote-like form with its
    // delimiter.
    void word() {
        std::size_t e = i_;
        while (e < s_.size() && is_word_char(s_[e])) ++e;
        const std::size_t quote_end = quote_like_end(i_, e);
        if (quote_end != std::string_view::npos) return push(Kind::QuoteLike, i_, quote_end);
        push(Kind::Word, i_, e);
    }

    // A quote-like form needs its delimiter right after the word, and never follows "$", "@",
    // "%", "&" or "->": those make the word a name. "[" delimits only q, qq and qw, so an
    // element of an array named s, m or y stays an element.
    std::size_t quote_like_end(std::size_t begin, std::size_t end) const {
        const std::string_view word = s_.substr(begin, end - begin);
        // A word at the very end of the text has no delimiter after it.
        if (end >= s_.size()) return std::string_view::npos;
        // "@s/" or "%q(" stay a sigil and a name. "$s" never gets here because it was already
        // lexed as a Name.
        if (begin > 0 && std::string_view("$@%&").find(s_[begin - 1]) != std::string_view::npos) {
            return std::string_view::npos;
        }
        if (previous_is("->")) return std::string_view::npos;
        const char d = s_[end];
        const bool single = word == "q" || word == "qq" || word == "qw" || word == "m" || word == "qr";
        const bool twice = word == "s" || word == "tr" || word == "y";
        // q, qq and qw take "[" too: an array of that name is rarer than quoting with it.
        const std::string_view opens = word.front() == 'q' && word != "qr" ? "/{(<|![" : "/{(<|!";
        if (single && opens.find(d) == std::string_view::npos) return std::string_view::npos;
        // s takes "/", "{", "|" or "!"; tr and y take only "/".
        if (twice && std::string_view(word == "s" ? "/{|!" : "/").find(d) == std::string_view::npos) {
            return std::string_view::npos;
        }
        // Any other word, e.g. "qx" or "sub", is a plain Word.
        if (!single && !twice) return std::string_view::npos;
        // For "s/a/b/" this returns the offset just after the middle "/", ready for the
        // replacement part.
        std::size_t e = delimited_end(end + 1, d, closing_of(d));
        if (e == std::string_view::npos) return e;
        if (twice) {
            // With brackets the replacement has its own delimiter, which may follow white space:
            // "s{a} {b}" and "s{a}(b)" both work. The text must not end before it.
            if (closing_of(d) != d) {
                std::size_t k = e;
                while (k < s_.size() && is_perl_space(s_[k])) ++k;
                if (k >= s_.size()) return std::string_view::npos;
                const char d2 = s_[k];
                e = delimited_end(k + 1, d2, closing_of(d2));
            } else {
                // With a self-closing delimiter, the middle delimiter is shared, so scanning goes
                // on from e.
                e = delimited_end(e, d, d);
            }
            if (e == std::string_view::npos) return e;
        }
        // Modifiers follow m, qr, s, tr and y ("s/a/b/g"). q, qq and qw end at their closing
        // delimiter.
        return single && word != "m" && word != "qr" ? e : flags_end(e);
    }

    void open() {
        // The index is taken before push, so it is the index of the Open token about to be added.
        open_.push_back(static_cast<std::uint32_t>(out_.size()));
        depth_ = std::max(depth_, open_.size());
        push(Kind::Open, i_, i_ + 1);
    }

    void close() {
        const std::size_t here = out_.size();
        push(Kind::Close, i_, i_ + 1);
        // A close with nothing open stays unpaired.
        if (open_.empty()) return;
        Token& o = out_[open_.back()];
        // For "(]", both stay unpaired, and "(" stays on the stack, so a later ")" can still close
        // it.
        if (closing_of(s_[o.begin]) != s_[out_[here].begin]) return;  // unpaired: left as it is
        o.pair = static_cast<std::int32_t>(here);
        out_[here].pair = static_cast<std::int32_t>(open_.back());
        open_.pop_back();
    }
};

}  // namespace

// Only a view of the text is kept. The caller's text must outlive the LexedLine, because every
// token offset points into it.
LexedLine::LexedLine(std::string_view text, LexMode mode) : text_(text) { tokens_ = Lexer(text, mode).run(depth_); }

std::string_view LexedLine::span(std::size_t first, std::size_t last) const {
    // Empty when the range is empty or starts past the tokens. A `last` past the tokens reaches to
    // the end of the text.
    if (first >= last || first >= tokens_.size()) return {};
    const std::size_t begin = tokens_[first].begin;
    const std::size_t end = last <= tokens_.size() ? tokens_[last - 1].end : text_.size();
    return text_.substr(begin, end - begin);
}

Span trim_span(const LexedLine& line, Span range) {
    range.first = skip_space(line, range.first, range.last);
    while (range.last > range.first && line[range.last - 1].kind == Token::Kind::Space) --range.last;
    return range;
}

std::size_t skip_space(const LexedLine& line, std::size_t i, std::size_t last) {
    while (i < last && line[i].kind == Token::Kind::Space) ++i;
    return i;
}

bool is_token(const LexedLine& line, std::size_t i, Token::Kind kind, std::string_view text) {
    return i < line.size() && line[i].kind == kind && line.view(i) == text;
}

// Finds the first token that starts after `at`, then steps back one. Since tokens cover the text
// contiguously, that token holds the byte. `at` must lie inside a non-empty text.
std::size_t LexedLine::token_at(std::size_t at) const {
    auto it = std::upper_bound(tokens_.begin(), tokens_.end(), at,
                               [](std::size_t a, const Token& t) { return a < t.begin; });
    return static_cast<std::size_t>(it - tokens_.begin()) - 1;
}

// Decides by the opening bytes only. A first byte of '"', '`' or '/' means the text interpolates;
// "'" means it does not. Otherwise the prefixes qq, qr, m and s decide.
bool interpolates(std::string_view t) {
    if (t.empty()) return false;
    if (t.front() == '"' || t.front() == '`' || t.front() == '/') return true;
    if (t.front() == '\'') return false;
    return t.starts_with("qq") || t.starts_with("qr") || t.starts_with("m") || t.starts_with("s");
}

std::string_view quoted_content(std::string_view t) {
    // Drops the first and the last byte whatever they are. Fewer than two bytes give an empty
    // view.
    return t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view();
}

std::vector<std::size_t> separators_outside_quotes(std::string_view text, char separator) {
    std::vector<std::size_t> at;
    // A line without the separator is not lexed at all.
    if (text.find(separator) == std::string_view::npos) return at;
    const LexedLine line(text);
    for (const Token& t : line.tokens()) {
        // An unclosed quote is an Operator token, so separators after it are still counted.
        if (t.kind == Kind::Quoted || t.kind == Kind::QuoteLike) continue;
        for (std::size_t k = t.begin; k < t.end; ++k) {
            if (text[k] == separator) at.push_back(k);
        }
    }
    return at;
}

// "a;b;;" with offsets {1,3,4} gives "a", "b", "", "", and the dropped trailing empties leave "a",
// "b". An empty text with no offsets gives no fields at all.
std::vector<std::string_view> cut_at(std::string_view text, const std::vector<std::size_t>& offsets) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (std::size_t at : offsets) {
        fields.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    fields.push_back(text.substr(from));
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    return fields;
}

BraceCount braces_outside_quotes(std::string_view text, LexMode mode) {
    BraceCount count;
    if (text.find_first_of("{}") == std::string_view::npos) return count;
    const LexedLine line(text, mode);
    for (const Token& t : line.tokens()) {
        // Counts every "{" and "}" token whether it pairs or not, so "{{}" gives two opens and one
        // close.
        if (t.kind == Kind::Open && text[t.begin] == '{') ++count.opens;
        if (t.kind == Kind::Close && text[t.begin] == '}') ++count.closes;
    }
    return count;
}

std::vector<QuoteSegment> quote_segments(std::string_view text) {
    std::vector<QuoteSegment> segments;
    const LexedLine line(text);
    std::size_t from = 0;
    for (const Token& t : line.tokens()) {
        if (t.kind != Kind::Quoted && t.kind != Kind::QuoteLike) continue;
        // The unquoted stretch before each quoted token is added only when it is non-empty.
        if (t.begin > from) segments.push_back({text.substr(from, t.begin - from), false});
        segments.push_back({text.substr(t.begin, t.end - t.begin), true});
        from = t.end;
    }
    // A text that ends in a quote gets no empty tail. An empty text still gets one empty unquoted
    // segment.
    if (from < text.size() || segments.empty()) segments.push_back({text.substr(from), false});
    return segments;
}

// Lexes the whole line on every call, so asking many positions of one line lexes it many times.
bool inside_quotes(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const LexedLine line(text);
    const Token& t = line[line.token_at(at)];
    return t.kind == Kind::Quoted || t.kind == Kind::QuoteLike;
}

}  // namespace fdc
