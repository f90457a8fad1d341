// The write commands and the insert/overwrite engine, with and without a template.
#include "work_file_snapshot.hpp"
#include "edit/write.hpp"

#include "edit_test_fixture.hpp"
#include "embed/eval_guard.hpp"
#include "run/limits.hpp"

namespace {

using namespace fdc;

// Adds a switch for the write mode to the run fixture.
class WriteTest : public EditTest {
protected:
    // The writers read _g_Insert_ from the shared variables: 1 inserts the data before what
    // follows, 0 writes over it.
    void mode(bool insert) { shared::var_set("_g_Insert_", Value::integer(insert ? 1 : 0)); }
};

TEST_F(WriteTest, TemplateCursorWritesInsertAndOverwrite) {
    struct Case {
        const char* file;
        long long column;
        bool insert;
        const char* data;
        const char* result;
        long long column_after;
    };
    // The column after a write is the start plus the characters written, as 2 + 2 = 4, and a blank
    // fill counts too, so "Z" at column 6 of "abc\n" ends at 7; $DoubleQuote gives a quote only as
    // the whole data, and in "a$DoubleQuote" all 13 characters are written as they stand.
    const Case cases[] = {
        {"abcdef\n", 2, false, "XY", "abXYef\n", 4},
        {"abcdef\n", 2, true, "XY", "abXYcdef\n", 4},
        {"abc\n", 2, false, "WXYZ", "abWXYZ\n", 6},     // over the "\n", which comes back
        {"abc\n", 6, false, "Z", "abc   Z\n", 7},       // blanks fill the gap
        {"abc\n", 4, true, "Z", "abcZ\n", 5},           // after the "\n": before it
        {"ab", 2, true, "X", "abX\n", 3},                // a last line without "\n" gains one
        {"ab", 1, false, "X", "aX\n", 2},
        {"abc\n", 0, false, "\\\"q", "\"qc\n", 2},      // an escaped double quote
        {"abc\n", 0, false, "$DoubleQuote", "\"bc\n", 1},
        {"abc\n", 0, false, "$SingleQuote", "'bc\n", 1},
        {"abc\n", 0, false, "a$DoubleQuote", "a$DoubleQuote\n", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.data);
        fresh();
        with_template(c.file);
        cursor(1, c.column);
        mode(c.insert);
        // An empty option string writes at the cursor.
        writeString(run, c.data, "");
        EXPECT_EQ(file(), c.result);
        EXPECT_EQ(run.work_file.cursor_column(), c.column_after);
        EXPECT_EQ(file_end(), static_cast<long long>(std::string(c.result).size()));
    }
}

TEST_F(WriteTest, TemplateWritesAfterTheLastLine) {
    for (bool insert : {false, true}) {
        fresh();
        with_template("ab\n");
        cursor(2, 0);
        mode(insert);
        writeString(run, "XY", "");
        EXPECT_EQ(file(), "ab\nXY\n");
        EXPECT_EQ(run.work_file.total_lines(), 2);
        EXPECT_EQ(SVGet(run, "File_End").integer_value(), 6);
    }
}

TEST_F(WriteTest, TemplateUpkeepMovesTheLaterLines) {
    with_template("abc\nde\nf\n");
    cursor(2, 1);
    mode(true);
    writeNumber(run, "12", "");
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{4, 9, 11}));
    EXPECT_EQ(file_end(), 11);
    run.work_file.set_fast_mode(true);
    // In fast mode the text takes "3" after "12", where the cursor was left, but the table is not
    // moved on.
    writeNumber(run, "3", "");
    EXPECT_EQ(file(), "abc\nd123e\nf\n");
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{4, 9, 11}));
}

