// Translate mode of the dispatcher: the exact Perl text of every command form, the order in
// which the forms are tried, and the forms that act while a block is translated.
#include "dispatch/dispatcher.hpp"
#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "dispatch_fixture.hpp"
#include "variables/arrays.hpp"

namespace fdc::dispatch_test {
namespace {

using DispatchTranslateTest = DispatchTest;

// The output file name makes "overwrite" take effect. Listing "buff" lets "call f(...)" through,
// because "f" is contained in that name.
TEST_F(DispatchTranslateTest, TextOfEachForm) {
    run.options.input_output_file = "out.txt";
    run.loop.defined_subroutines = {"buff"};
    struct Case {
        const char* line;
        const char* text;
    };
    // Variables in call arguments become $main::_g_FdcVars entries, and "srand( 5 )" loses the
    // blank after its parenthesis. "moveto $Line_End + 1" drops everything after the keyword. All
    // three print lines end in a single ";\n". Lines with a lone brace pass through unchanged.
    const Case cases[] = {
        {"", ""},
        {"   # a comment", ""},
        {"delimiter ,;", "&Delimiter(' ,;');"},
        {"x = 5", "&SVSet ('$x', 5);\n"},
        {"call srand(7)", "srand(7);"},
        {"call srandom 7", "srandom(7);"},
        {"call f(1, $n)", "&f(1, $main::_g_FdcVars{n});"},
        {"srand( 5 )", "&EvalCheck('srand(5 )');"},
        {"srandom(5)", "&EvalCheck('&srandom(5)');"},
        {"stop", "&Output(0);"},
        {"moveto word 3", "&movetoWord('3');"},
        {"moveto line $n", "&movetoLine('$n');"},
        {"moveto column 4", "&movetoColumn('4');"},
        {"moveto $File_Start", "&movetoFileStart;"},
        {"moveto $File_End", "&movetoFileEnd;"},
        {"moveto $Line_Start", "&movetoLineStart;"},
        {"moveto $Line_End + 1", "&movetoLineEnd;"},
        {"moveto 17", "&movetoAbsolute('17');"},
        {"write 1.5e3", "$main::_g_FdcVars{_g_Insert_} = 1; &writeNumber('1.5e3','');"},
        {"write 12 from 3 to 5", "$main::_g_FdcVars{_g_Insert_} = 1; &writeNumber('12','from 3 to 5');"},
        {"write \"abc\" overwrite", "$main::_g_FdcVars{_g_Insert_} = 0; &writeString('abc', '');"},
        {"write $x as \"%5.2f\" at 3", "$main::_g_FdcVars{_g_Insert_} = 1; &writeFormat('$x', '%5.2f', 'at 3');"},
        {"write $v as $f", "$main::_g_FdcVars{_g_Insert_} = 1; &writeFormat('$v', '$f', '');"},
        {"write $Space", "&writeKeyword('Space');"},
        {"write Tab", "&writeKeyword('Tab');"},
        {"write $Newline", "&writeKeyword('Newline');"},
        {"write SingleQuote", "&writeKeyword('SingleQuote');"},
        {"write $DoubleQuote", "&writeKeyword('DoubleQuote');"},
        {"write $a[1] at 3", "$main::_g_FdcVars{_g_Insert_} = 1; &writeVariable('a[1]', 'at 3');"},
        {"write $total", "$main::_g_FdcVars{_g_Insert_} = 1; &writeVariable('total', '');"},
        {"remember pos extra words", "&Remember('pos');"},
        {"find abc", "&Find(' abc');"},
        {"find $v backward", "&Find('$v backward');"},
        {"find \"it's\" ignore", "&Find('\"it\\\\\\'s\" ignore');"},
        {"find -1.5e3 2", "&Find('-1.5e3 2');"},
        {"replace word with $v as \"%3d\" all", "&ReplaceWord('$v','%3d', 'all');"},
        {"replace word with 12", "&ReplaceWord('12','', '');"},
        {"replace word with \"x y\" backward", "&ReplaceWord('\"x y\"','', 'backward');"},
        {"replace \"a\" with \"b\" as $f all", "&Replace('\"a\"', '\"b\"', '$f', 'all');"},
        {"replace $x with 3.5", "&Replace('$x', '3.5', '', '');"},
        // The options are the rest of the line after the match, leading blank included.
        {"replace 1e3 with $y backward", "&Replace('1e3', '$y', '', ' backward');"},
        // A format after any white space; "as" only as its own word, and only with a format.
        {"replace \"a\" with $x \t\v as \"%5.1f\"", "&Replace('\"a\"', '$x', '%5.1f', '');"},
        {"replace \"a\" with $x\fas $f ignore", "&Replace('\"a\"', '$x', '$f', 'ignore');"},
        {"replace \"a\" with $x  ask \"no\"", "&Replace('\"a\"', '$x', '', '  ask \"no\"');"},
        {"replace \"a\" with $x as", "&Replace('\"a\"', '$x', '', ' as');"},
        {"provide x", "&Provide('x');"},
        {"require y", "&Require('y');"},
        {"read x", "&Read('x');"},
        {"return $Match_Fail", "&ReturnCalled();&ReturnSet('$Match_Fail');"},
        {"x QueryBlank()", "&QueryFunction('QueryBlank');"},
        {"y = format(\"%5.2f\", $x)",
         "&SVSet('y', &Format('\"%5.2f\", $x'));&ShowDebugData('y '.&SVGet('y'));"},
        {"y = format('%d , $x')", "&SVSet('y', &Format('%d , $x'));&ShowDebugData('y '.&SVGet('y'));"},
        {"delete line 3", "&Delete('line 3');"},
        {"n++",
         "&SVSet ('$main::_g_FdcVars{n}',&EvalCheck('$main::_g_FdcVars{n} + 1'),0,1);"
         "&ShowDebugData('n '.&SVGet('n'));"},
        {"$n--",
         "&SVSet ('$main::_g_FdcVars{n}',&EvalCheck('$main::_g_FdcVars{n} - 1'),0,1);"
         "&ShowDebugData('n '.&SVGet('n'));"},
        {"print 'hi'", "print 'hi';\n"},
        {"print 'hi'\n", "print 'hi';\n"},
        {"print 'hi';\n", "print 'hi';\n"},
        {"foo {", "foo {"},
        {"bar }", "bar }"},
        {"} else {\n", "} else {\n"},
    };
    // Each failure names its line.
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.line), c.text) << c.line;
    }
    // None of these forms clears the syntax flag.
    EXPECT_TRUE(run.loop.syntax_valid);
}

