// Execute mode: the operations each form calls by name with the arguments its text would
// pass, the top-level walk (blocks, include lines, counting, the 198 reports), evaluation
// errors and the warning capture.
#include "dispatch/dispatch_rows.hpp"
#include "text_lines_support.hpp"
#include "dispatch/evaluation.hpp"
#include "dispatch_fixture.hpp"

namespace fdc::dispatch_test {
namespace {

using DispatchExecuteTest = DispatchTest;

TEST_F(DispatchExecuteTest, FormsCallTheirOperationsByName) {
    use_stand_ins();
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    // Leading blanks that the line's text would pass stay in the arguments, as in "Delimiter(
    // ,;)". Words after the first are dropped, as in "remember p q", which passes only "p".
    const Case cases[] = {
        {"delimiter ,;", {"Delimiter( ,;)"}},
        {"moveto word 3", {"movetoWord(3)"}},
        {"moveto $File_End", {"movetoFileEnd()"}},
        {"moveto 17", {"movetoAbsolute(17)"}},
        {"write 12 from 3", {"writeNumber(12|from 3)"}},
        {"write $x as \"%5.2f\" at 3", {"writeFormat($x|%5.2f|at 3)"}},
        {"write \"abc\"", {"writeString(abc|)"}},
        {"write $Tab", {"writeKeyword(Tab)"}},
        {"write $a[1]", {"writeVariable(a[1]|)"}},
        {"remember p q", {"Remember(p)"}},
        {"find \"it's\"", {"Find(\"it\\'s\" )"}},
        {"replace word with 5 as \"%d\"", {"ReplaceWord(5|%d|)"}},
        {"replace \"a\" with \"b\" all", {"Replace(\"a\"|\"b\"|| all)"}},
        {"provide x", {"Provide(x)"}},
        {"require x", {"Require(x)"}},
        {"read x", {"Read(x)"}},
        {"return 5", {"ReturnCalled()", "ReturnSet(5)"}},
        {"delete line 3", {"Delete(line 3)"}},
        {"x QueryBlank()", {"QueryFunction(QueryBlank)"}},
        {"y = format(\"%d\", 5)", {"Format(\"%d\", 5)"}},
        {"w = WordCount(3)", {"wordCount(3)"}},
        {"q = QueryWords()", {"QueryFunction(QueryWords)"}},
    };
    for (const Case& c : cases) {
        // Each case compares only its own calls, so the list recorded by the case before must be
        // emptied first.
        calls().clear();
        WhichCommand(run, c.line);
        EXPECT_EQ(calls(), c.calls) << c.line;
    }
    EXPECT_EQ(shared::var_get("y").str(), "7");
    EXPECT_EQ(shared::var_get("w").str(), "7");
    EXPECT_EQ(shared::var_get("q").str(), "7");
    // None of these forms is unrecognised, so the syntax flag is still set after all of them.
    EXPECT_TRUE(run.loop.syntax_valid);
}

TEST_F(DispatchExecuteTest, UserSubReplacesAnOperation) {
    use_stand_ins();
    // The trailing "1" gives the evaluated text a true value.
    eval_text("sub Find { $main::found = $_[0]; 1 } 1");
    WhichCommand(run, "find abc");
    EXPECT_EQ(eval_text("$main::found").str(), " abc");
    EXPECT_TRUE(calls().empty());
}

// An operation name with nothing behind it ends the run with 198. The report quotes the held line
// after "line = ".
TEST_F(DispatchExecuteTest, MissingOperationEndsTheRunWithTheLine) {
    run.loop.held_line = "frobnicate it\n";
    EXPECT_EQ(end_status([&] { invoke(run, "NoSuchOperation", {}); }), 198);
    EXPECT_EQ(last_message(),
              "Syntax_Error: \nUndefined subroutine &main::NoSuchOperation called\nline = \nfrobnicate it\n"
              " Returned undefined result\n");
}

// "call" evaluates the arguments before passing them, so $n arrives as 3. The name must be listed
// in defined_subroutines; a call of an unlisted name ends the run with 215.
TEST_F(DispatchExecuteTest, CallAndSeedForms) {
    shared::var_set("n", Value::integer(3));
    eval_text("sub buff { $main::got = join ',', @_; 42 } 1");
    run.loop.defined_subroutines = {"buff"};
    WhichCommand(run, "call buff(1, $n)");
    EXPECT_EQ(eval_text("$main::got").str(), "1,3");
    // Seeding with 5 through the bare form and through "call" must give the same first rand()
    // value.
    WhichCommand(run, "srand(5)");
    const double first = eval_text("rand()").num();
    WhichCommand(run, "call srand(5)");
    EXPECT_EQ(eval_text("rand()").num(), first);
}

// The top-level walk.
class DispatchWalkTest : public DispatchTest {
protected:
    // A function-local static lets the capture-free handler lambdas record blocks without holding
    // the fixture. SetUp empties it before each test.
    static std::vector<std::string>& seen() {
        static std::vector<std::string> blocks;
        return blocks;
    }
    void SetUp() override {
        DispatchTest::SetUp();
        use_stand_ins();
        seen().clear();
    }
    // Gathered blocks go to Loop as text, and include lines go to includeSub as their file list.
    // Both are recorded instead of run.
    void take_blocks() {
        run.block_handlers.Loop = [](fdc::Run&, const std::string& block) { seen().push_back(block); };
        run.block_handlers.includeSub = [](fdc::Run&, std::string_view files) {
            seen().push_back("include:" + std::string(files));
        };
    }
    // Runs the lines as a top-level file. It returns the status the run ended with, which is 0
    // when every line passes.
    int walk(std::vector<std::string> lines) {
        run.fdc_lines.prepared = fdc::text_lines(lines);
        return end_status([&] { Conditional(run); });
    }
};

// Only command lines are counted: "x = 1", "find abc" and "x++" give 3. The comment, the blank
// line and the lone "}" are skipped. held_line keeps the last command line.
TEST_F(DispatchWalkTest, RunsCommandLinesAndCountsThem) {
    EXPECT_EQ(walk({"x = 1\n", "# note\n", "\n", "  }\n", "find abc\n", "x++\n"}), 0);
    EXPECT_EQ(run.loop.line_number, 3);
    EXPECT_EQ(shared::var_get("x").str(), "2");
    EXPECT_EQ(calls(), std::vector<std::string>{"Find( abc)"});
    EXPECT_EQ(run.loop.held_line, "x++\n");
}

// The walk stops at the bogus line, so "y = 2" never runs.
TEST_F(DispatchWalkTest, UnrecognisedLineEndsTheRun) {
    EXPECT_EQ(walk({"x = 1\n", "bogus line here\n", "y = 2\n"}), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nError with File Description Command: bogus line here\n");
    EXPECT_FALSE(shared::var_defined("y"));
}

// A "$" on an assignment's target ends the run, and the message quotes the line.
TEST_F(DispatchWalkTest, DollarAssignmentIsAForcedEnd) {
    EXPECT_EQ(walk({"$x = 5\n", "y = 2\n"}), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \n$x = 5\n");
    EXPECT_FALSE(shared::var_defined("y"));
}

// A target followed by "==" stands where an assignment would: refused with the line, never
// an assignment of what follows the first "=".
TEST_F(DispatchWalkTest, ComparisonInPlaceOfAnAssignmentIsRefused) {
    shared::var_set("a", Value::integer(4));
    // "y = 2" runs first; the refused line stops the walk before "z = 3".
    EXPECT_EQ(walk({"y = 2\n", "a[1] == 2\n", "z = 3\n"}), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \na[1] == 2\n");
    EXPECT_FALSE(shared::var_defined("z"));
}

// The lines the tree does not read as assignments that still assign, and an assignment whose
// quoted right side holds "= format(".
TEST_F(DispatchWalkTest, AssignmentFormsOfTheTopLevel) {
    // q[3] and qw[2] come before the element assignments that are read back below. The right side
    // of "s" is quoted text, so it is assigned whole. "u = format" has no parenthesis and assigns
    // the word itself.
    EXPECT_EQ(walk({"q[3]\n", "q[1] = 2\n", "qw[2]\n", "qw[0] = 5\n", "s = \"w = format(x)\"\n",
                    "t = format(\"%d\", 3)\n", "u = format\n"}),
              0);
    // The elements are read back through Perl and joined: q[1] is 2 and qw[0] is 5.
    EXPECT_EQ(eval_text("join ',', &ArrayGet('q[1]'), &ArrayGet('qw[0]')").str(), "2,5");
    EXPECT_EQ(shared::var_get("s").str(), "w = format(x)");
    // Only the line for t reaches Format. The "= format(" inside the quotes of s is not a call.
    EXPECT_EQ(calls(), std::vector<std::string>{"Format(\"%d\", 3)"});
    EXPECT_EQ(shared::var_get("u").str(), "format");
}

// A reserved name as the target ends the run with 197, not 198.
TEST_F(DispatchWalkTest, ReturnAsATargetIsAReservedName) {
    EXPECT_EQ(walk({"return = 5\n"}), 197);
}

// The parser goes one level deeper for each nested one-line block: a line past the cap that
// may hold them ends the run before it is parsed, at top level and handed over as text.
class DispatchDeepLineTest : public DispatchWalkTest, public ::testing::WithParamInterface<bool> {};

// The line opens one brace in "} elsif (1) {" and 20000 more in the "if" heads, then closes all
// 20001. The braces balance, but the nesting goes far past the cap of 256.
TEST_P(DispatchDeepLineTest, LineOfBlocksNestedPastTheCapEndsTheRun) {
    std::string line = "} elsif (1) {";
    for (int i = 0; i < 20000; ++i) line += "if (1) {";
    line += "y = 1" + std::string(20001, '}');
    const bool top_level = GetParam();
    // true walks the line as a file; false hands it straight to translation as text. Both must
    // stop with the same report.
    EXPECT_EQ(top_level ? walk({line + "\n"}) : end_status([&] { WhichCommandText(run, line); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nBrackets and calls nested deeper than 256 levels in one FDC line\n");
}

// Runs the test once for each parameter value, false and true.
INSTANTIATE_TEST_SUITE_P(TopLevelAndText, DispatchDeepLineTest, ::testing::Bool());

// The first block spans three lines and reaches Loop as one string with its newlines. "format_x =
// 1" is also taken as a block head. The include line passes only its file list.
TEST_F(DispatchWalkTest, BlocksAreGatheredUntilTheirBracesBalance) {
    take_blocks();
    EXPECT_EQ(walk({"if ($x) {\n", "  y = \"{\"\n", "}\n", "format_x = 1\n", "while (1) { z = 1 }\n",
                    "include a.fdc b.fdc\n", "find \"include\"\n"}),
              0);
    // A brace inside a quoted text neither opens nor closes: the first "}" closes the block.
    EXPECT_EQ(seen(), (std::vector<std::string>{"if ($x) {\n  y = \"{\"\n}\n", "format_x = 1\n",
                                                "while (1) { z = 1 }\n", "include:a.fdc b.fdc"}));
    // "include" inside the quotes of a find line does not make an include line, so the line
    // reaches Find.
    EXPECT_EQ(calls(), std::vector<std::string>{"Find(\"include\" )"});
}

// A block head is known by its keyword after any white space, and "elsif" and "else" also
// after a "{"; the keyword may begin a longer word, except "else", which white space follows.
TEST_F(DispatchWalkTest, BlockHeadsAfterWhiteSpaceAndBraces) {
    // Every head line is handed whole to Loop, so seen() must equal the heads exactly.
    take_blocks();
    const std::vector<std::string> heads = {"\v{\telsif ($x) { y = 1 }}\n", "{else { y = 2 }}\n",
                                            " \f for ($i = 0; $i < 1; $i++) {}\n", "custom x\n",
                                            "subroutine s { }\n", "format_x = 1\n", "iffy = 2\n"};
    std::vector<std::string> lines = heads;
    // The added line is not a head, so it is run as an assignment and left out of the comparison.
    lines.push_back("elsewhere = 3\n");
    EXPECT_EQ(walk(lines), 0);
    EXPECT_EQ(seen(), heads);
    // "if" may begin a longer word, so "iffy = 2" went to Loop and was never assigned.
    EXPECT_FALSE(shared::var_defined("iffy"));
    // "elsewhere" begins with "else" but no white space follows, so it is not a head and its
    // assignment runs.
    EXPECT_EQ(shared::var_get("elsewhere").str(), "3");
}

// The block from "while" never closes. Nothing reaches Loop, and the message quotes the block's
// first line.
TEST_F(DispatchWalkTest, UnbalancedBlockIsReported) {
    take_blocks();
    EXPECT_EQ(walk({"x = 1\n", "while ($x < 3) {\n", "x++\n"}), 198);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(last_message(), "Syntax_Error: \nThe braces of a block never balance; it begins: while ($x < 3) {\n");
}

// Without take_blocks, the default block and include handlers end the run and name the construct.
TEST_F(DispatchWalkTest, ConstructsNotBuiltYetEndTheRun) {
    EXPECT_EQ(walk({"if ($x) {\n", "}\n"}), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nThe if construct is not supported yet: if ($x) {\n");
    // The ending flag, the errors and the exit statuses are reset so that the second walk runs
    // anew. Its message then becomes the last one.
    run.outcome.ending = false;
    shared::errors_clear();
    run.outcome.exit_statuses.clear();
    EXPECT_EQ(walk({"include a.fdc\n"}), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nThe include command is not supported yet: include a.fdc\n");
}

// With syntax_only set, block lines are not gathered but run one by one. "x = 1" is assigned, and
// "} else {" is rejected as an unrecognised command.
TEST_F(DispatchWalkTest, SyntaxOnlyRunWalksBlockLinesAsCommands) {
    take_blocks();
    run.options.syntax_only = true;
    EXPECT_EQ(walk({"if (1) {\n", "x = 1\n", "} else {\n", "y = 1\n", "}\n"}), 198);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(shared::var_get("x").str(), "1");
    EXPECT_EQ(last_message(), "Syntax_Error: \nError with File Description Command: } else {\n");
}

// Evaluation.
using DispatchEvaluationTest = DispatchTest;

// Texts that read as a number come back unchanged, as with "1e5", "+5" and ".5". Expressions are
// evaluated, so "5-3" gives 2 and "2 * 3" gives 6. Both the empty text and an empty Value give
// "0".
TEST_F(DispatchEvaluationTest, PlainValuesAreNotEvaluated) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {{"", "0"},      {"abc", "abc"}, {"1e5", "1e5"},  {"5-3", "2"},
                          {"-7", "-7"},   {"1e-5", "1e-5"}, {".5", ".5"}, {"+5", "+5"},
                          {"2 * 3", "6"}, {"'a' . 'b'", "ab"}};
    for (const Case& c : cases) {
        EXPECT_EQ(EvalCheck(run, c.text).str(), c.value) << c.text;
    }
    EXPECT_EQ(EvalCheck(run, Value()).str(), "0");
    EXPECT_FALSE(EvalCheck(run, "undef()").defined());
}

// An error raised while evaluating a command names the held line in the report.
TEST_F(DispatchEvaluationTest, ErrorNamesTheTopLevelLine) {
    run.loop.held_line = "x = 1/0\n";
    EXPECT_EQ(end_status([&] { WhichCommand(run, "x = 1/0"); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nIllegal division by zero\nline = \nx = 1/0\n Returned undefined result\n");
}

// When block text is held, the report quotes the block instead of the held line, and the held
// block text is then emptied.
TEST_F(DispatchEvaluationTest, ErrorNamesTheHeldBlock) {
    run.loop.held_line = "}\n";
    run.loop.held_loop_text = "if (1) {\nx = 1/0\n}\n";
    EXPECT_EQ(end_status([&] { EvalCheck(run, "1/0"); }), 198);
    EXPECT_EQ(last_message(),
              "Syntax_Error: \nIllegal division by zero\nline = \nif (1) {\nx = 1/0\n}\n Returned undefined result\n");
    EXPECT_EQ(run.loop.held_loop_text, "");
}

// The inner EvalCheck fails first, but only one error is counted and reported.
TEST_F(DispatchEvaluationTest, ErrorOfANestedEvaluation) {
    run.loop.held_line = "y = &EvalCheck('1/0') + 1\n";
    EXPECT_EQ(end_status([&] { EvalCheck(run, "&EvalCheck('1/0') + 1"); }), 198);
    EXPECT_EQ(shared::error_count(), 1u);
    EXPECT_EQ(last_message(),
              "Syntax_Error: \nIllegal division by zero\nline = \ny = &EvalCheck('1/0') + 1\n Returned undefined result\n");
}

// The operation only throws, so no value is returned.
Value reset_op(Args&) { throw ResetStack{}; }

TEST_F(DispatchEvaluationTest, ResetStackPassesUnreported) {
    static const OperationEntry table[] = {{"DispatchTestReset", reset_op}};
    register_operations(table);
    EXPECT_THROW(EvalCheck(run, "&DispatchTestReset(); 1"), ResetStack);
    EXPECT_EQ(shared::error_count(), 0u);
    eval_text("delete $main::{DispatchTestReset}; 1");
}

// The capture returns the last warning raised. Here that is "two\n", after "one\n" and a numeric
// warning. When the capture ends, warning_found is empty and $^W is off.
TEST_F(DispatchEvaluationTest, WarningCapture) {
    std::string caught = with_trapped_warnings(run.loop, [] {
        eval_text("warn qq{one\\n}; my $n = 'abc' + 1; warn qq{two\\n}; 1");
    });
    EXPECT_EQ(caught, "two\n");
    EXPECT_EQ(run.loop.warning_found, "");
    EXPECT_FALSE(eval_text("$^W").truthy());
    EXPECT_EQ(with_trapped_warnings(run.loop, [] { eval_text("my $n = 1 + 1; 1"); }), "");
    // Inside the capture the switch is on: a numeric warning is caught.
    EXPECT_EQ(with_trapped_warnings(run.loop, [] { eval_text("my $n = 'abc' + 1; 1"); }).rfind("Argument \"abc\"", 0),
              0u);
    // The hook stays: a warning outside a capture is not printed, and the next switch clears it.
    eval_text("warn qq{late\\n}; 1");
    // The warning raised outside the capture is held, and switching the trap on clears it.
    // Switching it off again leaves the switch off for later tests.
    TrapWarnings(run.loop, true);
    EXPECT_EQ(run.loop.warning_found, "");
    TrapWarnings(run.loop, false);
}

}  // namespace
}  // namespace fdc::dispatch_test
