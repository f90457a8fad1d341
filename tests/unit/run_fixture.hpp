// The set-up shared by the fixtures that drive a fdc::Run: cleared shared variables and
// messages with the built-ins back, a working file from text, the cursor and how a run ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.hpp"
#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc::testing_support {

// Empties %_g_FdcVars and @_g_ErrorMsgs, which every test shares through the one interpreter.
inline void clear_shared() {
    shared::vars_clear();
    shared::errors_clear();
}

// The exit status when `f` ends the run, -1 when it returns.
inline int end_status(const std::function<void()>& f) {
    try {
        f();
    } catch (const RunEnd& e) {
        return e.status;
    }
    return -1;
}

inline std::string last_message() {
    auto all = shared::error_messages();
    return all.empty() ? "" : all.back();
}

class RunTest : public ::testing::Test {
protected:
    fdc::Run run;

    // A fresh start of `run` as the current run: shared state cleared, built-ins set.
    void start(fdc::ParseType parse_type) {
        set_current_run(&run);
        connect_run(run);
        clear_shared();
        run.options.parse_type = parse_type;
        SVInit();
    }
    // The end of a run writes no result files.
    void write_no_result_files() { run.result_writers = ResultWriters{}; }
    void TearDown() override { set_current_run(nullptr); }

    // The working file holds `contents`, the cursor at `line`, `column`.
    void load(std::string_view contents, long long line = 1, long long column = 0) {
        load_contents(run, contents);
        cursor(line, column);
    }
    void cursor(long long line, long long column) {
        run.work_file.set_cursor_line(line);
        run.work_file.set_cursor_column(column);
    }
    void expect_cursor(long long line, long long column, const std::string& where = "") {
        EXPECT_EQ(run.work_file.cursor_line(), line) << where;
        EXPECT_EQ(run.work_file.cursor_column(), column) << where;
    }

    int end_status(const std::function<void()>& f) { return testing_support::end_status(f); }
    std::string last_message() const { return testing_support::last_message(); }
    std::string var(std::string_view name) const { return shared::var_get(name).str(); }
};

}  // namespace fdc::testing_support
