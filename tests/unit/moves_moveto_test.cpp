// The moveto commands: word, line, column, absolute and keyword moves, and their reports.
#include "work_file_snapshot.hpp"
#include "moves/moveto.hpp"

#include "workfile_fixture.hpp"

using Table = std::vector<long long>;
using Lines = std::vector<std::string>;

namespace {
const std::string kSuggestion = " Suggestion: use a calculation like 'x = int($y)'\n";
}

class MovetoTest : public WorkfileTest {
protected:
    // Runs a move with checks on and returns the message of the condition that ended the run.
    template <typename F>
    std::string ending_message(F move) {
        run.options.conditions_end_run = true;
        EXPECT_THROW(move(), fdc::RunEnd);
        run.outcome.ending = false;
        return last_message();
    }
};

// Reading "ab cd\nef\n", the word count 2 is taken from the file start and lands on the newline
// after "cd" at column 5. The later signed counts move from the cursor: forward stops after "ef",
// and backward stops on word starts. "- 2", with a blank between sign and count, still counts two
// words back.
TEST_F(MovetoTest, WordMovesLandOnTheDelimiterAfterAWordAndOnAWordStartBackwards) {
    load("ab cd\nef\n");
    fdc::movetoWord(run, "2");
    expect_cursor(1, 5);
    EXPECT_EQ(var("Current_Position"), "1");  // stored by the absolute reset
    fdc::movetoWord(run, "+1");
    expect_cursor(2, 2);
    fdc::movetoWord(run, "-1");
    expect_cursor(2, 0);
    fdc::movetoWord(run, "- 2");
    expect_cursor(1, 0);

    load("ab  cd\n");
    cursor(1, 0);
    // With two blanks after "ab", the forward move stops on the second blank (column 3), not the
    // first. positions()[2] then reads 4, one more than the column.
    fdc::movetoWord(run, "+1");
    expect_cursor(1, 3);
    EXPECT_EQ(positions()[2], 4);
    fdc::movetoWord(run, "+1");
    expect_cursor(1, 6);
    // Only a forward move reports its distance. A backward move with the flag on still moves, but
    // it returns nullopt.
    EXPECT_EQ(fdc::movetoWord(run, "-1", true), std::nullopt);
    expect_cursor(1, 4);
}

// evalMove combines the signs as a product: two equal signs give "+", two different signs give
// "-", a lone sign stands, and no sign gives "".
TEST_F(MovetoTest, SignPairsChooseTheDirection) {
    struct Case {
        const char* first;
        const char* second;
        const char* direction;
    };
    const Case cases[] = {{"", "", ""},    {"+", "", "+"},   {"-", "", "-"},  {"-", "-", "+"},
                          {"+", "-", "-"}, {"-", "+", "-"}, {"+", "+", "+"}};
    for (const Case& c : cases) EXPECT_EQ(fdc::evalMove(c.first, c.second), c.direction);

    load("ab cd ef\n");
    cursor(1, 3);
    // From column 3, "--1" acts as +1 and lands after "cd" at column 5. "+-1" then goes back to
    // column 3, and "-+1" goes back one more word to column 0.
    fdc::movetoWord(run, "--1");
    expect_cursor(1, 5);
    fdc::movetoWord(run, "+-1");
    expect_cursor(1, 3);
    fdc::movetoWord(run, "-+1");
    expect_cursor(1, 0);
    // An unsigned count is taken from the file start, so one word lands after "ab" at column 2.
    // The text after the count is ignored.
    fdc::movetoWord(run, " 1 trailing text");
    expect_cursor(1, 2);
    fdc::movetoWord(run, "");  // no count: one word from the start
    expect_cursor(1, 2);
}

TEST_F(MovetoTest, ForwardDistanceIsReturnedWhenAsked) {
    load("ab cd ef\n");
    cursor(1, 0);
    // Two words from column 0 pass "ab" and "cd" and stop on the blank at column 5, so the
    // distance returned is 5.
    EXPECT_EQ(fdc::movetoWord(run, "+2", true), 5);
    expect_cursor(1, 5);
}