TEST_F(WriteTest, WithoutATemplateTheFileIsBuiltFromNothing) {
    mode(true);
    writeString(run, "ab", "");
    EXPECT_EQ(run.work_file.total_lines(), 1);
    writeKeyword(run, "Newline");
    writeString(run, "cd", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"ab\n", "cd"}));
    EXPECT_EQ(run.work_file.total_lines(), 2);
    EXPECT_EQ(run.work_file.cursor_line(), 2);
    EXPECT_EQ(run.work_file.cursor_column(), 2);
    EXPECT_EQ(SVGet(run, "File_End").integer_value(), 5);
}

TEST_F(WriteTest, WithoutATemplateQuotesAndNewlinesAreDropped) {
    struct Case {
        const char* data;
        const char* result;
    };
    // Without a template a bare double quote and a "\n" are dropped, and "a$DoubleQuote" writes
    // only the quote, where a run with a template writes it as it stands.
    const Case cases[] = {
        {"a\"b", "ab"},
        {"a$DoubleQuote", "\""},
        {"$SingleQuote", "'"},
        {"xy\n", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        fresh();
        mode(true);
        writeString(run, c.data, "");
        EXPECT_EQ(file(), c.result);
    }
}

TEST_F(WriteTest, WithoutATemplateOverwriteReplacesInPlace) {
    mode(true);
    writeString(run, "abcd", "");
    cursor(1, 1);
    mode(false);
    // Overwrite replaces "b" in place and the line keeps its length.
    writeString(run, "X", "");
    EXPECT_EQ(file(), "aXcd");
    cursor(1, 3);
    // From column 3, "YZW" replaces "d" and runs past the end, and no "\n" is added.
    writeString(run, "YZW", "");
    EXPECT_EQ(file(), "aXcYZW");
}

TEST_F(WriteTest, NewlineSplitsTheCursorLine) {
    with_template("1\n2\nabcd\n4\n5\n");
    cursor(3, 2);
    // Both modes split the line the same way; each pass starts from fresh() and reloads the lines.
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert);
        fresh();
        with_template("1\n2\nabcd\n4\n5\n");
        cursor(3, 2);
        mode(insert);
        run.work_file.set_fast_mode(true);  // the rebuild is not skipped
        writeKeyword(run, "Newline");
        EXPECT_EQ(fdc::lines_of(run.work_file),
                  (std::vector<std::string>{"1\n", "2\n", "ab\n", "cd\n", "4\n", "5\n"}));
        EXPECT_EQ(run.work_file.cursor_line(), 4);
        EXPECT_EQ(run.work_file.cursor_column(), 0);
        EXPECT_EQ(run.work_file.total_lines(), 6);
        // The table is rebuilt: "ab\n" ends at 7 and "cd\n" at 10, and each later end moves on by
        // 1.
        EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{2, 4, 7, 10, 12, 14}));
        EXPECT_EQ(file_end(), 14);
    }
}

TEST_F(WriteTest, KeywordsWriteTheirCharacters) {
    with_template("abc\n");
    mode(false);
    // In overwrite mode each keyword replaces one character of "abc" at the cursor, and the "\n"
    // stays.
    writeKeyword(run, "Space");
    writeKeyword(run, "Tab");
    writeKeyword(run, "DoubleQuote");
    EXPECT_EQ(file(), " \t\"\n");
    fresh();
    mode(true);
    writeKeyword(run, "SingleQuote");
    writeKeyword(run, "DoubleQuote");
    EXPECT_EQ(file(), "'\"");
    writeKeyword(run, "Bogus");
    EXPECT_FALSE(run.loop.syntax_valid);
}

TEST_F(WriteTest, NumbersAndVariables) {
    with_template("\n");
    mode(true);
    // ".5" is written as "0.50" and "|" as it stands, while "1.5e3" keeps its form.
    writeNumber(run, ".5", "");
    writeNumber(run, "|", "");
    writeNumber(run, "1.5e3", "");
    set("v", ".25");
    // Text ".25" from a variable comes out as "0.25", and the number 0.125 as "0.125".
    writeVariable(run, "v", "");
    shared::var_set("n", Value::number(0.125));
    writeVariable(run, "n", "");
    EXPECT_EQ(file(), "0.50|1.5e30.250.125\n");
}

