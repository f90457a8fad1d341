// One reading of an FDC line: quoted texts with their escapes, regexes and quote-like forms,
// numbers, "$" names, words, operators and brackets paired by one stack, in one pass. Every
// rule that must know whether a character stands inside a quoted text asks this lexer. The
// Perl of a custom block is read by the same lexer, with Perl's comments and punctuation
// variables besides.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fdc {

struct Token {
    enum class Kind : std::uint8_t {
        Space,      // a run of white space
        Word,       // letters, digits and "_", not starting with a digit
        Number,     // digits first: "12", "1.5e-3", "0x1A"
        Name,       // "$" and a word, with "::" parts ("$x", "$main::y")
        Quoted,     // "...", '...' or `...`, closed, quotes included
        QuoteLike,  // q() qq{} qw// m// qr// s/// tr/// y///, or a /regex/ where a term is expected
        Open,       // ( [ {
        Close,      // ) ] }
        Operator,   // anything else: one operator ("&&", "=~", "==") or one character
        Comment,    // Perl only: "#" up to the line end
        Special,    // Perl only: a punctuation variable ("$/", "$'", "$;") or "$#" before a name
    };
    Kind kind = Kind::Operator;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::int32_t pair = -1;  // Open and Close: the index of the other bracket; -1 when unpaired
};

// FDC lines know no comment of their own here (the preparation took them off); Perl does.
enum class LexMode : std::uint8_t { fdc, perl };

class LexedLine {
public:
    explicit LexedLine(std::string_view text, LexMode mode = LexMode::fdc);

    std::string_view text() const { return text_; }
    const std::vector<Token>& tokens() const { return tokens_; }
    std::size_t size() const { return tokens_.size(); }
    const Token& operator[](std::size_t i) const { return tokens_[i]; }
    std::string_view view(const Token& t) const { return text_.substr(t.begin, t.end - t.begin); }
    std::string_view view(std::size_t i) const { return view(tokens_[i]); }
    // The text from token `first` up to (not including) token `last`.
    std::string_view span(std::size_t first, std::size_t last) const;
    // The deepest nesting of paired brackets.
    std::size_t depth() const { return depth_; }
    // The token that holds byte `at`.
    std::size_t token_at(std::size_t at) const;

private:
    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t depth_ = 0;
};

// Tokens [first, last) of one lexed line.
struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
    bool empty() const { return first >= last; }
};

// The range without the white-space tokens at its ends.
Span trim_span(const LexedLine& line, Span range);

// The first token from `i` on, before `last`, that is not white space, or `last`.
std::size_t skip_space(const LexedLine& line, std::size_t i, std::size_t last);

// True when token `i` exists and is of `kind` with the text `text`.
bool is_token(const LexedLine& line, std::size_t i, Token::Kind kind, std::string_view text);

// True for a quoted or quote-like token whose text interpolates "$" names ("...", qq, m, qr,
// s, and a bare regex); false for '...', q, qw, tr and y.
bool interpolates(std::string_view token_text);

// The content of a "..." or '...' token, without its quotes.
std::string_view quoted_content(std::string_view token_text);

// The offsets of every `separator` that stands outside quoted texts, regexes and quote-like
// forms.
std::vector<std::size_t> separators_outside_quotes(std::string_view text, char separator);

// The text cut at the byte `offsets` (ascending), as Perl's split cuts: empty fields at the end
// are dropped.
std::vector<std::string_view> cut_at(std::string_view text, const std::vector<std::size_t>& offsets);

// The "{" and the "}" of a line that stand outside quoted texts, regexes and quote-like forms
// (and, in Perl, comments).
struct BraceCount {
    long long opens = 0;
    long long closes = 0;
};
BraceCount braces_outside_quotes(std::string_view text, LexMode mode = LexMode::fdc);

// The text cut into stretches outside and inside quoted texts, regexes and quote-like forms,
// in order; each quoted text is a stretch of its own.
struct QuoteSegment {
    std::string_view text;
    bool quoted = false;
};
std::vector<QuoteSegment> quote_segments(std::string_view text);

// True when byte `at` of the text stands inside a quoted text, regex or quote-like form.
bool inside_quotes(std::string_view text, std::size_t at);

}  // namespace fdc
