// A run with a working file loaded from text, for the working-file tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "work_file_snapshot.hpp"
#include "embed/shared_vars.hpp"
#include "run/positions.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

#include "run_fixture.hpp"

class WorkfileTest : public fdc::testing_support::RunTest {
protected:
    void SetUp() override { start(fdc::ParseType::output); }

    // "o": output parse; "i": input parse with a template; "n": input parse without one.
    // The cursor stays where it is.
    void load(std::string_view contents, char parse = 'o') {
        run.options.parse_type = parse == 'o' ? fdc::ParseType::output : fdc::ParseType::input;
        if (parse == 'i') run.options.template_file = "template";
        fdc::load_contents(run, contents);
    }
    std::vector<long long> table() const { return fdc::table_of(run.work_file); }
    std::vector<std::string> messages() { return fdc::shared::error_messages(); }
    // Positions as (Line_Start, Line_End, Current_Position, File_End).
    std::vector<long long> positions() {
        fdc::PositionValues p = fdc::position_values(run);
        return {p.line_start, p.line_end, p.current_position, p.file_end};
    }
};
