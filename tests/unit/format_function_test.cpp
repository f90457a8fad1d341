// The FDC format() function and the replacement text of replace: resolving, the 132 and 217
// reports in both modes, and the extra blank of a "% " format.
#include "replace_fixture.hpp"

#include "replace/formatting.hpp"

namespace fdc {
namespace {

// Adds nothing to the replace fixture; the tests use its run, set, var, messages and end_status
// helpers.
class FormatFunctionTest : public ReplaceFixture {};

TEST_F(FormatFunctionTest, Results) {
    set("v", "2.25");
    set("f", "%6.2f");
    struct Case {
        const char* argument;
        const char* result;
    };
    // Each argument is the text written after format: a quoted or bare format, a comma, then a
    // literal, a $name or a table reference. "%10g" of 15000000 gives "1.5e+7" padded to ten, so
    // the exponent clean-up reaches format(). $f reads as "%6.2f", so 1.5 becomes "  1.50".
    const Case cases[] = {
        {"\"%5.2f\", 3.14159", " 3.14"},
        {"\"%5.1f\", $v", "  2.2"},
        {"\"%5.1f\",$main::_g_FdcVars{v}", "  2.2"},
        {"$f, 1.5", "  1.50"},
        {"%10g, 15000000", "    1.5e+7"},
        {"\"%x|\", 255", "ff|"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(run, c.argument), c.result) << c.argument;
    // A case whose text matched could still have left a warning, so the message log must be empty
    // as well.
    EXPECT_EQ(messages(), "");
}

TEST_F(FormatFunctionTest, FormatWithoutPercentIsAWarningThatLetsTheRunGoOn) {
    // Even with conditions ending the run, a format without % is only a warning: the result is the
    // literal text and 217 is appended to the exit statuses.
    run.options.conditions_end_run = true;
    EXPECT_EQ(Format(run, "\"abc\", 5"), "abc");
    EXPECT_EQ(messages(),
              "WARNING: Missing '%' substitution character in format.\n format: abc\n"
              " FDC: format \"abc\", 5\n");
    EXPECT_EQ(run.outcome.exit_statuses.back(), 217);

    // Inside blocks the argument arrives with table references; the message shows the name.
    shared::errors_clear();
    set("v", "1");
    EXPECT_EQ(Format(run, "\"abc\", $main::_g_FdcVars{v}"), "abc");
    EXPECT_EQ(messages(),
              "WARNING: Missing '%' substitution character in format.\n format: abc\n"
              " FDC: format \"abc\", v\n");
}

TEST_F(FormatFunctionTest, MismatchEndsTheRunWhenStoppingOnConditions) {
    run.options.conditions_end_run = true;
    // end_status runs the call and returns the status the run ended with. "abc" under %d is a
    // mismatch, and the message quotes the string and the format.
    EXPECT_EQ(end_status([&] { Format(run, "\"%d\", \"abc\""); }), 132);
    EXPECT_EQ(messages(), "Format_Mismatch:\n string=\"abc\",\n format=%d\n");
}

TEST_F(FormatFunctionTest, MissingCommaEndsTheRunWhenStoppingOnConditions) {
    run.options.conditions_end_run = true;
    // With no comma there is no value, so the string in the message is empty.
    EXPECT_EQ(end_status([&] { Format(run, "%d"); }), 132);
    EXPECT_EQ(messages(), "Format_Mismatch:\n string=\"\",\n format=%d\n");
}

TEST_F(FormatFunctionTest, MismatchesUnderNoReturn) {
    struct Case {
        const char* argument;
        const char* result;
    };
    const Case cases[] = {
        {"\"%d\", \"abc\"", "0"},
        {"%d", ""},
        {"\"%d, %d\", 5", "5, 0"},
        {"\"%y\", 5", "%y"},
        // Widths that would exhaust memory are a mismatch, not the end of the process.
        {"\"%2000000000d\", 5", ""},
        {"\"%.2000000000f\", 5", ""},
        {"\"%99999999999999999999d\", 5", ""},
    };
    for (const Case& c : cases) {
        set("Format_Mismatch", "0");
        EXPECT_EQ(Format(run, c.argument), c.result) << c.argument;
        EXPECT_EQ(var("Format_Mismatch"), "132") << c.argument;
    }
    // A mismatch under no return only sets the variable and never adds a message.
    EXPECT_EQ(messages(), "");
}

TEST_F(FormatFunctionTest, ReplacementText) {
    set("f", "% 5d");
    set("n", "7");
    // Written in place, "% 5d" gives six characters, the extra blank of a "% " format. Read
    // through $f, the same format gives the plain five-wide "    5".
    EXPECT_EQ(ReplaceFormat(run, "a", "5", "% 5d", ""), "     5");
    EXPECT_EQ(ReplaceFormat(run, "a", "5", "$f", ""), "    5");
    EXPECT_EQ(ReplaceFormat(run, "a", "$n", "%03d", ""), "007");
    EXPECT_EQ(ReplaceFormat(run, "a", "$n", "", ""), "7");
    // An empty quoted value yields an empty text, not a padded 0.
    EXPECT_EQ(ReplaceFormat(run, "a", "\"\"", "%5d", ""), "");
    EXPECT_EQ(ReplaceFormat(run, "word", "\"x y\"", "", "backward"), "x y");
    EXPECT_EQ(messages(), "");

    // A format written without quotes is a variable name; one without "%" formats to itself.
    set("plain", "abc");
    EXPECT_EQ(ReplaceFormat(run, "a", "5", "$plain", "ignore"), "abc");
    EXPECT_EQ(messages(),
              "WARNING: Missing '%' substitution character in format.\n format: abc\n"
              " FDC: replace a with 5 as $plain ignore\n");

    shared::errors_clear();
    // Outside the stopping mode, "x" under %d gives the interpreter's 0 and only sets
    // Format_Mismatch. The message appears once conditions_end_run makes the same call end the
    // run.
    EXPECT_EQ(ReplaceFormat(run, "a", "\"x\"", "%d", ""), "0");
    EXPECT_EQ(var("Format_Mismatch"), "132");
    run.options.conditions_end_run = true;
    EXPECT_EQ(end_status([&] { ReplaceFormat(run, "a", "\"x\"", "%d", ""); }), 132);
    EXPECT_EQ(messages(), "Format_Mismatch:\n string=\"\"x\"\",\n format=%d\n");
}

}  // namespace
}  // namespace fdc
