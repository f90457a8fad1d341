// A run holding a small working file, for the delete and write tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/workfile.hpp"

class EditTest : public ::testing::Test {
protected:
    fdc::Run run;
    fdc::ResultWriters saved_writers = fdc::result_writers();

    // The end of a run writes no files here.
    void SetUp() override {
        fdc::set_current_run(&run);
        fdc::result_writers() = {};
        fdc::shared::vars_clear();
        fdc::shared::errors_clear();
        fdc::SVInit(run);
        run.TypeOfParse = "i";
    }
    void TearDown() override {
        fdc::result_writers() = saved_writers;
        fdc::set_current_run(nullptr);
    }

    // A new run, for one row of a table of cases.
    void fresh() {
        run = fdc::Run();
        SetUp();
    }

    // A run with a template holding `text`.
    void with_template(std::string_view text) {
        run.TemplateFile = "template";
        fdc::load_contents(run, text);
    }

    // The working file as the input file would be written.
    std::string file() const {
        std::string out;
        for (const std::string& line : run.FileInMemory) out += line;
        return out;
    }

    void cursor(long long line, long long column) {
        run.CurrentLine = line;
        run.BytesFromMargin = column;
    }

    void set(std::string_view name, std::string_view value) {
        fdc::shared::var_set(name, fdc::Value::text(value));
    }

    // Runs `f`; the exit status when it ended the run, -1 when the run goes on.
    template <typename F>
    int ends(F f) {
        try {
            f();
        } catch (const fdc::RunEnd& e) {
            return e.status;
        }
        return -1;
    }

    std::string last_message() const {
        auto messages = fdc::shared::error_messages();
        return messages.empty() ? "" : messages.back();
    }

    long long file_end() const { return fdc::shared::var_get("File_End").integer_value(); }
};