TEST_F(MovetoTest, LastWordWithoutNewlineIsNeverReachedForwards) {
    load("a b\nx y");
    cursor(2, 0);
    // The final "y" has no delimiter after it, so a forward move from "x" can only reach the blank
    // at column 1.
    fdc::movetoWord(run, "+1");
    expect_cursor(2, 1);

    // With conditions_end_run off, End_of_File is reported but the run goes on, so the cursor and
    // variables can be checked afterwards.
    run.options.conditions_end_run = false;
    cursor(2, 0);
    fdc::movetoWord(run, "+2");
    expect_cursor(2, 0);  // put back where it was
    EXPECT_EQ(var("End_of_File"), "196");
    EXPECT_EQ(last_message(), "End_of_File: was reached using moveto word +2\n");

    // Backwards the word at the very end counts.
    cursor(2, 3);
    fdc::movetoWord(run, "-1");
    expect_cursor(2, 2);
    fdc::movetoWord(run, "-2");
    expect_cursor(1, 2);
}

TEST_F(MovetoTest, WordCountsInsideAWordAndWithAddedDelimiters) {
    // Without an added delimiter the comma joins "alpha" and "beta" into one word.
    load("alpha,beta gamma\n");
    cursor(1, 2);
    fdc::movetoWord(run, "+1");  // the rest of "alpha,beta" is a word
    expect_cursor(1, 10);
    cursor(1, 8);
    fdc::movetoWord(run, "-1");  // "alpha,be" before the cursor is one word
    expect_cursor(1, 0);

    // Once "," is a delimiter, "alpha" and "beta" are separate words. Forward moves then stop on
    // the comma (5) and the blank (10). Two words back from the newline at 16 pass "gamma" and
    // land on the start of "beta" at 6.
    fdc::Delimiter(run.work_file, ",");
    cursor(1, 0);
    fdc::movetoWord(run, "+1");
    expect_cursor(1, 5);
    fdc::movetoWord(run, "+1");
    expect_cursor(1, 10);
    cursor(1, 16);
    fdc::movetoWord(run, "-2");
    expect_cursor(1, 6);
}

TEST_F(MovetoTest, BackwardWordFailures) {
    load("ab cd\n");
    run.options.conditions_end_run = false;
    cursor(1, 0);
    // At column 0 there is no word behind the cursor. The move is refused, the cursor stays, and
    // Invalid_Position is set.
    fdc::movetoWord(run, "-1");
    expect_cursor(1, 0);
    EXPECT_EQ(var("Invalid_Position"), "129");

    // A count below one has no target: reported, and the cursor stays.
    for (const char* argument : {"-0", "-$n"}) {
        // Invalid_Position is zeroed before each argument, so the check after the move proves that
        // the argument set it again. $n holds -2, which makes "-$n" a count below one.
        fdc::shared::var_set("Invalid_Position", fdc::Value::integer(0));
        fdc::shared::var_set("n", fdc::Value::integer(-2));
        cursor(1, 4);
        fdc::movetoWord(run, argument);
        expect_cursor(1, 4, argument);
        EXPECT_EQ(var("Invalid_Position"), "129") << argument;
    }
    // The report shows position=5 for column 4: positions in messages count from 1.
    EXPECT_EQ(ending_message([&] { fdc::movetoWord(run, "-0"); }),
              "Invalid_Position:\n position=5\n line=1,\n FDC=moveto word -0\n");

    // Past the start of the file: a forced end even with checks off.
    run.options.conditions_end_run = false;
    // From column 5 only "cd" and "ab" lie behind the cursor, so "-3" runs past the file start.
    cursor(1, 5);
    EXPECT_THROW(fdc::movetoWord(run, "-3"), fdc::RunEnd);  // the ending mark was reset above
    EXPECT_EQ(last_message(),
              "Beginning_Of_File_Error:\n Attempted to move backwards past beginning of file\n");
}

