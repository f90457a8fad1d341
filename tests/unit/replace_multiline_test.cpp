// Replace across lines: the forward splice, the backward line edits with their holes, and
// search texts that no form can match.
#include "work_file_snapshot.hpp"
#include "replace_fixture.hpp"

#include "replace/replace.hpp"

namespace fdc {
namespace {

class ReplaceMultilineTest : public ReplaceFixture {
protected:
    void SetUp() override {
        ReplaceFixture::SetUp();
        set("nl", "\n");
    }
};

TEST_F(ReplaceMultilineTest, ForwardJoinsLines) {
    load("alpha\nbeta\ngamma\n");
    set("s", "pha\nbe");
    Replace(run, "$s", "\"X\"", "", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"alXta\n", "gamma\n"}));
    EXPECT_EQ(run.work_file.total_lines(), 2);
    EXPECT_CURSOR(1, 3);
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{6, 12}));
    EXPECT_EQ(var("File_End"), "12");
    EXPECT_EQ(var("Match_Fail"), "0");
}

TEST_F(ReplaceMultilineTest, FirstSearchLineMustEndItsFileLine) {
    load("alpha\nbeta\ngamma\n");
    set("s", "al\nbe");
    Replace(run, "$s", "\"X\"", "", "");
    EXPECT_EQ(var("Match_Fail"), "131");
    EXPECT_EQ(text(), "alpha\nbeta\ngamma\n");
    EXPECT_CURSOR(1, 0);
}

TEST_F(ReplaceMultilineTest, MiddleSearchLinesAreWholeLines) {
    load("xa\nb\ncy\nxa\nbb\ncy\n");
    set("s", "a\nb\nc");
    cursor(1, 1);
    Replace(run, "$s", "\"-\"", "", "occurrence 1");
    EXPECT_EQ(text(), "x-y\nxa\nbb\ncy\n");
    Replace(run, "$s", "\"-\"", "", "");
    EXPECT_EQ(var("Match_Fail"), "131");
}

TEST_F(ReplaceMultilineTest, ReplacementWithNewLinesSplitsTheLine) {
    load("aXb\n");
    set("r", "1\n2");
    Replace(run, "\"X\"", "$r", "", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"a1\n", "2b\n"}));
    EXPECT_CURSOR(2, 1);
    EXPECT_EQ(run.work_file.total_lines(), 2);

    // Three replacement lines: the middle one is a whole line.
    load("aXb\n");
    set("r", "1\nmid\n2\n");
    Replace(run, "\"X\"", "$r", "", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"a1\n", "mid\n", "2b\n"}));
    EXPECT_CURSOR(3, 1);
}

TEST_F(ReplaceMultilineTest, FinalNewlineOfTheSearchTextIsNotReplaced) {
    load("xphay\nalpha\n");
    set("s", "pha\n");
    Replace(run, "$s", "\"Q\"", "", "");
    // One search line, found anywhere in a line: the first occurrence, in the middle.
    EXPECT_EQ(text(), "xQy\nalpha\n");
    EXPECT_CURSOR(1, 2);
}

TEST_F(ReplaceMultilineTest, CountBeyondTheOccurrencesReportsTheOpenCount) {
    load("ab\ncd\nzz\n");
    set("s", "b\nc");
    run.options.conditions_end_run = true;
    EXPECT_EQ(end_status([&] { Replace(run, "$s", "\"-\"", "", "occurrence 2"); }), 131);
    EXPECT_EQ(text(), "a-d\nzz\n");
    EXPECT_EQ(messages(),
              "Match_Fail:\n Find failed to locate 1 occurrence(s) of\n string=\"b\nc\"\n");
}

TEST_F(ReplaceMultilineTest, ForwardRangePassesOverTheFirstOccurrences) {
    load("ab\ncd\nab\ncd\nab\ncd\n");
    set("s", "b\nc");
    Replace(run, "$s", "\"-\"", "", "occurrence 2..3");
    EXPECT_EQ(text(), "ab\ncd\na-d\na-d\n");
    EXPECT_CURSOR(4, 2);
}

TEST_F(ReplaceMultilineTest, BackwardEditsLocatedLines) {
    load("a1\nb1\nc1\n");
    cursor(3, 0);
    set("s", "a1\nb1");
    set("r", "x\ny");
    Replace(run, "$s", "$r", "", "backward");
    EXPECT_EQ(text(), "x\ny\nc1\n");
    EXPECT_CURSOR(2, 1);
    EXPECT_EQ(var("Match_Fail"), "0");
}

