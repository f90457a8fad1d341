// Debugger texts and state: banner form, listings, reports, break points, the summary and
// the client payload.
#include <gtest/gtest.h>

#include "work_file_snapshot.hpp"
#include "text_lines_support.hpp"
#include "debugger/break_points.hpp"
#include "debugger/debugger.hpp"
#include "debugger/debugger_reports.hpp"
#include "debugger/rerun.hpp"
#include "embed/eval_guard.hpp"
#include "embed/shared_vars.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

class DebuggerTest : public testing_support::RunTest {
protected:
    // Each test starts its own run with ParseType::none, but shared error and variable state is
    // only cleared where a test does it itself.
    void SetUp() override { start(fdc::ParseType::none); }
};

// A reference into $main::_g_FdcVars is shown as a plain name, for example
// $main::_g_FdcVars{abc_1} becomes $abc_1. Text without such references passes through unchanged.
TEST_F(DebuggerTest, BannerShowsTableReferencesAsNames) {
    EXPECT_EQ(banner_line("y = $main::_g_FdcVars{x} + $main::_g_FdcVars{abc_1}"), "y = $x + $abc_1");
    EXPECT_EQ(banner_line("x = 1"), "x = 1");
}

// An id keeps only what follows its last hyphen: "my-sub-12" gives "12", and a plain number is
// returned as it is.
TEST_F(DebuggerTest, LineNumberOfAnId) {
    EXPECT_EQ(debug_line_number("12"), "12");
    EXPECT_EQ(debug_line_number("mysub-3"), "3");
    EXPECT_EQ(debug_line_number("my-sub-12"), "12");
    EXPECT_EQ(debug_line_number("0"), "0");
}

// All cases share one debugger, so their order matters: the second "3" is refused only because the
// first one set it.
TEST_F(DebuggerTest, BreakPointAnswersInTheirOrder) {
    // Four prepared lines are the upper bound that "5" exceeds.
    run.fdc_lines.prepared = {"a\n", "b\n", "c\n", "d\n"};
    struct Case { const char* arg; const char* text; bool error; };
    // "5 ", "0" and "x" are all refused as non-integers. "03" is accepted beside "3", and both
    // later appear in the listing.
    const Case cases[] = {
        {"", "break command must specify line number", true},
        {"5 ", "break point must be an integer (5 )", true},
        {"0", "break point must be an integer (0)", true},
        {"x", "break point must be an integer (x)", true},
        {"3", " set break point at line 3", false},
        {"3", "break point already exists at line 3", true},
        {"5", "break point cannot be greater than 4,\n which is number of FDC that currently exist", true},
        {"03", " set break point at line 03", false},
    };
    for (const Case& c : cases) {
        auto answer = set_break_point(run, std::string(c.arg), false);
        ASSERT_TRUE(answer) << c.arg;
        EXPECT_EQ(answer->text, c.text);
        EXPECT_EQ(answer->error, c.error) << c.arg;
    }
    EXPECT_TRUE(break_point_at(run.debugger, "03"));
    // A missing argument gives the same refusal as an empty one.
    EXPECT_EQ(set_break_point(run, std::nullopt, false)->text, "break command must specify line number");
    // Each line number is right-aligned to width six, and "03" is listed before "3".
    EXPECT_EQ(show_break_points(run.debugger, false).text,
              "List of Currently Defined Break Points:\n line    03\n line     3\n");
    // Deleting a line that has no break point gives no answer at all.
    EXPECT_FALSE(delete_break_point(run.debugger, std::string("7"), false));
    EXPECT_EQ(delete_break_point(run.debugger, std::string("3"), false)->text, " deleted break point at line 3");
    // " all " with blanks around it still deletes every point, so the next "all" finds none.
    EXPECT_EQ(delete_break_point(run.debugger, std::string(" all "), false)->text,
              " all break points have been deleted");
    EXPECT_EQ(delete_break_point(run.debugger, std::string("all"), false)->text, "no break points exist");
    EXPECT_TRUE(show_break_points(run.debugger, false).error);
    // With true as the last argument, listing, deleting and setting each answer with two ERROR
    // lines. Only the listing ends with a newline.
    EXPECT_EQ(show_break_points(run.debugger, true).text,
              "ERROR: no break points are defined\nERROR: after debug session has completed.\n");
    EXPECT_EQ(delete_break_point(run.debugger, std::string("1"), true)->text,
              "ERROR: no break points are defined\nERROR: after debug session has completed.");
    EXPECT_EQ(set_break_point(run, std::string("1"), true)->text,
              "ERROR: no break points can be set\nERROR: after debug session has completed.");
}

