// Loading, the byte table and its upkeep, position values, the lookup and delimiters.
#include <cstdio>
#include <random>

#include "embed/eval_guard.hpp"
#include "workfile_fixture.hpp"

using fdc::CursorPlace;
using Lines = std::vector<std::string>;
using Table = std::vector<long long>;

// CRLF pairs become a single LF before the table is built, so "a\n" and "bb\n" take 2 and 3 bytes
// and the table holds the running totals {2, 5}, whose last element is what File_End reports.
TEST_F(WorkfileTest, LoadTurnsCrLfIntoLfAndKeepsALastLineWithoutNewline) {
    load("a\r\nbb\n");
    EXPECT_EQ(fdc::lines_of(run.work_file), (Lines{"a\n", "bb\n"}));
    EXPECT_EQ(table(), (Table{2, 5}));
    EXPECT_EQ(var("File_End"), "5");
    EXPECT_EQ(run.work_file.total_lines(), 2);

    // A last line without a newline still counts as a line: "y\rz" is 3 bytes, giving 2 + 3 = 5.
    load("x\r\ny\rz");  // a lone carriage return stays
    EXPECT_EQ(fdc::lines_of(run.work_file), (Lines{"x\n", "y\rz"}));
    EXPECT_EQ(table(), (Table{2, 5}));
}

// Loading nothing leaves both the lines and the table empty; the positions call then rebuilds the
// table to one element, 0, so the table check comes after it.
TEST_F(WorkfileTest, EmptyFileLoadsAsNoLinesAndRebuildsToZeroInAnInputParse) {
    load("", 'i');
    EXPECT_TRUE(fdc::lines_of(run.work_file).empty());
    EXPECT_TRUE(table().empty());
    EXPECT_EQ(run.work_file.total_lines(), 0);
    EXPECT_EQ(positions(), (Table{1, 0, 1, 0}));
    EXPECT_EQ(table(), (Table{0}));
}

// Without the switch the tab is kept as one byte; the second load shows that the switch takes
// effect only on the next load.
TEST_F(WorkfileTest, TabsExpandOnlyUnderTheSwitch) {
    load("ab\tc\n\t\tx\n");
    EXPECT_EQ(fdc::lines_of(run.work_file)[0], "ab\tc\n");
    run.work_file.set_expand_tabs(true);
    load("ab\tc\n\t\tx\n");
    // Tabs go to the next multiple of 8: "ab" plus 6 blanks, and two tabs become 16 blanks, so the
    // lines take 10 and 18 bytes and the totals are {10, 28}.
    EXPECT_EQ(fdc::lines_of(run.work_file), (Lines{"ab      c\n", std::string(16, ' ') + "x\n"}));
    EXPECT_EQ(table(), (Table{10, 28}));
}

// Each of 300 random lines is checked against the interpreter's own expansion; the fixed seed
// makes any failing line repeat on every run.
TEST_F(WorkfileTest, TabExpansionMatchesTheInterpretersTabRoutines) {
    fdc::Value expand = fdc::compile_sub("require Text::Tabs; sub { scalar Text::Tabs::expand($_[0]) }");
    std::mt19937 random(7);
    // The tab appears three times so it is drawn more often, and the carriage return and non-ASCII
    // bytes check that expansion treats them as the interpreter does.
    const std::string alphabet = "\t\t\tab \r\xe9\xcc\x81";
    for (int i = 0; i < 300; ++i) {
        std::string line;
        const int length = static_cast<int>(random() % 30);
        for (int k = 0; k < length; ++k) line += alphabet[random() % alphabet.size()];
        if (random() % 2) line += "\n";
        const std::string expected = fdc::call_perl(expand.get(), {fdc::Value::text(line)}).str();
        ASSERT_EQ(fdc::expand_tabs(line), expected) << "line: " << line;
    }
}

