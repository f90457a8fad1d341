// Single-line replace: forward, backward, occurrence counts and ranges, the all form, the
// reports of a failed replace and the byte table kept after each edit.
#include "work_file_snapshot.hpp"
#include "replace_fixture.hpp"

#include "replace/replace.hpp"
#include "replace/replace_support.hpp"

namespace fdc {
namespace {

class ReplaceLineTest : public ReplaceFixture {};

TEST_F(ReplaceLineTest, OccurrenceArgumentReadsAsPerlNumbers) {
    struct Case {
        const char* text;
        double count;
        long long pass_over;
    };
    const Case cases[] = {
        {"1", 1, 0},     {"007", 7, 0},   {"3 5", 3, 2},  {"2.5", 2.5, 0}, {"", 0, 0},
        {"1e2", 100, 0}, {" 4", 4, 0},    {"4x", 4, 0},   {"x", 0, 0},
        {"999999999999999", 999999999999999.0, 0}, {"12345678901234567", 12345678901234567.0, 0},
    };
    for (const Case& c : cases) {
        const Occurrences o = parse_occurrences(c.text);
        EXPECT_EQ(o.count, c.count) << c.text;
        EXPECT_EQ(o.pass_over, c.pass_over) << c.text;
    }
}

TEST_F(ReplaceLineTest, ForwardCountsAndRanges) {
    struct Case {
        const char* options;
        const char* with;
        const char* result;
        long long column;
    };
    const Case cases[] = {
        {"", "\"b\"", "b a a\na\n", 1},
        {"occurrence 2", "\"b\"", "b b a\na\n", 3},
        {"occurrence 2..3", "\"b\"", "a b b\na\n", 5},
        {"occurrence 3..3", "\"b\"", "a a b\na\n", 5},
        // Inserted text is never searched again.
        {"occurrence 3", "\"ab\"", "ab ab ab\na\n", 8},
        // A count of 0 replaces the rest of the cursor's line and nothing after it.
        {"occurrence 0", "\"b\"", "b b b\na\n", 5},
    };
    for (const Case& c : cases) {
        load("a a a\na\n");
        Replace(run, "\"a\"", c.with, "", c.options);
        EXPECT_EQ(text(), c.result) << c.options;
        EXPECT_CURSOR(1, c.column);
        EXPECT_EQ(var("Match_Fail"), "0") << c.options;
    }
}

TEST_F(ReplaceLineTest, CountBeyondTheOccurrencesGoesOnToLaterLinesAndSucceeds) {
    load("a a a\nxa\n");
    Replace(run, "\"a\"", "\"b\"", "", "occurrence 5");
    EXPECT_EQ(text(), "b b b\nxb\n");
    EXPECT_CURSOR(2, 2);
    EXPECT_EQ(var("Match_Fail"), "0");
    EXPECT_EQ(messages(), "");
}

TEST_F(ReplaceLineTest, CountFromAVariable) {
    load("a a a\n");
    set("n", "2");
    Replace(run, "\"a\"", "\"b\"", "", "occurrence $n");
    EXPECT_EQ(text(), "b b a\n");
}

TEST_F(ReplaceLineTest, ForwardStartsAtTheCursorAndKeepsTheByteTable) {
    load("xx a\na\nzz\n");
    cursor(1, 2);
    Replace(run, "\"a\"", "\"xyz\"", "", "");
    EXPECT_EQ(text(), "xx xyz\na\nzz\n");
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{7, 9, 12}));
    EXPECT_EQ(var("File_End"), "12");
    EXPECT_CURSOR(1, 6);

    Replace(run, "\"xyz\"", "\"x\"", "", "");  // the occurrence before the cursor is left alone
    EXPECT_EQ(var("Match_Fail"), "131");
    cursor(1, 0);
    Replace(run, "\"xyz\"", "\"x\"", "", "");
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{5, 7, 10}));
    EXPECT_EQ(var("File_End"), "10");
    EXPECT_EQ(var("Match_Fail"), "0");
}

TEST_F(ReplaceLineTest, IgnoreIsReadFromTheOptionsOnly) {
    load("a ignore me A\n");
    Replace(run, "\"A\"", "\"b\"", "", "ignore");
    EXPECT_EQ(text(), "b ignore me A\n");

    load("a ignore me A\n");
    Replace(run, "\"ignore me\"", "\"x\"", "", "");
    EXPECT_EQ(text(), "a x A\n");
    EXPECT_CURSOR(1, 3);
}

