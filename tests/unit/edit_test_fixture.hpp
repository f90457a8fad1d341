// A run holding a small working file, for the delete and write tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "work_file_snapshot.hpp"
#include "embed/shared_vars.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

#include "run_fixture.hpp"

class EditTest : public fdc::testing_support::RunTest {
protected:
    // The end of a run writes no files here.
    void SetUp() override {
        write_no_result_files();
        start(fdc::ParseType::input);
    }

    // A new run, for one row of a table of cases.
    void fresh() {
        run = fdc::Run();
        SetUp();
    }

    // A run with a template holding `text`.
    void with_template(std::string_view text) {
        run.options.template_file = "template";
        fdc::load_contents(run, text);
    }

    // The working file as the input file would be written.
    std::string file() const {
        std::string out;
        for (const std::string& line : fdc::lines_of(run.work_file)) out += line;
        return out;
    }

    void set(std::string_view name, std::string_view value) {
        fdc::shared::var_set(name, fdc::Value::text(value));
    }

    long long file_end() const { return fdc::shared::var_get("File_End").integer_value(); }
};
