// The word form of replace: next and previous word, words on other lines, formats, a word
// that is not there, and a replacement that brings new lines.
#include "work_file_snapshot.hpp"
#include "replace_fixture.hpp"

#include "replace/replace.hpp"

namespace fdc {
namespace {

class ReplaceWordTest : public ReplaceFixture {};

// With the cursor inside "abcdef" at column 2, the forward form replaces from the cursor to the
// word's end ("cdef"), giving "abx" with the cursor just after the new text at 3. The backward
// form replaces from the word's start up to the cursor ("ab"), leaving the cursor at 0. File_End 4
// counts the newline, and a return of 1 marks success.
TEST_F(ReplaceWordTest, ForwardAndBackwardFromInsideAWord) {
    load("abcdef\n");
    cursor(1, 2);
    EXPECT_EQ(ReplaceWord(run, "\"x\"", "", ""), 1);
    EXPECT_EQ(text(), "abx\n");
    EXPECT_CURSOR(1, 3);
    EXPECT_EQ(var("File_End"), "4");

    load("abcdef\n");
    cursor(1, 2);
    EXPECT_EQ(ReplaceWord(run, "\"x\"", "", "backward"), 1);
    EXPECT_EQ(text(), "xcdef\n");
    EXPECT_CURSOR(1, 0);
}

// "%3d" turns 5 into "  5". That replaces "abc" after the two leading blanks, so the line becomes
// four blanks, "5", " def", and the cursor lands after the inserted text at column 5.
TEST_F(ReplaceWordTest, FormattedWord) {
    load("  abc def\n");
    ReplaceWord(run, "5", "%3d", "");
    EXPECT_EQ(text(), "    5 def\n");
    EXPECT_CURSOR(1, 5);
    EXPECT_EQ(var("Match_Fail"), "0");
}

TEST_F(ReplaceWordTest, WordOnALaterOrEarlierLine) {
    load("ab   \n\n  cd ef\n");
    cursor(1, 2);
    ReplaceWord(run, "\"X\"", "", "");
    EXPECT_EQ(text(), "ab   \n\n  X ef\n");
    EXPECT_CURSOR(3, 3);
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{6, 7, 14}));

    cursor(2, 0);
    ReplaceWord(run, "\"Y\"", "", "backward");
    EXPECT_EQ(text(), "Y   \n\n  X ef\n");
    EXPECT_CURSOR(1, 0);
}

// With a trailing blank the option is not "backward", so the word after the cursor, "cd", is
// replaced.
TEST_F(ReplaceWordTest, OptionMustBeExactlyBackward) {
    load("ab cd\n");
    cursor(1, 3);
    ReplaceWord(run, "\"X\"", "", "backward ");
    EXPECT_EQ(text(), "ab X\n");
}

// From the blank at column 2 the next word "cd" is deleted, and the cursor stays where it began.
TEST_F(ReplaceWordTest, EmptyReplacementDeletesTheWord) {
    load("ab cd\n");
    cursor(1, 2);
    ReplaceWord(run, "\"\"", "", "");
    EXPECT_EQ(text(), "ab \n");
    EXPECT_CURSOR(1, 3);
}

// Only blanks follow the cursor, so nothing is found: the return is 0, Match_Fail is set, and the
// cursor and text stay as they were. Backward from column 0 fails the same way, and because
// conditions end the run this time, the run ends with 131 and a report of one missing occurrence.
TEST_F(ReplaceWordTest, NoWordLeft) {
    load("ab  \n  \n");
    cursor(1, 2);
    EXPECT_EQ(ReplaceWord(run, "\"X\"", "", ""), 0);
    EXPECT_EQ(var("Match_Fail"), "131");
    EXPECT_CURSOR(1, 2);
    EXPECT_EQ(text(), "ab  \n  \n");

    run.options.conditions_end_run = true;
    cursor(1, 0);
    EXPECT_EQ(end_status([&] { ReplaceWord(run, "\"X\"", "", "backward"); }), 131);
    EXPECT_EQ(messages(), "Match_Fail:\n Find failed to locate 1 occurrence(s) of\n string=\"X\"\n");
}

// With "," and ";" as delimiters, the word under the cursor is just "b".
TEST_F(ReplaceWordTest, UserDelimitersEndWords) {
    load("a,b;c\n");
    Delimiter(run.work_file, ",;");
    cursor(1, 2);
    ReplaceWord(run, "\"X\"", "", "");
    EXPECT_EQ(text(), "a,X;c\n");
    Delimiter(run.work_file, "");
}

// A line that lost its newline keeps its number, forward and backward.
TEST_F(ReplaceWordTest, LineWithoutItsNewlineIsNotJoined) {
    // Forward from column 0 or backward from column 2 both take "ab", and the line keeps its
    // missing newline, so the count stays 3.
    for (const char* option : {"", "backward"}) {
        SCOPED_TRACE(option);
        load("ab\ncd\nef");
        run.work_file.set_line(0, "ab");
        cursor(1, *option ? 2 : 0);
        ReplaceWord(run, "\"A\"", "", option);
        EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"A", "cd\n", "ef"}));
        EXPECT_EQ(run.work_file.total_lines(), 3);
    }
    load("ab\ncd\nef");
    run.work_file.set_line(0, "ab");
    set("r", "1\n2");
    // The split gives "1\n" and "2", and the second part keeps the original line's lack of a
    // newline.
    ReplaceWord(run, "$r", "", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"1\n", "2", "cd\n", "ef"}));
    EXPECT_EQ(run.work_file.total_lines(), 4);
    EXPECT_CURSOR(2, 1);
}

TEST_F(ReplaceWordTest, ReplacementWithNewLinesIsSplit) {
    load("ab cd\nef\n");
    set("r", "1\n2");
    cursor(1, 3);
    ReplaceWord(run, "$r", "", "");
    EXPECT_EQ(fdc::lines_of(run.work_file), (std::vector<std::string>{"ab 1\n", "2\n", "ef\n"}));
    EXPECT_EQ(run.work_file.total_lines(), 3);
    EXPECT_CURSOR(2, 1);
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{5, 7, 10}));
}

}  // namespace
}  // namespace fdc
