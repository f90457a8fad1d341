// A run of an output parse over a small working file, for the find, query and read tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "run/run.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc::testing_support {

class SearchTest : public RunTest {
protected:
    void SetUp() override { start(fdc::ParseType::output); }

    std::string text(std::string_view name) { return SVGetText(run, name, 0); }
    long long number(std::string_view name) { return SVGet(run, name, 0).integer_value(); }
    void expect_match(long long start, long long end, const std::string& where = "") {
        EXPECT_EQ(number("Match_Start"), start) << where;
        EXPECT_EQ(number("Match_End"), end) << where;
        EXPECT_EQ(number("Match_Fail"), 0) << where;
    }
    // The exit status when `f` ends the run, -1 when it returns.
    int end_status(const std::function<void()>& f) {
        int status = RunTest::end_status(f);
        if (status != -1) run.outcome.ending = false;  // let the next case end the run again
        return status;
    }
};

}  // namespace fdc::testing_support