TEST_F(WorkfileTest, PositionValuesFollowTheCursor) {
    struct Case {
        long long line, column;
        Table expected;  // Line_Start, Line_End, Current_Position, File_End
    };
    load("abc\nde\n");
    const Case cases[] = {
        {1, 2, {1, 4, 3, 7}},
        {2, 0, {5, 7, 5, 7}},
        {3, 0, {7, 6, 7, 7}},  // after the last line the start is the file size
        {3, 2, {7, 6, 9, 7}},
        {0, 0, {1, 4, 1, 7}},
    };
    for (const Case& c : cases) {
        cursor(c.line, c.column);
        EXPECT_EQ(positions(), c.expected) << "line " << c.line << " column " << c.column;
    }

    // Past the last line the start is the file size, 4, the end is one less, 3, and the column
    // still adds on: 4 + 3 = 7.
    load("abc\n");
    cursor(2, 3);
    EXPECT_EQ(positions(), (Table{4, 3, 7, 4}));

    load("ab\ncde\nfghij\n");
    cursor(3, 4);
    EXPECT_EQ(positions(), (Table{8, 13, 12, 13}));
}

// Before any load, an input parse with no template reports one empty line: start 1, end 0.
TEST_F(WorkfileTest, InputParseWithoutTemplateStartsWithOneEmptyLine) {
    run.options.parse_type = fdc::ParseType::input;
    EXPECT_EQ(positions(), (Table{1, 0, 1, 0}));
    fdc::set_lines(run.work_file, {"ab\n", "cd"});
    cursor(2, 1);
    // The rebuild goes by the lines, while the line count (still 0) picks element 0.
    EXPECT_EQ(positions(), (Table{3, 4, 4, 5}));
    // The rebuild covers both lines, 3 and 3 + 2.
    EXPECT_EQ(table(), (Table{3, 5}));
}

// The emptied middle line repeats the total before it, giving {3, 3, 6}.
TEST_F(WorkfileTest, ZeroByteLinesAddNothingToTheRunningTotal) {
    load("ab\ncd\nef\n", 'i');
    run.work_file.set_line(1, "");
    fdc::computePosition(run.work_file);
    EXPECT_EQ(table(), (Table{3, 3, 6}));
}

TEST_F(WorkfileTest, LookupTurnsPositionsIntoCursors) {
    load("abc\nde\n");
    struct Case {
        long long position, line, column;
    };
    const Case cases[] = {{1, 1, 0}, {4, 1, 3}, {5, 2, 0}, {7, 2, 2}, {8, 3, 0}, {10, 3, 2}, {0, 1, 0}, {-3, 1, 0}};
    for (const Case& c : cases) {
        CursorPlace p = run.work_file.lookup(c.position);
        EXPECT_EQ(p.line, c.line) << c.position;
        EXPECT_EQ(p.column, c.column) << c.position;
    }
}

TEST_F(WorkfileTest, LookupOfATableOutOfOrderTakesTheFirstLineThatReaches) {
    load("abc\nde\nfg\n");
    // Shifts that do not follow the lines leave the table {4, 0, 10}.
    fdc::RecomputePosition(run, -7, 1);
    fdc::RecomputePosition(run, 7, 2);
    ASSERT_EQ(table(), (Table{4, 0, 10}));
    CursorPlace p = run.work_file.lookup(2);
    EXPECT_EQ(p.line, 1);
    p = run.work_file.lookup(6);
    EXPECT_EQ(p.line, 3);
    EXPECT_EQ(p.column, 5);  // counted from the element before it, 0
}