TEST_F(ReplaceLineTest, NothingFoundUnderNoReturnSetsMatchFailAndChangesNothing) {
    load("abc\nlast");
    cursor(1, 1);
    Replace(run, "\"A\"", "\"b\"", "", "");
    EXPECT_EQ(var("Match_Fail"), "131");
    EXPECT_EQ(messages(), "");
    EXPECT_CURSOR(1, 1);
    // A replace that finds nothing leaves the file as it was, its last line without newline too.
    EXPECT_EQ(text(), "abc\nlast");
    Replace(run, "\"zz\"", "\"y\"", "", "backward");
    EXPECT_EQ(text(), "abc\nlast");
    // A line cut short by a delete keeps running on into the next one.
    load("ab\ni\n");
    run.work_file.set_line(0, "ab");
    Replace(run, "\"zz\"", "\"y\"", "", "");
    EXPECT_EQ(text(), "abi\n");

    // A replace that replaces something ends the lines it examined, as before.
    Replace(run, "\"i\"", "\"d\"", "", "");
    EXPECT_EQ(var("Match_Fail"), "0");
    EXPECT_EQ(text(), "ab\nd\n");
}

TEST_F(ReplaceLineTest, NothingFoundEndsTheRunWhenStoppingOnConditions) {
    load("abc\n");
    run.options.conditions_end_run = true;
    EXPECT_EQ(end_status([&] { Replace(run, "\"x\"", "\"y\"", "", "occurrence 2"); }), 131);
    EXPECT_EQ(messages(), "Match_Fail:\n Find failed to locate 2 occurrence(s) of\n string=\"x\"\n");
}

TEST_F(ReplaceLineTest, RangeErrorEndsTheRunInBothModes) {
    for (bool stop : {false, true}) {
        shared::errors_clear();
        fdc::Run fresh;
        connect_run(fresh);
        fresh.options.conditions_end_run = stop;
        load_contents(fresh, "a a a\n");
        EXPECT_EQ(end_status([&] { Replace(fresh, "\"a\"", "\"b\"", "", "occurrence 3..1"); }), 198);
        EXPECT_EQ(messages(), "Syntax_Error: \nReplace range error (end=1, start=3)\n");
        EXPECT_EQ(fdc::lines_of(fresh.work_file)[0], "a a a\n");
    }
}

TEST_F(ReplaceLineTest, EmptySearchTextIsAFailedReplaceNotALoop) {
    load("abc\n");
    set("empty", "");
    Replace(run, "\"\"", "\"x\"", "", "");
    EXPECT_EQ(var("Match_Fail"), "131");
    Replace(run, "$empty", "\"x\"", "", "occurrence all");
    EXPECT_EQ(var("Match_Fail"), "131");
    Replace(run, "$empty", "\"x\"", "", "backward");
    EXPECT_EQ(text(), "abc\n");
    EXPECT_CURSOR(1, 0);
}

TEST_F(ReplaceLineTest, Backward) {
    load("a a a\n");
    cursor(1, 4);
    Replace(run, "\"a\"", "\"b\"", "", "backward");
    EXPECT_EQ(text(), "a b a\n");
    EXPECT_CURSOR(1, 3);

    // One occurrence before the cursor and one on the line above.
    load("xa\nya a\n");
    cursor(2, 3);
    Replace(run, "\"a\"", "\"bb\"", "", "backward occurrence 2");
    EXPECT_EQ(text(), "xbb\nybb a\n");
    EXPECT_CURSOR(1, 3);
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{4, 10}));

    // Past the last line the last line is examined whole.
    load("a1\na2\n");
    cursor(3, 0);
    Replace(run, "\"a\"", "\"b\"", "", "backward");
    EXPECT_EQ(text(), "a1\nb2\n");
    EXPECT_CURSOR(2, 1);

    // Ranges count from the cursor towards the file start.
    load("a a a a\n");
    cursor(1, 7);
    Replace(run, "\"a\"", "\"b\"", "", "backward occurrence 2..3");
    EXPECT_EQ(text(), "a b b a\n");
    EXPECT_CURSOR(1, 3);
}

TEST_F(ReplaceLineTest, BackwardNothingFoundKeepsTheCursor) {
    load("abc\n");
    cursor(1, 1);
    Replace(run, "\"c\"", "\"x\"", "", "backward");
    EXPECT_EQ(var("Match_Fail"), "131");
    EXPECT_CURSOR(1, 1);
    EXPECT_EQ(text(), "abc\n");
}

