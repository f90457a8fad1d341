// Shared set-up of the block tests: a fresh run with built-ins and reserved names, no result
// files written when a run ends, and helpers to translate and run blocks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "blocks/blocks.hpp"
#include "blocks/translator.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "startup/reserved_names.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"

namespace fdc::blocks_test {

class BlocksTest : public ::testing::Test {
protected:
    fdc::Run run;
    ResultWriters saved_writers;
    std::vector<std::string> defined_subs;

    void SetUp() override {
        set_current_run(&run);
        shared::vars_clear();
        shared::errors_clear();
        run.TypeOfParse = "o";
        SVInit(run);
        build_reserved_names(run);
        found_custom_block().clear();
        saved_writers = result_writers();
        result_writers() = ResultWriters{};
    }
    void TearDown() override {
        for (const std::string& name : defined_subs) eval_text("undef &main::" + name + "; 1");
        result_writers() = saved_writers;
        set_current_run(nullptr);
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

    // The exit status when `f` ends the run, -1 when it returns.
    int end_status(const std::function<void()>& f) {
        try {
            f();
        } catch (const RunEnd& e) {
            return e.status;
        }
        return -1;
    }

    std::string var(std::string_view name) { return shared::var_get(name).str(); }

    std::string last_message() {
        auto all = shared::error_messages();
        return all.empty() ? "" : all.back();
    }
};

}  // namespace fdc::blocks_test