// A format after "as" is split by hand in plain text: every short text of the bytes that
// matter splits as the patterns split it, with and without white space before "as".
TEST_F(DispatchTranslateTest, FormatSplitsAsThePatternsDo) {
    // The first two patterns split the tail of "replace ... with ..." as it stands. The "word"
    // patterns apply only after leading white space has been removed. A quoted format is tried
    // first, then a variable; with neither, the format is empty and the whole tail becomes the
    // options.
    const Pattern quoted(R"re(^\s*as\s+"(.+)"\s*(.*)$)re");
    const Pattern variable(R"(^\s*as\s+(\$\S+)\s*(.*)$)");
    const Pattern word_quoted(R"re(^as\s+"(.+)"\s*(.*)$)re");
    const Pattern word_variable(R"(^as\s+(\$\S+)\s*(.*)$)");
    auto split = [](const Pattern& q, const Pattern& v, std::string_view text) {
        Match f = q.match(text);
        if (!f) f = v.match(text);
        if (!f) return std::pair<std::string, std::string>("", text);
        return std::pair<std::string, std::string>(f.group(1), f.group(2));
    };
    // Builds every string of length 0 to 5 over the six characters " as\"$%": 1 + 6 + 36 + 216 +
    // 1296 + 7776, which is 9331 tails.
    std::vector<std::string> tails = {""};
    for (std::size_t from = 0, length = 1; length <= 5; ++length) {
        const std::size_t to = tails.size();
        for (std::size_t i = from; i < to; ++i) {
            for (char c : std::string_view(" as\"$%")) tails.push_back(tails[i] + c);
        }
        from = to;
    }
    // Fixed texts add other white space and a leading byte outside the six characters. Each tail
    // also gets four heads, so 37328 texts are checked.
    std::vector<std::string> texts = {"\tas \"%d\"", " as\t$f x", "as \"%d\"\v", "\x85" "as \"%d\""};
    for (const std::string& t : tails) {
        for (const char* head : {"", "as", " as", "as "}) texts.push_back(head + t);
    }
    for (const std::string& t : texts) {
        const auto [format, options] = split(quoted, variable, t);
        // The dispatcher's own split must give the same format and options as the patterns.
        EXPECT_EQ(WhichCommandText(run, "replace \"a\" with \"b\"" + t),
                  "&Replace('\"a\"', '\"b\"', '" + format + "', '" + options + "');")
            << t;
        // For "replace word", leading white space is removed before "as" is looked for.
        const std::string_view rest = after_space(t);
        const auto [word_format, word_options] = split(word_quoted, word_variable, rest);
        EXPECT_EQ(WhichCommandText(run, "replace word with \"v\"" + t),
                  "&ReplaceWord('\"v\"','" + word_format + "', '" + word_options + "');")
            << t;
    }
}

// Each line could match a later form, but the earlier one takes it; "find 5 stop" stays a find.
TEST_F(DispatchTranslateTest, FirstFormThatMatchesDecides) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"delimiter = ;", "&Delimiter(' = ;');"},         // 3 before the assignment
        {"n = m++", "&SVSet('n', &EvalCheck('m++'),0,1);\n"},  // assignment before ++
        {"delete a++", "&Delete('a++');"},                // delete before ++
        {"remember x++", "&Remember('x++');"},           // remember before ++
        {"provide QueryBlank()", "&Provide('QueryBlank()');"},  // provide before the query
        {"find 5 stop", "&Find('5 stop');"},
        // Not a call: "call" stands inside the search text.
        {"find \"call me\"", "&Find('\"call me\" ');"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.line), c.text) << c.line;
    }
}

