// The read command: word and character reads, formats, the optional forms into scalars,
// elements and list variables, and the conditions (196, 212, 132, 198, 211, 129).
#include <gtest/gtest.h>

#include "search/read.hpp"
#include "search_test_fixture.hpp"
#include "variables/arrays.hpp"

namespace fdc {
namespace {

// Runs `Read` against the run of `SearchTest`. Reads expected to complete go through `read`, and
// reads that may end the run go through `read_status`.
class ReadTest : public testing_support::SearchTest {
protected:
    // Calls `Read` with no guard, so it is used only where the read is expected to complete.
    void read(std::string_view args) { Read(run, args); }
    // Gives the exit status with which `Read` ended the run, or -1 when it returned. The fixture's
    // `end_status` clears the ending flag, so a later call can end the run again.
    int read_status(std::string_view args) {
        return end_status([&] { Read(run, args); });
    }
    // Is true only when `name` has an entry in `list_variables` whose mark equals `mark`. A
    // missing entry gives false, so `is_list(x, 0)` is not the same as having no entry.
    bool is_list(const std::string& name, int mark) {
        auto it = run.name_values.list_variables.find(name);
        return it != run.name_values.list_variables.end() && it->second == mark;
    }
};

TEST_F(ReadTest, WordReads) {
    load("  12.5 abc\n   \n\nword more\n");
    read("x");
    EXPECT_EQ(text("x"), "12.5");
    expect_cursor(1, 6, "on the blank after the word");
    // Trailing blanks after the target name are accepted.
    read("y   ");
    EXPECT_EQ(text("y"), "abc");
    read("z as word");
    EXPECT_EQ(text("z"), "word") << "blank rests of lines are passed over";
    expect_cursor(4, 4);
    // Plain word reads never mark a list variable.
    EXPECT_TRUE(run.name_values.list_variables.empty());
}

// The words split at blanks are `"abc"`, a lone `"` and `x"y`. Quotes are stripped from the first
// and last, and the lone quote is stored as the text `$DoubleQuote`.
TEST_F(ReadTest, QuotesInWordsAreDropped) {
    load("\"abc\" \" x\"y\n");
    read("a");
    read("b");
    read("c");
    EXPECT_EQ(text("a"), "abc");
    EXPECT_EQ(text("b"), "$DoubleQuote");
    EXPECT_EQ(text("c"), "xy");
}

TEST_F(ReadTest, NoWordLeftReports196) {
    load("a\n  \n", 1, 1);
    EXPECT_EQ(read_status("x"), 196);
    EXPECT_EQ(last_message(), "End_of_File: was reached using read\n");
    EXPECT_EQ(run.work_file.cursor_line(), 2) << "the cursor stays inside the file";

    // Under noreturn, `read_status` returns -1, the target keeps its old value, `End_of_File` is
    // set to 196 and the status is only recorded.
    load("a\n  \n", 1, 1);
    run.options.conditions_end_run = false;
    run.outcome.exit_statuses.clear();
    SVSet(run, "x", Value::text("old"));
    EXPECT_EQ(read_status("x"), -1);
    EXPECT_EQ(text("x"), "old");
    EXPECT_EQ(number("End_of_File"), 196);
    EXPECT_EQ(run.outcome.exit_statuses, std::vector<int>{196});
}

// Each case traces a width or a real-number form. For example, "%3d" on 12345 takes "123" and
// leaves the cursor at column 3. "%f" turns the "D" exponent into "e". "%g" puts a 0 before the
// point of "-.25". "%e" stops before the "x", at column 4.
TEST_F(ReadTest, NumberFormats) {
    struct Case {
        const char* line;
        const char* args;
        const char* value;
        long long column;
    };
    const Case cases[] = {
        {"12345\n", "x as \"%3d\"", "123", 3},
        {"12abc\n", "x as \"%d\"", "12", 2},
        {"  -7 x\n", "x as \"% 5 i\"", "-7", 4},
        {"1.5D+03 x\n", "x as \"%f\"", "1.5e+03", 7},
        {"-.25\n", "x as \"%g\"", "-0.25", 4},
        {".5E2x\n", "x as \"%e\"", "0.5e2", 4},
        {"3.25 x\n", "x as \"%6.2f\"", "3.25", 4},
        {"hello world\n", "x as \"%s\"", "hello", 5},
        {"hello world\n", "x as \"%3s\"", "hel", 3},
    };
    for (const Case& c : cases) {
        load(c.line);
        read(c.args);
        EXPECT_EQ(text("x"), c.value) << c.args << " on " << c.line;
        EXPECT_EQ(run.work_file.cursor_column(), c.column) << c.args << " on " << c.line;
    }
    // The second "%3d" read starts at column 3, where the first stopped, so it gets the remaining
    // "45".
    load("12345\n");
    read("x as \"%3d\"");
    read("y as \"%3d\"");
    EXPECT_EQ(text("y"), "45");
    // The format can come from a variable, and a width of 2 gives "12".
    SVSet(run, "fmt", Value::text("%2d"));
    load("12345\n");
    read("x as $fmt");
    EXPECT_EQ(text("x"), "12");
}

// A plain "%c" takes one character, here the leading blank. "%4c" then finds only "ab" before the
// newline.
TEST_F(ReadTest, CharacterReads) {
    load(" ab\n");
    read("x as \"%c\"");
    EXPECT_EQ(text("x"), " ");
    expect_cursor(1, 1);
    read("y as \"%4c\"");
    EXPECT_EQ(text("y"), "ab");
    expect_cursor(1, 3, "on the newline");
    read("z as \"%c\"");
    EXPECT_EQ(text("z"), "");
    expect_cursor(1, 3, "the pattern stops before the newline, so the cursor stays on it");
}

// "%d" cannot match "abc", so the read ends with 132. Under noreturn the unmatched text is stored
// as it is and `Format_Mismatch` is set.
TEST_F(ReadTest, FormatMismatch) {
    load("abc\n");
    EXPECT_EQ(read_status("x as \"%d\""), 132);
    EXPECT_EQ(last_message(), "Format_Mismatch:\n string=\"abc\",\n format=%d\n");
    load("abc\n");
    run.options.conditions_end_run = false;
    read("x as \"%d\"");
    EXPECT_EQ(text("x"), "abc");
    EXPECT_EQ(number("Format_Mismatch"), 132);
    // Under noreturn the text is stored as it was read: a real-number letter does not turn a
    // "D" into "e" or put a "0" before a point of a text that is no number.
    const std::pair<const char*, const char*> reals[] = {
        {"Dx\n", "%f"}, {".q\n", "%g"}, {"-.e\n", "%e"}, {"Ex\n", "%3f"}};
    // Each stored text plus a newline must equal the loaded line unchanged.
    for (const auto& [line, format] : reals) {
        load(line);
        read(std::string("x as \"") + format + "\"");
        EXPECT_EQ(text("x") + "\n", line) << format;
    }
}

// The one-character default belongs to the plain character read: an optional read with "%c"
// takes what it read, and leaves the cursor after it.
TEST_F(ReadTest, CharacterFormatInTheOptionalReads) {
    // With "by 1" the whole first line is taken. "from 1 to 4" gives three bytes, since the end is
    // not included. "at column 1 width 3" gives "bcd", and the cursor ends after the last byte
    // taken.
    struct Case {
        const char* args;
        const char* value;
        long long column;
    };
    const Case cases[] = {
        {"x as \"%c\" by 1", "abcdef", 6},
        {"x as \"%c\" from 1 to 4", "abc", 3},
        {"x as \"%c\" at column 1 width 3 lines 1", "bcd", 4},
    };
    for (const Case& c : cases) {
        load("abcdef\nghij\n");
        read(c.args);
        EXPECT_EQ(text("x"), c.value) << c.args;
        EXPECT_EQ(run.work_file.cursor_column(), c.column) << c.args;
    }
}

// Each bad format or trailing word ends with 198 and the message shown, and `x` stays unset.
TEST_F(ReadTest, SyntaxErrors) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"x as \"%ld\"", "Syntax_Error: \nread format %ld\n"},
        {"x as \"%x\"", "Syntax_Error: \nUnknown format %x\n"},
        {"x junk here", "Syntax_Error: \nread junk here\n"},
        {"$x", "Syntax_Error: \nread $x\n"},
    };
    for (const Case& c : cases) {
        load("12 34\n");
        EXPECT_EQ(read_status(c.args), 198) << c.args;
        EXPECT_EQ(last_message(), c.message) << c.args;
        EXPECT_EQ(text("x"), "") << c.args << ": nothing stored";
    }
    load("12 34\n");
    EXPECT_EQ(read_status("   "), 198) << "a blank argument is a forced end";
}

