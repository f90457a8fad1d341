// The FDC lexer: what is a quoted text, a regex or a quote-like form, which brackets pair, and
// where a separator stands outside them; and the table entries placed on its name tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fdc_lexer.hpp"
#include "dispatch/table_names.hpp"

namespace fdc {
namespace {

// The tokens as "K:text" with white space left out (W word, N number, $ name, Q quoted,
// R quote-like, ( open, ) close, O operator).
std::string shape(std::string_view text) {
    static constexpr std::string_view kinds = " WN$QR()O";
    const LexedLine line(text);
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i].kind == Token::Kind::Space) continue;
        out += (out.empty() ? "" : " ") + std::string(1, kinds[static_cast<std::size_t>(line[i].kind)]) + ":" +
               std::string(line.view(i));
    }
    return out;
}

TEST(FdcLexer, TokensOfEveryKind) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"$x&&QueryBlank()", "$:$x O:&& W:QueryBlank (:( ):)"},
        {"$s =~ /x[0-9]/i", "$:$s O:=~ R:/x[0-9]/i"},
        {"$s !~ m{a;b}", "$:$s O:!~ R:m{a;b}"},
        {"s/a\\/b/c/g + tr/a-z/A-Z/", "R:s/a\\/b/c/g O:+ R:tr/a-z/A-Z/"},
        {"q(a (b) c) . qq{x}", "R:q(a (b) c) O:. R:qq{x}"},
        // An element of an array named s, m or y stays an element; "$" makes a name.
        {"s[1] + y[2] + $q(1) + q[a,b]", "W:s (:[ N:1 ):] O:+ W:y (:[ N:2 ):] O:+ $:$q (:( N:1 ):) O:+ R:q[a,b]"},
        {"y = 5", "W:y O:= N:5"},
        {"\"a\\\"b\" . 'it''s'", "Q:\"a\\\"b\" O:. Q:'it' Q:'s'"},
        // A quote left open is one character of text.
        {"write it's here", "W:write W:it O:' W:s W:here"},
        {"1.5e-3 + 1..3 + 0x1A", "N:1.5e-3 O:+ N:1 O:.. N:3 O:+ N:0x1A"},
        {"$main::_g_FdcVars{x} <=> $a", "$:$main::_g_FdcVars (:{ W:x ):} O:<=> $:$a"},
    };
    for (const Case& c : cases) EXPECT_EQ(shape(c.text), c.tokens) << c.text;
}

// Perl's rule: "/" opens a regex where a term is expected, and divides after a term.
TEST(FdcLexer, SlashOpensARegexWhereATermIsExpected) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"a = $b / 2", "W:a O:= $:$b O:/ N:2"},
        {"x = (1+2)/3", "W:x O:= (:( N:1 O:+ N:2 ):) O:/ N:3"},
        {"c = $v[1]/$w", "W:c O:= $:$v (:[ N:1 ):] O:/ $:$w"},
        {"y = n / 2 / k", "W:y O:= W:n O:/ N:2 O:/ W:k"},
        {"$i++ / 2", "$:$i O:++ O:/ N:2"},
        {"split /;/, $s", "W:split R:/;/ O:, $:$s"},
        {"grep(/x;y/i, @l)", "W:grep (:( R:/x;y/i O:, O:@ W:l ):)"},
        {"join(\"|\", /a/, /b/)", "W:join (:( Q:\"|\" O:, R:/a/ O:, R:/b/ ):)"},
        {"/^#/ and $n / $m", "R:/^#/ W:and $:$n O:/ $:$m"},
        {"$x = !/;/ ? 1 : /}/", "$:$x O:= O:! R:/;/ O:? N:1 O:: R:/}/"},
        {"if ($s =~ /a;b/) {n = 1}", "W:if (:( $:$s O:=~ R:/a;b/ ):) (:{ W:n O:= N:1 ):}"},
        // A "/" that closes nowhere is an operator.
        {"x = (/ 2", "W:x O:= (:( O:/ N:2"},
    };
    for (const Case& c : cases) EXPECT_EQ(shape(c.text), c.tokens) << c.text;
}

