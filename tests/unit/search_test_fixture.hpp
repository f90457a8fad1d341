// A run of an output parse over a small working file, for the find, query and read tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/workfile.hpp"

namespace fdc::testing_support {

class SearchTest : public ::testing::Test {
protected:
    fdc::Run run;

    void SetUp() override {
        shared::vars_clear();
        shared::errors_clear();
        set_current_run(&run);
        run.TypeOfParse = "o";
        SVInit(run);
    }
    void TearDown() override { set_current_run(nullptr); }

    void load(std::string_view contents, long long line = 1, long long column = 0) {
        load_contents(run, contents);
        at(line, column);
    }
    void at(long long line, long long column) {
        run.CurrentLine = line;
        run.BytesFromMargin = column;
    }
    void expect_cursor(long long line, long long column, const std::string& where = "") {
        EXPECT_EQ(run.CurrentLine, line) << where;
        EXPECT_EQ(run.BytesFromMargin, column) << where;
    }
    std::string text(std::string_view name) { return SVGetText(run, name, 0); }
    long long number(std::string_view name) { return SVGet(run, name, 0).integer_value(); }
    void expect_match(long long start, long long end, const std::string& where = "") {
        EXPECT_EQ(number("Match_Start"), start) << where;
        EXPECT_EQ(number("Match_End"), end) << where;
        EXPECT_EQ(number("Match_Fail"), 0) << where;
    }
    std::string last_message() {
        auto all = shared::error_messages();
        return all.empty() ? "" : all.back();
    }
    // The exit status when `f` ends the run, -1 when it returns.
    int end_status(const std::function<void()>& f) {
        try {
            f();
        } catch (const RunEnd& e) {
            run.Ending = false;  // let the next case end the run again
            return e.status;
        }
        return -1;
    }
};

}  // namespace fdc::testing_support