TEST_F(WorkfileTest, UpkeepAddsTheChangeFromTheCursorLineOn) {
    struct Case {
        const char* name;
        void (*apply)(fdc::Run&);
        Table expected;
    };
    const Case cases[] = {
        {"number", [](fdc::Run& r) { fdc::RecomputePosition(r, 3); }, {2, 9, 13}},
        {"text", [](fdc::Run& r) { fdc::RecomputePosition(r, std::string_view("abc")); }, {2, 9, 13}},
        {"negative", [](fdc::Run& r) { fdc::RecomputePosition(r, -2); }, {2, 4, 8}},
        {"text with a digit", [](fdc::Run& r) { fdc::RecomputePosition(r, std::string_view("-4")); }, {2, 2, 6}},
        {"nothing", [](fdc::Run& r) { fdc::RecomputePosition(r); }, {2, 6, 10}},
        {"from line 1", [](fdc::Run& r) { fdc::RecomputePosition(r, 1, 0); }, {3, 7, 11}},
    };
    for (const Case& c : cases) {
        load("a\nbbb\nccc\n");
        cursor(2, 0);
        // The table keeps three elements even though the pushed line brings the count to 4.
        run.work_file.push_line("d\n");  // the count is refreshed from the lines
        c.apply(run);
        EXPECT_EQ(table(), c.expected) << c.name;
        EXPECT_EQ(var("File_End"), std::to_string(c.expected.back())) << c.name;
        EXPECT_EQ(run.work_file.total_lines(), 4) << c.name;
    }
}

TEST_F(WorkfileTest, FastModeLeavesTheTableAndCountStale) {
    // Output parse: nothing rebuilds the table, so positions stay as loaded.
    load("ab\ncd\n");
    // Fast mode stays set through later loads, which is why the input-parse part below still runs
    // with it.
    run.work_file.set_fast_mode(true);
    run.work_file.set_line(0, "abXY\n");
    fdc::RecomputePosition(run, 2, 0);
    EXPECT_EQ(table(), (Table{3, 6}));
    cursor(2, 0);
    EXPECT_EQ(positions(), (Table{4, 6, 4, 6}));

    // Input parse with a template: the rebuild still runs but covers only the stale count.
    load("ab\ncd\n", 'i');
    run.work_file.push_line("ef\n");
    cursor(2, 0);
    fdc::RecomputePosition(run, 3);
    // With fast mode on, the pushed third line is not counted, so File_End stays at 6.
    EXPECT_EQ(run.work_file.total_lines(), 2);
    EXPECT_EQ(positions()[3], 6);
    run.work_file.set_fast_mode(false);
    // Once fast mode is off, the count becomes 3 and File_End reaches 6 + 3 = 9.
    fdc::RecomputePosition(run, 0);
    EXPECT_EQ(positions()[3], 9);
}

// Random edits, inserts, removals and stray shifts, each followed by a rebuild, must give the same
// table as running totals computed here from scratch.
TEST_F(WorkfileTest, PartialRebuildsGiveWhatAFullRebuildGives) {
    std::mt19937 random(11);
    run.options.parse_type = fdc::ParseType::input;
    run.options.template_file = "t";
    std::string contents;
    for (int i = 0; i < 200; ++i) contents += std::string(random() % 9, 'x') + "\n";
    load(contents, 'i');
    fdc::WorkFile& wf = run.work_file;
    for (int step = 0; step < 500; ++step) {
        const std::size_t at = random() % (wf.size() + 1);
        switch (random() % 5) {
            case 0:  // an edit followed by the upkeep
                if (at < wf.size()) {
                    wf.set_line(at, wf.line_copy(at) + "yy");
                    cursor(static_cast<long long>(at) + 1, 0);
                    fdc::RecomputePosition(run, 2);
                }
                break;
            case 1:  // an edit without the upkeep
                if (at < wf.size()) wf.set_line(at, "");
                break;
            case 2:  // a line inserted
                wf.insert_lines(at, {"new\n"});
                break;
            case 3:  // a line removed at the end
                if (wf.size() > 0) wf.erase_lines(wf.size() - 1, wf.size());
                break;
            case 4:  // a shift that follows no edit
                fdc::RecomputePosition(run, 5, static_cast<long long>(at));
                break;
        }
        ASSERT_NO_THROW(wf.check_invariants()) << "step " << step;
        const Lines lines = fdc::lines_of(wf);
        // The count is synced to the lines only about one step in three, so the rebuild is also
        // checked against a stale count.
        if (random() % 3 == 0) run.work_file.set_total_lines(static_cast<long long>(lines.size()));
        fdc::computePosition(run.work_file);
        Table expected;
        long long sum = 0;
        // The rebuild yields max(count, 1) elements, and positions beyond the last line add 0.
        const auto count = static_cast<std::size_t>(std::max<long long>(run.work_file.total_lines(), 1));
        for (std::size_t i = 0; i < count; ++i) {
            sum += i < lines.size() ? static_cast<long long>(lines[i].size()) : 0;
            expected.push_back(sum);
        }
        ASSERT_NO_THROW(wf.check_invariants()) << "step " << step << " rebuilt";
        ASSERT_EQ(table(), expected) << "step " << step;
        // Positions run from 0 up to 2 past the file size, so lookups past the end are tested too,
        // and these must land on count + 1.
        const long long p = static_cast<long long>(random() % (static_cast<unsigned>(sum) + 3));
        const auto first = std::find_if(expected.begin(), expected.end(), [&](long long e) { return e >= p; });
        ASSERT_EQ(wf.lookup(p).line,
                  first == expected.end() ? run.work_file.total_lines() + 1 : (first - expected.begin()) + 1);
    }
}

