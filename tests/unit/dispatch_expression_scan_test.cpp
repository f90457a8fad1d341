// Scanning FDC expressions: each part ends at its own closing quote, bracket or parenthesis,
// never at the last one of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/expression_scan.hpp"

namespace fdc {
namespace {

// The parts as "K:text" (T text, Q quoted, V variable, E element, C call).
std::string shape(std::string_view text) {
    std::string out;
    for (const ExprPart& p : scan_expression(text)) {
        static constexpr std::string_view kinds = "TQVEC";
        out += (out.empty() ? "" : " ") + std::string(1, kinds[static_cast<std::size_t>(p.kind)]) + ":" + std::string(p.text);
    }
    return out;
}

TEST(ExpressionScan, PartsEndAtTheirOwnClose) {
    struct Case {
        const char* text;
        const char* parts;
    };
    const Case cases[] = {
        {"max($uz) - min($uz)", "C:max($uz) T: -  C:min($uz)"},
        {"$st[$i] eq \"CUT\" || $st[$i] eq \"FAIL\"", "E:$st[$i] T: eq  Q:\"CUT\" T: ||  E:$st[$i] T: eq  Q:\"FAIL\""},
        {"a [1] [2]+b[c[0]]", "E:a [1] [2] T:+ E:b[c[0]]"},
        {"f(\")\", g(1)) . ')'", "C:f(\")\", g(1)) T: .  Q:')'"},
        {"&f(2) && $x", "C:&f(2) T: &&  V:$x"},
        {"$main::_g_FdcVars{x} + 1e5", "T:$main::_g_FdcVars{x} + 1e5"},
        {"\"unclosed + $x", "T:\"unclosed + $x"},
        {"max(a[1]", "T:max( E:a[1]"},
        {"$a[1", "V:$a T:[1"},
    };
    for (const Case& c : cases) EXPECT_EQ(shape(c.text), c.parts) << c.text;
}

TEST(ExpressionScan, ElementAndCallDetails) {
    const std::vector<ExprPart> parts = scan_expression("$m[ $i ][2] * pow (2, 3)");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "m");
    EXPECT_TRUE(parts[0].dollar);
    EXPECT_EQ(parts[0].subscripts, (std::vector<std::string_view>{" $i ", "2"}));
    EXPECT_EQ(parts[2].name, "pow");
    EXPECT_EQ(parts[2].arguments, "2, 3");
}

// A range counts its brackets as a line of its own text would: a bracket paired outside the
// range stands alone in it.
TEST(ExpressionScan, RangeDepthAsItsTextAlone) {
    for (const char* text : {"f(a[1], (b)) + [c{d}]", "x) (y] [z (", "a(\")\" [b]) ((c)"}) {
        const LexedLine line(text);
        for (std::size_t first = 0; first <= line.size(); ++first) {
            for (std::size_t last = first; last <= line.size(); ++last) {
                const LexedLine alone(line.span(first, last));
                EXPECT_EQ(range_depth(line, {first, last}), alone.depth()) << text << " [" << first << ", " << last << ")";
            }
        }
    }
}

TEST(ExpressionScan, CallArguments) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(split_call_arguments(" 1 2  3 "), (Items{"1", "2", "3"}));
    EXPECT_EQ(split_call_arguments("a[1], f(2, 3) ,\"x, y\""), (Items{"a[1]", "f(2, 3)", "\"x, y\""}));
    EXPECT_EQ(split_call_arguments("$a $b[1 + 2]"), (Items{"$a", "$b[1 + 2]"}));
    // Blanks between the operands of one expression do not separate arguments.
    EXPECT_EQ(split_call_arguments("$nv[$l] / 7"), (Items{"$nv[$l] / 7"}));
    EXPECT_EQ(split_call_arguments("-1 -2"), (Items{"-1", "-2"}));
    EXPECT_EQ(split_call_arguments(""), Items{});
    EXPECT_EQ(split_at_commas("i = 0, j = max(1, 2)"), (Items{"i = 0", "j = max(1, 2)"}));
}

}  // namespace
}  // namespace fdc
