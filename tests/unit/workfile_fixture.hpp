// A run with a working file loaded from text, for the working-file tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/positions.hpp"
#include "workfile/workfile.hpp"

class WorkfileTest : public ::testing::Test {
protected:
    fdc::Run run;

    void SetUp() override {
        fdc::set_current_run(&run);
        fdc::shared::vars_clear();
        fdc::shared::errors_clear();
        fdc::SVInit(run);
        run.TypeOfParse = "o";
    }
    void TearDown() override { fdc::set_current_run(nullptr); }

    // "o": output parse; "i": input parse with a template; "n": input parse without one.
    void load(std::string_view contents, char parse = 'o') {
        run.TypeOfParse = parse == 'o' ? "o" : "i";
        if (parse == 'i') run.TemplateFile = "template";
        fdc::load_contents(run, contents);
    }
    void cursor(long long line, long long column) {
        run.CurrentLine = line;
        run.BytesFromMargin = column;
    }
    std::vector<long long> table() const { return run.BytesPerLine; }
    std::string var(std::string_view name) { return fdc::shared::var_get(name).str(); }
    std::vector<std::string> messages() { return fdc::shared::error_messages(); }
    std::string last_message() {
        auto m = messages();
        return m.empty() ? "" : m.back();
    }
    // Positions as (Line_Start, Line_End, Current_Position, File_End).
    std::vector<long long> positions() {
        fdc::PositionValues p = fdc::position_values(run);
        return {p.line_start, p.line_end, p.current_position, p.file_end};
    }
};