TEST_F(MovetoTest, NonIntegerCountsGiveTheMultiLineTexts) {
    load("ab cd\nef\n");
    struct Case {
        void (*move)(fdc::Run&);
        std::string fdc_text;
    };
    const Case cases[] = {
        {[](fdc::Run& r) { fdc::movetoWord(r, "1.5"); },
         "moveto word 1.5\n Word number 1.5 should be an integer.\n" + kSuggestion},
        {[](fdc::Run& r) { fdc::movetoLine(r, "+2.5"); },
         "moveto line +2.5\n Line number 2.5 should be an integer.\n" + kSuggestion},
        {[](fdc::Run& r) { fdc::movetoLine(r, "0"); }, "moveto line 0\n Line number must be >= 1\n"},
        {[](fdc::Run& r) { fdc::movetoLine(r, "-0.5"); }, "moveto line -0.5\n Line number must be >= 1\n"},
        {[](fdc::Run& r) { fdc::movetoColumn(r, "$c"); },
         "moveto column $c\n Column number 0.25 should be an integer.\n" + kSuggestion},
        {[](fdc::Run& r) { fdc::movetoAbsolute(r, "0"); }, "moveto 0\n Position 0 must be > 0\n"},
        {[](fdc::Run& r) { fdc::movetoAbsolute(r, "2.5"); }, "moveto 2.5\n Position 2.5 should be an integer\n"},
        {[](fdc::Run& r) { fdc::movetoAbsolute(r, "$p"); },
         "moveto $p\n Position 999 is beyond the end of the file\n"},
    };
    fdc::shared::var_set("c", fdc::Value::number(0.25));
    fdc::shared::var_set("p", fdc::Value::integer(999));
    for (const Case& c : cases) {
        // Errors and the ending mark are cleared per case, so each message is the last one and
        // each move can end the run again.
        fdc::shared::errors_clear();
        run.outcome.ending = false;
        cursor(2, 1);
        EXPECT_EQ(ending_message([&] { c.move(run); }),
                  "Invalid_Position:\n position=8\n line=2,\n FDC=" + c.fdc_text);
        // A refused move leaves the cursor where it was.
        expect_cursor(2, 1, c.fdc_text);
    }
}

TEST_F(MovetoTest, LineMovesAppendLinesInAnInputParse) {
    load("1\n2\n3\n4\n5\n", 'i');
    cursor(3, 1);
    fdc::movetoLine(run, "6");
    expect_cursor(6, 0);
    EXPECT_EQ(run.work_file.total_lines(), 5);
    EXPECT_EQ(fdc::lines_of(run.work_file).size(), 5u);

    fdc::movetoLine(run, "8");
    expect_cursor(8, 0);
    EXPECT_EQ(run.work_file.total_lines(), 7);
    EXPECT_EQ(fdc::lines_of(run.work_file), (Lines{"1\n", "2\n", "3\n", "4\n", "5\n", "\n", "\n"}));
    // The table holds the running byte count at each line end: the five two-byte lines reach 10,
    // and each added empty line adds 1.
    EXPECT_EQ(table(), (Table{2, 4, 6, 8, 10, 11, 12}));
    EXPECT_EQ(var("File_End"), "12");
    EXPECT_EQ(var("Current_Position"), "12");
    EXPECT_EQ(positions(), (Table{12, 11, 12, 12}));

    cursor(7, 0);
    fdc::movetoLine(run, "+3");  // relative: the new line count + 1
    expect_cursor(10, 0);
    EXPECT_EQ(run.work_file.total_lines(), 9);
}

TEST_F(MovetoTest, LineMovesPastTheEndOfAnOutputFile) {
    load("a\nb\nc\nd\nend\n");
    run.options.conditions_end_run = false;
    fdc::movetoLine(run, "6");
    expect_cursor(6, 3);
    EXPECT_EQ(var("End_of_File"), "1");
    EXPECT_EQ(var("Current_Position"), "12");
    EXPECT_TRUE(messages().empty());

    fdc::shared::var_set("End_of_File", fdc::Value::integer(0));
    fdc::movetoLine(run, "7");
    expect_cursor(6, 3);
    EXPECT_EQ(var("End_of_File"), "196");
    EXPECT_EQ(last_message(), "End_of_File: was reached using moveto line 7\n");
}