TEST_F(ReplaceLineTest, AllForm) {
    load("a1\nb\nxa a\n");
    cursor(2, 0);
    Replace(run, "\"a\"", "\"zz\"", "", "occurrence all");
    EXPECT_EQ(text(), "zz1\nb\nxzz zz\n");
    EXPECT_CURSOR(3, 6);
    EXPECT_EQ(var("File_End"), std::to_string(text().size()));
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{4, 6, 13}));

    load("a1\nb\nxa a\n");
    cursor(2, 0);
    Replace(run, "\"a\"", "\"zz\"", "", "backward occurrence all");
    EXPECT_CURSOR(1, 0);

    // The first replacement of the file, not the last one of its first line.
    load("b\nxa a\na\n");
    cursor(3, 1);
    Replace(run, "\"a\"", "\"zz\"", "", "backward occurrence all");
    EXPECT_EQ(text(), "b\nxzz zz\nzz\n");
    EXPECT_CURSOR(2, 1);

    load("b\n");
    cursor(1, 1);
    Replace(run, "\"a\"", "\"zz\"", "", "occurrence all");
    EXPECT_EQ(var("Match_Fail"), "131");
    EXPECT_CURSOR(1, 1);
}

TEST_F(ReplaceLineTest, AllFormKeepsLinesWhole) {
    // A replacement with new lines becomes several lines.
    load("a-b\nc-d\n");
    set("nl", "\n");
    Replace(run, "\"-\"", "$nl", "", "occurrence all");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"a\n", "b\n", "c\n", "d\n"}));
    EXPECT_EQ(run.work_file.total_lines(), 4);
    EXPECT_CURSOR(4, 0);
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{2, 4, 6, 8}));

    // A search text ending in a newline joins the line with the next one.
    load("ab\ncd\n");
    set("bnl", "b\n");
    Replace(run, "$bnl", "\"X\"", "", "occurrence all");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"aXcd\n"}));
    EXPECT_EQ(run.work_file.total_lines(), 1);
    EXPECT_CURSOR(1, 2);
}

// A line that lost its newline (a delete took it) stays a line of its own: only a newline
// that the replace itself takes away joins a line to the next.
TEST_F(ReplaceLineTest, AllFormLeavesALineWithoutItsNewlineApart) {
    load("ab\ncd\nef");
    run.work_file.set_line(0, "ab");
    Replace(run, "\"a\"", "\"A\"", "", "occurrence all");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"Ab", "cd\n", "ef"}));
    EXPECT_EQ(run.work_file.total_lines(), 3);
    EXPECT_CURSOR(1, 1);

    // Between two rewritten lines, and next to a line split by the replacement.
    load("a\nbc\na-a\n");
    run.work_file.set_line(1, "bc");
    set("r", "A\n");
    Replace(run, "\"-\"", "$r", "", "occurrence all");
    Replace(run, "\"a\"", "\"A\"", "", "occurrence all");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"A\n", "bc", "AA\n", "A\n"}));
    EXPECT_EQ(run.work_file.total_lines(), 4);

    // A newline replaced away joins its line to the next, which keeps its own lack of one.
    load("ab\ncd\nef\n");
    run.work_file.set_line(1, "cd");
    set("bnl", "b\n");
    Replace(run, "$bnl", "\"X\"", "", "occurrence all");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"aXcd", "ef\n"}));
    EXPECT_CURSOR(1, 2);
}

TEST_F(ReplaceLineTest, FormattedReplacement) {
    load("a b\n");
    Replace(run, "\"a\"", "5", "% 5d", "");
    EXPECT_EQ(text(), "     5 b\n");
    EXPECT_CURSOR(1, 6);

    load("a b\n");
    Replace(run, "\"a\"", "\"\"", "%5d", "");
    EXPECT_EQ(text(), " b\n");
    EXPECT_CURSOR(1, 0);
}

TEST_F(ReplaceLineTest, EmptyReplacementVariable) {
    load("a b\n");
    set("e", "");
    Replace(run, "\"a\"", "$e", "", "");
    EXPECT_EQ(text(), " b\n");
    EXPECT_EQ(var("Undefined_Variable"), "130");

    load("a b\n");
    run.options.conditions_end_run = true;
    EXPECT_EQ(end_status([&] { Replace(run, "\"a\"", "$e", "", ""); }), 130);
    EXPECT_EQ(messages(), "Undefined_Variable: $e\n");
    EXPECT_EQ(text(), "a b\n");
}

TEST_F(ReplaceLineTest, EscapedQuotesInTheSearchText) {
    load("say \"hi\" 'x'\n");
    Replace(run, R"("\"hi\"")", "\"yo\"", "", "");
    EXPECT_EQ(text(), "say yo 'x'\n");
}

}  // namespace
}  // namespace fdc
