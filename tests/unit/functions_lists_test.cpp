// min, max and sum over plain values, expressions, variables and arrays; the random
// generator; the word count of the working file.
#include <gtest/gtest.h>

#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/shared_vars.hpp"
#include "functions/functions.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

class FunctionsTest : public testing_support::RunTest {
protected:
    void SetUp() override { start(fdc::ParseType::output); }
    std::string result_of(const std::string& code) { return eval_text(code).str(); }
};

TEST_F(FunctionsTest, StartValuesTakePart) {
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&min()", "1e+30"},       {"&max()", "-1e+30"},       {"&sum()", "0"},
        {"&min(2e30, 3e30)", "1e+30"},                         {"&max(-2e30)", "-1e+30"},
        {"&min(5, 1e31)", "5"},    {"&max('-3 -7')", "-3"},    {"&sum(-1.5)", "-1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

TEST_F(FunctionsTest, PlainValuesAndExpressions) {
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&min(4, 2, 9)", "2"},              {"&max(4, 2, 9)", "9"},
        {"&sum(4, 2, 9)", "15"},             {"&min(' 7  3 ')", "3"},
        // A text is a value, never an expression: "2*3" counts as 2.
        {"&sum('2*3', 4)", "6"},             {"&max('1 2', '3 4')", "4"},
        // A literal in the call is already a number; a quoted one stays as written.
        {"&max(3.50, 2)", "3.5"},            {"&max('3.50', 2)", "3.50"},
        {"&sum(0.1, 0.2)", "0.3"},           {"&sum(1e15, 1e15)", "2000000000000000"},
        {"&sum(0.5, 0.5, 1e15)", "1000000000000001"},
        {"&sum(abc, 2)", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

// Whole numbers that Perl holds exactly add as integers, past 2**53 and up to 2**64 - 1;
// beyond that, or with a fraction, the total is a floating-point number as in Perl.
TEST_F(FunctionsTest, SumKeepsWholeNumbersExactWherePerlDoes) {
    shared::var_set("x", Value::text("9007199254740993"));
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&sum(9007199254740993)", "9007199254740993"},
        {"&sum('9007199254740993', 1)", "9007199254740994"},
        {"&sum('-9007199254740993', 1)", "-9007199254740992"},
        {"&sum('$x', '$x')", "18014398509481986"},
        {"&sum(\\'9007199254740993', \\'1')", "9007199254740994"},
        {"&sum('9223372036854775807', 1)", "9223372036854775808"},
        {"&sum('-9223372036854775807', -1)", "-9223372036854775808"},
        {"&sum('18446744073709551615', 0)", "18446744073709551615"},
        {"&sum('18446744073709551615', 1)", "1.84467440737096e+19"},
        {"&sum('-9223372036854775808', -1)", "-9.22337203685478e+18"},
        {"&sum('9007199254740993', 0.5)", "9.00719925474099e+15"},
        {"&sum('1e16', 1)", "10000000000000001"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

// A scalar reference carries a value taken from a file: it is split like any argument but
// never evaluated and never read as a variable name.
TEST_F(FunctionsTest, ValuesFromDataAreNeverEvaluated) {
    shared::var_set("x", Value::integer(40));
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&max(\\'2*3', 1)", "2*3"},                // counts as 2, not 6
        {"&sum(\\'2*3', 4)", "6"},
        {"&sum(\\'$x', 1)", "1"},                   // a name in data is no variable
        {"&max(\\'die(q(no))', -5)", "die(q(no))"},  // counts as 0
        {"&min(\\'7 3', 5)", "3"},                  // split at white space as before
        {"&max(\\'3.50', 2)", "3.50"},
        {"&sum(\\'', \\'')", "0"},
        {"&max(\\scalar('12abc'))", "12abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

TEST_F(FunctionsTest, VariablesAreResolvedAndReturnedAsWritten) {
    shared::var_set("x", Value::text("3.50"));
    shared::var_set("y", Value::integer(8));
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&min('$x', 4)", "3.50"},
        {"&min('$main::_g_FdcVars{x}', 9)", "3.50"},
        {"&max('$x', '$y')", "8"},
        {"&sum('$x', '$y')", "11.5"},
        {"&sum('$x $y 1')", "12.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

TEST_F(FunctionsTest, UnknownVariableIsReportedBySVGet) {
    run.options.conditions_end_run = false;
    EXPECT_EQ(result_of("&sum('$nosuch', 4)"), "4");
    EXPECT_EQ(SVGetText(run, "Undefined_Variable"), "130");

    run.options.conditions_end_run = true;
    try {
        eval_text("&max('$nosuch', 4)");
        FAIL() << "the run goes on";
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.status, 130);
    }
    EXPECT_EQ(shared::error_messages().back(), "Undefined_Variable: $nosuch\n");
}

TEST_F(FunctionsTest, ArraysElementsAndRows) {
    ArrayDeclare(run, "a", "[3]");
    ArraySet(run, "a[1]", Value::integer(5));
    ArrayDeclare(run, "b", "[4,9,2]", true);
    ArrayDeclare(run, "m", "[2][2]");
    ArraySet(run, "m[0][0]", Value::integer(1));
    ArraySet(run, "m[0][1]", Value::integer(2));
    ArraySet(run, "m[1][0]", Value::integer(30));
    ArraySet(run, "m[1][1]", Value::integer(40));
    shared::var_set("i", Value::integer(1));
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&min('$a')", "0"},                     // unset cells count as 0
        {"&max('$a')", "5"},
        {"&min('$a[1]', 7)", "5"},
        {"&max('$b')", "9"},
        {"&sum('$b', 1)", "16"},
        {"&sum('$main::_g_FdcVars{b}')", "15"},
        {"&sum('$m')", "73"},
        {"&sum('$m[1]')", "70"},
        {"&min('$m[$i]')", "30"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

// A row, a plane, a list variable or a `read ... by` value is one value holding many: each
// piece between blanks and commas takes part, as data, whichever way the value arrives.
TEST_F(FunctionsTest, EveryPieceOfARowOrListTakesPart) {
    ArrayDeclare(run, "m", "[2][3]");
    const int cells[2][3] = {{4, 9, 2}, {7, 1, 5}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            ArraySet(run, "m[" + std::to_string(r) + "][" + std::to_string(c) + "]", Value::integer(cells[r][c]));
        }
    }
    shared::var_set("v", Value::text("3.5 -1.25 8 2"));          // read v by 4
    shared::var_set("loads", Value::text("10.5  20  5"));        // loads {10.5, 20, 5}
    shared::var_set("csv", Value::text("1,2,3"));
    shared::var_set("spaced", Value::text("$v,2"));
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        // A row handed over as a reference to ArrayGet's value, as generated text does.
        {"&max(\\scalar(&ArrayGet('m[1]')))", "7"},
        {"&sum(\\scalar(&ArrayGet('m[0]')))", "15"},
        {"&min(\\scalar(&ArrayGet('m[1]')), 3)", "1"},
        {"&sum(\\scalar(&ArrayGet('m')))", "28"},
        // By name.
        {"&max('$v')", "8"},                 {"&min('$v')", "-1.25"},
        {"&sum('$v')", "12.25"},             {"&sum('$loads')", "35.5"},
        {"&max('$loads', 1)", "20"},         {"&sum('$csv')", "6"},
        {"&sum('$main::_g_FdcVars{v}', 1)", "13.25"},
        // As a value.
        {"&max(\\'3.5 -1.25 8 2')", "8"},    {"&sum(\\'4,9,2', 1)", "16"},
        {"&min(\\'5,,7')", "0"},              // an empty cell counts as 0
        // A piece is data: neither a name nor code.
        {"&sum('$spaced')", "2"},            {"&sum(\\'$v,2')", "2"},
        {"&max(\\'2*3,1')", "2*3"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

// A value of one piece is taken as it came, so a number keeps its own form.
TEST_F(FunctionsTest, OnePieceKeepsItsNumberForm) {
    eval_text("$main::_g_FdcVars{third} = 1/3; $main::_g_FdcVars{big} = 1152921504606846977");
    EXPECT_EQ(result_of("&sum('$third', '$third', '$third')"), "1");
    EXPECT_EQ(result_of("&max('$big', 1)"), "1152921504606846977");
    EXPECT_EQ(result_of("&min('$third', 1) * 3"), "1");
}

TEST_F(FunctionsTest, SeedGivesTheSameSequenceAsPerl) {
    auto draw_three = [&] {
        EXPECT_EQ(result_of("&srandom(42)"), "1");
        return result_of("join ' ', &random(), &random(1, 2), &random()");
    };
    std::string first = draw_three();
    EXPECT_EQ(draw_three(), first);
    EXPECT_EQ(first, result_of("srand(42); join ' ', map { rand(2147483648.0) } 1 .. 3"));
    result_of("&srandom(43)");
    EXPECT_NE(result_of("join ' ', map { &random() } 1 .. 3"), first);

    // The integer part of the seed counts; a missing seed is 0.
    result_of("&srandom(7.9)");
    std::string seven = result_of("&random()");
    result_of("&srandom(7)");
    EXPECT_EQ(result_of("&random()"), seven);
    result_of("&srandom()");
    std::string none = result_of("&random()");
    result_of("&srandom(0)");
    EXPECT_EQ(result_of("&random()"), none);
}

TEST_F(FunctionsTest, RandomIsARealBelowTwoToThe31) {
    srandom(Value::integer(1));
    bool fraction_seen = false;
    for (int i = 0; i < 20; ++i) {
        double r = eval_text("&random()").num();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 2147483648.0);
        if (r != static_cast<double>(static_cast<long long>(r))) fraction_seen = true;
    }
    EXPECT_TRUE(fraction_seen);
}

TEST_F(FunctionsTest, WordCountUpToALine) {
    load_contents(run, "a b\nc\nd e f");
    auto count = [&](long long cursor_line, const char* arg) {
        run.work_file.set_cursor_line(cursor_line);
        return wordCount(run, arg).str();
    };
    EXPECT_EQ(count(2, "3"), "5");   // the last f has no white space after it
    EXPECT_EQ(count(2, "2"), "3");
    EXPECT_EQ(count(2, "(2)"), "3");
    EXPECT_EQ(count(2, "2.0"), "3");
    EXPECT_EQ(count(1, "3"), "2");   // on line 1 every count is that of line 1
    EXPECT_EQ(count(1, ""), "2");
    EXPECT_EQ(count(3, ""), "3");
    EXPECT_EQ(count(3, "()"), "3");
    shared::var_set("n", Value::integer(2));
    EXPECT_EQ(count(3, "$n"), "3");
    EXPECT_EQ(count(3, "n"), "3");
    // No line of the file is the one asked for.
    EXPECT_FALSE(wordCount(run, "7").defined());
    EXPECT_FALSE(wordCount(run, "1.5").defined());
    EXPECT_EQ(shared::error_count(), 0u);

    run.work_file.set_cursor_line(2);
    EXPECT_EQ(result_of("&wordCount('2')"), "3");
    EXPECT_EQ(result_of("&wordCount()"), "2");
}

TEST_F(FunctionsTest, WordCountWithoutADigitReports211AndGoesOn) {
    load_contents(run, "a b\nc\n");
    shared::var_set("v", Value::text("abc"));
    EXPECT_FALSE(wordCount(run, "$v").defined());
    ASSERT_EQ(shared::error_count(), 1u);
    EXPECT_EQ(shared::error_messages().back(),
              "Not_An_Integer:\n Argument supplied must be an integer\n"
              " command = WordCount(abc),\n argument = $v,\n value = abc\n");
    ASSERT_FALSE(run.outcome.exit_statuses.empty());
    EXPECT_EQ(run.outcome.exit_statuses.back(), 211);
}

}  // namespace
}  // namespace fdc