TEST_F(MovetoTest, LineMovesKeepOrCutTheColumn) {
    struct Case {
        char parse;
        long long column;
        const char* argument;
        long long line, expected;
    };
    const Case cases[] = {
        {'i', 7, "+1", 2, 2}, {'o', 7, "+1", 2, 2}, {'i', 7, "-1", 2, 3}, {'o', 7, "-1", 2, 3},
        {'i', 3, "+1", 2, 2}, {'o', 3, "+1", 2, 3}, {'i', 2, "+1", 2, 2}, {'i', 5, "2", 2, 0},
    };
    for (const Case& c : cases) {
        const bool down = c.argument[0] != '-';
        load("abcdefghi\nab\nabcdefghi\n", c.parse);
        cursor(down ? 1 : 3, c.column);
        fdc::movetoLine(run, c.argument);
        expect_cursor(c.line, c.expected, std::string(1, c.parse) + " " + c.argument);
    }
}

TEST_F(MovetoTest, LineMoveFailures) {
    load("a\nb\n");
    run.options.conditions_end_run = false;
    cursor(2, 1);
    fdc::movetoLine(run, "   ");  // no count: to the start, then reported
    expect_cursor(1, 0);
    EXPECT_EQ(var("Invalid_Position"), "129");

    cursor(2, 1);
    // The ending mark is cleared so that this backward move, which runs past the start, can throw.
    run.outcome.ending = false;
    EXPECT_THROW(fdc::movetoLine(run, "-2"), fdc::RunEnd);
    expect_cursor(2, 1);
    EXPECT_EQ(last_message(), "Beginning_Of_File_Error:\n Attempted to move backwards past beginning of file\n");
}

TEST_F(MovetoTest, ColumnMovesPadInAnInputParseOnly) {
    load("abc\nx\n", 'i');
    // In an input parse, column 8 of "abc" pads the line with five blanks. The line then ends at
    // byte 9 and the file at 11.
    fdc::movetoColumn(run, "8");
    EXPECT_EQ(fdc::lines_of(run.work_file)[0], "abc     \n");
    expect_cursor(1, 8);
    EXPECT_EQ(table(), (Table{9, 11}));
    EXPECT_EQ(var("File_End"), "11");
    EXPECT_EQ(positions(), (Table{1, 9, 9, 11}));

    cursor(3, 0);  // a missing line is made, without a newline
    fdc::movetoColumn(run, "+2");
    EXPECT_EQ(fdc::lines_of(run.work_file).back(), "  ");
    expect_cursor(3, 2);
    EXPECT_EQ(positions(), (Table{12, 13, 14, 13}));

    load("abc\n");
    // In an output parse the line is not padded: column 8 of "abc" is refused and the cursor stays
    // at column 1.
    run.options.conditions_end_run = false;
    cursor(1, 1);
    fdc::movetoColumn(run, "8");
    EXPECT_EQ(fdc::lines_of(run.work_file)[0], "abc\n");
    expect_cursor(1, 1);
    EXPECT_EQ(var("Invalid_Position"), "129");
}

