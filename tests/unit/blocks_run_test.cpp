// Blocks evaluated: if/elsif/else chains, while and for loops with their guard, nested
// loops, custom blocks changing FDC variables, and evaluation errors naming the block.
#include "blocks_fixture.hpp"

namespace fdc::blocks_test {
namespace {

using BlocksRunTest = BlocksTest;

TEST_F(BlocksRunTest, ElsifChainTakesOneBranch) {
    const std::vector<std::string> block = {"if ($x == 1) {", "y = 1", "} elsif ($x == 2) {", "y = 2",
                                            "} else {", "y = 3", "}"};
    for (const auto& [x, y] : {std::pair{"1", "1"}, std::pair{"2", "2"}, std::pair{"7", "3"}}) {
        shared::var_set("x", Value::text(x));
        loop(block);
        EXPECT_EQ(var("y"), y) << "x = " << x;
        // After each run of the chain the held block text is empty again, so the next run starts
        // with nothing carried over.
        EXPECT_EQ(run.loop.held_loop_text, "");
    }
}

TEST_F(BlocksRunTest, WhileAndForLoops) {
    shared::var_set("x", Value::integer(0));
    shared::var_set("s", Value::integer(0));
    // Five passes take x from 0 to 5, and guard counter 1 is raised once in each of them, so it
    // also ends at 5.
    loop({"while ($x < 5) {", "x = $x + 1", "}"});
    EXPECT_EQ(var("x"), "5");
    EXPECT_EQ(var("__LoopIterator__1"), "5");
    // Here s = 0 + 1 + 2 + 3 = 6, and i stops at 4, the first value for which i < 4 fails.
    loop({"for (i = 0; i < 4; i++) {", "s = $s + $i", "}"});
    EXPECT_EQ(var("s"), "6");
    EXPECT_EQ(var("i"), "4");
}

TEST_F(BlocksRunTest, GuardEndsTheRunAtTheStartOfThePassAfterTheLimit) {
    shared::var_set("Max_Iterations_Limit", Value::integer(3));
    shared::var_set("n", Value::integer(0));
    // With a limit of 3, passes one to three raise n and the counter. At the start of the fourth
    // pass the counter 3 reaches the limit, so status 216 ends the run with n still at 3.
    EXPECT_EQ(end_status([&] { loop({"while (1) {", "n = $n + 1", "}"}); }), 216);
    EXPECT_EQ(var("n"), "3");
    EXPECT_EQ(var("__LoopIterator__1"), "3");
    EXPECT_EQ(run.outcome.exit_statuses.back(), 216);
}

TEST_F(BlocksRunTest, LimitChangedInsideTheBlockCountsAtTheNextPass) {
    shared::var_set("n", Value::integer(0));
    // The limit is read from the variable table on each pass, so the 5 set just before the loop
    // caps it at five passes.
    EXPECT_EQ(end_status([&] { loop({"Max_Iterations_Limit = 5", "while (1) {n = $n + 1}"}); }), 216);
    EXPECT_EQ(var("n"), "5");
}

TEST_F(BlocksRunTest, NoGuardWhenTheLimitIsZeroAtTranslation) {
    shared::var_set("Max_Iterations_Limit", Value::integer(0));
    shared::var_set("n", Value::integer(0));
    // A limit of 0 at translation writes no guard, so no counter variable is made and all ten
    // passes run.
    loop({"while ($n < 10) {n = $n + 1}"});
    EXPECT_EQ(var("n"), "10");
    EXPECT_FALSE(shared::var_exists("__LoopIterator__1"));
}

TEST_F(BlocksRunTest, InnerLoopCountRestartsOnEveryEntry) {
    // Six inner passes in all, never more than two per entry.
    shared::var_set("Max_Iterations_Limit", Value::integer(3));
    shared::var_set("i", Value::integer(0));
    shared::var_set("t", Value::integer(0));
    // The inner guard's counter is set to 0 before each entry to its loop. Its two passes per
    // entry never reach the limit of 3, so t = 3 × 2 = 6.
    loop({"while ($i < 3) {", "i = $i + 1", "j = 0", "while ($j < 2) {", "j = $j + 1", "t = $t + 1", "}", "}"});
    EXPECT_EQ(var("t"), "6");
    EXPECT_EQ(var("__LoopIterator__2"), "2");
}

TEST_F(BlocksRunTest, EvaluationErrorNamesTheBlock) {
    shared::var_set("x", Value::integer(0));
    EXPECT_EQ(end_status([&] { loop({"if (1) {", "x = 4", "nosuch_function_xyz();", "}"}); }), 198);
    // The message holds the Perl error, then the block's FDC lines, then "Returned undefined
    // result".
    EXPECT_EQ(last_message(),
              "Syntax_Error: \nUndefined subroutine &main::nosuch_function_xyz called\nline = \n"
              "if (1) {\nx = 4\nnosuch_function_xyz();\n}\n Returned undefined result\n");
    EXPECT_EQ(run.loop.held_loop_text, "");
    // What ran before the error keeps its effect.
    EXPECT_EQ(var("x"), "4");
}

TEST_F(BlocksRunTest, PerlSyntaxErrorInABlockEndsTheRun) {
    // A Perl compile error ends the run with the same 198 as a runtime error.
    EXPECT_EQ(end_status([&] { loop({"if ($x > 1) {", "print (;", "}"}); }), 198);
    EXPECT_EQ(run.outcome.exit_statuses.back(), 198);
}

// A one-line head is converted as a head of its own line is.
TEST_F(BlocksRunTest, OneLineHeadsConvertQueriesAndElements) {
    loop({"if (QueryColumns() >= 0) {y = 2}"});
    EXPECT_EQ(var("y"), "2");
    // The sum is n = a[0] + a[1] = 3 + 4 = 7.
    loop({"a = [3, 4]", "i = 1", "for (k = 0; k < 2; k = k + 1) {n = $n + a[k]}"});
    // Here a[1] is 4, and "3" lt "4" holds as a text comparison, so z is set.
    loop({"if (a[i] == 4 && $a[0] lt 4) {z = 1}"});
    EXPECT_EQ(var("n"), "7");
    EXPECT_EQ(var("z"), "1");
}

TEST_F(BlocksRunTest, DollarAssignmentEndsTheRunBeforeAnyLineRuns) {
    shared::var_set("x", Value::integer(1));
    // The "$x = 5" line ends the run while the block is translated, so "x = 2" never runs.
    EXPECT_EQ(end_status([&] { loop({"if (1) {", "x = 2", "$x = 5", "}"}); }), 198);
    EXPECT_EQ(var("x"), "1");
}

TEST_F(BlocksRunTest, StopAndReturnInsideABlockEndTheRun) {
    EXPECT_EQ(end_status([&] { loop({"if (1) {", "return 150", "}"}); }), 150);
    // The ending flags and statuses are cleared so that a second end can be seen.
    run.outcome.ending = false;
    run.outcome.return_called = false;
    run.outcome.exit_statuses.clear();
    EXPECT_EQ(end_status([&] { loop({"if (1) {", "stop", "}"}); }), 0);
}

TEST_F(BlocksRunTest, CustomBlockChangesFdcVariables) {
    // Only the "my" declaration itself keeps its plain variable: the later $t is the FDC t.
    shared::var_set("x", Value::integer(1));
    shared::var_set("t", Value::integer(10));
    loop({"custom {", "  my $t = 3;", "  $x = $x + $t * 2;", "  local $w;", "}"});
    // The $t here is the FDC t, so x = 1 + 10 × 2 = 21, and the "my" t of 3 is not used.
    EXPECT_EQ(var("x"), "21");
    EXPECT_EQ(var("t"), "10");
    loop({"custom { $y = \"seen $x\"; }"});
    EXPECT_EQ(var("y"), "seen 21");
}

TEST_F(BlocksRunTest, CustomBlockInsideAnIfBlock) {
    shared::var_set("x", Value::integer(2));
    // Since $z is set in the FDC table, the FDC line after the custom block reads it: w = 20 + 1.
    loop({"if ($x == 2) {", "custom {", "$z = $x * 10;", "}", "w = $z + 1", "}"});
    EXPECT_EQ(var("z"), "20");
    EXPECT_EQ(var("w"), "21");
}

TEST_F(BlocksRunTest, PositionVariablesRefreshedBeforeEvaluation) {
    shared::var_set("Current_Position", Value::text("stale"));
    loop({"custom { $p = $Current_Position; }"});
    // "stale" is overwritten before the block runs.
    EXPECT_EQ(var("p"), "1");
}

}  // namespace
}  // namespace fdc::blocks_test
