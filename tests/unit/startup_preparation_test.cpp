// FDC preprocessing on line arrays, the `preferences` words and the reserved-names table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "text_lines_support.hpp"
#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "startup/fdc_preparation.hpp"
#include "startup/preferences.hpp"
#include "variables/variables.hpp"

namespace {

using Lines = std::vector<std::string>;

// Each test gets a fresh run, set as the current run, with shared errors cleared and variables
// initialised. `TELMAR_PREFERENCES` is unset at both ends, so the environment cases do not affect
// other tests.
class StartupPreparation : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("TELMAR_PREFERENCES");
        fdc::connect_run(run);
        fdc::set_current_run(&run);
        fdc::shared::errors_clear();
        fdc::SVInit();
        // This is the file name printed in the empty-file message.
        run.options.fdc_file = "t.fdc";
        run.options.syntax_only = true;  // an end of the run writes no file
    }
    void TearDown() override {
        ::unsetenv("TELMAR_PREFERENCES");
        fdc::shared::errors_clear();
        fdc::set_current_run(nullptr);
    }
    // Wraps the strings as the run's read lines, runs `FormatFDC` and turns its lines back into
    // strings. `customCheck` is passed through unchanged.
    Lines format(Lines raw, bool customCheck = false) {
        run.fdc_lines.as_read = fdc::text_lines(raw);
        return fdc::strings_of(fdc::FormatFDC(run, customCheck));
    }
    // The exit status with which preprocessing ended the run, or -1.
    int ending_status(Lines raw) {
        // Returns the status carried by `RunEnd`, or -1 when formatting returned normally.
        try {
            format(std::move(raw));
        } catch (const fdc::RunEnd& end) {
            return end.status;
        }
        return -1;
    }
    std::vector<std::string> messages() { return fdc::shared::error_messages(); }

    fdc::Run run;
};

// Names a case, the lines as read, and the lines expected after preparation.
struct Case {
    const char* what;
    Lines raw;
    Lines expected;
};