TEST_F(DebuggerTest, ListingShowsCustomBlockAsOneEntry) {
    // "custom {" up to its matching "}", with the nested if block inside, is one entry shown as
    // "custom ...". The following line is therefore numbered 3.
    run.fdc_lines.prepared = {"x = 1\n", "custom {\n", "if (1) {\n", "print 1;\n", "}\n", "}\n", "y = 2\n"};
    EXPECT_EQ(fdc_listing(run.fdc_lines), "    1. x = 1\n    2. custom ...\n    3. y = 2\n");
}

TEST_F(DebuggerTest, ErrorAndInfoReports) {
    // The flags decide whether the heading is printed. With nothing pushed, the report is " No
    // Errors exist".
    EXPECT_EQ(ShowErrors(run.client_link, true, true), "List of Syntax/Parsing Errors found so far:\n No Errors exist");
    EXPECT_EQ(ShowErrors(run.client_link, false, false), " No Errors exist");
    // Pushed errors are listed in the order pushed, followed by a count line.
    shared::error_push("one\n");
    shared::error_push("two\n");
    EXPECT_EQ(ShowErrors(run.client_link, false), "one\ntwo\n 2 Errors found");
    fdc::set_lines(run.work_file, {"ab\n", "cd\n"});
    run.work_file.set_cursor_line(3);
    const std::string info = ShowInfo(run, "T:");
    EXPECT_TRUE(info.starts_with("T:\n Current Position ="));
    EXPECT_TRUE(info.ends_with(" Current Line Number =3\n Current Line =")) << info;
}

TEST_F(DebuggerTest, VariableListingLeavesOutInternalNames) {
    shared::vars_clear();
    SVSet(run, "b", Value::integer(2));
    SVSet(run, "a", Value::text("x y"));
    // Names starting with _g_ or with two underscores are left out, and the rest are listed by
    // name, a before b, even though b was set first.
    SVSet(run, "_g_Insert_", Value::integer(1));
    SVSet(run, "__LoopIterator__1", Value::integer(1));
    EXPECT_EQ(variable_listing(run), "All FDC Variables Defined:\n a = x y\n b = 2\n");
}

// With nothing collected, only the V: record of Current_Position is added, written as line.column,
// "1.0" here.
TEST_F(DebuggerTest, SessionSummaryOfCollectedRecords) {
    run.work_file.set_cursor_line(1);
    run.work_file.set_cursor_column(0);
    EXPECT_EQ(with_session_summary(run, "Finished processing all FDC\n"),
              "Finished processing all FDC\nV: {NONE Current_Position 1.0} \n");
    // Three affects are pushed, so N: reads 3. The duplicate is written once, and the third loses
    // its leading " ,\t". Collected values follow the position record as V: {key value}.
    run.debugger.collected_values["c2 x"] = "5";
    run.debugger.collected_affects.push_back("A: {c1 3 10 0 {0} 0 0} \n");
    run.debugger.collected_affects.push_back("A: {c1 3 10 0 {0} 0 0} \n");
    run.debugger.collected_affects.push_back(" ,\tA: {c1 4 12 0 {0} 0 0} \n");
    EXPECT_EQ(with_session_summary(run, "Finished processing all FDC\n"),
              "Finished processing all FDC\nN: 3 \nA: {c1 3 10 0 {0} 0 0} \nA: {c1 4 12 0 {0} 0 0} \n"
              "V: {NONE Current_Position 1.0} \nV: {c2 x 5} \n");
}

