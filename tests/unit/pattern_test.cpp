// Fixed patterns, split and s///g stepping behave as Perl's do.
#include <gtest/gtest.h>

#include <stdexcept>

#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"

namespace fdc {
namespace {

// Wrapping each piece in "<>" makes empty fields and piece boundaries visible in the comparison.
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += "<" + s + ">";
    return out;
}

// The same wrapping is done inside Perl, so both sides produce one comparable string.
std::string perl_joined(const std::string& split_expr) {
    return eval_text("join '', map { \"<$_>\" } " + split_expr).str();
}

TEST(PatternTest, SplitMatchesPerl) {
    struct Case { const char* pattern; const char* text; int limit; };
    // The cases cover dropped trailing empty fields (limit 0), kept ones (-1), a limit of 2, an
    // empty pattern splitting into characters, a captured separator, empty text, and a zero-width
    // "x*".
    const Case cases[] = {
        {",", "a,b,,c,,", 0}, {",", ",a", 0}, {",", "a,b,,", -1}, {",", "a,b,c", 2},
        {"", "abc", 0}, {"\\s*", "a b  c", 0}, {"(,)", "a,b", 0}, {";", "", 0}, {"x*", "axxb", 0},
    };
    for (const Case& c : cases) {
        Pattern p(c.pattern);
        // The limit is added only when nonzero; leaving it out gives Perl's default. The text goes
        // in single quotes, and none of the cases holds a quote.
        std::string expr = "split(/" + std::string(c.pattern) + "/, '" + c.text + "'" +
                           (c.limit ? ", " + std::to_string(c.limit) : std::string()) + ")";
        EXPECT_EQ(joined(perl_split(p, c.text, c.limit)), perl_joined(expr)) << expr;
    }
    // split ' ' drops leading whitespace, unlike splitting on /\s+/.
    EXPECT_EQ(joined(perl_split_whitespace("  a b\t c  ")), perl_joined("split(' ', '  a b\t c  ')"));
}

TEST(PatternTest, SplitOnOneByteMatchesPerl) {
    struct Case { const char* text; int limit; };
    const Case cases[] = {
        {"a,b,,c,,", 0}, {",a", 0}, {",", 0}, {",,", -1}, {"a,b,,", -1}, {"a,b,c", 2}, {"a,b,c", 1},
        {"a,b,c,", 3},   {"a,b,c,", 4}, {"", 0}, {"", -1}, {"abc", 0}, {"abc", 2}, {"a, b ,c", 0},
    };
    for (const Case& c : cases) {
        std::string expr = "split(/,/, '" + std::string(c.text) + "'" +
                           (c.limit ? ", " + std::to_string(c.limit) : std::string()) + ")";
        // The byte overload must match Perl's split on /,/, including limits of 1, 3 and 4 around
        // a trailing comma.
        EXPECT_EQ(joined(perl_split(',', c.text, c.limit)), perl_joined(expr)) << expr;
    }
}

// A pattern compiled on first use is that pattern: its flags, its groups, one compilation.
TEST(PatternTest, LazyPatternIsThePatternItNames) {
    const LazyPattern word(R"(^\s*(\w+)\s*=)", Pattern::caseless);
    const Pattern& compiled = *word;
    // Dereferencing twice gives the same object, so the pattern is compiled once.
    EXPECT_EQ(&*word, &compiled);
    EXPECT_EQ(word.match(" Ab = 1").group(1), "Ab");
    EXPECT_FALSE(word.test("= 1"));
    EXPECT_TRUE(LazyPattern("x", Pattern::caseless).test("X"));
    // A bad pattern is only seen when first dereferenced, and it throws logic_error then.
    EXPECT_THROW(*LazyPattern("("), std::logic_error);
}

TEST(PatternTest, GlobalReplaceStepsLikePerl) {
    Pattern star("x*");
    // "x*" matches the empty string at each position, so s///g gives "-a-b-c-"; replace_all must
    // step past each empty match the same way.
    std::string got = star.replace_all("abc", [](const Match&) { return std::string("-"); });
    EXPECT_EQ(got, eval_text("my $s = 'abc'; $s =~ s/x*/-/g; $s").str());
    Pattern word("(\\w+)");
    EXPECT_EQ(word.replace_all("ab cd", [](const Match& m) { return "[" + std::string(m.group(1)) + "]"; }),
              "[ab] [cd]");
}

TEST(PatternTest, DollarMatchesBeforeFinalNewlineAndGroupsReport) {
    Pattern p("^\\s*\\-i\\s*$");
    EXPECT_TRUE(p.test("-i"));
    // "$" also matches before a final newline, so " -i \n" passes.
    EXPECT_TRUE(p.test(" -i \n"));
    EXPECT_FALSE(p.test("-io"));
    Pattern g("(a)|(b)");
    // Only the second alternative takes part, so has_group reports group 1 as absent.
    Match m = g.match("b");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m.has_group(1));
    EXPECT_EQ(m.group(2), "b");
}

}  // namespace
}  // namespace fdc