// Some cases to note: the fmod rewrite also leaves two blanks after the target ("x  = fmod(7,3)").
// Single quotes protect ";" but not "#". "for(" without a blank is split at its semicolons. A
// search or replace line ending in "{" becomes the command plus a separate `if (! $Match_Fail) {`
// line.
TEST_F(StartupPreparation, LinesComeOutInTheirFinalForm) {
    const Case cases[] = {
        {"blank and comment lines go", {"\n", "   \t\n", "  # note\n", "x = 1\n"}, {"x = 1\n"}},
        {"last line without newline", {"x = 1"}, {"x = 1\n"}},
        {"white space trimmed", {"  \tx = 1  \r\n"}, {"x = 1\n"}},
        {"comment block from #! to the first line with !#",
         {"x = 1 #! start\n", "y = 2\n", "# !# a comment line does not close\n", "z = 3 !#\n", "w = 4\n"},
         {"w = 4\n"}},
        {"#! at the start is a plain comment line", {"#! only a comment\n", "a = 1\n"}, {"a = 1\n"}},
        {"#! and !# on one line drop only that line", {"a #! b !# c\n", "c = 1\n"}, {"c = 1\n"}},
        {"trailing comment with the white space before it", {"x = 1   # c\n"}, {"x = 1\n"}},
        {"# inside double quotes stays", {"s = \"a#b\"  \n"}, {"s = \"a#b\"\n"}},
        {"# inside single quotes starts a comment", {"s = 'a#b'\n"}, {"s = 'a\n"}},
        {"fmod arguments joined by a comma", {"x = fmod(7 3)\n"}, {"x  = fmod(7,3)\n"}},
        {"fmod keeps what follows", {"x = fmod(7 3) * 2\n"}, {"x  = fmod(7,3) * 2\n"}},
        {"fmod before the trailing comment", {"x = fmod(a b) # note\n"}, {"x  = fmod(a,b)\n"}},
        {"fmod then the split", {"x = fmod(a b); y = 2\n"}, {"x  = fmod(a,b)\n", "y = 2\n"}},
        {"fmod needs exactly one blank", {"x = fmod(a  b)\n"}, {"x = fmod(a  b)\n"}},
        {"split at ;", {"a = 1; b = 2\n"}, {"a = 1\n", "b = 2\n"}},
        {"; inside quoted texts does not split", {"s = \"a;b\"; t = 'c;d'; u = 1\n"},
         {"s = \"a;b\"\n", "t = 'c;d'\n", "u = 1\n"}},
        {"; inside quotes only keeps the line", {"s = \"a;b\"\n"}, {"s = \"a;b\"\n"}},
        {"custom block lines are Perl, kept whole until its braces balance",
         {"custom {\n", "$v = $h{$k}; $t = \"}\";\n", "}\n", "x = 1; y = 2\n"},
         {"custom {\n", "$v = $h{$k}; $t = \"}\";\n", "}\n", "x = 1\n", "y = 2\n"}},
        // The block walk cuts a one-line block's body itself.
        {"one-line block stays whole", {"if (1 == 1) {find \"x;y\"; b = 1}\n"},
         {"if (1 == 1) {find \"x;y\"; b = 1}\n"}},
        {"statements before a one-line block", {"ok = 0; if ($m > 0.5) { ok = 1 } else {lo = 1; hi = 0}\n"},
         {"ok = 0\n", "if ($m > 0.5) { ok = 1 } else {lo = 1; hi = 0}\n"}},
        {"a block left open is still cut after its brace", {"x = 1; if (a) {y = 1; z = 2\n"},
         {"x = 1\n", "if (a) {\n", "y = 1\n", "z = 2\n"}},
        {"for header with a blank before (", {"for (i = 0; i < 3; i++) {\n"}, {"for (i = 0; i < 3; i++) {\n"}},
        {"for header without the blank is split",
         {"for(i = 0; i < 3; i++) {\n"},
         {"for(i = 0\n", "i < 3\n", "i++) {\n"}},
        {"custom head is not split", {"custom { print 1; print 2 }\n"}, {"custom { print 1; print 2 }\n"}},
        {"empty parts become empty lines", {";a = 1;;b = 2;\n"}, {"\n", "a = 1\n", "\n", "b = 2\n"}},
        {"white-space parts are skipped", {"a = 1;   ; b = 2\n"}, {"a = 1\n", "b = 2\n"}},
        {"search part ending in { gets the success block",
         {"x = 1; find abc {\n"},
         {"x = 1\n", "find abc\n", "if (! $Match_Fail) {\n"}},
        {"find anywhere in the part counts", {"y = 0; while (refind) {\n"}, {"y = 0\n", "while (refind)\n", "if (! $Match_Fail) {\n"}},
        {"block head with a statement behind its {",
         {"a = 1; if (a > 0) { b = 2\n"},
         {"a = 1\n", "if (a > 0) {\n", "b = 2\n"}},
        {"elseif in a split part", {"x = 1; } elseif (y) {\n"}, {"x = 1\n", "} elsif (y) {\n"}},
        {"search line ending in {", {"  find abc  {  \n"}, {"find abc\n", "if (! $Match_Fail) {\n"}},
        {"replace line ending in {", {"replace a with b{\n"}, {"replace a with b\n", "if (! $Match_Fail) {\n"}},
        {"search command not at the start", {"x find {\n"}, {"x find {\n"}},
        {"elseif becomes elsif, also in quotes", {"} elseif (s eq \"elseif\") {\n"}, {"} elsif (s eq \"elsif\") {\n"}},
        {"sub lines keep trailing white space", {"  sub foo  \n", "subroutine x {  \n"}, {"sub foo  \n", "subroutine x {  \n"}},
    };
    // Errors are cleared for each case, so the empty-message check sees only that case.
    for (const Case& c : cases) {
        fdc::shared::errors_clear();
        EXPECT_EQ(format(c.raw), c.expected) << c.what;
        EXPECT_TRUE(messages().empty()) << c.what;
    }
}

// In custom check mode the ";" does not split the line.
TEST_F(StartupPreparation, CustomCheckModeDoesNotSplit) {
    EXPECT_EQ(format({"a = 1; b = 2\n"}, true), (Lines{"a = 1; b = 2\n"}));
}

// The preferences words are read before the trailing comment is removed. "#" and "fast" are
// therefore unknown words, each recorded with 198 without ending the run. "noreturn" still
// applies, and the preferences line itself is dropped.
TEST_F(StartupPreparation, PreferencesLineActsBeforeCommentsAndIsDropped) {
    // The comment behind the words is read as two more words.
    EXPECT_EQ(format({"preferences noreturn # fast\n", "x = 1\n"}), (Lines{"x = 1\n"}));
    EXPECT_FALSE(run.options.conditions_end_run);
    EXPECT_EQ(messages(), (Lines{"Syntax_Error: \nPreference paramater unknown:\n#\n",
                                 "Syntax_Error: \nPreference paramater unknown:\nfast\n"}));
    EXPECT_EQ(run.outcome.exit_statuses, (std::vector<int>{198, 198}));
}

