// The bridge's entries made from the operation table's rows: the bridge hands on no run, so
// each entry reaches its own row's function with the run it is bound to (the current run for
// the system's table), and only rows with a text form get one.
#include <gtest/gtest.h>

#include <string>

#include "app/operation_table.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

Value row_value(Run& run, Args& args) {
    run.loop.line_number = 11;
    return Value::text("value " + arg_text(args, 0));
}

Value other_row(Run& run, Args&) {
    run.loop.line_number = 22;
    return Value::text("other");
}

Value row_texts(Run& run, TextArgs args) {
    run.loop.line_number = 33;
    return Value::text("texts " + std::string(text_arg(args, 0)));
}

constexpr RunOperation rows[] = {
    {"WithTexts", row_value, row_texts},
    {"ValuesOnly", other_row},
    {nullptr, nullptr},
};

fdc::Run& bound_run() {
    static fdc::Run run;
    return run;
}

TEST(OperationRows, EachEntryCallsItsRowOnTheRunItIsBoundTo) {
    const auto entries = bridge_entries<rows, bound_run>();
    ASSERT_EQ(entries.size(), 2u);  // the closing empty row makes no entry
    ASSERT_NE(entries[0].text_fn, nullptr);
    EXPECT_EQ(entries[1].text_fn, nullptr);
    fdc::Run& run = bound_run();
    Args args{Value::text("a")};
    EXPECT_STREQ(entries[0].name, "WithTexts");
    EXPECT_EQ(entries[0].fn(args).str(), "value a");
    EXPECT_EQ(run.loop.line_number, 11);
    EXPECT_EQ(entries[1].fn(args).str(), "other");
    EXPECT_EQ(run.loop.line_number, 22);

    const std::string_view texts[] = {"t"};
    EXPECT_EQ(entries[0].text_fn(TextArgs(texts)).str(), "texts t");
    EXPECT_EQ(run.loop.line_number, 33);
}

// Unless told otherwise an entry acts on the run that is current when it is called, as the
// operations that Perl calls by name do.
TEST(OperationRows, EntriesActOnTheRunCurrentAtTheCall) {
    const auto entries = bridge_entries<rows>();
    fdc::Run first, second;
    Args args;
    set_current_run(&first);
    entries[1].fn(args);
    set_current_run(&second);
    entries[0].fn(args);
    set_current_run(nullptr);
    EXPECT_EQ(first.loop.line_number, 22);
    EXPECT_EQ(second.loop.line_number, 11);
}

}  // namespace
}  // namespace fdc
