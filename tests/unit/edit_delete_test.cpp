// The delete command: lines, columns, words, byte ranges, their checks and the cursor.
#include "work_file_snapshot.hpp"
#include "edit/delete.hpp"

#include "edit_test_fixture.hpp"
#include "embed/eval_guard.hpp"

namespace {

using fdc::Delete;

// Adds nothing to EditTest: every test here starts from a run whose end writes no result files,
// and loads its own template.
class DeleteTest : public EditTest {};

TEST_F(DeleteTest, LineRangeKeepsTheRestAndMovesACursorInside) {
    with_template("a\nb\nc\nd\n");
    cursor(3, 0);
    Delete(run, "line from 2 to 3");
    EXPECT_EQ(file(), "a\nd\n");
    EXPECT_EQ(run.work_file.total_lines(), 2);
    EXPECT_EQ(run.work_file.cursor_line(), 2);
    // The table holds where each line ends, in bytes from the start of the file: "a\n" ends at 2
    // and "d\n" at 4, which is also File_End.
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{2, 4}));
    EXPECT_EQ(file_end(), 4);
}

TEST_F(DeleteTest, LineArgumentsMayBeVariables) {
    with_template("a\nb\nc\n");
    set("n", "2");
    Delete(run, "line $n");
    EXPECT_EQ(file(), "a\nc\n");
}

TEST_F(DeleteTest, CursorColumnIsCutToTheLineThatMovesUp) {
    with_template("abcdef\nxy\n");
    // Column 5 exists only on "abcdef\n"; the line that moves up is "xy\n".
    cursor(1, 5);
    Delete(run, "line 1");
    EXPECT_EQ(run.work_file.cursor_line(), 1);
    // The column is cut to 3, the length of "xy\n", and Current_Position, which counts from 1 on
    // the file's first line, reads 3 + 1 = 4.
    EXPECT_EQ(run.work_file.cursor_column(), 3);
    EXPECT_EQ(fdc::shared::var_get("Current_Position").integer_value(), 4);
}

TEST_F(DeleteTest, CursorAfterTheShortenedFileIsClamped) {
    with_template("a\nb\nc\nd\n");
    cursor(4, 1);
    Delete(run, "line from 1 to 2");
    EXPECT_EQ(run.work_file.total_lines(), 2);
    EXPECT_EQ(run.work_file.cursor_line(), 3);  // the place after the last line
    EXPECT_EQ(run.work_file.cursor_column(), 0);
    cursor(2, 1);  // on the removed last line: to the place after the file
    Delete(run, "line 2");
    EXPECT_EQ(run.work_file.cursor_line(), 2);
    EXPECT_EQ(run.work_file.cursor_column(), 0);
}

TEST_F(DeleteTest, LineRangeChecksEndTheRunWith198) {
    struct Case {
        const char* argument;
        const char* text;
    };
    // Bad bounds name the line number that failed, 0 and -1 among them, and a reversed range has
    // its own message; a malformed command (a plural keyword, word 0, or a negative column, width
    // or line count) is quoted whole.
    const Case cases[] = {
        {"line 5", "File has 4 lines available.\n\tTried to delete line number 5"},
        {"line from 3 to 2",
         "Starting line to delete (3) must be less than or\n\tequal to ending line (2)"},
        {"line from 2 to 7", "File has 4 lines available.\n\tTried to delete line number 7"},
        {"line 0", "File has 4 lines available.\n\tTried to delete line number 0"},
        {"line from -1 to 2", "File has 4 lines available.\n\tTried to delete line number -1"},
        {"lines 2", "Invalid delete command found: delete lines 2"},
        {"word from 3 to 2", "Invalid word range: delete word from 3 to 2"},
        {"word 0", "Invalid delete command found: delete word 0"},
        {"column -1 width 2", "Invalid delete command found: delete column -1 width 2"},
        {"column 1 width -2", "Invalid delete command found: delete column 1 width -2"},
        {"column 1 width 2 lines -1",
         "Invalid delete command found: delete column 1 width 2 lines -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // end_status ends the run, so each row starts a new one before loading the same four
        // lines.
        fresh();
        with_template("a\nb\nc\nd\n");
        EXPECT_EQ(end_status([&] { Delete(run, c.argument); }), 198);
        EXPECT_EQ(last_message(), std::string("Syntax_Error: \n") + c.text + "\n");
        // Every check comes before any change: the four lines are still there.
        EXPECT_EQ(file(), "a\nb\nc\nd\n");
    }
}

TEST_F(DeleteTest, ColumnsOnTheCursorLine) {
    struct Case {
        const char* argument;
        const char* result;
    };
    // Columns count from 0, so width 3 from column 2 takes "cde"; column 9 is past the "\n" at
    // column 8 and finds nothing to delete.
    const Case cases[] = {
        {"column 2 width 3", "abfgh\nz\n"},       // inside the line
        {"column 6 width 9", "abcdef\nz\n"},      // across its end: the "\n" goes and comes back
        {"column 12 width 2", "abcdefgh\nz\n"},   // beyond it
        {"column 9 width 1", "abcdefgh\nz\n"},    // exactly at its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        fresh();
        with_template("abcdefgh\nz\n");
        cursor(1, 0);
        Delete(run, c.argument);
        EXPECT_EQ(file(), c.result);
        // File_End follows the new length of the file.
        EXPECT_EQ(file_end(), static_cast<long long>(std::string(c.result).size()));
        EXPECT_EQ(run.work_file.cursor_line(), 1);
    }
}

TEST_F(DeleteTest, ColumnsOverLinesCreateMissingLines) {
    with_template("abc\nxyz");
    cursor(2, 1);
    Delete(run, "column 0 width 2 lines 3");
    // "xyz" loses "xy" and gains the "\n" it lacked, and each missing line is made as a lone "\n".
    EXPECT_EQ(file(), "abc\nz\n\n\n");
    EXPECT_EQ(run.work_file.total_lines(), 4);
    // These are the ends of "abc\n", "z\n" and two empty lines: 4, 6, 7, 8.
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{4, 6, 7, 8}));
    EXPECT_EQ(run.work_file.cursor_column(), 1);
}