// The index can come from a variable: "7" goes to a[2] through `$i`, then "8" goes to a[1].
TEST_F(ReadTest, ElementTargets) {
    load("7 8\n");
    ArrayDeclare(run, "a", "[3]");
    SVSet(run, "i", Value::integer(2));
    read("a[$i]");
    read("a[1]");
    EXPECT_EQ(ArrayGet(run, "a[2]").str(), "7");
    EXPECT_EQ(ArrayGet(run, "a[1]").str(), "8");
}

// Starting at column 0, "by 3" takes words across the line break and joins them with single
// blanks: "a b c". The cursor ends after "c" at (2,1). The count may come from a variable, and a
// format may be combined with "by".
TEST_F(ReadTest, ByWords) {
    load("a b\nc d\n", 1, 0);
    read("x by 3");
    EXPECT_EQ(text("x"), "a b c");
    EXPECT_TRUE(is_list("x", 1));
    expect_cursor(2, 1);
    SVSet(run, "n", Value::integer(1));
    read("y by $n");
    EXPECT_EQ(text("y"), "d");
    EXPECT_TRUE(is_list("y", 1));
    load("1 2 3\n");
    read("z as \"%s\" by 2");
    EXPECT_EQ(text("z"), "1 2");
}

TEST_F(ReadTest, ColumnBlock) {
    load("0123456789\nabcdefghij\nxy\n");
    read("x at column 4 width 3 lines 2");
    EXPECT_EQ(text("x"), "456 efg");
    expect_cursor(2, 7);
    EXPECT_FALSE(run.name_values.list_variables.count("x")) << "a multi-piece text is not tested as numbers";
    cursor(1, 0);
    read("n at column 2 width 5 lines 1");
    EXPECT_EQ(text("n"), "23456");
    EXPECT_TRUE(is_list("n", 0)) << "an optional read of numbers marks a list";
    cursor(3, 0);
    read("s at column 1 width 5 lines 1");
    EXPECT_EQ(text("s"), "y") << "a short line gives what it has, without its newline";
}

