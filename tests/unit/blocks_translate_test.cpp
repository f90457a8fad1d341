// The block translator: the exact Perl text of each block form, the loop guard, the
// table-name rewrite, `for` heads, custom pieces and subroutine definitions.
#include <functional>
#include <random>

#include "blocks_fixture.hpp"
#include "dispatch/assignment.hpp"

namespace fdc::blocks_test {
namespace {

using BlocksTranslateTest = BlocksTest;

// The guard statement of guard k around `head`, after the table-name rewrite.
std::string guarded(int k, const std::string& head) {
    const std::string counter = "$main::_g_FdcVars{__LoopIterator__" + std::to_string(k) + "}";
    return counter + " = 0;\n" + head + " if (" + counter +
           " >= $main::_g_FdcVars{Max_Iterations_Limit}) {\n push(@main::_g_ErrorMsgs, &ReturnSet(216));\n"
           " } else {\n " + counter + "++;\n }";
}

TEST_F(BlocksTranslateTest, LoopHeadsGetGuardsNumberedAcrossBlocks) {
    EXPECT_EQ(translate({"while (QueryEndOfFile() == 0) {", "for (i = 0; i < n; i++) {", "}", "}"}),
              guarded(1, "while (&QueryFunction('QueryEndOfFile')== 0 ) {\n") + "\n" +
                  guarded(2, "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < $main::_g_FdcVars{n};"
                             "$main::_g_FdcVars{i}++){") +
                  "\n}\n}");
    // A second block goes on with the numbers; one-line loops are guarded too.
    EXPECT_EQ(translate({"while ($x < 3) {x = $x + 1}"}),
              guarded(3, "while ($main::_g_FdcVars{x} < 3) {\n") +
                  "\n&SVSet('x', &SVGet('x') + 1, 0, 1);\n}");
    EXPECT_EQ(run.loop.loops_translated, 3);
}

TEST_F(BlocksTranslateTest, NoGuardWhileTheLimitIsNotAboveZero) {
    shared::var_set("Max_Iterations_Limit", Value::integer(0));
    EXPECT_EQ(translate({"while ($x < 3) {x = 1}", "for (i = 0; i < 2; i++) {", "}"}),
              "while ($main::_g_FdcVars{x} < 3) {\n&SVSet ('$x', 1);\n}\n"
              "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < 2;$main::_g_FdcVars{i}++){\n}");
    EXPECT_EQ(run.loop.loops_translated, 0);
}

TEST_F(BlocksTranslateTest, TextOfEachForm) {
    struct Case {
        std::vector<std::string> lines;
        const char* text;
    };
    const Case cases[] = {
        {{"if ($a[2] eq \"x\") {"}, "if (&ArrayGet('a[2]') eq \"x\" ) {"},
        // Every part of the condition is kept; an element compared as text is read by ArrayGet.
        {{"if ($x == 1 && $a[1] eq \"y\") {"},
         "if ($main::_g_FdcVars{x} == 1 && &ArrayGet('a[1]') eq \"y\" ) {"},
        {{"if ($s[$i] eq \"CUT\" || ($s[$i] eq \"FAIL\")) {"},
         "if (&ArrayGet('s[$i]') eq \"CUT\" || "
         "(&ArrayGet('s[$i]') eq \"FAIL\") ) {"},
        {{"if (QueryEndOfFile() == 0 && QueryBlank() == 0) {"},
         "if (&QueryFunction('QueryEndOfFile')== 0 &&\n&QueryFunction('QueryBlank')== 0 ) {"},
        {{"if ($a[1] ne $b[2]) {"},
         "if (&ArrayGet('a[1]') ne &ArrayGet('b[2]') ) {"},
        {{"} elsif ($Current_Position > 10) {"}, "} elsif (&SVGet('Current_Position') > 10) {"},
        {{"}  elsif ( $y ) {"}, "}  elsif ($main::_g_FdcVars{y} ) {"},
        // Only the first occurrence of each position variable becomes a call.
        {{"if ($Line_Start < $Line_End && $Line_End > 0) {"},
         "if (&SVGet('Line_Start') < \n&SVGet('Line_End') && $main::_g_FdcVars{Line_End} > 0) {"},
        {{"if ($File_End2 > 0) {"}, "if ($main::_g_FdcVars{File_End2} > 0) {"},
        {{"if (QueryBlank()) {"}, "if (&QueryFunction('QueryBlank') ) {"},
        {{"if (QueryFind(\"a b\") == 1) {"}, "if (&QueryFunction('QueryFind(a b)')== 1 ) {"},
        // The call's argument is its own, up to its matching parenthesis.
        {{"if (QueryPosition(5 > 3)) {"}, "if (&QueryFunction('QueryPosition(5 > 3)') ) {"},
        {{"if (WordCount() > 2) {"}, "if (&wordCount() > 2) {"},
        {{"} else {"}, "} else {"},
        {{"}"}, "}"},
        {{"last;"}, "last;"},
        {{"print \"a\";"}, "print \"a\";"},
        // Not a `for` head: no guard, and its variable is an FDC variable.
        {{"foreach $k (1..3) {"}, "foreach $main::_g_FdcVars{k} (1..3) {"},
        {{"myval = 1"}, "&SVSet ('$myval', 1);"},
        {{"my val = 1"}, "&SVSet ('$val', 1);"},
        // A one-line block: head, body, "}"; the next line stays outside.
        {{"if ($x > 1) {y = 2}", "z = 3"},
         "if ($main::_g_FdcVars{x} > 1) {\n&SVSet ('$y', 2);\n}\n"
         "&SVSet ('$z', 3);"},
        {{"} elsif ($b) {y = 2}"}, "} elsif ($main::_g_FdcVars{b}) {\n&SVSet ('$y', 2);\n}"},
        // The head of a one-line block is converted as any other head.
        {{"if (QueryBlank()) {y = 2}"},
         "if (&QueryFunction('QueryBlank') ) {\n&SVSet ('$y', 2);\n}"},
        {{"} else {y = 2}"}, "} else {\n&SVSet ('$y', 2);\n}"},
        {{"if ($x) {last;}"}, "if ($main::_g_FdcVars{x}) {\nlast;\n}"},
        // A "my" declaration keeps its variable; later uses are FDC variables again.
        {{"my $t = 5;", "print $t;"}, "my $t = 5;\nprint $main::_g_FdcVars{t};"},
        {{"find \"it's\""}, "&Find('\"it\\\\\\'s\" ');"},
        {{"custom { print \"x\"; }"}, "custom : {  print \"x\" ;  } "},
        {{"custom { }"}, "custom : {   } "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.lines), c.text) << c.lines.front();
    }
}

TEST_F(BlocksTranslateTest, TranslationRecordsTheBlockAndTakesLineIds) {
    run.loop.line_number = 10;
    translate({"if ($x > 1) {y = 2}", "}", "last;"});
    EXPECT_EQ(run.loop.held_loop_text, "if ($x > 1) {y = 2}\n}\nlast;\n");
    // Head and body of the one-line block, the closing "}" inside the block, the Perl line.
    EXPECT_EQ(run.loop.line_number, 14);
}

TEST_F(BlocksTranslateTest, MultiLineCustomBlock) {
    EXPECT_EQ(translate({"x = 1", "custom {", "  local $a;", "  $a = 5;", "  sub total { return 3; }", "}", "y = 2"}),
              "&SVSet ('$x', 1);\n"
              "custom : {  $main::_g_FdcVars{a} = 5 ; sub total { return 3 ;  }  } \n"
              "&SVSet ('$y', 2);");
    EXPECT_EQ(run.loop.defined_subroutines, std::vector<std::string>{"total"});
}

TEST_F(BlocksTranslateTest, TextAfterACustomBlockIsALineOfItsOwn) {
    EXPECT_EQ(translate({"custom { $q = 1; } x = 2"}),
              "custom : {  $main::_g_FdcVars{q} = 1 ;  } \n&SVSet ('$x', 2);");
}

TEST_F(BlocksTranslateTest, TableNameRewrite) {
    struct Case {
        const char* text;
        const char* rewritten;
    };
    const Case cases[] = {
        {"$x", "$main::_g_FdcVars{x}"},
        {"$a[2]", "$main::_g_FdcVars{a}[2]"},
        {"$_", "$main::_g_FdcVars{_}"},
        {"${x}", "${x}"},
        {"$ x", "$ x"},
        {"$main::_g_DebugMode", "$main::_g_DebugMode"},
        {"$main::_g_FdcVars{y} + $y", "$main::_g_FdcVars{y} + $main::_g_FdcVars{y}"},
        {"'$x'.\"$y$z\"", "'$main::_g_FdcVars{x}'.\"$main::_g_FdcVars{y}$main::_g_FdcVars{z}\""},
        {"no dollar", "no dollar"},
    };
    for (const Case& c : cases) EXPECT_EQ(table_name_rewrite(c.text), c.rewritten) << c.text;
}

// A chain of hundreds of "||" (or "&&") is written as a sub that tests each term in turn,
// which the interpreter compiles in linear time and without a frame for each term; a chain
// beside an operator of lower precedence is left whole, as the sub would change its meaning.
TEST_F(BlocksTranslateTest, LongConditionChainsAreTestedInTurn) {
    auto chain = [](std::size_t n, std::string_view op, std::string_view tail) {
        std::string text = "$x == 1";
        for (std::size_t i = 1; i < n; ++i) text += " " + std::string(op) + " $x == " + std::to_string(i + 1);
        return text + std::string(tail);
    };
    const std::string any = rewrite_condition(run, chain(300, "||", ""));
    EXPECT_TRUE(any.starts_with("(sub { return 1 if ($main::_g_FdcVars{x} == 1 ); return 1 if ( $main::_g_FdcVars{x} == 2 ); "))
        << any.substr(0, 120);
    EXPECT_TRUE(any.ends_with("return 1 if ( $main::_g_FdcVars{x} == 300); return 0; })->()")) << any.substr(any.size() - 80);
    const std::string all = rewrite_condition(run, chain(300, "&&", ""));
    EXPECT_TRUE(all.starts_with("(sub { return 0 unless ($main::_g_FdcVars{x} == 1 ); ")) << all.substr(0, 80);
    EXPECT_TRUE(all.ends_with("return 1; })->()"));
    for (const char* tail : {" ? 1 : 0", " or $y", " // 1", ", 1"}) {
        const std::string whole = rewrite_condition(run, chain(300, "||", tail));
        EXPECT_TRUE(whole.starts_with("$main::_g_FdcVars{x} == 1 || ")) << tail;
    }
    // Short chains stay as written.
    EXPECT_EQ(rewrite_condition(run, "$x == 1 || $y == 2"), "$main::_g_FdcVars{x} == 1 || $main::_g_FdcVars{y} == 2");
}

TEST_F(BlocksTranslateTest, ForHeads) {
    struct Case {
        const char* args;
        const char* head;
    };
    const Case cases[] = {
        {"(i = 0; i < n; i++) ", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < $main::_g_FdcVars{n};$main::_g_FdcVars{i}++)"},
        // The whole condition stays, its bare names variables.
        {"(i = 0; i < n - 1; i++) ", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < $main::_g_FdcVars{n} - 1;$main::_g_FdcVars{i}++)"},
        {"(i = 0; i < 1.5; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < 1.5;$main::_g_FdcVars{i}++)"},
        {"(i = 10; i > -1; i--)", "for ($main::_g_FdcVars{i}=10;$main::_g_FdcVars{i} > -1;$main::_g_FdcVars{i}--)"},
        {"(i = 0; i < max(n, 2) && i lt 1e3; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < &max('$n',2) && $main::_g_FdcVars{i} lt 1e3;$main::_g_FdcVars{i}++)"},
        {"(i = 0; i <= 3; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} <= 3;$main::_g_FdcVars{i}++)"},
        {"(i = 0; i != 3; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} != 3;$main::_g_FdcVars{i}++)"},
        {"(i = 0; i lt 10; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} lt 10;$main::_g_FdcVars{i}++)"},
        {"(i = 0, j = 5; i < j; i = i + 1)", "for ($main::_g_FdcVars{i}=0, $main::_g_FdcVars{j}=5;$main::_g_FdcVars{i} < $main::_g_FdcVars{j};$main::_g_FdcVars{i} = $main::_g_FdcVars{i} + 1)"},
        {"(i = 0; i < 3; i += 2, j++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < 3;$main::_g_FdcVars{i} += 2, $main::_g_FdcVars{j}++)"},
        {"(i = 0; i < \"9\"; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < \"9\";$main::_g_FdcVars{i}++)"},
        {"(i = 0; i < QueryWords(); i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < &QueryFunction('QueryWords');$main::_g_FdcVars{i}++)"},
        {"(i = 0; i < $Line_End; i++)", "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < \n&SVGet('Line_End');$main::_g_FdcVars{i}++)"},
        {"(i = $Line_Start; i < 5; i++)", "for ($main::_g_FdcVars{i}=\n&SVGet('Line_Start');$main::_g_FdcVars{i} < 5;$main::_g_FdcVars{i}++)"},
        {"(i = 0; $Current_Position < 9; i++)", "for ($main::_g_FdcVars{i}=0;\n&SVGet('Current_Position') < 9;$main::_g_FdcVars{i}++)"},
        // A quoted "=" or ";" is text, not the item's sign or a field's end.
        {"(s = \"a=b\"; s ne \";\"; s = \"x\")", "for ($main::_g_FdcVars{s}=\"a=b\";$main::_g_FdcVars{s} ne \";\";"
                                              "$main::_g_FdcVars{s} = \"x\")"},
        // No initialisation and no step: empty parts.
        {"(; i < 3; ) ", "for (;$main::_g_FdcVars{i} < 3;)"},
    };
    for (const Case& c : cases) EXPECT_EQ(For(run, c.args), c.head) << c.args;
}

// The heads of a line read on the line's own tokens give what their texts give alone: the
// white space kept and dropped, quoted brackets and ";", calls, chains and nested blocks.
TEST_F(BlocksTranslateTest, HeadsReadOnTheLineTokensAsTheirTexts) {
    const char* const lines[] = {
        "if ( QueryPosition($endpos) == 0 ) {x = 1} elsif ($a[2] eq \")\") {x = 2} else {x = 3}",
        "ok = 0; if ($m > 0.5 && WordCount(1) > 2) { ok = 1 }",
        "while ($Current_Position < $Line_End || $x le \"a;b\") {n++}",
        "if ($a) { if (max($b, 2) > c[1][$i]) {x = 1} }",
        "for ( i = 0 , j = 2 ; i < max(n, 2) ; i++, j = j - 1 ) {x = $i}",
        "for(s = \"a=b\"; s ne \";\"; s = \"x\") {y = 1}",
        "for (; i < 3; ) {x = 1}",
        "for (i = f(1; 2); i < 3; i++) {x = 1}",
        "for (i = 0; i < 3) {x = 1}",
    };
    for (const char* text : lines) {
        const LexedLine line(text);
        std::vector<const Statement*> heads;
        std::vector<const Statement*> todo;
        std::vector<Statement> statements = parse_statements(line);
        for (const Statement& s : statements) todo.push_back(&s);
        while (!todo.empty()) {
            const Statement* s = todo.back();
            todo.pop_back();
            if (s->kind != Statement::Kind::OneLineBlock) continue;
            if (!s->parenthesised.empty()) heads.push_back(s);
            for (const Statement& b : s->body) todo.push_back(&b);
            for (const Statement& b : s->chain) todo.push_back(&b);
        }
        ASSERT_FALSE(heads.empty()) << text;
        for (const Statement* s : heads) {
            const std::string condition(line.span(s->condition.first, s->condition.last));
            const std::string parens(line.span(s->parenthesised.first, s->parenthesised.last));
            if (s->keyword == "for") {
                EXPECT_EQ(For(run, line, s->parenthesised), For(run, parens)) << text;
            } else {
                EXPECT_EQ(rewrite_condition(run, line, s->condition), rewrite_condition(run, condition)) << text;
            }
        }
    }
}

// Random heads and assignments from pieces that trouble a reading of a part of a line: quoted
// brackets and ";", quote-like forms, calls, elements, unpaired brackets. Wherever the parser
// finds a head or an assignment, the entries over the line's tokens give what the entries
// over the texts give.
TEST_F(BlocksTranslateTest, RandomHeadsAndAssignmentsReadOnTheLineTokensAsTheirTexts) {
    static constexpr std::string_view pieces[] = {
        "$x", "a[1]", "$a[$i]", "QueryPosition($e)", "WordCount(1)", "\"a;b)\"", "max($x, 2)", "(", ")", "[", "]",
        "==", "&&", "||", " ", " ", "q(x)", "'c'", "$Line_End", "eq", ";", ",", "=", "i", "1", "call f(2)", ".",
        "i++", "/2/", "&g(1)", "\"\"",
    };
    std::mt19937 random(3607);
    auto text_of = [&] {
        std::string out;
        for (int n = static_cast<int>(random() % 7) + 1; n > 0; --n) out += pieces[random() % std::size(pieces)];
        return out;
    };
    std::size_t compared = 0;
    for (int k = 0; k < 600; ++k) {
        const int form = static_cast<int>(random() % 3);
        const std::string right = text_of();
        // An initialiser declares its array while translating: a second reading finds it declared.
        if (form == 2 && trim_both(right).starts_with("[")) continue;
        const std::string text = form == 0   ? "if (" + right + ") {y = 1}"
                                 : form == 1 ? "for (" + right + ";" + text_of() + ";" + text_of() + ") {y = 1}"
                                             : "z = " + right;
        const LexedLine line(text);
        const std::vector<Statement> statements = parse_statements(line);
        if (statements.size() != 1) continue;
        const Statement& s = statements[0];
        // What an entry gives, or the status of the run that it ended (an initialiser's
        // brackets left unequal, say).
        auto outcome = [this](const std::function<std::string()>& entry) {
            std::string out;
            const int status = end_status([&] { out = entry(); });
            return std::to_string(status) + " " + out;
        };
        if (s.kind == Statement::Kind::OneLineBlock && s.keyword == "for" && !s.parenthesised.empty()) {
            const std::string parens(line.span(s.parenthesised.first, s.parenthesised.last));
            EXPECT_EQ(outcome([&] { return For(run, line, s.parenthesised); }),
                      outcome([&] { return For(run, parens); }))
                << text;
        } else if (s.kind == Statement::Kind::OneLineBlock && !s.parenthesised.empty()) {
            const std::string condition(line.span(s.condition.first, s.condition.last));
            EXPECT_EQ(outcome([&] { return rewrite_condition(run, line, s.condition); }),
                      outcome([&] { return rewrite_condition(run, condition); }))
                << text;
        } else if (s.kind == Statement::Kind::Assignment) {
            const std::string left(line.span(s.target.first, s.target.last));
            const std::string right(line.span(s.right.first, s.right.last));
            EXPECT_EQ(outcome([&] { return FoundAssignment(run, line, s.target, s.right, false).value_or("-"); }),
                      outcome([&] { return FoundAssignment(run, left, right, false).value_or("-"); }))
                << text;
        } else {
            continue;
        }
        ++compared;
    }
    EXPECT_GT(compared, 300u);
}

// Fields past the third are left out; the third loses a last ")" even where a quote-like
// form ends with it ("q(v" is left), on the line's tokens as on its text.
TEST_F(BlocksTranslateTest, ForHeadStepLosesItsLastParenthesis) {
    const std::string args = "(i = 0; i < 3; q(v); j++)";
    const std::string head = "for ($main::_g_FdcVars{i}=0;$main::_g_FdcVars{i} < 3;$main::_g_FdcVars{q}($main::_g_FdcVars{v})";
    EXPECT_EQ(For(run, args), head);
    const std::string text = "for " + args + " {x = 1}";
    const LexedLine line(text);
    EXPECT_EQ(For(run, line, parse_statements(line).at(0).parenthesised), head);
}

// A condition counts its own nesting, as a line of its own: the brackets around it on the line
// do not bring it to the cap, its own do.
TEST_F(BlocksTranslateTest, ConditionNestingCountedAlone) {
    const std::string deep = std::string(256, '(') + "1" + std::string(256, ')');
    const std::string text = "if (" + deep + " == 1) {x = 1}";
    const LexedLine line(text);
    const std::vector<Statement> statements = parse_statements(line);
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_EQ(rewrite_condition(run, line, statements[0].condition), deep + " == 1");
    const std::string deeper = "(" + deep + ")";
    const std::string text2 = "if (" + deeper + " == 1) {x = 1}";
    const LexedLine line2(text2);
    const std::vector<Statement> statements2 = parse_statements(line2);
    ASSERT_EQ(statements2.size(), 1u);
    EXPECT_EQ(end_status([&] { rewrite_condition(run, line2, statements2[0].condition); }), 198);
}

TEST_F(BlocksTranslateTest, CustomPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(ParseCustomCmds("custom { print \"x\"; }"), (Pieces{"custom {", "print \"x\" ;", " }", ""}));
    EXPECT_EQ(ParseCustomCmds("custom { }"), (Pieces{"custom {", " }", ""}));
    EXPECT_EQ(ParseCustomCmds("custom {  $a = 1;\n}"), (Pieces{"custom {", "$a = 1 ;", " }", ""}));
    EXPECT_EQ(ParseCustomCmds("if ($a) { $b = 1; } else { $c = 2;; }"),
              (Pieces{"if ($a) {", "$b = 1 ;", " }", "else {", "$c = 2 ;", " ;", " }", ""}));

    // A ";" or brace inside a quoted text, a regex or a comment is the user's text, never a
    // cut; a "/" opens a regex where Perl expects a term, and divides after one.
    EXPECT_EQ(ParseCustomCmds("custom { print \"a;b{c}\"; $x =~ s/;/,/; $h{'}'} = q{;}; }"),
              (Pieces{"custom {", "print \"a;b{c}\" ;", "$x =~ s/;/,/ ;", "$h {", "'}' }", "= q{;} ;", " }", ""}));
    EXPECT_EQ(ParseCustomCmds("$r = join(\"|\", split /;/, $s); @p = (split /\\{/, $s)[0];"),
              (Pieces{"$r = join(\"|\", split /;/, $s) ;", "@p = (split /\\{/, $s)[0] ;", ""}));
    EXPECT_EQ(ParseCustomCmds("foreach (q(;), q(x)) { $r .= (/;/ ? \"S\" : \"-\") }"),
              (Pieces{"foreach (q(;), q(x)) {", "$r .= (/;/ ? \"S\" : \"-\") }", ""}));
    EXPECT_EQ(ParseCustomCmds("$h{a} / 2; $x = $n / $m; # it's {\n$y = 1;"),
              (Pieces{"$h {", "a }", "/ 2 ;", "$x = $n / $m ;", "$y = 1 ;", ""}));
}

TEST_F(BlocksTranslateTest, CustomPerlOfThePieces) {
    using Texts = std::vector<std::string>;
    const long long before = run.loop.line_number;
    const char* block = "custom { local $a; $a = $ab + 1; sub total { $b = 2; } sub other { } }";
    EXPECT_EQ(CustomCmd(run, block, CustomPlace::subroutine),
              (Texts{"custom : {", "", "$main::_g_FdcVars{a} = $ab + 1 ;", "sub total {", "$b = 2 ;", " }",
                     "sub other {", " }", " }", ""}));
    EXPECT_EQ(run.loop.line_number, before + 1);
    // Every sub that the block declares can be called.
    EXPECT_EQ(run.loop.defined_subroutines, (Texts{"total", "other"}));

    struct Case {
        const char* perl;
        CustomPlace place;
        const char* text;
    };
    const CustomPlace sub = CustomPlace::subroutine;
    const CustomPlace block_place = CustomPlace::block;
    const Case cases[] = {
        // In a subroutine only the local names are bound, from their declaration on, and only
        // where Perl reads the variable.
        {"$s = 1; local $s; my %h = (a => $s); $v = $h{a} . q($s) . '$s' . \"\\$s $s\";", sub,
         "$s = 1 ; my %h = (a => $main::_g_FdcVars{s}) ; $v = $h { a } . q($s) . '$s' . \"\\$s $main::_g_FdcVars{s}\" ;"},
        // "local" goes only as a whole declaration; an assigned one keeps its assignment.
        {"local ($a, $b) = (1, 2); local $/; $r = \"local x;\";", sub,
         "($main::_g_FdcVars{a}, $main::_g_FdcVars{b}) = (1, 2) ; local $/ ; $r = \"local x;\" ;"},
        // In a block every name is the FDC variable but those that my or our declare.
        {"my ($p, $q) = (1, 2); our $o = $p; $r = \"$q@x\"; local $t;", block_place,
         "my ($p, $q) = (1, 2) ; our $o = $main::_g_FdcVars{p} ; $main::_g_FdcVars{r} = \"$main::_g_FdcVars{q}@x\" ;"},
        // Comments go; a special variable is no name.
        {"$x = $'; # $x it's\n$y = $#z;", block_place, "$main::_g_FdcVars{x} = $' ; $main::_g_FdcVars{y} = $#z ;"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> texts = CustomCmd(run, c.perl, c.place);
        std::string joined;
        for (const std::string& t : texts) {
            if (!t.empty()) joined += (joined.empty() ? "" : " ") + t;
        }
        EXPECT_EQ(joined, c.text) << c.perl;
    }
}

TEST_F(BlocksTranslateTest, CustomPrintsGoToAConnectedClient) {
    run.client_link.connected = true;
    EXPECT_EQ(CustomCmd(run, "custom {print \"a\\n\"; print ; printf \"%d\", $x; if ($x) { print $x } }",
                        CustomPlace::block),
              (std::vector<std::string>{"custom : {", "", "print 'P: {', \"a \" ,'} \n';",
                                        "print 'P: {',f \"%d\", $main::_g_FdcVars{x} ,'} \n';",
                                        "if ($main::_g_FdcVars{x}) {",
                                        "print 'P: {', $main::_g_FdcVars{x},'} \n'; }", " }", ""}));
}

// What every subroutine head ends with: the count of nested calls and its limit.
std::string depth_guard(const std::string& name) {
    return "local $main::_g_CallDepth = ($main::_g_CallDepth // 0) + 1;&CallTooDeep('" + name +
           "') if $main::_g_CallDepth > 1000;";
}

TEST_F(BlocksTranslateTest, SubroutineHeads) {
    struct Case {
        const char* head;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"subroutine f(a, b) {", "sub f {($main::_g_FdcVars{a},$main::_g_FdcVars{b}) = @_;", "f"},
        {"subroutine g() {", "sub g {", "g"},
        {"subroutine h($x $y) {", "sub h {($main::_g_FdcVars{x},$main::_g_FdcVars{y}) = @_;", "h"},
        {"subroutine k(  ) {", "sub k {() = @_;", "k"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubCmd(run, "", {c.head, "}"}),
                  (std::vector<std::string>{c.text + depth_guard(c.name), "}"}))
            << c.head;
    }
    EXPECT_EQ(run.loop.defined_subroutines, (std::vector<std::string>{"f", "g", "h", "k"}));
}

TEST_F(BlocksTranslateTest, SubroutineLines) {
    const std::vector<std::string> texts = SubCmd(run, "", {
        "subroutine f(a) {",
        "localCount = 0",
        "printed = 1",
        "moveto line $n",
        "if ($a > 1) {",
        "a++",
        "global a result",
        "}",
        "return $a",
        "}",
    });
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "sub f {($main::_g_FdcVars{a}) = @_;" + depth_guard("f"),
                         // Words that only begin with "local" or "print" are assignments.
                         "&SVSet ('$localCount', 0);\n",
                         "&SVSet ('$printed', 1);\n",
                         "&movetoLine('$n');",
                         "if ($main::_g_FdcVars{a} > 1) {",
                         "&SVSet ('$main::_g_FdcVars{a}',&EvalCheck('$main::_g_FdcVars{a} + 1'),0,1);"
                         "&ShowDebugData('a '.&SVGet('result'));",
                         "",
                         "}",
                         "return $main::_g_FdcVars{a};",
                         "&Globalize('a','result');",
                         "}",
                     }));
}

