// Shared fixture of the replace tests: a working file loaded from text, the cursor, the
// variable table and a way to see how a run ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/workfile.hpp"

namespace fdc {

class ReplaceFixture : public ::testing::Test {
protected:
    fdc::Run run;

    void SetUp() override {
        shared::vars_clear();
        shared::errors_clear();
        run.TypeOfParse = "";  // no rebuild behind the tests' back
        SVInit(run);
        run.NoReturn = 0;      // -noreturn unless a test says otherwise
        set_current_run(&run);  // the warning capture stores into the current run
    }
    void TearDown() override { set_current_run(nullptr); }

    void load(std::string_view text) {
        load_contents(run, text);
        at(1, 0);
    }
    void at(long long line, long long column) {
        run.CurrentLine = line;
        run.BytesFromMargin = column;
    }
    std::string text() const {
        std::string all;
        for (const std::string& line : run.FileInMemory) all += line;
        return all;
    }
    std::string var(const char* name) const { return shared::var_get(name).str(); }
    void set(const char* name, std::string_view value) { shared::var_set(name, Value::text(value)); }
    std::string messages() const {
        std::string all;
        for (const std::string& m : shared::error_messages()) all += m;
        return all;
    }
    // The exit status when `f` ends the run, -1 when it returns.
    int end_status(const std::function<void()>& f) {
        try {
            f();
        } catch (const RunEnd& e) {
            return e.status;
        }
        return -1;
    }
};

#define EXPECT_CURSOR(line, column)                 \
    do {                                            \
        EXPECT_EQ(run.CurrentLine, (line));         \
        EXPECT_EQ(run.BytesFromMargin, (column));   \
    } while (0)

}  // namespace fdc