TEST_F(ReadTest, ByteRange) {
    load("abcdefghij\nklm\n");
    read("x from 5 to 9");
    EXPECT_EQ(text("x"), "efgh");
    expect_cursor(1, 8);
    read("y from 10 to 14");
    EXPECT_EQ(text("y"), "j\nkl");
    expect_cursor(2, 2);
    SVSet(run, "y", Value::text("old"));
    read("y from 3 to 3");
    EXPECT_EQ(text("y"), "");
}

// Statuses: 196 when the file runs out, 129 for a backward, zero or past-the-end range, 212 for a
// zero count, 211 for a count or position that is not a whole number or is negative, and 130 for a
// letter as a column. In every case `x` keeps "old" and the cursor stays within the file. On 196
// the cursor is also back at its start.
TEST_F(ReadTest, ReadsThatCannotCompleteStayInTheFile) {
    struct Case {
        const char* args;
        int status;
    };
    const Case cases[] = {
        {"x by 5", 196},
        {"x at column 0 width 2 lines 3", 196},
        {"x from 5 to 99", 196},
        {"x from 9 to 5", 129},
        {"x from 0 to 5", 129},
        {"x from 99 to 100", 129},
        {"x by 0", 212},
        {"x at column 1 width 2 lines 0", 212},
        {"x by two", 211},
        {"x by 1.5", 211},
        {"x at column a width 2 lines 1", 130},
        {"x at column -1 width 2 lines 1", 211},
        {"x from 2 to 3.5", 211},
    };
    for (const Case& c : cases) {
        load("a b\nc d\n", 1, 1);
        SVSet(run, "x", Value::text("old"));
        EXPECT_EQ(read_status(c.args), c.status) << c.args;
        EXPECT_EQ(text("x"), "old") << c.args;
        EXPECT_LE(run.work_file.cursor_line(), run.work_file.total_lines() + 1) << c.args;
        if (c.status == 196) expect_cursor(1, 1, c.args);
    }
    load("a b\nc d\n");
    read_status("x by 0");
    EXPECT_EQ(last_message(),
              "No_Data_Read_From_File:\n Error reading data from file\n variable = x,\n format = ,\n "
              "optional arguments = by 0\n");
    load("a b\nc d\n");
    read_status("x by two");
    EXPECT_EQ(last_message(),
              "Not_An_Integer:\n Argument supplied must be an integer\n command = read by two,\n "
              "argument = two,\n value = two\n");
}

// Under noreturn, running out of words returns normally and leaves the cursor where it was, so the
// next plain read still gets "b".
TEST_F(ReadTest, RunOutUnderNoReturnGoesOn) {
    load("a b\nc d\n", 1, 1);
    run.options.conditions_end_run = false;
    EXPECT_EQ(read_status("x by 9"), -1);
    EXPECT_EQ(number("End_of_File"), 196);
    expect_cursor(1, 1);
    read("x");
    EXPECT_EQ(text("x"), "b");
}

// Each format letter maps to a regular expression, and an unknown letter gives an empty string.
TEST(ReadFormatTest, Patterns) {
    EXPECT_EQ(GetFormat('d'), "[+-]?\\d+");
    EXPECT_EQ(GetFormat('g'), "[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eEdD][+-]?\\d+)?");
    EXPECT_EQ(GetFormat('c'), ".*");
    EXPECT_EQ(GetFormat('x'), "");
}

}  // namespace
}  // namespace fdc