TEST_F(DebuggerTest, PayloadGivesRawLinesAndClientData) {
    // Block markers turn back into braces: the "} else {" line takes the else group's c6, and a
    // closing "}" takes c8. The comment and preferences groups give no line, and the empty group
    // {c11} stays raw as "{c11". As captured, "a[3]" records "NONE" and "{c11" an empty datum.
    take_client_payload(run,
                        "{c3 if ($x > 1) _g_StartBlock}{c4 y = 2}{c5 _g_EndBlock}{c6 else _g_StartBlock}"
                        "{c7 y = 3}{c8 _g_EndBlock}{c9 a[3]}{c10 preferences noreturn}{c11}{c13 # note}",
                        false);
    const std::vector<std::string> lines{"if ($x > 1) {", "y = 2", "} else {", "y = 3", "}", "a[3]", "{c11"};
    EXPECT_EQ(strings_of(run.fdc_lines.as_read), lines);
    const std::vector<std::optional<std::string>> data{"c3", "c4", "c6", "c7", "c8", "NONE", ""};
    EXPECT_EQ(run.fdc_lines.client_data, data);
    // When the append flag is false, the payload leaves conditions_end_run set and append mode
    // off.
    EXPECT_TRUE(run.options.conditions_end_run);
    EXPECT_FALSE(run.debugger.append_mode);
}

TEST_F(DebuggerTest, AppendedPayloadMarksExistingLines) {
    run.fdc_lines.as_read = {"x = 1\n", "y = 2\n"};
    // The short client-data list is replaced: each existing line is marked "NONE", and then the
    // new group's c12 is added.
    run.fdc_lines.client_data = {std::nullopt};
    take_client_payload(run, "{c12 y = 7}", true);
    const std::vector<std::optional<std::string>> data{"NONE", "NONE", "c12"};
    EXPECT_EQ(run.fdc_lines.client_data, data);
    EXPECT_EQ(run.fdc_lines.as_read.back(), "y = 7");
    EXPECT_TRUE(run.debugger.append_mode);
}

TEST_F(DebuggerTest, NewTypeAndFiles) {
    run.options.fdc_file = "keep.fdc";
    // The word returned follows the first field, as captured: 3 gives TYPE-CHANGE, 1 gives
    // REPLAY-MODE and 2 gives APPEND. "{}" in the fourth field leaves no template. The FDC file is
    // never touched.
    EXPECT_EQ(take_new_type(run, {"3", "output", "out.txt", "{}", "nv.out", "", ""}), "TYPE-CHANGE");
    EXPECT_EQ(run.options.parse_type, fdc::ParseType::output);
    EXPECT_EQ(run.options.input_output_file, "out.txt");
    EXPECT_EQ(run.options.name_value_file, "nv.out");
    EXPECT_FALSE(run.options.template_file);
    EXPECT_EQ(run.options.io_name_value_file, "");
    EXPECT_EQ(run.options.fdc_file, "keep.fdc");
    // For input, the third field goes to the name-value file and the fifth to the input/output
    // file, the reverse of output.
    EXPECT_EQ(take_new_type(run, {"1", "input", "in.nv", "{}", "in.dat", "", "{}"}), "REPLAY-MODE");
    EXPECT_EQ(run.options.parse_type, fdc::ParseType::input);
    EXPECT_EQ(run.options.name_value_file, "in.nv");
    EXPECT_EQ(run.options.input_output_file, "in.dat");
    EXPECT_EQ(take_new_type(run, {"2", "input", "a", "t", "b", "", "x.nv"}), "APPEND");
    EXPECT_EQ(run.options.template_file, "t");
    EXPECT_EQ(run.options.io_name_value_file, "x.nv");
}

}  // namespace
}  // namespace fdc

