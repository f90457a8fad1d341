// Status codes: message texts, status variables, what is recorded and when the run ends.
#include <gtest/gtest.h>

#include "app/program.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

// Each test starts its run with no parse type, so the only status variables and outcome entries it
// sees are the ones the test itself sets.
class StatusTest : public testing_support::RunTest {
protected:
    void SetUp() override { start(fdc::ParseType::none); }  // no working file: position variables are not rebuilt
};

TEST_F(StatusTest, MessageTexts) {
    // Each case gives a code, up to three message arguments and the expected text; a null text
    // marks a code left out of the text comparison.
    struct Case { int code; const char* a2; const char* a3; const char* a4; const char* text; };
    const Case cases[] = {
        {130, "x", "", "", "Undefined_Variable: $x\n"},
        {130, "$x\n", "", "", "Undefined_Variable: $x\n"},
        {131, "2", "abc", "", "Match_Fail:\n Find failed to locate 2 occurrence(s) of\n string=\"abc\"\n"},
        {132, " 1.5x ", "%f", "", "Format_Mismatch:\n string=\"1.5x\",\n format=%f\n"},
        {195, "Bi-Directional parse requires two different NameValue filenames.", "", "",
         "File_Creation_Failure\nBi-Directional parse requires two different NameValue filenames.\n"},
        {198, "oops", "", "", "Syntax_Error: \noops\n"},
        {205, "a.nv", "", "", "Open_File_Error: Error occurred opening\n file = a.nv\n"},
        {210, "a", "2", "1",
         "Unbalanced_Array_Brackets:\n Must have same number of left and right brackets\n when defining, "
         "initializing, or using arrays\n array = a,\n number of left brackets = 2,  number of right brackets = 1\n"},
        {216, "", "", "", nullptr},
        {218, "a", "3", "4",
         "Array_Bound_Exceeded\n Exceeded the bounds of array 'a'\n which was defined as having a dimension of 3\n "
         "but you tried to access element 4\n"},
        {150, "", "", "", "PGM_ERROR: Invalid error number=150\n"},
        {7, "", "", "", "PGM_ERROR: Invalid error number=7\n"},
    };
    for (const Case& c : cases) {
        if (!c.text) continue;
        // The code is streamed into the failure output, so a mismatch names its case.
        EXPECT_EQ(ReturnSet(run, c.code, c.a2, c.a3, c.a4), c.text) << c.code;
    }
    // The usage text is long, so only its start and end are pinned; rfind with position 0 returns
    // 0 only when the text begins with the prefix.
    std::string usage = ReturnSet(run, 202, "-x");
    EXPECT_EQ(usage.rfind("Unknown_Command_Line_Arguments:\n Unrecognized command line argument=-x\n\n USAGE:\n"
                          " -d turns on debug mode\n -s perform only syntax checking\n", 0), 0u);
    EXPECT_TRUE(usage.ends_with(" <fdc_file> file that contains FDC commands\n <in_or_out_file> either input or "
                                "output file\n"));
}

TEST_F(StatusTest, StatusVariablesAndRecording) {
    // Code 196 goes both into End_of_File as "196" and into the recorded exit statuses.
    ReturnSet(run, 196, "moveto");
    EXPECT_EQ(SVGetText(run, "End_of_File"), "196");
    EXPECT_EQ(run.outcome.exit_statuses, (std::vector<int>{196}));

    // The status is named through a variable: "$Match_Fail" still maps to code 131, although the
    // table holds 5.
    shared::var_set("Match_Fail", Value::integer(5));
    ReturnSet(run, "$Match_Fail");
    EXPECT_EQ(SVGetText(run, "Match_Fail"), "131");
    EXPECT_EQ(run.outcome.exit_statuses.back(), 131);

    // Under -noreturn, 129 leaves no record while 205 does; Execute_Failure staying "0" shows that
    // setting one status leaves the others alone.
    run.options.conditions_end_run = false;
    run.outcome.exit_statuses.clear();
    ReturnSet(run, 129, "x");
    EXPECT_TRUE(run.outcome.exit_statuses.empty()) << "codes up to 132 are not recorded under -noreturn";
    ReturnSet(run, 205, "x");
    EXPECT_EQ(run.outcome.exit_statuses, (std::vector<int>{205}));
    EXPECT_EQ(SVGetText(run, "Execute_Failure"), "0");
}