TEST_F(ReplaceMultilineTest, BackwardWithFewerReplacementLinesLeavesHoles) {
    load("a1\nb1\nc1\n");
    cursor(3, 0);
    set("s", "a1\nb1");
    Replace(run, "$s", "\"x\"", "", "backward");
    EXPECT_EQ(fdc::lines_of(run.work_file).size(), 3u);
    EXPECT_EQ(fdc::lines_of(run.work_file)[0], "x\n");
    EXPECT_EQ(fdc::lines_of(run.work_file)[1], "");  // a hole: line 3 keeps its number
    EXPECT_EQ(fdc::lines_of(run.work_file)[2], "c1\n");
    EXPECT_EQ(run.work_file.total_lines(), 3);
    EXPECT_EQ(text(), "x\nc1\n");
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{2, 2, 5}));
    EXPECT_EQ(var("File_End"), "5");
    EXPECT_CURSOR(1, 1);

    // Searches pass over the hole.
    cursor(1, 0);
    set("s2", "x\nc1");
    Replace(run, "$s2", "\"j\"", "", "");
    EXPECT_EQ(var("Match_Fail"), "131");
    Replace(run, "\"c1\"", "\"c2\"", "", "");
    EXPECT_EQ(text(), "x\nc2\n");
}

TEST_F(ReplaceMultilineTest, BackwardTriesEarlierCandidatesAndFailsCleanly) {
    load("a1\nb1\na1\nzz\nc\n");
    cursor(5, 0);
    set("s", "a1\nb1");
    set("r", "x\ny");
    Replace(run, "$s", "$r", "", "backward");
    EXPECT_EQ(text(), "x\ny\na1\nzz\nc\n");
    EXPECT_CURSOR(2, 1);

    load("a1\nzz\n");
    cursor(2, 1);
    Replace(run, "$s", "$r", "", "backward");
    EXPECT_EQ(var("Match_Fail"), "131");
    EXPECT_EQ(text(), "a1\nzz\n");
    EXPECT_CURSOR(2, 1);
}

TEST_F(ReplaceMultilineTest, BackwardWithMoreReplacementLinesAddsLines) {
    load("a1\nb1\nc1\n");
    cursor(3, 0);
    set("s", "a1\nb1");
    set("r", "x\ny\nz");
    Replace(run, "$s", "$r", "", "backward");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"x\n", "y\n", "z\n", "c1\n"}));
    EXPECT_EQ(run.work_file.total_lines(), 4);
    EXPECT_CURSOR(3, 1);
}

// Newlines only have no search line at all; an empty first search line has nothing for the
// backward form to find first, and the all form works within lines.
TEST_F(ReplaceMultilineTest, UnusableSearchTextsChangeNothing) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"\n", {"", "backward", "occurrence all"}},
        {"\n\n", {"", "backward", "occurrence all"}},
        {"\nabc", {"backward", "occurrence all"}},
    };
    for (const auto& [s, option_list] : cases) {
        for (const char* options : option_list) {
            load("abc\n\nabc\n");
            cursor(2, 0);
            set("s", s);
            Replace(run, "$s", "\"X\"", "", options);
            EXPECT_EQ(var("Match_Fail"), "131") << options;
            EXPECT_EQ(text(), "abc\n\nabc\n") << options;
            EXPECT_CURSOR(2, 0);
        }
    }
}

// A search text that begins with a newline: its empty first line stands at the end of a file
// line, from the cursor on.
TEST_F(ReplaceMultilineTest, EmptyFirstSearchLineMatchesAtALineEnd) {
    load("alpha\nbeta\ngamma\n");
    set("s", "\nbe");
    Replace(run, "$s", "\"X\"", "", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"alphaXta\n", "gamma\n"}));
    EXPECT_CURSOR(1, 6);
    EXPECT_EQ(var("File_End"), "15");
    EXPECT_EQ(var("Match_Fail"), "0");

    // Two empty lines first: the second must be an empty file line.
    load("abc\nx\nabc\n\nabc\n");
    set("s", "\n\nabc");
    Replace(run, "$s", "\"X\"", "", "");
    EXPECT_EQ(text(), "abc\nx\nabcX\n");
    EXPECT_CURSOR(3, 4);

    // The first line's end lies before the cursor: the next line end is taken.
    load("alpha\nbeta\nbeta\n");
    set("s", "\nbe");
    cursor(1, 5);
    Replace(run, "$s", "\"X\"", "", "occurrence 2");
    EXPECT_EQ(text(), "alphaXtaXta\n");
    EXPECT_CURSOR(1, 9);
}

}  // namespace
}  // namespace fdc
