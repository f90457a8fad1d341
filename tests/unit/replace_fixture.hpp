// Shared fixture of the replace tests: a working file loaded from text, the cursor, the
// variable table and a way to see how a run ended.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "work_file_snapshot.hpp"
#include "embed/shared_vars.hpp"

#include "run_fixture.hpp"

namespace fdc {

class ReplaceFixture : public testing_support::RunTest {
protected:
    void SetUp() override {
        start(fdc::ParseType::none);             // no rebuild behind the tests' back
        run.options.conditions_end_run = false;      // -noreturn unless a test says otherwise
    }

    std::string text() const {
        std::string all;
        for (const std::string& line : fdc::lines_of(run.work_file)) all += line;
        return all;
    }
    void set(const char* name, std::string_view value) { shared::var_set(name, Value::text(value)); }
    std::string messages() const {
        std::string all;
        for (const std::string& m : shared::error_messages()) all += m;
        return all;
    }
};

#define EXPECT_CURSOR(line, column)                 \
    do {                                            \
        EXPECT_EQ(run.work_file.cursor_line(), (line));         \
        EXPECT_EQ(run.work_file.cursor_column(), (column));   \
    } while (0)

}  // namespace fdc