TEST_F(StatusTest, ReturnCommandEndsTheRunWithoutItsMessage) {
    // After ReturnCalled, the next ReturnSet ends the run with its argument as the status;
    // error_count staying 0 shows that no message is recorded, even for 150, which the message
    // table treats as invalid.
    ReturnCalled(run.outcome);
    EXPECT_EQ(end_status([&] { ReturnSet(run, "150"); }), 150);
    EXPECT_EQ(shared::error_count(), 0u);
}

TEST_F(StatusTest, ReturnFatalStopModes) {
    // Conditions end the run: the message is recorded, the code is the exit status.
    EXPECT_EQ(end_status([&] { ReturnFatal(run, kStopIfNoReturn, 131, "1", "abc"); }), 131);
    // Exactly one message is recorded, the one for code 131.
    EXPECT_EQ(shared::error_count(), 1u);
}

TEST_F(StatusTest, NoReturnLetsSmallCodesPassSilently) {
    run.options.conditions_end_run = false;
    // Under -noreturn, 131 only sets Match_Fail, while 213 (above 132) is recorded both as a
    // message and as an exit status.
    ReturnFatal(run, kStopIfNoReturn, 131, "1", "abc");
    EXPECT_EQ(SVGetText(run, "Match_Fail"), "131");
    EXPECT_EQ(shared::error_count(), 0u);
    EXPECT_TRUE(run.outcome.exit_statuses.empty());
    ReturnFatal(run, kStopIfNoReturn, 213, "1", "2", "3");
    EXPECT_EQ(shared::error_count(), 1u);
    EXPECT_EQ(run.outcome.exit_statuses, (std::vector<int>{213}));
}

TEST_F(StatusTest, RunEndingOnAFailureNeverExitsZero) {
    run.options.conditions_end_run = false;
    // kStopAlways ends the run even under -noreturn, and the end status is the failure code rather
    // than zero.
    EXPECT_EQ(end_status([&] { ReturnFatal(run, kStopAlways, 131, "1", "x"); }), 131);
}

TEST_F(StatusTest, OpenFailedForcedEndsWithOneAndNoMessageOutput) {
    EXPECT_EQ(end_status([&] { OpenFailed(run, "x.nv", true); }), 1);
    // A separate run is connected for the unforced case, so its end status comes from its own
    // options: with no parse type, the unforced failure ends with 205 instead of 1.
    fdc::Run other;
    connect_run(other);
    other.options.parse_type = fdc::ParseType::none;
    EXPECT_EQ(end_status([&] { OpenFailed(other, "x.fdc", false); }), 205);
}

TEST_F(StatusTest, EndDuringEndDoesNotRecurse) {
    static fdc::Run* self = nullptr;
    self = &run;
    // The result writer runs while the run is ending; it records a 130 message and asks for a
    // forced end, and the whole end must still finish once with 130.
    run.result_writers.CreateAllFiles = [](fdc::Run& r, int) {
        record_message(ReturnSet(r, 130, "gone"));
        Output(r, kEndForced);
    };
    EXPECT_EQ(end_status([&] { Output(run, kEndNormal); }), 130);
    (void)self;
}

// Under a client every pass of the run loop ends in the debugger's "reset stack": the end
// of the next pass must hand over to the debugger again.
TEST_F(StatusTest, EachDebugModeEndHandsOverToTheDebugger) {
    // Swaps Debugger for a stub that counts its calls, keeping the original so that the last line
    // can put it back.
    eval_text("our $fdc_saved_debugger = \\&Debugger; our $fdc_debugger_calls = 0;"
              "{ no warnings; *Debugger = sub { $fdc_debugger_calls++; 1 }; } 1");
    run.options.debug_mode = true;
    run.options.syntax_only = true;  // no result files
    for (int pass = 1; pass <= 2; ++pass) {
        bool reset = false;
        // Each pass must leave through ResetStack instead of returning; catching it per pass lets
        // the second pass show that the handover happens again.
        try {
            Output(run, kEndNormal);
        } catch (const ResetStack&) {
            reset = true;
        }
        EXPECT_TRUE(reset) << "pass " << pass;
    }
    // Two passes must give exactly two debugger calls.
    EXPECT_EQ(eval_text("$fdc_debugger_calls").str(), "2");
    eval_text("{ no warnings; *Debugger = $fdc_saved_debugger; } 1");
}

}  // namespace
}  // namespace fdc