namespace fdc {
namespace {

// Standard output of the interpreter captured into a Perl scalar while `f` runs.
template <typename F>
std::string captured_stdout(F f) {
    // STDOUT is duplicated into $fdc_saved_out and then reopened onto the in-memory scalar
    // $fdc_out, so that the interpreter's prints collect there.
    eval_text("open(our $fdc_saved_out, '>&', \\*STDOUT); close STDOUT; our $fdc_out = ''; "
              "open(STDOUT, '>', \\$fdc_out); 1;");
    f();
    // Closing the in-memory STDOUT completes $fdc_out before the saved handle is restored. The
    // evaluated text's last value is the captured string.
    Value out = eval_text("close STDOUT; open(STDOUT, '>&', $fdc_saved_out); $fdc_out");
    return out.str();
}

TEST_F(DebuggerTest, BannerAndStepping) {
    // Nine lines keep ids up to 8 within the script.
    run.fdc_lines.prepared = text_lines(std::vector<std::string>(9, "x = 1\n"));
    run.debugger.stepping = false;
    run.debugger.break_points["3"] = 1;
    bool end = true;
    std::string out = captured_stdout([&] { end = ShowStartPrintMsg(run, "y = $main::_g_FdcVars{x}", "", "3", "3"); });
    EXPECT_FALSE(end);
    EXPECT_EQ(out, "Next FDC to Process (line #3) =<y = $x>\n");
    EXPECT_TRUE(run.debugger.stepping);

    // After a next_show step a lone "{" runs on: a break point takes the next line.
    run.debugger.showing_changes = true;
    // A lone "{" after a next_show step clears stepping and showing_changes and sets a break point
    // at the next line, 8.
    out = captured_stdout([&] { ShowStartPrintMsg(run, "{", "{\n", "7", "7"); });
    EXPECT_FALSE(run.debugger.stepping);
    EXPECT_FALSE(run.debugger.showing_changes);
    EXPECT_TRUE(break_point_at(run.debugger, "8"));

    // Go-to-end ignores break points.
    run.debugger.running_to_end = true;
    // The break point at 8 set just above does not turn stepping on.
    captured_stdout([&] { ShowStartPrintMsg(run, "x = 1", "x = 1\n", "8", "8"); });
    EXPECT_FALSE(run.debugger.stepping);

    run.debugger.replaying_client = true;
    // While replaying, id "0" ends the session: true is returned, the finish line and error report
    // are printed, and replaying_client is cleared.
    out = captured_stdout([&] { end = ShowStartPrintMsg(run, "", "", "0", "0"); });
    EXPECT_TRUE(end);
    EXPECT_EQ(out, "Finished processing all FDC\n No Errors exist\n");
    EXPECT_FALSE(run.debugger.replaying_client);
}

TEST_F(DebuggerTest, GeneratedCommandsOfAnAutomaticRun) {
    run.debugger.replaying_client = true;
    run.fdc_lines.client_data = {std::string("NONE"), std::string("c1"), std::nullopt, std::string("c3")};
    // Id n reads client datum n-1: "2" gives c1. A null datum ("3") or an id past the list ("9")
    // gives a bare "next_show ".
    EXPECT_EQ(FindDebugCmd(run, "2", ""), "next_show c1");
    EXPECT_EQ(FindDebugCmd(run, "3", ""), "next_show ");
    EXPECT_EQ(FindDebugCmd(run, "9", ""), "next_show ");
    run.debugger.append_mode = true;
    // In append mode id 2 gives a bare step despite its c1 and keeps the mode. Id 4 gives c3 and
    // clears append mode.
    EXPECT_EQ(FindDebugCmd(run, "2", ""), "next_show ");
    EXPECT_TRUE(run.debugger.append_mode);
    EXPECT_EQ(FindDebugCmd(run, "4", ""), "next_show c3");
    EXPECT_FALSE(run.debugger.append_mode);
}

}  // namespace
}  // namespace fdc