TEST_F(WorkfileTest, DelimiterSetsAreEscapedForACharacterClass) {
    struct Case {
        const char* text;
        const char* set;
    };
    // The blank, tab, newline, CR and form feed are always in the set. Blanks and tabs given by
    // the caller add nothing more. Letters and the underscore are kept bare, and every other
    // character gets a backslash, duplicates included.
    const Case cases[] = {
        {",:", " \t\n\r\x0c\\,\\:"},
        {"", " \t\n\r\x0c"},
        {"   \t ", " \t\n\r\x0c"},
        {"ab", " \t\n\r\x0c" "ab"},
        {" \",\"", " \t\n\r\x0c\\\"\\,\\\""},  // with the blank after the keyword the quotes stay
        {"\",\"", " \t\n\r\x0c\\,"},
        {"a-]_", " \t\n\r\x0c" "a\\-\\]_"},
    };
    for (const Case& c : cases) {
        fdc::Delimiter(run.work_file, c.text);
        EXPECT_EQ(run.work_file.delimiters(), c.set) << c.text;
    }
    // The backslash itself is a delimiter here, and so is the newline from the base set.
    fdc::Delimiter(run.work_file, ",\\");
    EXPECT_TRUE(run.work_file.is_delimiter(','));
    EXPECT_TRUE(run.work_file.is_delimiter('\\'));
    EXPECT_TRUE(run.work_file.is_delimiter('\n'));
    EXPECT_FALSE(run.work_file.is_delimiter('a'));
    // An empty text resets the set to the base, so the earlier comma is dropped.
    fdc::Delimiter(run.work_file, "");
    EXPECT_FALSE(run.work_file.is_delimiter(','));
}

TEST_F(WorkfileTest, CopyFileReadsBytesAndAMissingFileEndsTheRun) {
    const std::string path = ::testing::TempDir() + "workfile_copy.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // With no final newline and a CRLF, this checks that a file read from disk gets the same
        // line handling as loaded text.
        std::fputs("one\r\ntwo\tx", f);
        std::fclose(f);
    }
    run.work_file.set_expand_tabs(true);
    fdc::CopyFile(run, path, std::string("input.txt"));
    EXPECT_EQ(fdc::lines_of(run.work_file), (Lines{"one\n", "two     x"}));
    // "one\n" is 4 bytes and "two" plus 5 blanks plus "x" is 9, so File_End is 13.
    EXPECT_EQ(var("File_End"), "13");
    std::remove(path.c_str());

    // With the file removed, the copy records an open error and ends the run by throwing.
    EXPECT_THROW(fdc::CopyFile(run, path), fdc::RunEnd);
    EXPECT_EQ(messages().back(), "Open_File_Error: Error occurred opening\n file = " + path + "\n");
    EXPECT_EQ(fdc::lines_of(run.work_file), (Lines{"one\n", "two     x"}));  // left as it was
}