// The Perl of a custom block: comments, punctuation variables and "$#" besides.
TEST(FdcLexer, PerlCommentsAndPunctuationVariables) {
    const LexedLine line("$/ = $'; # it's {\n$n = $#a / 2; $p = $;", LexMode::perl);
    std::vector<Token::Kind> kinds;
    for (const Token& t : line.tokens()) {
        if (t.kind != Token::Kind::Space) kinds.push_back(t.kind);
    }
    using K = Token::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Special, K::Operator, K::Special, K::Operator, K::Comment, K::Name,
                                     K::Operator, K::Special, K::Word, K::Operator, K::Number, K::Operator,
                                     K::Name, K::Operator, K::Special}));
    EXPECT_EQ(braces_outside_quotes("if ($x) { # }", LexMode::perl).closes, 0);
    EXPECT_EQ(braces_outside_quotes("if ($x) { # }").closes, 1);
}

TEST(FdcLexer, BracketsPairByOneStack) {
    const LexedLine line("f(a[1], (2)) ] (");
    std::vector<std::int32_t> pairs;
    for (const Token& t : line.tokens()) {
        if (t.kind == Token::Kind::Open || t.kind == Token::Kind::Close) pairs.push_back(t.pair);
    }
    // Tokens f ( a [ 1 ] , _ ( 2 ) ) _ ] _ (: "(" 1 pairs with ")" 11; the stray "]" and "("
    // pair with nothing.
    EXPECT_EQ(pairs, (std::vector<std::int32_t>{11, 5, 3, 10, 8, 1, -1, -1}));
    EXPECT_EQ(line.depth(), 2u);
    const std::string deep = std::string(3000, '(') + std::string(3000, ')');
    EXPECT_EQ(LexedLine(deep).depth(), 3000u);
}

TEST(FdcLexer, SeparatorsOutsideQuotesAndRegexes) {
    using Offsets = std::vector<std::size_t>;
    EXPECT_EQ(separators_outside_quotes("a = \"x;y\"; b = 'c;d'; c = 1", ';'), (Offsets{9, 20}));
    EXPECT_EQ(separators_outside_quotes("if ($s =~ /a;b/) {n = 1; m = 2}", ';'), (Offsets{23}));
    EXPECT_EQ(separators_outside_quotes("no separator", ';'), Offsets{});
    // An apostrophe in a word does not hide what follows it.
    EXPECT_EQ(separators_outside_quotes("find don't; b = 1", ';'), (Offsets{10}));
    EXPECT_TRUE(inside_quotes("x = \"a;b\"", 6));
    EXPECT_FALSE(inside_quotes("x = \"a;b\"", 2));
}

TEST(TableNames, OnNamesInCodeAndInTextsThatInterpolate) {
    struct Case {
        const char* code;
        const char* perl;
    };
    const Case cases[] = {
        {"print \"$x\\n\";", "print \"$main::_g_FdcVars{x}\\n\";"},
        {"print '$x';", "print '$x';"},
        {"print \"\\$x $y\";", "print \"\\$x $main::_g_FdcVars{y}\";"},
        {"my $t = $u;", "my $t = $main::_g_FdcVars{u};"},
        {"last if $main::_g_FdcVars{n} > $k;", "last if $main::_g_FdcVars{n} > $main::_g_FdcVars{k};"},
        {"$s =~ s/$a/b/;", "$main::_g_FdcVars{s} =~ s/$main::_g_FdcVars{a}/b/;"},
    };
    for (const Case& c : cases) EXPECT_EQ(table_names_in_code(c.code), c.perl) << c.code;
    EXPECT_EQ(perl_literal("C:\\runs\\ it's"), "'C:\\\\runs\\\\ it\\'s'");
    // An FDC text keeps its "@": escaped unless the user escaped it; other quotes stay Perl.
    EXPECT_EQ(fdc_quoted_text("\"@N@ $x \\@y \\\\@z\""), "\"\\@N\\@ $main::_g_FdcVars{x} \\@y \\\\\\@z\"");
    EXPECT_EQ(fdc_quoted_text("'@N@'"), "'@N@'");
    EXPECT_EQ(fdc_quoted_text("qq{@N}"), "qq{@N}");
    EXPECT_EQ(table_names_in_fdc_code("return \"id@$a\";"), "return \"id\\@$main::_g_FdcVars{a}\";");
    // A name bound only where asked.
    EXPECT_EQ(table_names_in_quoted("\"$a $b\"", [](std::string_view n) { return n == "b"; }),
              "\"$a $main::_g_FdcVars{b}\"");
}

}  // namespace
}  // namespace fdc