TEST_F(WriteTest, UnsetVariablesReport130) {
    with_template("abc\n");
    EXPECT_EQ(end_status([&] { writeVariable(run, "nosuch", ""); }), 130);
    EXPECT_EQ(last_message(), "Undefined_Variable: $nosuch\n");
    // The unary + turns each capture-free lambda into a plain function pointer, so both share one
    // type in the list.
    for (auto write : {+[](fdc::Run& r) { writeVariable(r, "nosuch", ""); },
                       +[](fdc::Run& r) { writeFormat(r, "$nosuch", "%5d", ""); }}) {
        fresh();
        with_template("abc\n");
        EXPECT_EQ(end_status([&] { write(run); }), 130);
        // A run that ends on the condition keeps exactly one message.
        EXPECT_EQ(shared::error_messages(), std::vector<std::string>{"Undefined_Variable: $nosuch\n"});
        fresh();
        with_template("abc\n");
        // With conditions not ending the run, the write returns and only sets the condition's
        // variable to 130, writing nothing and keeping no message.
        run.options.conditions_end_run = false;
        EXPECT_EQ(end_status([&] { write(run); }), -1);
        EXPECT_EQ(shared::var_get("Undefined_Variable").integer_value(), 130);
        EXPECT_EQ(file(), "abc\n");
        EXPECT_TRUE(shared::error_messages().empty());
    }
}