// Two lines refer to status names, but only one warning is given, for `Match_Fail`. Conditions are
// switched off, and no exit status is recorded.
TEST_F(StartupPreparation, StatusReferenceSwitchesNoreturnWithOneWarning) {
    EXPECT_EQ(format({"x = $Match_Fail\n", "y = QueryEndOfFile()\n"}).size(), 2u);
    EXPECT_FALSE(run.options.conditions_end_run);
    ASSERT_EQ(messages().size(), 1u);
    const std::string warning = messages()[0];
    EXPECT_EQ(warning, fdc::noreturn_warning("Match_Fail"));
    EXPECT_TRUE(warning.starts_with("WARNING: Automatically setting (preferences noreturn) because your\n"
                                    "file parsing actions refer to (Match_Fail).\n\n"));
    EXPECT_TRUE(warning.ends_with("command to your actions before referring to (Match_Fail):\n\npreferences\n"));
    EXPECT_TRUE(run.outcome.exit_statuses.empty());  // the warning records no status
}

// A line refers to both `Match_Fail` and `End_of_File`, and the warning names `End_of_File`.
// Another refers to `QueryEndOfFile` and `File_End`, and the warning names `File_End`. So the
// lookup order puts those names first. The lookup is by substring, so "File_Ending" matches
// `File_End`.
TEST_F(StartupPreparation, StatusReferenceNamesInTheirOrder) {
    struct Ref { const char* line; const char* name; };
    const Ref refs[] = {
        {"a = $End_of_File\n", "End_of_File"},           {"a = $Undefined_Variable\n", "Undefined_Variable"},
        {"a = $Format_Mismatch\n", "Format_Mismatch"},   {"a = $Invalid_Position\n", "Invalid_Position"},
        {"a = $File_End\n", "File_End"},                 {"while (QueryEndOfFile() == 0) {\n", "QueryEndOfFile"},
        {"a = $Match_Fail + $End_of_File\n", "End_of_File"},
        // The names are found inside longer words too, and in table order, not line order.
        {"a = $File_Ending\n", "File_End"},             {"if (QueryEndOfFile()) { a = $$File_End }\n", "File_End"},
    };
    for (const Ref& r : refs) {
        fdc::shared::errors_clear();
        // Reset, so each case shows the switch to noreturn again.
        run.options.conditions_end_run = true;
        format({r.line});
        ASSERT_EQ(messages().size(), 1u) << r.line;
        EXPECT_EQ(messages()[0], fdc::noreturn_warning(r.name)) << r.line;
        EXPECT_FALSE(run.options.conditions_end_run) << r.line;
    }
}

// A preferences line after the reference warns but turns conditions back on: a preferences call
// with no words leaves `conditions_end_run` set, as the empty case of
// `PreferenceWordsSetTheSwitches` shows. With the environment variable at "0" or empty, the switch
// happens without the warning, and "1" warns. A reference in a trailing comment is ignored, but
// one in double quotes counts.
TEST_F(StartupPreparation, NoreturnWarningAndSwitchDependOnPreferencesAndEnvironment) {
    struct Setting {
        const char* what;
        Lines raw;
        const char* env;  // TELMAR_PREFERENCES, nullptr = unset
        bool warned;
        int ends_run;  // conditions end the run afterwards
    };
    const Setting settings[] = {
        {"reference in a trailing comment only", {"x = 1 # $Match_Fail\n"}, nullptr, false, 1},
        {"preferences line first", {"preferences\n", "x = $Match_Fail\n"}, nullptr, false, 1},
        {"preferences line after the reference", {"x = $Match_Fail\n", "preferences\n"}, nullptr, true, 1},
        {"environment 0: no warning, still switched", {"x = $Match_Fail\n"}, "0", false, 0},
        {"environment empty: no warning", {"x = $Match_Fail\n"}, "", false, 0},
        {"environment 1: warning", {"x = $Match_Fail\n"}, "1", true, 0},
        {"reference in a double-quoted text counts", {"s = \"$Match_Fail\"\n"}, nullptr, true, 0},
    };
    for (const Setting& s : settings) {
        fdc::shared::errors_clear();
        run.options.conditions_end_run = true;
        if (s.env) ::setenv("TELMAR_PREFERENCES", s.env, 1); else ::unsetenv("TELMAR_PREFERENCES");
        format(s.raw);
        EXPECT_EQ(!messages().empty(), s.warned) << s.what;
        EXPECT_EQ(run.options.conditions_end_run, s.ends_run) << s.what;
    }
}

