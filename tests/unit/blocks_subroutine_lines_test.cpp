// The lines of a subroutine told by their tokens: what the translator takes each line for,
// and the texts it writes for the forms of a head, a global line and the keyword lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/subroutine_lines.hpp"
#include "blocks_fixture.hpp"

namespace fdc::blocks_test {
namespace {

// "head NAME (PARAMETERS)", "global FROM TO", "local", "print", "return" or "-".
std::string reading(const std::string& text) {
    const LexedLine line(text);
    const Span all{0, line.size()};
    if (auto head = subroutine_head(line, all)) return "head " + head->name + " (" + head->parameters + ")";
    if (auto global = global_line(line, all)) return "global " + global->from + " " + global->to;
    switch (keyword_line(line, all)) {
        case KeywordLine::local: return "local";
        case KeywordLine::print: return "print";
        case KeywordLine::return_line: return "return";
        case KeywordLine::none: break;
    }
    return "-";
}

TEST(SubroutineLines, WhatEachLineIsTakenFor) {
    struct Case {
        const char* line;
        const char* reading;
    };
    const Case cases[] = {
        {"subroutine name(a, b) {", "head name (a, b)"},
        {"  subroutine name (a b){  ", "head name (a b)"},
        {"subroutine h($x $y) {", "head h ($x $y)"},
        {"subroutine g() {", "head g ()"},
        {"subroutine\tk( ) { x = 1", "head k ( )"},
        // The name may follow the word directly, as at top level and in a block.
        {"subroutinefoo(a) {", "head foo (a)"},
        {"subroutine_x(a) {", "head _x (a)"},
        // The parameters end at the first ")".
        {"subroutine f(a(b) {", "head f (a(b)"},
        {"subroutine f(a) (b) {", "-"},
        {"subroutine f(\")\") {", "-"},
        {"subroutine f(a)", "-"},
        {"subroutine f {", "-"},
        {"subroutine(a) {", "-"},
        {"subroutines = 2", "-"},
        {"global a b", "global a b"},
        {"  global $a   $b", "global a b"},
        {"global$a $b", "global a b"},
        {"global a b c", "global a b"},
        {"global a $b::c", "global a b"},
        {"global a", "-"},
        {"global a::b c", "-"},
        {"global = 2", "-"},
        {"globalx y", "-"},
        {"local $a", "local"},
        {"local($a,$b)", "local"},
        {"  local $x = 5", "local"},
        {"local", "local"},
        {"localization = 3", "-"},
        {"localCount++", "-"},
        {"local = 3", "-"},
        {"print \"a=$a\\n\"", "print"},
        {"print($a)", "print"},
        {"printf(\"%d\", $a)", "print"},
        {"printer = 1", "-"},
        {"print = 3", "-"},
        {"return $x", "return"},
        {"return($x)", "return"},
        {"return", "return"},
        {" return = 3", "return"},
        {"returned = 5", "-"},
        {"return=3", "-"},
        {"x = 1", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(reading(c.line), c.reading) << c.line;
}

class SubroutineLinesTest : public BlocksTest {
protected:
    // The text of one line between a head and the closing brace.
    std::string text_of(const std::string& line) {
        const std::vector<std::string> texts = SubCmd(run, "", {"subroutine f() {", line, "}"});
        return texts.size() >= 3 ? texts[1] : "?";
    }
};

TEST_F(SubroutineLinesTest, TextsOfTheKeywordLines) {
    EXPECT_EQ(text_of("local $a"), "");
    EXPECT_EQ(text_of("local($a,$b)"), "");
    EXPECT_EQ(text_of("print \"a=$a\\n\""), "print \"a=$main::_g_FdcVars{a}\\n\";");
    EXPECT_EQ(text_of("print($a)"), "print($main::_g_FdcVars{a});");
    EXPECT_EQ(text_of("return $x"), "return $main::_g_FdcVars{x};");
    EXPECT_EQ(text_of("return($x)"), "return($main::_g_FdcVars{x});");
    EXPECT_EQ(text_of("return"), "return;");
    EXPECT_EQ(text_of("global a b"), "");
    EXPECT_EQ(SubCmd(run, "", {"subroutine f() {", "global a b", "}"})[2], "&Globalize('a','b');");
    // Words that only begin with a keyword are what they are: assignments.
    EXPECT_EQ(text_of("localization = 3"), "&SVSet ('$localization', 3);\n");
    EXPECT_EQ(text_of("printer = 1"), "&SVSet ('$printer', 1);\n");
    EXPECT_EQ(text_of("returned = 5"), "&SVSet ('$returned', 5);\n");
    EXPECT_EQ(text_of("globalx = 4"), "&SVSet ('$globalx', 4);\n");
}

// The statements of an include file's line are read from the one lexed line.
TEST_F(SubroutineLinesTest, StatementsOfOneLineInAnIncludeGroup) {
    const std::vector<std::string> texts =
        SubCmd(run, "lib.fdc", {"subroutine g(a) {", "local $t; returned = $a; return $returned", "}"});
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()),
              (std::vector<std::string>{"", "&SVSet('returned', &SVGet('a'), 0, 1);\n",
                                        "return $main::_g_FdcVars{returned};", "}"}));
}

// An include group names its subroutine by the same head reading: a quoted "subroutine x"
// on a group's first line names nothing.
TEST_F(SubroutineLinesTest, IncludeGroupsNameTheirSubroutineByTheHead) {
    defined_subs = {"foo"};
    char tmpl[] = "/tmp/fdc-sublines-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    const std::string lib = (dir / "lib.fdc").string();
    std::ofstream(lib, std::ios::binary) << "note = \"see subroutine ghost\"\nsubroutinefoo(a) {\nreturn $a * 2\n}\n";
    includeSub(run, lib);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.loop.defined_subroutines, (std::vector<std::string>{"foo", "foo"}));
    EXPECT_EQ(eval_text("&foo(4)").str(), "8");
}

// A line of an include file cut at its ";" is read by the statement parser, which goes one
// level deeper for each nested one-line block: past the cap the run ends before it reads.
TEST_F(SubroutineLinesTest, IncludeLineOfBlocksNestedPastTheCapEndsTheRun) {
    std::string line = "a = 1; ";
    for (int i = 0; i < 100000; ++i) line += "if (1) {";
    line += "x = 1" + std::string(100000, '}');
    EXPECT_EQ(end_status([&] { SubCmd(run, "lib.fdc", {line}); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nBrackets and calls nested deeper than 256 levels in one FDC line\n");
}

}  // namespace
}  // namespace fdc::blocks_test
