// Change reports: the affect, value and print records, range designators, byte ranges, value
// conversion, collecting during an automatic run, the message forms and the trace lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "debugger/change_report.hpp"
#include "embed/eval_guard.hpp"
#include "results/status.hpp"
#include "run/client_channel.hpp"
#include "workfile_fixture.hpp"

namespace fdc {
namespace {

// What the system prints on Perl's STDOUT while `body` runs.
template <typename F>
std::string printed(F body) {
    eval_text("our $_t_out = ''; open(our $_t_saved, '>&', \\*STDOUT) or die; close STDOUT;"
              "open(STDOUT, '>', \\$_t_out) or die; 1");
    struct Restore {
        ~Restore() { eval_text("close STDOUT; open(STDOUT, '>&', $_t_saved) or die; 1"); }
    } restore;
    body();
    return eval_text("$_t_out").str();
}

class ChangeReportTest : public WorkfileTest {
protected:
    void SetUp() override {
        WorkfileTest::SetUp();
        // Ten bytes a line with the newline: line 3 column 4 is position 25.
        load("012345678\nabcdefghi\nABCDEFGHI\nklmnopqrs\nKLMNOPQRS\n");
        cursor(3, 4);
    }
    std::string report(const std::optional<std::string>& value, const std::optional<std::string>& start = {},
                       const std::optional<std::string>& end = {}, const std::optional<std::string>& added = {}) {
        return printed([&] { acted = ShowDebugData(run, value, start, end, added); });
    }
    int acted = -1;
};

TEST_F(ChangeReportTest, SilentWithoutClientOrNextShowOrDuringAppend) {
    run.debugger.line_client_token = "m1";
    EXPECT_EQ(report("x 5", "4", "4"), "");
    EXPECT_EQ(acted, 0);
    run.client_link.connected = true;
    run.debugger.append_mode = true;
    EXPECT_EQ(report("x 5", "4", "4"), "");
    EXPECT_EQ(acted, 0);
}

// Commands skip building a report's texts when the reports are not listening: that must be
// exactly when a report would do nothing. A connected client here is replaying, so the
// records are collected rather than sent.
TEST_F(ChangeReportTest, ListeningExactlyWhenAReportActs) {
    run.debugger.line_client_token = "m1";
    run.debugger.replaying_client = true;
    for (int state = 0; state < 8; ++state) {
        run.client_link.connected = state & 1;
        run.debugger.showing_changes = state & 2;
        run.debugger.append_mode = state & 4;
        const bool listening = change_reports_listening(run);
        report("x 5", "4", "4");
        EXPECT_EQ(listening, acted == 1) << "state " << state;
    }
    run.client_link.connected = false;
    run.debugger.append_mode = false;
    run.debugger.showing_changes = true;
    ChangeReports* reports = run.change_reports;
    run.change_reports = nullptr;
    EXPECT_FALSE(change_reports_listening(run)) << "a run without reports";
    run.change_reports = reports;
}

TEST_F(ChangeReportTest, AffectRecordsOfColumnsLinesAndNewlines) {
    run.debugger.showing_changes = true;
    run.debugger.line_client_token = "m1";
    struct Case {
        std::optional<std::string> start, end, added;
        const char* record;
    };
    const Case cases[] = {
        {"4", "4", std::nullopt, "A: {m1 3 25 4 {0} 4 4} \n"},
        {"4", std::nullopt, "9", "A: {m1 3 25 4 {0} 4} \n"},   // added only with an end
        {"2", "7", "-3", "A: {m1 3 25 4 {0} 2 7 -3} \n"},
        {"LINE/2", "LINE/4", std::nullopt, "A: {m1 3 25 4 {0} LINE/2 LINE/4} \n"},
        {"NL/3", "NL/3", std::nullopt, "A: {m1 3 25 4 {0} NL/3 NL/3} \n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report(std::nullopt, c.start, c.end, c.added), c.record) << c.record;
        EXPECT_EQ(acted, 1);
    }
    run.outcome.exit_statuses = {131, 196};
    EXPECT_EQ(report(std::nullopt, "4", "4"), "A: {m1 3 25 4 { 131 196} 4 4} \n");
}

TEST_F(ChangeReportTest, ConditionSendsItsNegatedCodeBeforeRecordingIt) {
    run.debugger.showing_changes = true;
    run.debugger.line_client_token = "f1";
    run.options.conditions_end_run = false;
    EXPECT_EQ(printed([&] { ReturnFatal(run, kStopIfNoReturn, 131, "1", "abc"); }),
              "A: {f1 3 25 4 {0} -131 -131} \n");
}

TEST_F(ChangeReportTest, ValueAndPrintRecords) {
    run.debugger.showing_changes = true;
    run.debugger.line_client_token = "c1";
    EXPECT_EQ(report("x 5"), "V: {c1 x 5} \n");
    EXPECT_EQ(report("x 5", "4", "4"), "A: {c1 3 25 4 {0} 4 4} \nV: {c1 x 5} \n");
    // A number-like name gives no value record.
    EXPECT_EQ(report("e 5"), "");
    EXPECT_EQ(acted, 1);
    for (std::optional<std::string> none : {std::optional<std::string>{}, std::optional<std::string>{""},
                                            std::optional<std::string>{"NONE"}}) {
        run.debugger.line_client_token = none;
        EXPECT_EQ(report("x 5", "4", "4"), "P: {x 5} \n");
        EXPECT_EQ(report("e 5"), "P: {e 5} \n");
        EXPECT_EQ(report(std::nullopt, "4", "4"), "");
    }
}

TEST_F(ChangeReportTest, ValueConversion) {
    shared::var_set("i", Value::integer(1));
    const std::pair<const char*, const char*> cases[] = {
        {"s a b", "s {a b}"},
        {"s {a}", "s \"\\{a\\}\""},
        {"s a\nb", "s a<NewLine>b"},
        {"s a\tb", "s {a\tb}"},
        {"s \"q\" {x} $y", "s \"\\\"q\\\" \\{x\\} \\$y\""},
        {"$main::_g_FdcVars{x} 5", "x 5"},
        {"main::_g_FdcVars{x} 5", "x 5"},
        {"a[$i][2] 7", "a[1][2] 7"},
        {"a[i][2] 7", "a[1][2] 7"},
        {"$main::_g_FdcVars{a}[$main::_g_FdcVars{i}] 3", "a[1] 3"},
        {"plain", "plain"},
        {"x 5", "x 5"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ConvertDebugValueData(run, in), out) << in;
}

TEST_F(ChangeReportTest, ByteRangesBecomeOneRecordPerLine) {
    run.debugger.line_client_token = "d";
    cursor(2, 0);
    // Within line 1.
    EXPECT_EQ(ConvertFromBytes(run, "BYTE/3", "BYTE/5", "0"), "A: {d 1 1 5 {0} 3 5 -2} \n");
    // From inside line 2 to inside line 4; the position is read with each line current.
    EXPECT_EQ(ConvertFromBytes(run, "BYTE/15", "BYTE/37", "0"),
              "A: {d 2 11 10 {0} 5 10 -5} \n"
              "A: {d 3 21 10 {0} LINE/3 LINE/3 -10} \n"
              "A: {d 4 31 7 {0} 0 7 -7} \n");
    EXPECT_EQ(run.work_file.cursor_line(), 2);
    // A byte past the end of the file stands for the line after the last one.
    EXPECT_EQ(ConvertFromBytes(run, "BYTE/45", "BYTE/99", " 131"),
              "A: {d 5 41 10 { 131} 5 10 -5} \nA: {d 6 50 0 { 131} LINE/6 LINE/6 0} \n");
    // A start after the end gives nothing; a column start with a byte end uses the current line.
    EXPECT_EQ(ConvertFromBytes(run, "BYTE/30", "BYTE/5", "0"), "");
    EXPECT_EQ(ConvertFromBytes(run, "3", "BYTE/25", "0"), "A: {d 2 11 10 {0} 3 10 -7} \nA: {d 3 21 5 {0} 0 5 -5} \n");
    // The hook takes this road when either end is a byte designator.
    run.debugger.showing_changes = true;
    EXPECT_EQ(report("x 5", "BYTE/3", "BYTE/5"), "A: {d 1 1 5 {0} 3 5 -2} \nV: {d x 5} \n");
}

TEST_F(ChangeReportTest, ClientFramesOneMessagePerCall) {
    run.client_link.connected = true;
    run.debugger.line_client_token = "m1";
    EXPECT_EQ(report("x 5", "4", "4"), "A: {m1 3 25 4 {0} 4 4} \x07V: {m1 x 5} \x07\x01@EOD\n");
    EXPECT_EQ(report(std::nullopt), "");
    EXPECT_EQ(acted, 1);
}

TEST_F(ChangeReportTest, AutomaticRunCollectsInsteadOfSending) {
    run.client_link.connected = true;
    run.debugger.replaying_client = true;
    run.debugger.line_client_token = "c2";
    EXPECT_EQ(report("x 5", "4", "4"), "");
    EXPECT_EQ(report("s a b"), "");
    EXPECT_EQ(report("lone"), "");
    run.debugger.line_client_token = "move_12 ";
    EXPECT_EQ(report("y 7", "1", "1"), "");
    ASSERT_EQ(run.debugger.collected_affects.size(), 2u);
    EXPECT_FALSE(run.debugger.collected_affects[0]);
    EXPECT_EQ(run.debugger.collected_affects[1], "A: {c2 3 25 4 {0} 4 4} \n");
    const std::map<std::string, std::string> values{
        {"c2 x", "5"}, {"c2 s", "{a b}"}, {"c2 lone", ""}, {"move_12  y", "7"}};
    EXPECT_EQ(run.debugger.collected_values, values);
}

TEST(ClientMessageForms, FramedAndErrorChannelLines) {
    EXPECT_EQ(framed_message("Next FDC\nline"), "Next FDC\x07line\x01@EOD\n");
    EXPECT_EQ(framed_message(""), "\x01@EOD\n");
    EXPECT_EQ(error_channel_line("Match_Fail:\n x\n"), "Match_Fail:\x07 x\x07\n");
    EXPECT_EQ(error_channel_line(""), "\n");
}

TEST(ClientTraceLines, LogWhileConnectedStandardOutputOtherwise) {
    EXPECT_EQ(trace_log_line(1700000000, "QEL: x"), "time=1700000000, QEL: x");
    fdc::Run run;
    EXPECT_EQ(printed([&] { DebugPrint(run.client_link, "DBG: FindDebugCmd=n"); }), "DBG: FindDebugCmd=n\n");

    const auto dir = std::filesystem::temp_directory_path() / ("fdc-trace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    run.client_link.connected = true;
    const long long before = std::time(nullptr);
    std::string out = printed([&] {
        DebugPrint(run.client_link, "one");
        DebugPrint(run.client_link, "two");
    });
    const long long after = std::time(nullptr);
    std::filesystem::current_path(here);
    EXPECT_EQ(out, "");
    std::ifstream log(dir / "qel_dbg.log");
    std::string line;
    for (const char* text : {"one", "two"}) {
        ASSERT_TRUE(std::getline(log, line));
        long long seconds = 0;
        char rest[16] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "time=%lld, %15s", &seconds, rest), 2) << line;
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, after);
        EXPECT_EQ(line, trace_log_line(seconds, text));
    }
    std::filesystem::remove_all(dir);
}

// A log name planted as a link is never followed: the line is lost, the other file kept.
TEST(ClientTraceLines, ALinkAtTheLogNameIsNotFollowed) {
    const auto dir = std::filesystem::temp_directory_path() / ("fdc-trace-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "victim") << "precious\n"; }
    std::filesystem::create_symlink(dir / "victim", dir / "qel_dbg.log");
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fdc::Run run;
    run.client_link.connected = true;
    EXPECT_EQ(printed([&] { DebugPrint(run.client_link, "one"); }), "");
    std::filesystem::current_path(here);
    std::ifstream victim(dir / "victim");
    std::string text((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "precious\n");
    std::filesystem::remove_all(dir);
}

// Nor is a log name that is a second name of another file written through: the file keeps
// what it held. The log's own file, with one name, still takes the lines.
TEST(ClientTraceLines, AHardLinkAtTheLogNameIsNotWrittenThrough) {
    const auto dir = std::filesystem::temp_directory_path() / ("fdc-trace-hard-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "victim") << "precious\n"; }
    std::filesystem::create_hard_link(dir / "victim", dir / "qel_dbg.log");
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fdc::Run run;
    run.client_link.connected = true;
    DebugPrint(run.client_link, "one");
    std::filesystem::remove("qel_dbg.log");
    DebugPrint(run.client_link, "two");
    std::filesystem::current_path(here);
    auto text_of = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(text_of(dir / "victim"), "precious\n");
    EXPECT_NE(text_of(dir / "qel_dbg.log").find(", two\n"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// What another user, or anyone, planted at the log name is never written to and never waited
// for: a FIFO (with a reader, which would take the lines, and without, where a blocking open
// would hang), and a regular file that another user owns.
TEST(ClientTraceLines, OnlyARegularFileOfThisUserTakesTheLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("fdc-trace-planted-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fdc::Run run;
    run.client_link.connected = true;

    ASSERT_EQ(::mkfifo("qel_dbg.log", 0666), 0);
    DebugPrint(run.client_link, "no reader");  // returns at once
    const int reader = ::open("qel_dbg.log", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    DebugPrint(run.client_link, "with a reader");
    char buffer[64];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
    std::filesystem::remove("qel_dbg.log");

    if (::geteuid() == 0) {
        { std::ofstream("qel_dbg.log") << "theirs\n"; }
        constexpr uid_t kOtherUser = 54321;  // a bare number: no such user needs to exist
        ASSERT_EQ(::chown("qel_dbg.log", kOtherUser, kOtherUser), 0);
        DebugPrint(run.client_link, "one");
        std::ifstream log("qel_dbg.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "theirs\n");
    }
    std::filesystem::current_path(here);
    std::filesystem::remove_all(dir);
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make (chown)";
}

TEST(ClientTraceLines, SwitchesCountWhenPresentEvenEmpty) {
    ::unsetenv("ORV_QZ_SOCKET_MSGS");
    EXPECT_FALSE(socket_msgs_traced());
    ::setenv("ORV_QZ_SOCKET_MSGS", "", 1);
    EXPECT_TRUE(socket_msgs_traced());
    ::unsetenv("ORV_QZ_SOCKET_MSGS");
    ::setenv("ORV_QZ_NEXT_INFO", "0", 1);
    EXPECT_TRUE(next_info_traced());
    ::unsetenv("ORV_QZ_NEXT_INFO");
}

}  // namespace
}  // namespace fdc
