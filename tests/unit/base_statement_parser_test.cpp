// The statement parser: the tree it reads from a line of every kind, printed one line each,
// the class of an assignment's right side, and where a line is cut into statements.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/statement_parser.hpp"

namespace fdc {
namespace {

// The trees read as follows. assign[target](right) is an assignment, other(...) is a line left
// whole, and command:name(args) is a command. Statements on one line are joined by " ; " and those
// in a block by "; ". A "..." marks a body left open. A target starting with "$", an empty body
// and an "else" with no "}" before it all give other.
TEST(StatementParser, TreeOfEachKindOfLine) {
    struct Case {
        const char* line;
        const char* tree;
    };
    const Case cases[] = {
        {R"(x = 5)",
         R"(assign[x](5))"},
        {R"(a[1][$i] = $b + 1)",
         R"(assign[a[1][$i]]($b + 1))"},
        {R"($x = 1)",
         R"(other($x = 1))"},
        {R"(x == 1)",
         R"(other(x == 1))"},
        // Lines a pattern over the text read otherwise: "x" given "~ /a/", an element of an
        // array q, a name "1x", the target "x[1] [2]" or "a[1] = b[2]".
        {R"(x =~ /a/)",
         R"(other(x =~ /a/))"},
        {R"(q[1] = 2)",
         R"(other(q[1] = 2))"},
        {R"(1x = 2)",
         R"(other(1x = 2))"},
        {R"(x[1] [2] = 3)",
         R"(other(x[1] [2] = 3))"},
        {R"(a[1] = b[2] = 3)",
         R"(assign[a[1]](b[2] = 3))"},
        {R"(a[1] = b[2] == 3)",
         R"(assign[a[1]](b[2] == 3))"},
        {R"(x[1][2] = 3)",
         R"(assign[x[1][2]](3))"},
        {R"(x=1)",
         R"(assign[x](1))"},
        {"x = 1 \t ",
         R"(assign[x](1))"},
        {R"(s = "b = format(x")",
         R"(assign[s]("b = format(x"))"},
        {R"(x = format("%d", 3))",
         R"(assign[x](format("%d", 3)))"},
        {R"(write "a = b")",
         R"(command:write("a = b"))"},
        {R"(my x = 1)",
         R"(my assign[x](1))"},
        {R"(my  w[2] = $v)",
         R"(my assign[w[2]]($v))"},
        {R"(myval = 1)",
         R"(assign[myval](1))"},
        {R"(my = 1)",
         R"(assign[my](1))"},
        {R"(my $x = 1)",
         R"(other(my $x = 1))"},
        {R"(return = 1)",
         R"(return(= 1))"},
        {R"(return $v)",
         R"(return($v))"},
        {R"(returned = 1)",
         R"(assign[returned](1))"},
        {R"(write "a;b" insert)",
         R"(command:write("a;b" insert))"},
        {R"(find "x" ; b = 1)",
         R"(command:find("x") ; assign[b](1))"},
        {R"(ok = 0; if ($m > 0.5) { ok = 1 })",
         R"(assign[ok](0) ; if($m > 0.5){assign[ok](1)})"},
        {R"(if ($a > 1) {lo = 0; hi = 1} else {lo = 1; hi = 0})",
         R"(if($a > 1){assign[lo](0); assign[hi](1)}else{assign[lo](1); assign[hi](0)})"},
        {R"(if ($x == 0) {y = 0} elsif ($x == 1) {y = 1} elsif ($x == 2) {y = 2} else {y = 3})",
         R"(if($x == 0){assign[y](0)}elsif($x == 1){assign[y](1)}elsif($x == 2){assign[y](2)}else{assign[y](3)})"},
        {R"(} elsif ($x) {y = 1})",
         R"(}elsif($x){assign[y](1)})"},
        {R"(} else {y = 2})",
         R"(}else{assign[y](2)})"},
        {R"(else {y = 2})",
         R"(other(else {y = 2}))"},
        {R"(while ($n < 3) {n++})",
         R"(while($n < 3){other(n++)})"},
        {R"(for (k = 0; k < 2; k = k + 1) {t = $k; if ($k == 1) {seen = $t}})",
         R"(for(k = 0; k < 2; k = k + 1){assign[t]($k); if($k == 1){assign[seen]($t)}})"},
        {R"(if ($v > 10) { return 10 })",
         R"(if($v > 10){return(10)})"},
        {R"(if (QueryPosition($endpos) == 0) {r = 0})",
         R"(if(QueryPosition($endpos) == 0){assign[r](0)})"},
        {R"(if ($s eq "}") {c = "{"})",
         R"(if($s eq "}"){assign[c]("{")})"},
        {R"(if ($x) {})",
         R"(other(if ($x) {}))"},
        {R"(if ($x) {)",
         R"(if-head($x){...)"},
        {R"(if ($x) {a = 1} y = 2)",
         R"(if($x){assign[a](1)} ; assign[y](2))"},
        {R"(for(i = 0; i < 3; i++) {)",
         R"(for-head(i = 0; i < 3; i++){...)"},
        {R"(custom { print 1; print 2 })",
         R"(custom({ print 1; print 2 }))"},
        {R"(subroutine f(a, b) {)",
         R"(subroutine(f(a, b) {))"},
        {R"(include lib.fdc)",
         R"(include(lib.fdc))"},
        {R"(provide a, b)",
         R"(provide(a, b))"},
        {R"(preferences noreturn)",
         R"(preferences(noreturn))"},
        {R"(x = "a" . "b"; y = QueryWords(); z = 2 * WordCount(1))",
         R"(assign[x]("a" . "b") ; assign[y](QueryWords()) ; assign[z](2 * WordCount(1)))"},
    };
    // Each line is lexed once, and the same tokens feed both parse_statements and describe. The
    // tree is printed before it is compared.
    for (const Case& c : cases) {
        const LexedLine line(c.line);
        const std::string tree = describe(line, parse_statements(line));
        std::cout << c.line << "\n    " << tree << "\n";
        EXPECT_EQ(tree, c.tree) << c.line;
    }
}

// A chain of many branches is read in one walk: each branch once, none nested in another.
TEST(StatementParser, LongChainIsFlat) {
    // One if, 4999 elsif branches and an else make 5001 branches on a single line.
    std::string text = "if ($x == 0) {y = 0}";
    for (int k = 1; k < 5000; ++k) text += " elsif ($x == " + std::to_string(k) + ") {y = " + std::to_string(k) + "}";
    text += " else {y = -1}";
    const LexedLine line(text);
    const std::vector<Statement> statements = parse_statements(line);
    ASSERT_EQ(statements.size(), 1u);
    // The chain holds 5000 entries, one fewer than the branches, ending with the else.
    EXPECT_EQ(statements[0].chain.size(), 5000u);
    EXPECT_EQ(statements[0].chain.back().keyword, "else");
}

TEST(StatementParser, RightSideClasses) {
    struct Case {
        const char* right;
        const char* kind;
    };
    // Double quotes around plain text make a Literal, and single quotes make an Expression. A
    // WordCount or Query call alone, even in redundant parentheses, keeps its own class; inside
    // arithmetic it is an Expression.
    const Case cases[] = {
        {R"(5)", "Literal"},
        {R"(-2.5e3)", "Literal"},
        {R"("nozzle")", "Literal"},
        {R"("  ")", "Blank"},
        {R"(abc)", "Literal"},
        {R"(0x1A)", "Literal"},
        {R"("$w" * "$h")", "Expression"},
        {R"("a" . "b")", "Concatenation"},
        {R"($a . $b)", "Concatenation"},
        {R"("a"."b")", "Concatenation"},
        {R"("a . b")", "Literal"},
        {R"(1.5)", "Literal"},
        {R"(WordCount(1))", "WordCount"},
        {R"(2 * WordCount(1))", "Expression"},
        {R"(sin(floor(WordCount(2))))", "Expression"},
        {R"(QueryWords())", "Query"},
        {R"(((QueryWords($n))))", "Query"},
        {R"(QueryWords() * 2)", "Expression"},
        {R"([1, 2, 3])", "Expression"},
        {R"($x + 1)", "Expression"},
        {R"('abc')", "Expression"},
    };
    // The returned class is indexed by its integer value, so this list follows the order of the
    // class values.
    static constexpr const char* names[] = {"Concatenation", "WordCount", "Literal", "Blank", "Query", "Expression"};
    for (const Case& c : cases) {
        const LexedLine line(c.right);
        EXPECT_STREQ(names[static_cast<int>(classify_right_side(line, {0, line.size()}))], c.kind) << c.right;
    }
}

// The first word that opens a block: prefix tests for the opening keywords, elsif and else as
// words of their own with text after them, the bracket each place allows before them.
TEST(StatementParser, OpeningHeadOfALine) {
    struct Case {
        const char* line;
        HeadPlace place;
        const char* head;
    };
    // The keyword is matched as a prefix, so "iffy" gives if and "format_x" gives for. "while"
    // alone and "else" with one blank give nothing. At the top, "{" may stand before elsif but "}"
    // may not; inside a subroutine "}" may, and subroutine is not a head there.
    const Case cases[] = {
        {"if ($a > 1) {", HeadPlace::top, "if"},
        {"  iffy = 2", HeadPlace::top, "if"},
        {"format_x = 1", HeadPlace::top, "for"},
        {"customer = 1", HeadPlace::top, "custom"},
        {"while", HeadPlace::top, ""},
        {"if ", HeadPlace::top, "if"},
        {"whiles", HeadPlace::top, "while"},
        {"subroutine f() {", HeadPlace::top, "subroutine"},
        {"subroutine f() {", HeadPlace::subroutine, ""},
        {"{ elsif ($a) {", HeadPlace::top, "elsif"},
        {"} elsif ($a) {", HeadPlace::top, ""},
        {"} elsif ($a) {", HeadPlace::subroutine, "elsif"},
        {"} else {", HeadPlace::subroutine, "else"},
        {"else ", HeadPlace::top, ""},
        {"else  ", HeadPlace::top, "else"},
        {"elsif($a) {", HeadPlace::top, ""},
        {"elsewhere = 1", HeadPlace::top, ""},
        {"{ if ($a) {", HeadPlace::top, ""},
        {"x = 1; if ($a) {", HeadPlace::top, ""},
        {"write \"if\"", HeadPlace::top, ""},
    };
    for (const Case& c : cases) {
        const LexedLine line(c.line);
        EXPECT_EQ(opening_head(line, c.place), c.head) << c.line;
    }
}

// A subroutine head: the keyword, the name (glued to the keyword or not), "(", and a ")" last
// but for one "{".
TEST(StatementParser, SubroutineHeadName) {
    struct Case {
        const char* line;
        const char* name;
    };
    // A name is returned only when ")" is followed by nothing but white space or a single "{". A
    // body on the line, a second "{", a trailing word, a missing name or missing parentheses, or
    // anything before the keyword all give "".
    const Case cases[] = {
        {"subroutine f(a, b) {", "f"},
        {"  subroutine  area (w, h)  {  ", "area"},
        {"subroutine g()", "g"},
        {"subroutinef(a) {", "f"},
        {"subroutine 2d() {", "2d"},
        {"subroutine f(\")\")", "f"},
        {"subroutine f(a) (b) {", "f"},
        {"subroutine f(a) {x = 1}", ""},
        {"subroutine f() {{", ""},
        {"subroutine f() x", ""},
        {"subroutine f", ""},
        {"subroutine (a) {", ""},
        {"subroutine", ""},
        {"subroutines = 1", ""},
        {"x = 1; subroutine f() {", ""},
    };
    for (const Case& c : cases) {
        const LexedLine line(c.line);
        EXPECT_EQ(subroutine_head_name(line), c.name) << c.line;
    }
}

TEST(StatementParser, StatementSeparatorsKeepOneLineBodies) {
    struct Case {
        const char* text;
        std::vector<std::size_t> at;
    };
    // The values are offsets of the ";" characters that end statements. In the third text, those
    // at 6 and 50 count, while the ones inside the braces are skipped. A brace left open leaves 14
    // counted, and a for head gives its own two at 9 and 16.
    const Case cases[] = {
        {"a = 1; b = 2", {5}},
        {"s = \"a;b\"; t = 1", {9}},
        {"ok = 0; if ($m) {a = 1; b = 2} else {c = 3; d = 4}; e = 5", {6, 50}},
        // A brace left open on the line: its statements are cut as before.
        {"if ($x) {a = 1; b = 2", {14}},
        {"for(i = 0; i < 3; i++) {", {9, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(statement_separators(c.text), c.at) << c.text;
}

}  // namespace
}  // namespace fdc