// A command word counts after any white space, but not as the start of a longer word. Lines such
// as "readme", "stopped" and "finder" pass through as Perl text with ";\n".
TEST_F(DispatchTranslateTest, CommandWordAfterAnyWhiteSpaceAndNotInsideLongerWords) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"\v\f\r\t find abc", "&Find(' abc');"},
        {"\vread x", "&Read('x');"},
        {"\fstop", "&Output(0);"},
        {"readme", "readme;\n"},
        {"stopped", "stopped;\n"},
        {"finder \"x\"", "finder \"x\";\n"},
        {"x[2] = 5", "&SVSet ('x[2]', 5);\n"},
        {"x Query", "x Query;\n"},
        {"replace \t word\vwith $v", "&ReplaceWord('$v','', '');"},
        {"replace\v\"a\" with $b", "&Replace('\"a\"', '$b', '', '');"},
        {"replace wordy with $x", "replace wordy with $main::_g_FdcVars{x};\n"},
        {"find\t\"x\" ignore", "&Find('\"x\" ignore');"},
        // Blank lines and comments, an assignment's "=" after white space or at once.
        {" \t\v\f\r", ""},
        {"\f\t# note", ""},
        {"x\t\v= 5", "&SVSet ('$x', 5);\n"},
        {"_x_2=5", "&SVSet ('$_x_2', 5);\n"},
        {"x [2] = 5", "x [2] = 5;\n"},
        {"x\" = 5", "x\" = 5;\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.line), c.text) << c.line;
    }
}

// With a template file, writing defaults to overwrite, and "insert" inside quotes does not count.
// Translation also sets _g_Insert_ at once.
TEST_F(DispatchTranslateTest, WriteModeFollowsOptionWordsOutsideQuotes) {
    run.options.template_file = "t.txt";
    EXPECT_EQ(text("write \"insert here\""), "$main::_g_FdcVars{_g_Insert_} = 0; &writeString('insert here', '');");
    EXPECT_EQ(shared::var_get("_g_Insert_").str(), "0");
    EXPECT_EQ(text("write \"x\" insert"), "$main::_g_FdcVars{_g_Insert_} = 1; &writeString('x', '');");
    EXPECT_EQ(shared::var_get("_g_Insert_").str(), "1");
    // With the template removed, the input-output file decides the mode.
    run.options.template_file.reset();
    run.options.input_output_file = "0";  // not a true file name: overwrite is not taken
    EXPECT_EQ(text("write 5 overwrite"), "$main::_g_FdcVars{_g_Insert_} = 1; &writeNumber('5','');");
    run.options.input_output_file = "in.txt";
    EXPECT_EQ(text("write \"keep overwrite inside\""),
              "$main::_g_FdcVars{_g_Insert_} = 1; &writeString('keep overwrite inside', '');");
}

// An unrecognised form yields no text and clears the syntax flag instead of ending the run.
TEST_F(DispatchTranslateTest, UnrecognisedFormsClearTheSyntaxFlag) {
    EXPECT_EQ(text("write ~~"), "");
    EXPECT_FALSE(run.loop.syntax_valid);
}

// Both lines act during translation and yield no text. "m [3]" records a size for m, and
// "preferences noreturn" turns off conditions_end_run.
TEST_F(DispatchTranslateTest, FormsThatActWhileTranslating) {
    EXPECT_EQ(text("m [3]"), "");
    EXPECT_TRUE(run.arrays.sizes.count("m"));
    EXPECT_EQ(text("preferences noreturn"), "");
    EXPECT_FALSE(run.options.conditions_end_run);
}

// The blanks around the line are trimmed from the quoted message.
TEST_F(DispatchTranslateTest, DollarAssignmentEndsTheRunAtOnce) {
    EXPECT_EQ(end_status([&] { text("  $x = 5  "); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \n$x = 5\n");
}

// "x =~ 1" once assigned the bitwise negation of 1.
TEST_F(DispatchTranslateTest, MatchInPlaceOfAnAssignmentEndsTheRunAtOnce) {
    EXPECT_EQ(end_status([&] { text("x =~ 1"); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nx =~ 1\n");
}

// The status is 215, and the message is what ReturnSet produces for that status and the name.
TEST_F(DispatchTranslateTest, CallOfAnUndefinedSubroutine) {
    EXPECT_EQ(end_status([&] { text("call f(2)"); }), 215);
    EXPECT_EQ(last_message(), ReturnSet(run, 215, "f"));
    // A name contained in a defined subroutine's name is accepted.
    run.outcome.ending = false;
    run.loop.defined_subroutines = {"buff"};
    EXPECT_EQ(text("call f(2)"), "&f(2);");
}

// An output parse refuses "replace" with 198.
TEST_F(DispatchTranslateTest, ReplaceIsRefusedInAnOutputParse) {
    run.options.parse_type = fdc::ParseType::output;
    EXPECT_EQ(end_status([&] { text("replace \"a\" with \"b\""); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nReplace command can only be used with input parsing\n");
}

}  // namespace
}  // namespace fdc::dispatch_test
