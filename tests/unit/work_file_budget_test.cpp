// Every command that goes through the lines of a file read in windows lets go of them behind
// it: once it returned, at most the window of its last look is still held. Before the next
// command the FDC loop lets go of everything anyway; inside a block or a pass the windows of
// a command that held on to every line it met would add up past the budget.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "debugger/debugger_reports.hpp"
#include "edit/delete.hpp"
#include "functions/functions.hpp"
#include "replace/replace.hpp"
#include "run_fixture.hpp"
#include "search/find.hpp"
#include "search/read.hpp"
#include "work_file_snapshot.hpp"
#include "moves/moveto.hpp"

namespace fdc {
namespace {

class WindowBudgetTest : public testing_support::RunTest {
protected:
    void SetUp() override {
        start(ParseType::output);
        run.options.conditions_end_run = false;  // a failed search reports and goes on
    }
    // `text` read in windows of 16 bytes: each line of the tests' files has one of its own.
    void load_windows(const std::string& text, long long line, long long column) {
        ASSERT_TRUE(load_in_windows(run.work_file, text, 16));
        store_file_end(run);
        cursor(line, column);
    }
};

std::string rows(int count, const std::function<std::string(int)>& row) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += row(i);
    return text;
}

// "row 0001 alpha beta" lines, with an "X" on lines 2 and 299.
std::string plain_rows() {
    return rows(300, [](int i) {
        char row[32];
        std::snprintf(row, sizeof row, "row %04d alpha beta%s\n", i, i == 2 || i == 299 ? " X" : "");
        return std::string(row);
    });
}

// Blank lines with a word at each end of the file.
std::string blank_rows() {
    return rows(300, [](int i) { return i == 1 || i == 300 ? std::string("word\n") : std::string("    \n"); });
}

TEST_F(WindowBudgetTest, ACommandThatGoesThroughTheFileHoldsAtMostItsLastLook) {
    const std::string plain = plain_rows();
    const std::string blank = blank_rows();
    const struct Case {
        const char* name;
        const std::string& text;
        long long line;
        long long column;
        std::function<void(fdc::Run&)> command;
    } cases[] = {
        // Loops that went through the file without a pass.
        {"replace all, the check of the replaced range", plain, 1, 0,
         [](fdc::Run& r) { Replace(r, "\"X\"", "\"Y\"", "", "occurrence all"); }},
        {"delete columns", plain, 5, 0, [](fdc::Run& r) { Delete(r, "column 0 width 2 lines 290"); }},
        {"read a column block", plain, 5, 0, [](fdc::Run& r) { Read(r, "v at column 4 width 4 lines 290"); }},
        {"read words", plain, 1, 0, [](fdc::Run& r) { Read(r, "v by 1100"); }},
        {"read a byte range", plain, 1, 0, [](fdc::Run& r) { Read(r, "v from 3 to 6000"); }},
        {"read a word past blank lines", blank, 2, 0, [](fdc::Run& r) { Read(r, "v"); }},
        {"replace the next word past blank lines", blank, 2, 0, [](fdc::Run& r) { ReplaceWord(r, "7", "", ""); }},
        {"replace the word before past blank lines", blank, 299, 0,
         [](fdc::Run& r) { ReplaceWord(r, "7", "", "backward"); }},
        {"replace lines backward, every candidate's next line", plain, 300, 0,
         [](fdc::Run& r) { Replace(r, "\"alpha\\nzzz\"", "\"q\"", "", "backward"); }},
        {"the debugger's listing of the file", plain, 1, 0, [](fdc::Run& r) { (void)memory_listing(r.work_file); }},
        // Loops that were passes already.
        {"find a missing text", plain, 1, 0, [](fdc::Run& r) { Find(r, "\"nowhere\""); }},
        {"find backward", plain, 300, 0, [](fdc::Run& r) { Find(r, "\"beta\" backward occurrence 250"); }},
        {"find all", plain, 1, 0, [](fdc::Run& r) { Find(r, "\"beta\" occurrence all"); }},
        {"replace forward", plain, 1, 0, [](fdc::Run& r) { Replace(r, "\"alpha\"", "\"a\"", "", "occurrence 250"); }},
        {"replace backward", plain, 300, 0,
         [](fdc::Run& r) { Replace(r, "\"alpha\"", "\"a\"", "", "backward occurrence 250"); }},
        {"replace lines forward", plain, 1, 0, [](fdc::Run& r) { Replace(r, "\"alpha\\nzzz\"", "\"q\"", "", ""); }},
        {"move words forward", plain, 1, 0, [](fdc::Run& r) { (void)movetoWord(r, "+1000", false); }},
        {"move words backward", plain, 300, 0, [](fdc::Run& r) { (void)movetoWord(r, "-1000", false); }},
        {"count words", plain, 300, 0, [](fdc::Run& r) { (void)wordCount(r, ""); }},
    };
    for (const Case& c : cases) {
        load_windows(c.text, c.line, c.column);
        const std::size_t mark = run.work_file.hold_mark();
        c.command(run);
        EXPECT_LE(run.work_file.hold_mark() - mark, 1u) << c.name;
        run.work_file.settle();
    }
}

}  // namespace
}  // namespace fdc
