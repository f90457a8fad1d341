// FDC subroutines and include files: definitions called with parameters, return values,
// `global` lines through Globalize, custom blocks and loops inside subroutines, include groups.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "blocks_fixture.hpp"
#include "dispatch/dispatcher.hpp"

namespace fdc::blocks_test {
namespace {

class BlocksSubroutineTest : public BlocksTest {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        BlocksTest::SetUp();
        char tmpl[] = "/tmp/fdc-blocks-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        BlocksTest::TearDown();
    }

    std::string file(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    Value call(const std::string& perl) { return eval_text(perl); }
};

TEST_F(BlocksSubroutineTest, DefinedThenCalledWithParameters) {
    defined_subs = {"addup"};
    loop({"subroutine addup(a, b) {", "c = $a + $b", "return $c", "}"});
    EXPECT_EQ(run.loop.defined_subroutines, (std::vector<std::string>{"addup", "addup"}));
    WhichCommand(run, "call addup(2, 3)");
    EXPECT_TRUE(run.loop.syntax_valid);
    // Parameters are FDC variables and keep their values after the call.
    EXPECT_EQ(var("a"), "2");
    EXPECT_EQ(var("c"), "5");
    EXPECT_EQ(call("&addup(4, 5)").str(), "9");
}

TEST_F(BlocksSubroutineTest, GlobalHandsTheFinalValueToTheCallersVariable) {
    defined_subs = {"setit", "early"};
    loop({"subroutine setit(target) {", "global target result", "result = 7", "}"});
    WhichCommand(run, "call setit(x)");
    EXPECT_EQ(var("x"), "7");
    // An early return skips the Globalize calls.
    loop({"subroutine early(target) {", "global target result", "result = 8", "return 1", "}"});
    WhichCommand(run, "call early(z)");
    EXPECT_FALSE(shared::var_exists("z"));
}

TEST_F(BlocksSubroutineTest, GlobalizeCases) {
    shared::var_set("a", Value::integer(5));
    Globalize(run, "a", "b");
    EXPECT_EQ(var("b"), "5");
    // TO defined: the variable named by FROM's value takes TO's value.
    shared::var_set("p", Value::text("q"));
    Globalize(run, "p", "b");
    EXPECT_EQ(var("q"), "5");
    // FROM undefined while TO is defined: nothing happens.
    Globalize(run, "nothere", "b");
    EXPECT_FALSE(shared::var_exists("nothere"));
    // Both undefined: the read of FROM reports 130.
    EXPECT_EQ(end_status([&] { Globalize(run, "nothere", "neither"); }), 130);
}

TEST_F(BlocksSubroutineTest, LoopInsideASubroutineKeepsItsGuard) {
    defined_subs = {"cnt"};
    loop({"subroutine cnt(n) {", "k = 0", "while ($k < $n) {", "k = $k + 1", "}", "return $k", "}"});
    EXPECT_EQ(call("&cnt(3)").str(), "3");
    shared::var_set("Max_Iterations_Limit", Value::integer(2));
    EXPECT_EQ(end_status([&] { call("&cnt(3)"); }), 216);
}

TEST_F(BlocksSubroutineTest, CustomBlockInsideASubroutineIsGatheredLineByLine) {
    defined_subs = {"cs", "total"};
    loop({"subroutine cs(v) {", "custom {", "local $out; local $v;", "my @h = (1, $v);", "$out = $h[1] * 3;",
          "sub total { return 11; }", "}", "done = 1", "}"});
    call("&cs(4)");
    EXPECT_EQ(var("out"), "12");
    // The user's own variables stay Perl's: no table entry h.
    EXPECT_FALSE(shared::var_exists("h"));
    EXPECT_EQ(var("done"), "1");
    EXPECT_EQ(call("&total()").str(), "11");
}

// The block ends where its braces outside quoted texts balance, as in a block: a line that
// holds both braces ("if (exists $h{$key}) {") opens one, a quoted brace or ";" is text. Only
// the names declared local are the FDC variables.
TEST_F(BlocksSubroutineTest, CustomBlockInsideASubroutineEndsWhereItsBracesBalance) {
    defined_subs = {"look"};
    const std::vector<std::string> lines = {
        "subroutine look(k) {", "custom {", "local $key; local ($k, $val, $s, $t);", "$key = $k;", "$h{a} = 5;",
        "if (exists $h{$key}) {", "$val = $h{$key} * 2;", "}", "$s = \"{a;b}\";", "$t = '}';", "}", "done = 1", "}"};
    loop(lines);
    call("&look('a')");
    EXPECT_EQ(var("val"), "10");
    EXPECT_EQ(var("s"), "{a;b}");
    EXPECT_EQ(var("t"), "}");
    EXPECT_EQ(var("done"), "1");
    // The last line handed over stays what an evaluation error shows.
    SubCmd(run, "", lines);
    EXPECT_EQ(run.loop.held_loop_text, "}\n");
    EXPECT_TRUE(run.custom_block_found.empty());
}

TEST_F(BlocksSubroutineTest, IncludeDefinesSubroutinesAndRunsOtherGroups) {
    defined_subs = {"twice"};
    const std::string lib = file("lib.fdc",
                                 "# helpers\n\nsubroutine twice(v) {\nr = $v * 2\nreturn $r\n}\nx = 1\n"
                                 "if (1 == 2) {\nz = 1\n} elseif (1 == 1) {\nz = 2\n}\nunclosed {\n");
    const std::string more = file("more.fdc", "y = 2\n");
    run.loop.line_number = 4;
    includeSub(run, "\"" + lib + "\" " + more);
    EXPECT_EQ(var("x"), "1");
    EXPECT_EQ(var("y"), "2");
    EXPECT_EQ(var("z"), "2");
    EXPECT_EQ(call("&twice(21)").str(), "42");
    EXPECT_EQ(run.loop.defined_subroutines, (std::vector<std::string>{"twice", "twice"}));
    // One line id per named file.
    EXPECT_EQ(run.loop.line_number, 6);
    EXPECT_EQ(run.loop.held_loop_text, "");
}

TEST_F(BlocksSubroutineTest, IncludeNamesSeparatedByCommas) {
    const std::string a = file("a.fdc", "p = 1\n");
    const std::string b = file("b.fdc", "p = $p + 1\n");
    includeSub(run, a + ", " + b);
    EXPECT_EQ(var("p"), "2");
}

TEST_F(BlocksSubroutineTest, IncludeFileMissingEndsTheRunAsAForcedEnd) {
    const std::string a = file("a.fdc", "p = 1\n");
    EXPECT_EQ(end_status([&] { includeSub(run, a + " " + (dir / "missing.fdc").string()); }), 205);
    EXPECT_EQ(var("p"), "1");
    run.outcome.ending = false;
    run.outcome.exit_statuses.clear();
    // Two blanks name an empty file between them.
    EXPECT_EQ(end_status([&] { includeSub(run, a + "  " + a); }), 205);
}

TEST_F(BlocksSubroutineTest, EvaluationErrorInAnIncludeGroupEndsTheRun) {
    const std::string a = file("bad.fdc", "q = 1\nno_such_sub_in_include();\n");
    EXPECT_EQ(end_status([&] { includeSub(run, a); }), 198);
    EXPECT_EQ(var("q"), "1");
}

TEST_F(BlocksSubroutineTest, UnknownWriteFormEndsTheRunWhileTheDefinitionIsTranslated) {
    EXPECT_EQ(end_status([&] { SubCmd(run, "", {"subroutine w() {", " write ~~", "}"}); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nError with File Description Command: write ~~\n");
}

}  // namespace
}  // namespace fdc::blocks_test
