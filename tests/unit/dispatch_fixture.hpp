// Shared set-up of the dispatcher tests: a fresh run with built-ins and reserved names, no
// result files written at the end of a run, and stand-ins for the operations called by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/dispatcher.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/operations.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc::dispatch_test {

// Every call of a stand-in: "Name(arg1|arg2...)".
inline std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
}

inline const char* const kStandIns[] = {
    "Delimiter",  "movetoWord",    "movetoLine",    "movetoColumn",    "movetoFileStart", "movetoFileEnd",
    "movetoLineStart", "movetoLineEnd", "movetoAbsolute", "writeFormat", "writeString", "writeNumber",
    "writeKeyword", "writeVariable", "Remember", "Find", "ReplaceWord", "Replace", "Provide", "Require",
    "Read", "ReturnCalled", "ReturnSet", "QueryFunction", "Format", "Delete", "wordCount",
};

template <std::size_t N>
Value stand_in(Args& args) {
    std::string call = std::string(kStandIns[N]) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "|" : "") + args[i].str();
    calls().push_back(call + ")");
    return Value::text("7");
}

template <std::size_t... I>
std::vector<OperationEntry> stand_in_table(std::index_sequence<I...>) {
    return {OperationEntry{kStandIns[I], stand_in<I>}...};
}

inline std::span<const OperationEntry> stand_ins() {
    static const std::vector<OperationEntry> table =
        stand_in_table(std::make_index_sequence<std::size(kStandIns)>());
    return table;
}

class DispatchTest : public testing_support::RunTest {
protected:
    void SetUp() override {
        start(fdc::ParseType::none);
        build_reserved_names(run.reserved_names);
        write_no_result_files();
    }
    void TearDown() override {
        if (standing_in) {
            // Put the system's own operations back, and drop the names it does not register.
            register_operations();
            for (const char* name : kStandIns) {
                bool registered = false;
                for (const OperationEntry& e : operation_table()) registered = registered || std::string_view(e.name) == name;
                if (!registered) eval_text(std::string("delete $main::{") + name + "}; 1");
            }
            calls().clear();
        }
        RunTest::TearDown();
    }

    // Operations called by name record their arguments instead of acting.
    void use_stand_ins() {
        register_operations(stand_ins());
        calls().clear();
        standing_in = true;
    }

    std::string text(std::string_view line) { return WhichCommandText(run, line); }

private:
    bool standing_in = false;
};

}  // namespace fdc::dispatch_test
