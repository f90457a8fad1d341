// The caps on what one input may ask: a request at a limit is served, one past it ends the
// run with its status at once; counts and columns added up never wrap past a check.
#include <gtest/gtest.h>

#include <string>

#include "replace/formatting.hpp"
#include "run/limits.hpp"
#include "search/read.hpp"
#include "variables/arrays.hpp"
#include "moves/moveto.hpp"

#include "run_fixture.hpp"

namespace fdc::testing_support {
namespace {

class LimitsTest : public RunTest {
protected:
    void SetUp() override {
        start(fdc::ParseType::input);
        write_no_result_files();
    }
    // The exit status when `f` ends the run (-1 when it returns); the next case may end it again.
    int ends(const std::function<void()>& f) {
        const int status = end_status(f);
        run.outcome.ending = false;
        return status;
    }
    static std::string n(long long value) { return std::to_string(value); }
};

TEST_F(LimitsTest, InputParseMovesPadUpToTheLimits) {
    load("a\n");
    EXPECT_EQ(ends([&] { movetoLine(run, n(2 + kMaxPadLines)); }), -1);
    EXPECT_EQ(run.work_file.total_lines(), 1 + kMaxPadLines);

    load("a\n");
    EXPECT_EQ(ends([&] { movetoLine(run, n(3 + kMaxPadLines)); }), 129);
    EXPECT_EQ(last_message(), "Invalid_Position:\n position=1\n line=1,\n FDC=moveto line " + n(3 + kMaxPadLines) +
                                  "\n A move may add at most " + n(kMaxPadLines) + " lines\n");
    EXPECT_EQ(run.work_file.total_lines(), 1);

    // The cap counts the blanks added past the line's end.
    load("a\n");
    EXPECT_EQ(ends([&] { movetoColumn(run, n(kMaxPadColumn + 1)); }), -1);
    EXPECT_EQ(run.work_file.line_copy(0).size(), static_cast<std::size_t>(kMaxPadColumn) + 2);

    load("a\n");
    EXPECT_EQ(ends([&] { movetoColumn(run, n(kMaxPadColumn + 2)); }), 129);
    EXPECT_EQ(run.work_file.line_copy(0), "a\n");
}

// A whole count of any size is a count: a move by one far past the file meets the limit that
// bounds it, the lines and blanks an input parse may add or the end of the file.
TEST_F(LimitsTest, MovesByAnyWholeCountMeetTheirLimit) {
    const std::string fdc = "Invalid_Position:\n position=1\n line=1,\n FDC=";
    struct Case {
        ParseType parse;
        std::function<void(fdc::Run&)> move;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {ParseType::input, [](fdc::Run& r) { movetoLine(r, "1e16"); }, 129,
         fdc + "moveto line 1e16\n A move may add at most " + n(kMaxPadLines) + " lines\n"},
        {ParseType::input, [](fdc::Run& r) { movetoLine(r, "+1e300"); }, 129,
         fdc + "moveto line +1e300\n A move may add at most " + n(kMaxPadLines) + " lines\n"},
        {ParseType::input, [](fdc::Run& r) { movetoColumn(r, "1e18"); }, 129,
         fdc + "moveto column 1e18\n A move may pad a line up to column " + n(kMaxPadColumn) + "\n"},
        {ParseType::input, [](fdc::Run& r) { movetoWord(r, "1e18"); }, 196,
         "End_of_File: was reached using moveto word 1e18\n"},
        {ParseType::output, [](fdc::Run& r) { movetoLine(r, "1e16"); }, 196,
         "End_of_File: was reached using moveto line 1e16\n"},
        {ParseType::output, [](fdc::Run& r) { movetoColumn(r, "+1e18"); }, 129, fdc + "moveto column +1e18\n"},
        {ParseType::output, [](fdc::Run& r) { movetoLine(r, "-1e300"); }, 200,
         "Beginning_Of_File_Error:\n Attempted to move backwards past beginning of file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        start(c.parse);
        load("a b\nc\n");
        EXPECT_EQ(ends([&] { c.move(run); }), c.status);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_EQ(run.work_file.total_lines(), 2);
        EXPECT_EQ(run.work_file.line_copy(0), "a b\n");
    }
}

TEST_F(LimitsTest, ArrayCellsUpToTheLimit) {
    EXPECT_EQ(ends([&] { ArrayDeclare(run, "fits", "[1000][1000]"); }), -1);
    EXPECT_EQ(ends([&] { ArrayDeclare(run, "wide", "[1000][1001]"); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \narray wide[1000][1001] would hold more than 1000000 cells\n");
    // A size below one still walks its level once; a fraction counts as a whole cell.
    EXPECT_EQ(ends([&] { ArrayDeclare(run, "flat", "[0][1000][1001]"); }), 198);
    EXPECT_EQ(ends([&] { ArrayDeclare(run, "part", "[1000][1000.5]"); }), 198);
    EXPECT_EQ(ends([&] { ArrayNV(run, "nv", " 1000 1000", "1 2"); }), -1);
    EXPECT_EQ(ends([&] { ArrayNV(run, "nv_wide", " 1e300 2", "1"); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nname/value array nv_wide { dim 1e300 2 } would hold more than 1000000 cells\n");
    // The sizes are walked as the fields between commas, not as the number Perl reads in
    // "1,1e8": the cap counts those fields.
    EXPECT_EQ(ends([&] { ArrayNV(run, "nv_commas", " 1,1e8 1", ""); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nname/value array nv_commas { dim 1,1e8 1 } would hold more than 1000000 cells\n");
    EXPECT_EQ(ends([&] { ArrayNV(run, "nv_commas", " 2 3,1e12", ""); }), 198);
    EXPECT_EQ(ends([&] { ArrayNV(run, "nv_commas", "1000,1000 1", "1"); }), -1);
    EXPECT_EQ(ends([&] { ArrayNV(run, "nv_commas", "1000,1001 1", "1"); }), 198);
}

TEST_F(LimitsTest, FormatOutputUpToTheLimit) {
    const std::string field = "%1$999999s";
    EXPECT_EQ(ends([&] { EXPECT_EQ(TelmarSprintf(run, field + field + field + field, "x").size(), 3999996u); }), -1);
    EXPECT_EQ(ends([&] { TelmarSprintf(run, field + field + field + field + field, "x"); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nformat " + field + field + field + field + field +
                                  "\n would give more than 4194304 bytes\n");
    // A long format is named by its first 60 bytes.
    const std::string many = field + field + field + field + field + field + field;
    EXPECT_EQ(ends([&] { TelmarSprintf(run, many, "x"); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nformat " + many.substr(0, 60) + "...\n would give more than 4194304 bytes\n");
    // The padding to an e or g width counts too, also where the width is a number of the
    // literal text after "%%", which the padding pattern takes for a conversion.
    for (const char* format : {"%%4194304e", "x%m1%%4194304g", "%%%%4194304.2E"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(ends([&] { EXPECT_EQ(TelmarSprintf(run, format, "x").size(), 4194304u); }), -1);
    }
    for (const char* format : {"%%4194305e", "x%m1%%1111111111g", "%%%%4194305.2E"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(ends([&] { TelmarSprintf(run, format, "x"); }), 198);
        EXPECT_EQ(last_message(), std::string("Syntax_Error: \nformat ") + format + "\n would give more than 4194304 bytes\n");
    }
}

TEST_F(LimitsTest, ColumnBlockReadsDoNotWrap) {
    start(fdc::ParseType::output);
    load("l1 a b\nl2 c d\nl3 e f\n", 2, 0);
    EXPECT_EQ(ends([&] { Read(run, "x at column 0 width 1 lines 9223372036854775807"); }), 196);
    EXPECT_EQ(ends([&] { Read(run, "x at column 0 width 1 lines 3"); }), 196);
    expect_cursor(2, 0);
    EXPECT_EQ(ends([&] { Read(run, "x at column 1 width 9223372036854775807 lines 1"); }), 129);
    expect_cursor(2, 0);
    // The furthest column a block may end on: nothing is there to read (212), but no wrap.
    EXPECT_EQ(ends([&] { Read(run, "x at column 4611686018427387903 width 1 lines 1"); }), 212);
    EXPECT_EQ(ends([&] { Read(run, "x at column 4611686018427387903 width 2 lines 1"); }), 129);
    EXPECT_EQ(ends([&] { Read(run, "x at column 3 width 2 lines 2"); }), -1);
    EXPECT_EQ(var("x"), "c  e ");
    expect_cursor(3, 5);
}

}  // namespace
}  // namespace fdc::testing_support