// Every line here is a comment or inside a `#!` block, so nothing is left and preparation ends
// with 208. A run with no lines at all also ends, and it does not need to be the current run.
TEST_F(StartupPreparation, NothingLeftEndsWith208) {
    EXPECT_EQ(ending_status({"# only a comment\n", "\n", "x = 1 #! a\n", "b !#\n"}), 208);
    EXPECT_EQ(messages(), (Lines{"Invalid_FDC_file: FDC file is empty and contains no data\n file = t.fdc\n"}));
    fdc::Run empty;
    fdc::connect_run(empty);
    empty.options.syntax_only = true;
    empty.fdc_lines.as_read.clear();
    EXPECT_THROW(fdc::FormatFDC(empty, false), fdc::RunEnd);
}

// "write" as a command ends an output parse with 198, even after a split or a block head. "write"
// inside a longer word does not count. The command is accepted when a second name-value file is
// given or the parse is an input parse.
TEST_F(StartupPreparation, WriteCommandInAPlainOutputParse) {
    struct WriteCase { const char* line; fdc::ParseType type; const char* second_nv; int status; };
    const WriteCase cases[] = {
        {"write x\n", fdc::ParseType::output, "", 198},
        {"  write \"a\"\n", fdc::ParseType::output, "", 198},
        {"x = 1; write y\n", fdc::ParseType::output, "", 198},
        {"x = 1; if (x) { write y\n", fdc::ParseType::output, "", 198},
        {"find \"overwrite\"\n", fdc::ParseType::output, "", -1},
        {"rewrite_n = 1\n", fdc::ParseType::output, "", -1},
        {"writer = 1\n", fdc::ParseType::output, "", -1},
        {"write x\n", fdc::ParseType::output, "back.nv", -1},
        {"write x\n", fdc::ParseType::input, "", -1},
    };
    for (const WriteCase& c : cases) {
        // Each case builds its own run and makes it current, so the fixture's run is untouched.
        fdc::Run r;
        fdc::connect_run(r);
        fdc::set_current_run(&r);
        fdc::SVInit();
        fdc::shared::errors_clear();
        r.options.syntax_only = true;
        r.options.parse_type = c.type;
        r.options.io_name_value_file = c.second_nv;
        r.fdc_lines.as_read = {c.line};
        int status = -1;
        try {
            fdc::FormatFDC(r, false);
        } catch (const fdc::RunEnd& end) {
            status = end.status;
        }
        EXPECT_EQ(status, c.status) << c.line;
        if (c.status == 198) {
            EXPECT_EQ(messages(), (Lines{"Syntax_Error: \nWrite command can only be used with input parsing\n"}));
        }
    }
    // `r` is destroyed at the end of each iteration, so the current run is pointed back at the
    // fixture's run.
    fdc::set_current_run(&run);
}

