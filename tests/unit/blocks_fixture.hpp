// Shared set-up of the block tests: a fresh run with built-ins and reserved names, no result
// files written when a run ends, and helpers to translate and run blocks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/blocks.hpp"
#include "blocks/translator.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc::blocks_test {

class BlocksTest : public testing_support::RunTest {
protected:
    std::vector<std::string> defined_subs;

    void SetUp() override {
        start(fdc::ParseType::output);
        build_reserved_names(run.reserved_names);
        write_no_result_files();
    }
    void TearDown() override {
        for (const std::string& name : defined_subs) eval_text("undef &main::" + name + "; 1");
        RunTest::TearDown();
    }

    // The Perl text of a block's lines.
    std::string translate(const std::vector<std::string>& lines) {
        return LoopConversion(run, false, std::nullopt, lines);
    }

    // Runs a block given as its lines.
    void loop(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        Loop(run, text);
    }
};

}  // namespace fdc::blocks_test