TEST_F(MovetoTest, ColumnMovesCompareTheCountWithTheLineLength) {
    load("abcdef\n");
    struct Case {
        long long from;
        const char* argument;
        long long expected;
    };
    // From column 6, "+7" reaches 13, past the six letters. The empty $e counts as one, so from
    // column 1 it reaches 2.
    const Case cases[] = {{3, "+4", 7}, {6, "+7", 13}, {3, "-3", 0}, {5, "2", 2}, {1, "+$e", 2}};
    fdc::shared::var_set("e", fdc::Value::text(""));
    for (const Case& c : cases) {
        cursor(1, c.from);
        fdc::movetoColumn(run, c.argument);
        expect_cursor(1, c.expected, c.argument);
    }

    run.options.conditions_end_run = false;
    // "-5" from column 3, and "+$n" with $n at -4, would both land before column 0, so both are
    // refused.
    for (const char* argument : {"-5", "+$n"}) {
        fdc::shared::var_set("n", fdc::Value::integer(-4));
        fdc::shared::var_set("Invalid_Position", fdc::Value::integer(0));
        cursor(1, 3);
        fdc::movetoColumn(run, argument);
        expect_cursor(1, 3, argument);
        EXPECT_EQ(var("Invalid_Position"), "129") << argument;
    }

    // A lone blank is a Syntax_Error here, unlike movetoLine, which moves to the start and then
    // reports.
    EXPECT_EQ(ending_message([&] { fdc::movetoColumn(run, " "); }), "Syntax_Error: \nmoveto column\n");
}

TEST_F(MovetoTest, AbsoluteMovesUseTheLookup) {
    load("abc\nde\n");
    struct Case {
        const char* position;
        long long line, column;
    };
    const Case cases[] = {{"1", 1, 0}, {"4", 1, 3}, {"5", 2, 0}, {"7", 2, 2}, {"$p", 2, 1}};
    fdc::shared::var_set("p", fdc::Value::integer(6));
    for (const Case& c : cases) {
        EXPECT_EQ(fdc::movetoAbsolute(run, c.position), 1);
        expect_cursor(c.line, c.column, c.position);
        EXPECT_EQ(positions()[2], fdc::SVGet(run, c.position).integer_value());
    }
    cursor(2, 2);
    // With no position the cursor goes to the file start, and the call still returns 1.
    EXPECT_EQ(fdc::movetoAbsolute(run, std::nullopt), 1);
    expect_cursor(1, 0);

    for (const char* bad : {"0", "2.5", "8"}) {
        cursor(2, 1);
        // With the third argument 1, position 0, a fraction, and 8 (past the 7 bytes) each return
        // 0, leave the cursor, and add no message.
        EXPECT_EQ(fdc::movetoAbsolute(run, bad, 1), 0) << bad;
        expect_cursor(2, 1, bad);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(MovetoTest, AbsoluteMovesWithChecksOffStillMove) {
    load("0123456789\n01234567\n");  // 20 bytes
    run.options.conditions_end_run = false;
    fdc::movetoAbsolute(run, "999");
    expect_cursor(3, 978);
    EXPECT_EQ(var("Current_Position"), "999");
    fdc::movetoAbsolute(run, "0");
    expect_cursor(1, 0);
    fdc::movetoAbsolute(run, "-7");
    expect_cursor(1, 0);
    EXPECT_EQ(var("Current_Position"), "-7");
    fdc::movetoAbsolute(run, "13.5");
    expect_cursor(2, 1);
}

TEST_F(MovetoTest, KeywordMoves) {
    load("abc\nde\n");
    cursor(1, 1);
    // After a line end Current_Position holds 4 while positions()[2] reads 5; the test pins both
    // values.
    fdc::movetoLineEnd(run);
    expect_cursor(1, 4);
    EXPECT_EQ(var("Current_Position"), "4");
    EXPECT_EQ(positions()[2], 5);

    cursor(2, 1);
    fdc::movetoLineStart(run);
    expect_cursor(2, 0);
    EXPECT_EQ(var("Current_Position"), "5");

    fdc::movetoFileEnd(run);
    expect_cursor(3, 0);
    EXPECT_EQ(var("Current_Position"), "7");
    EXPECT_EQ(positions(), (Table{7, 6, 7, 7}));
    fdc::movetoLineEnd(run);  // after the last line: an empty line
    expect_cursor(3, 0);
    EXPECT_EQ(var("Current_Position"), "6");

    fdc::movetoFileStart(run);
    expect_cursor(1, 0);
    EXPECT_EQ(var("Current_Position"), "1");
}