// Words are separated by commas or white space. "wc" and "tabs" leave every switch on. "noreturn"
// and "syntaxnoreturn" turn off `conditions_end_run`, "syntax" turns off `syntax_only`, and
// "positiondata" turns off `report_positions`. With no words (empty, blank, absent or only
// commas), tabs, fast mode, syntax and positions end off, while conditions still end the run.
TEST_F(StartupPreparation, PreferenceWordsSetTheSwitches) {
    struct Word {
        std::optional<std::string> text;
        int tabs, fast, ends_run, syntax, positions;
    };
    // Every switch starts "on" the way the command line can set it: -tabs -fastmode -s
    // -positiondata, and conditions ending the run, the default.
    const Word words[] = {
        {"wc", 1, 1, 1, 1, 1},
        {"tabs", 1, 1, 1, 1, 1},
        {"noreturn", 1, 1, 0, 1, 1},
        {"syntax", 1, 1, 1, 0, 1},
        {"positiondata", 1, 1, 1, 1, 0},
        {"syntaxnoreturn", 1, 1, 0, 1, 1},
        {"syntax, positiondata", 1, 1, 1, 0, 0},
        {"  syntax \t positiondata  ", 1, 1, 1, 0, 0},
        {"", 0, 0, 1, 0, 0},
        {"   ", 0, 0, 1, 0, 0},
        {std::nullopt, 0, 0, 1, 0, 0},
        {",,", 0, 0, 1, 0, 0},
    };
    for (const Word& w : words) {
        run.work_file.set_expand_tabs(true);
        run.work_file.set_fast_mode(true);
        run.options.syntax_only = run.options.report_positions = true;
        run.options.conditions_end_run = true;
        fdc::Preferences(run, w.text ? std::optional<std::string_view>(*w.text) : std::nullopt);
        const std::string label = w.text.value_or("(none)");
        EXPECT_EQ(run.work_file.expand_tabs(), w.tabs) << label;
        EXPECT_EQ(run.work_file.fast_mode(), w.fast) << label;
        EXPECT_EQ(run.options.conditions_end_run, w.ends_run) << label;
        EXPECT_EQ(run.options.syntax_only, w.syntax) << label;
        EXPECT_EQ(run.options.report_positions, w.positions) << label;
    }
    EXPECT_TRUE(messages().empty());

    // Starting from off, "notabs, fastmode" leaves both tab expansion and fast mode on.
    run.work_file.set_expand_tabs(false);
    run.work_file.set_fast_mode(false);
    fdc::Preferences(run, "notabs, fastmode");
    EXPECT_EQ(run.work_file.expand_tabs(), 1);
    EXPECT_EQ(run.work_file.fast_mode(), 1);
}

// An unknown word is reported with 198 and recorded, and the words after it still apply, so "tabs"
// turns on tab expansion.
TEST_F(StartupPreparation, UnknownPreferenceWordRecords198AndGoesOn) {
    run.options.syntax_only = false;
    run.work_file.set_expand_tabs(false);
    fdc::Preferences(run, "bogus tabs");
    EXPECT_EQ(run.work_file.expand_tabs(), 1);
    EXPECT_EQ(messages(), (Lines{"Syntax_Error: \nPreference paramater unknown:\nbogus\n"}));
    EXPECT_EQ(run.outcome.exit_statuses, (std::vector<int>{198}));
    fdc::shared::errors_clear();
    fdc::Preferences(run, "tabs, ,wc");  // the blank word between the commas is unknown
    EXPECT_EQ(messages(), (Lines{"Syntax_Error: \nPreference paramater unknown:\n"}));
}

// A readable file gives 1. A missing one ends the run with 194 and a message naming the path.
TEST_F(StartupPreparation, CheckFileAcceptsReadableFilesOnly) {
    EXPECT_EQ(fdc::CheckFile(run, "/proc/self/status"), 1);
    try {
        fdc::CheckFile(run, "no/such/file.fdc");
        FAIL() << "CheckFile returned";
    } catch (const fdc::RunEnd& end) {
        EXPECT_EQ(end.status, 194);
    }
    EXPECT_EQ(messages(), (Lines{"File_Does_Not_Exist: file=no/such/file.fdc\n"}));
}

// The table has 140 names, and 11 of them have flag 1. Lookup is case-sensitive: "pi" is present
// while "PI" is not.
TEST(StartupReservedNames, FlagsOfTheTable) {
    fdc::Run run;
    fdc::build_reserved_names(run.reserved_names);
    EXPECT_EQ(run.reserved_names.size(), 140u);
    int assignable = 0;
    // Adds up the flags. The names checked below have flags of 0 or 1.
    for (const auto& [name, flag] : run.reserved_names) assignable += flag;
    EXPECT_EQ(assignable, 11);
    for (const char* name : {"Match_Start", "Match_End", "Syntax_Error", "End_of_File"}) {
        EXPECT_EQ(run.reserved_names.at(name), 1) << name;
    }
    for (const char* name : {"pi", "Perl", "truncate", "QueryFind", "elseif", "write"}) {
        EXPECT_EQ(run.reserved_names.at(name), 0) << name;
    }
    EXPECT_FALSE(run.reserved_names.contains("PI"));
    EXPECT_FALSE(run.reserved_names.contains("Max_Iterations_Limit"));
}

}  // namespace