TEST_F(WriteTest, FormattedValues) {
    struct Case {
        const char* value;
        const char* format;
        const char* result;
    };
    // Values name variables set in the loop or are literal; each result ends with "|", the
    // template's text that the insert lands before.
    const Case cases[] = {
        {"$s", "%-6s", "ab|"},        // trailing blanks of the padding go
        {"5", "% 4d", "    5|"},      // the blank flag of the format as written adds one
        {"$n", "%5.2f", " 3.14|"},
        {"$blank", "%3s", "   |"},    // all white space: kept
        {"$q", "%s", "\"|"},          // a lone quote comes back as the character
        {"5", "$f", "   5|"},         // a format through a variable gets no extra blank
        {"15000000", "%10.3e", "  1.500e+7|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        fresh();
        with_template("|\n");
        mode(true);
        set("s", "ab");
        set("n", "3.14159");
        set("blank", " ");
        set("q", "$DoubleQuote");
        set("f", "% 4d");
        writeFormat(run, c.value, c.format, "");
        EXPECT_EQ(file(), std::string(c.result) + "\n");
        // None of these rows records an exit status such as the warning 217.
        EXPECT_TRUE(run.outcome.exit_statuses.empty());
    }
}

TEST_F(WriteTest, FormatWarningIs132) {
    with_template("\n");
    set("w", "abc");
    // "abc" does not fit %d: the run ends with 132 and nothing is written.
    EXPECT_EQ(end_status([&] { writeFormat(run, "$w", "%d", ""); }), 132);
    EXPECT_EQ(last_message(), "Format_Mismatch:\n string=\"$w\",\n format=%d\n");
    EXPECT_EQ(file(), "\n");

    fresh();
    with_template("\n");
    run.options.conditions_end_run = false;
    mode(true);
    set("w", "abc");
    // When conditions don't end the run, the mismatch is recorded in Format_Mismatch and the value
    // is written as 0.
    writeFormat(run, "$w", "%d", "");
    EXPECT_EQ(shared::var_get("Format_Mismatch").integer_value(), 132);
    EXPECT_EQ(file(), "0\n");
}

TEST_F(WriteTest, FormatWithoutAPercentIs217AndTheRunGoesOn) {
    with_template("\n");
    mode(true);
    // A format with no "%" is written as it stands; status 217 is recorded and the run goes on.
    writeFormat(run, "5", "x y", "");
    EXPECT_EQ(file(), "x y\n");
    EXPECT_EQ(run.outcome.exit_statuses, std::vector<int>{217});
    EXPECT_EQ(last_message(),
              "WARNING: Missing '%' substitution character in format.\n format: x y\n"
              " FDC: write 5 as x y\n");
}

TEST_F(WriteTest, ByteRangeOption) {
    struct Case {
        const char* options;
        bool insert;
        const char* result;
    };
    // The end of the range is not included: 3 to 5 is two bytes, so only "XY" is written; a wider
    // range pads the data with blanks, and 8 to 11 runs past "h", so the line grows. Bounds may
    // come from variables, and blanks around the words don't matter.
    const Case cases[] = {
        {"from 3 to 5", false, "abXYefgh\nij\n"},
        {"from 3 to 8", false, "abXYZ  h\nij\n"},
        {"from $a to $b", false, "abXYefgh\nij\n"},
        {"from 3 to 5", true, "abXYcdefgh\nij\n"},
        {"from 8 to 11", false, "abcdefgXYZ\nij\n"},  // past its line: the line grows
        {"  from 3  to 5 ", false, "abXYefgh\nij\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fresh();
        with_template("abcdefgh\nij\n");
        set("a", "3");
        set("b", "5");
        cursor(2, 1);
        mode(c.insert);
        writeString(run, "XYZ", c.options);
        EXPECT_EQ(file(), c.result);
        EXPECT_EQ(run.work_file.cursor_line(), 1);
    }
}

TEST_F(WriteTest, ByteRangeOverTheLastLineAddsNoNewline) {
    with_template("ab\ncd");
    mode(false);
    // Bytes count over the whole file, so byte 4 is "c"; the one-byte range keeps only "X", and
    // the last line, which has no "\n", gains none.
    writeString(run, "XYZ", "from 4 to 5");
    EXPECT_EQ(file(), "ab\nXd");
    fresh();
    with_template("ab\ncd");
    mode(false);
    writeString(run, "XYZ", "from 2 to 4");  // over the "\n" of a line that is not the last
    EXPECT_EQ(file(), "aXY\ncd");
}

TEST_F(WriteTest, ByteRangeWithoutATemplateAddsNoNewline) {
    mode(true);
    writeString(run, "abcdef", "");
    mode(false);
    // Bytes 2 to 4 take "XY" over "bc", and the cursor ends after them at column 3.
    writeString(run, "XYZW", "from 2 to 4");
    EXPECT_EQ(file(), "aXYdef");
    EXPECT_EQ(run.work_file.cursor_column(), 3);
}

TEST_F(WriteTest, ByteRangeChecksEndTheRunWith198) {
    struct Case {
        const char* options;
        const char* text;
    };
    // "from" must be below "to", and text that is not a number fails the same check and is quoted
    // as given; either end past 12, the file's size, has its own message, and the rows below 1
    // cover large, tiny, fractional and nan starts.
    const Case cases[] = {
        {"from 5 to 5", "Write command:\n\"from\" argument (5) is >= \"to\" argument (5)"},
        {"from 6 to 5", "Write command:\n\"from\" argument (6) is >= \"to\" argument (5)"},
        {"from a to b", "Write command:\n\"from\" argument (a) is >= \"to\" argument (b)"},
        {"from 3 to 13", "\"to\" argument (13) is greater than size of file (12)"},
        {"from 13 to 14",
         "Write command:\n\"from\" argument (13) is greater than size of file (12)"},
        // Positions start at 1: nothing below is a byte of the file, however far.
        {"from 0 to 2", "Write command:\n\"from\" argument (0) is less than first byte in file (1)"},
        {"from -2000000 to 2",
         "Write command:\n\"from\" argument (-2000000) is less than first byte in file (1)"},
        {"from -1e18 to 2", "Write command:\n\"from\" argument (-1e18) is less than first byte in file (1)"},
        {"from 0.5 to 2", "Write command:\n\"from\" argument (0.5) is less than first byte in file (1)"},
        {"from nan to 2", "Write command:\n\"from\" argument (nan) is less than first byte in file (1)"},
        {"at 5", "Unrecognized Write Argument: at 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fresh();
        with_template("abcdefgh\nij\n");
        EXPECT_EQ(end_status([&] { writeString(run, "XYZ", c.options); }), 198);
        EXPECT_EQ(last_message(), std::string("Syntax_Error: \n") + c.text + "\n");
        // Nothing is written when a check fails.
        EXPECT_EQ(file(), "abcdefgh\nij\n");
    }
}

// The blanks that fill a range past its data count against the pad cap, with a template and
// without one, in either write mode.
TEST_F(WriteTest, ByteRangePaddingCountsAgainstThePadCap) {
    const std::string line(static_cast<std::size_t>(kMaxPadColumn) + 8, 'a');
    // The range is kMaxPadColumn + 3 bytes wide: three for "XYZ" and exactly kMaxPadColumn blanks.
    const std::string fits = "from 2 to " + std::to_string(kMaxPadColumn + 5);  // "XYZ" and the cap
    const std::string past = "from 2 to " + std::to_string(kMaxPadColumn + 6);
    for (const bool with_a_template : {true, false}) {
        for (const bool insert : {false, true}) {
            SCOPED_TRACE(std::string(with_a_template ? "template" : "no template") + (insert ? ", insert" : ""));
            fresh();
            with_template(line + "\n");
            // Clearing the template name after the load keeps the lines in place for the run
            // without a template.
            if (!with_a_template) run.options.template_file.reset();
            mode(insert);
            EXPECT_EQ(end_status([&] { writeString(run, "XYZ", fits); }), -1);
            // The blanks start at index 4, after "a" and "XYZ", and the first other character is
            // at kMaxPadColumn + 4, so all kMaxPadColumn blanks were written.
            EXPECT_EQ(file().find_first_not_of(' ', 4), static_cast<std::size_t>(kMaxPadColumn) + 4);

            fresh();
            with_template(line + "\n");
            if (!with_a_template) run.options.template_file.reset();
            mode(insert);
            // One more blank passes the cap: the run ends with 129 and the line is left as it was.
            EXPECT_EQ(end_status([&] { writeString(run, "XYZ", past); }), 129);
            EXPECT_EQ(last_message(), "Invalid_Position:\n position=1\n line=1,\n FDC=write " + past +
                                          "\n A write may pad a line up to column " + std::to_string(kMaxPadColumn) +
                                          "\n");
            EXPECT_TRUE(file() == line + "\n") << "the line is as it was";
        }
    }
}

TEST_F(WriteTest, OverwriteAlignsToTheWordWithADelimiterSetOfTheUsers) {
    struct Case {
        const char* delimiter;
        const char* data;
        const char* result;
    };
    // With "," as the set, three characters land on "abc" past the two commas, while shorter data
    // overwrites at the cursor; an empty set writes at the cursor.
    const Case cases[] = {
        {",", "XYZ", ">,,XYZ,def\n"},
        {",", "XY", ">XYabc,def\n"},
        {",", " ", "> ,abc,def\n"},
        {"", "XYZ", ">XYZbc,def\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.delimiter) + c.data);
        fresh();
        with_template(">,,abc,def\n");
        Delimiter(run.work_file, c.delimiter);
        cursor(1, 1);
        mode(false);
        writeString(run, c.data, "");
        EXPECT_EQ(file(), c.result);
    }
}

TEST_F(WriteTest, GeneratedTextReachesTheWriters) {
    with_template("abc\n");
    // Generated text sets the shared variables through %main::_g_FdcVars and calls each writer in
    // insert mode, so all output lands before "abc"; "%03d" turns 7 into "007".
    eval_text("$main::_g_FdcVars{_g_Insert_} = 1; &writeString('X', ''); &writeNumber('.5','');"
              " &writeKeyword('Space'); &writeFormat('7', '%03d', '');"
              " $main::_g_FdcVars{v} = 'q'; &writeVariable('v', '');");
    EXPECT_EQ(file(), "X0.50 007qabc\n");
}

}  // namespace