TEST_F(BlocksTranslateTest, ABlockThatIsASubroutineIsOneDefinition) {
    const std::string text = translate({"subroutine twice(v) {", "r = $v * 2", "return $r", "}"});
    EXPECT_EQ(text, "sub twice {($main::_g_FdcVars{v}) = @_;" + depth_guard("twice") +
                        "&SVSet('r', &SVGet('v') * 2, 0, 1);\nreturn $main::_g_FdcVars{r};}");
    // LoopConversion and SubCmd both list the name.
    EXPECT_EQ(run.loop.defined_subroutines, (std::vector<std::string>{"twice", "twice"}));
}

TEST_F(BlocksTranslateTest, DebuggerHooksQuoteTheLine) {
    EXPECT_EQ(debugger_hook("find \"it's\" a\\b", "12", true), "&Debugger('find \"it\\'s\" a\\\\b', '12');");
    EXPECT_EQ(debugger_hook("x", "f-1", false), "&Debugger('x','f-1');");
}

}  // namespace
}  // namespace fdc::blocks_test

namespace fdc::blocks_test {
namespace {

class BlocksDebugTextTest : public BlocksTest {
protected:
    void SetUp() override {
        BlocksTest::SetUp();
        run.options.debug_mode = true;
    }
};

TEST_F(BlocksDebugTextTest, HooksBeforeStatementsAndInsideConditions) {
    run.loop.line_number = 11;
    EXPECT_EQ(translate({"} else {"}), "} elsif(&Debugger('} else {', '12')) {");
    EXPECT_EQ(translate({"} elsif ($b) {"}),
              "} elsif (&Debugger('} elsif ($main::_g_FdcVars{b}) {', '13') && ($main::_g_FdcVars{b})) {");
    // A one-line block takes two ids and quotes the whole line twice.
    EXPECT_EQ(translate({"if ($x > 1) {y = 2}"}),
              "&Debugger('if ($main::_g_FdcVars{x} > 1) {y = 2}','14');if ($main::_g_FdcVars{x} > 1) {\n"
              "&Debugger('if ($main::_g_FdcVars{x} > 1) {y = 2}', '15');&SVSet ('$y', 2);"
              "&ShowDebugData('y 2');\n}");
    EXPECT_EQ(translate({"find \"it's\""}),
              "&Debugger('find \"it\\'s\"', '16');&Find('\"it\\\\\\'s\" ');");
    EXPECT_EQ(translate({"custom { }"}), "&Debugger('custom ...',16+1); custom : {   } ");
}

TEST_F(BlocksDebugTextTest, SubroutineEntryAndExitPrints) {
    EXPECT_EQ(SubCmd(run, "", {"subroutine f(a) {", "global a r", "x = 1", "}"}),
              (std::vector<std::string>{
                  "&Debugger('subroutine f(a) {','1');sub f {($main::_g_FdcVars{a}) = @_;"
                  "print \"Using FDC in Subroutine \\\"f\\\" ...\\n\";" + depth_guard("f"),
                  "&Debugger('global a r','2');",
                  "&Debugger('x = 1','3');&SVSet ('$x', 1);&ShowDebugData('x 1');\n",
                  "&Globalize('a','r');",
                  "print \"Exiting Subroutine \\\"f\\\" after next FDC\\n\";",
                  "&Debugger('}','4');}",
              }));
    // Include files number the lines by the subroutine's name.
    EXPECT_EQ(SubCmd(run, "lib.fdc", {"x = 1", "subroutine g() {", "}"}),
              (std::vector<std::string>{
                  "&Debugger('x = 1','-1');&SVSet ('$x', 1);&ShowDebugData('x 1');\n",
                  "&Debugger('subroutine g() {','g-2');sub g {"
                  "print \"Using FDC in Subroutine \\\"g\\\" found in file \\\"lib.fdc\\\" ...\\n\";" +
                      depth_guard("g"),
                  "print \"Exiting Subroutine \\\"g\\\" found in file \\\"lib.fdc\\\" after next FDC\\n\";",
                  "&Debugger('}','g-3');}",
              }));
}

TEST_F(BlocksDebugTextTest, DebugDefinitionCompiles) {
    const std::string text = translate({"subroutine dbg_compiles(a, b) {", "global a r", "if ($b > 1) {",
                                        "r = $b", "} else {", "r = 0", "}", "}"});
    // The head's hook runs when the definition is evaluated: a stand-in answers it.
    EXPECT_NO_THROW(eval_text("local *main::Debugger = sub { 1 }; eval q{" + text + " 1 } or die $@; "
                              "undef &dbg_compiles; 1"));
}

}  // namespace
}  // namespace fdc::blocks_test