TEST_F(DeleteTest, ColumnsOverSeveralLinesOfDifferentLengths) {
    with_template("abcdef\nab\nabcdef\n");
    set("w", "3");
    Delete(run, "column 1 width $w lines 3");
    EXPECT_EQ(file(), "aef\na\naef\n");
}

TEST_F(DeleteTest, WordsCountFromTheStartOfTheLineAtColumnZero) {
    struct Case {
        const char* argument;
        const char* result;
    };
    // Only the word's own characters go and the blanks around it stay, so "word 2" leaves two
    // blanks; the words after the number in the last row don't make the command invalid.
    const Case cases[] = {
        {"word 2", "ab  ef\nx\n"},
        {"word from 1 to 2", "  ef\nx\n"},
        {"word from 2 to 2", "ab  ef\nx\n"},
        {"word 3 and what follows", "ab cd \nx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        fresh();
        with_template("ab cd ef\nx\n");
        Delete(run, c.argument);
        EXPECT_EQ(file(), c.result);
        EXPECT_EQ(file_end(), static_cast<long long>(std::string(c.result).size()));
    }
}

TEST_F(DeleteTest, WordsCountFromTheCursorAndNothingIsRepeated) {
    with_template("ab cd ef\n");
    cursor(1, 3);
    // Counting starts at the cursor, column 3, so word 1 is "cd" and "ab" is left alone.
    Delete(run, "word 1");
    EXPECT_EQ(file(), "ab  ef\n");
    cursor(1, 1);  // inside a word: its rest is the first word
    Delete(run, "word 1");
    EXPECT_EQ(file(), "a  ef\n");
}

TEST_F(DeleteTest, WordsFollowTheDelimiterSet) {
    with_template("ab,cd,ef\n");
    fdc::Delimiter(run.work_file, ",");
    // With "," as the set, the line has three words and the second, "cd", goes.
    Delete(run, "word 2");
    EXPECT_EQ(file(), "ab,,ef\n");
}

TEST_F(DeleteTest, WordsOfSetsWithPatternCharacters) {
    struct Case {
        const char* delimiter;
        const char* before;
        const char* argument;
        const char* after;
    };
    // Each character of the set is a plain delimiter, even "]", "\\", "^" and "-", and a letter
    // such as "s"; with "^-" the words of "a-b^c" are "a", "b" and "c".
    const Case cases[] = {
        {"]", "ab]cd]ef\n", "word 2", "ab]]ef\n"},
        {"\\", "ab\\cd\\ef\n", "word 3", "ab\\cd\\\n"},
        {"^-", "a-b^c\n", "word 2", "a-^c\n"},
        {"s", "assb s\n", "word 2", "ass s\n"},
        // What is left of the line is delimiters only: the line goes.
        {",", "ab,\ncd\n", "word 1", "cd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.delimiter) + " " + c.before);
        with_template(c.before);
        // The cursor and the set are given anew for each row, as this loop does not call fresh().
        cursor(1, 0);
        fdc::Delimiter(run.work_file, c.delimiter);
        Delete(run, c.argument);
        EXPECT_EQ(file(), c.after);
    }
}

TEST_F(DeleteTest, TheLastWordTakesItsLineWithIt) {
    with_template("ab\ncd\n");
    Delete(run, "word 1");
    EXPECT_EQ(file(), "cd\n");
    EXPECT_EQ(run.work_file.total_lines(), 1);
}

TEST_F(DeleteTest, MoreWordsThanTheLineHasIs213) {
    with_template("ab cd ef\n");
    // The line holds three words, so asking for a fourth ends the run with 213 and the message
    // gives both counts.
    EXPECT_EQ(end_status([&] { Delete(run, "word 4"); }), 213);
    EXPECT_EQ(last_message(),
              "Delete_Error:\n More words were requested to be deleted than exist on line\n"
              " line: ab cd ef\n words in line: 3\n words to delete: 4\n");
}

TEST_F(DeleteTest, WordRangeKeepsWhatItDeletedBeforeA213) {
    with_template("ab cd ef\n");
    EXPECT_EQ(end_status([&] { Delete(run, "word from 2 to 4"); }), 213);
    // Words go one at a time: "cd" and "ef" are already gone when word 4 is found missing, and the
    // file keeps that.
    EXPECT_EQ(file(), "ab  \n");
}

TEST_F(DeleteTest, ByteRanges) {
    struct Case {
        const char* argument;
        const char* result;
        long long lines;
    };
    // Positions count from 1 and both ends are included: 3 to 10 takes "c\ndefg\nh" of the twelve
    // bytes, leaving "ab" and "i\n".
    const Case cases[] = {
        {"from 3 to 10", "abi\n", 2},        // across three lines
        {"from 5 to 9", "abc\nhi\n", 2},     // one whole line
        {"from 2 to 2", "ac\ndefg\nhi\n", 3},
        {"from 7 to 9", "abc\ndehi\n", 3},   // to the end of a line: it runs on into the next
        {"from 1 to 12", "", 0},
        {"from 1 to 4", "defg\nhi\n", 2},
        {"from 4 to 4", "abcdefg\nhi\n", 3},
        {"from 5 to 10", "abc\ni\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        fresh();
        with_template("abc\ndefg\nhi\n");
        Delete(run, c.argument);
        EXPECT_EQ(file(), c.result);
        EXPECT_EQ(run.work_file.total_lines(), c.lines);
        EXPECT_EQ(fdc::SVGet(run, "File_End").integer_value(),
                  static_cast<long long>(std::string(c.result).size()));
    }
}

TEST_F(DeleteTest, ByteRangeChecks) {
    struct Case {
        const char* argument;
        const char* text;
    };
    // Positions below 1 or above 12, the file's size, are named as start or end byte; a reversed
    // range gets its own message.
    const Case cases[] = {
        {"from 0 to 3",
         "File has 12 bytes available.\n\tTried to delete start byte (0) \n"
         "\twhich is less than first byte in file (1)"},
        {"from 5 to 99",
         "File has 12 bytes available.\n\tTried to delete end byte (99) \n"
         "\twhich is greater than last byte in file (12)"},
        {"from 13 to 14",
         "File has 12 bytes available.\n\tTried to delete start byte (13) \n"
         "\twhich is greater than last byte in file (12)"},
        {"from 4 to 3", "Starting byte to delete (4) must be less than or\n"
                        "\tequal to ending byte (3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        fresh();
        with_template("abc\ndefg\nhi\n");
        EXPECT_EQ(end_status([&] { Delete(run, c.argument); }), 198);
        EXPECT_EQ(last_message(), std::string("Syntax_Error: \n") + c.text + "\n");
    }
}

TEST_F(DeleteTest, FastModeKeepsTheByteTableButCountsLines) {
    with_template("a\nb\nc\n");
    run.work_file.set_fast_mode(true);
    // In fast mode the count drops to 2 but the table keeps the ends of all three old lines.
    Delete(run, "line 1");
    EXPECT_EQ(run.work_file.total_lines(), 2);
    EXPECT_EQ(fdc::table_of(run.work_file), (std::vector<long long>{2, 4, 6}));
}

TEST_F(DeleteTest, WithoutATemplateAndFromGeneratedText) {
    fdc::set_lines(run.work_file, {"ab cd\n", "ef"});
    // With no template loaded, the count of lines is set beside the lines given by hand.
    run.work_file.set_total_lines(2);
    // The command runs from evaluated text; word 1 is "ab", and " cd" still holds a word, so the
    // line stays.
    fdc::eval_text("&Delete('word 1');");
    EXPECT_EQ(file(), " cd\nef");
    fdc::eval_text("&Delete('line 2');");
    EXPECT_EQ(file(), " cd\n");
}

}  // namespace
