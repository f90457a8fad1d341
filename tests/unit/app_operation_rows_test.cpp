// The bridge's entries made from the operation table's rows: each entry reaches its own row's
// function with the very run the bridge handed on, and only rows with a text form get one.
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

TEST(OperationRows, EachEntryCallsItsRowOnTheRunHandedOn) {
    const auto entries = bridge_entries<rows>();
    ASSERT_EQ(entries.size(), 2u);  // the closing empty row makes no entry
    ASSERT_NE(entries[0].text_fn, nullptr);
    EXPECT_EQ(entries[1].text_fn, nullptr);
    fdc::Run run;
    OperationContext& context = run;
    Args args{Value::text("a")};
    EXPECT_STREQ(entries[0].name, "WithTexts");
    EXPECT_EQ(entries[0].fn(context, args).str(), "value a");
    EXPECT_EQ(run.loop.line_number, 11);
    EXPECT_EQ(entries[1].fn(context, args).str(), "other");
    EXPECT_EQ(run.loop.line_number, 22);

    const std::string_view texts[] = {"t"};
    EXPECT_EQ(entries[0].text_fn(context, TextArgs(texts)).str(), "texts t");
    EXPECT_EQ(run.loop.line_number, 33);
    EXPECT_EQ(&run_of(context), &run);
}

}  // namespace
}  // namespace fdc
