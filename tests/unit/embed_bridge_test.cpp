// The interpreter bridge: shared variables, operations called from Perl text, and the
// exit/die boundary in both directions.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/operations.hpp"
#include "embed/shared_vars.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

int live_objects = 0;
struct Tracked {
    Tracked() { ++live_objects; }
    ~Tracked() { --live_objects; }
};

Value op_join_args(Args& args) {
    std::string out;
    for (const Value& a : args) out += "<" + a.str() + ">";
    return Value::text(out);
}

Value op_half(Args& args) { return Value::number(arg(args, 0).num() / 2); }

Value op_fail(Args&) {
    auto keep = std::make_unique<Tracked>();
    throw PerlError("operation failed\n");
}

Value op_end_run(Args& args) {
    Tracked keep;
    throw RunEnd{static_cast<int>(arg(args, 0).num())};
}

Value op_is_defined(Args& args) { return Value::integer(arg(args, 1).defined() ? 1 : 0); }

// A text form that tells itself apart from the value form.
Value text_op_join(TextArgs args) {
    std::string out = "texts";
    for (std::string_view a : args) out += "<" + std::string(a) + ">";
    return Value::text(out + "[" + std::string(text_arg(args, 5)) + "]");
}

const OperationEntry test_ops[] = {
    {"TestJoin", op_join_args},
    {"TestHalf", op_half},
    {"TestFail", op_fail},
    {"TestEnd", op_end_run},
    {"TestDefined", op_is_defined},
    {"TestReplaceable", op_half},  // replaced by a Perl sub in one test, so no other test uses it
    {"TestTextForm", op_join_args, text_op_join},  // replaced too
};

class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_operations(test_ops); }
    void SetUp() override {
        testing_support::clear_shared();
        live_objects = 0;
    }
};

// A status that does not fit in a byte never leaves the process as 0 (success).
TEST(ProcessExitStatus, StatusesOutsideAByteNeverReadAsSuccess) {
    const std::pair<int, int> cases[] = {{0, 0},      {1, 1},       {255, 255},  {256, 255}, {1000, 255},
                                         {65536, 255}, {2147483647, 255}, {-1, 255}, {-5, 251}, {-255, 1},
                                         {-256, 255}, {-512, 255},  {-2147483647 - 1, 255}};
    for (const auto& [status, code] : cases) EXPECT_EQ(process_exit_status(status), code) << status;
}

TEST_F(BridgeTest, FdcVarsAreOneObjectOnBothSides) {
    eval_text("$main::_g_FdcVars{x} = 'from perl';");
    EXPECT_EQ(shared::var_get("x").str(), "from perl");

    shared::var_set("y", Value::number(2.5));
    EXPECT_EQ(eval_text("$main::_g_FdcVars{y} * 2").str(), "5");

    shared::error_push("first\n");
    eval_text("push @main::_g_ErrorMsgs, 'second';");
    EXPECT_EQ(shared::error_messages(), (std::vector<std::string>{"first\n", "second"}));
}

TEST_F(BridgeTest, ValuesKeepPerlSemantics) {
    shared::var_set("t", Value::text("12.50"));
    EXPECT_EQ(shared::var_get("t").str(), "12.50");
    EXPECT_EQ(eval_text("1/3").str(), "0.333333333333333");
    EXPECT_EQ(eval_text("2**40").str(), "1099511627776");
    EXPECT_EQ(Value::text("12abc").num(), 12);
    EXPECT_EQ(Value::text("0x1A").num(), 0);
    EXPECT_TRUE(eval_text("[1,2]").is_array_ref());
    EXPECT_FALSE(Value::text("ARRAY(0x1)").is_array_ref());
}

// A stored value replaces the entry whatever it held before. A scalar that Perl code still
// holds by reference keeps its old value; a read-only or blessed one is replaced, not changed.
TEST_F(BridgeTest, StoringOverEveryKindOfEntry) {
    const std::pair<const char*, const char*> before[] = {
        {"plain text", "'abc'"}, {"number", "2.5"}, {"both", "do { my $v = '7'; my $n = $v + 0; $v }"},
        {"array", "[1, 2]"},    {"undefined", "undef"}, {"glob", "*STDOUT"}};
    for (const auto& [what, perl] : before) {
        eval_text(std::string("$main::_g_FdcVars{v} = ") + perl + "; 1");
        shared::var_set("v", Value::integer(42));
        EXPECT_EQ(eval_text("$main::_g_FdcVars{v} . '|' . (ref(\\$main::_g_FdcVars{v}))").str(), "42|SCALAR") << what;
        shared::var_set("v", Value::text("x y"));
        EXPECT_EQ(shared::var_get("v").str(), "x y") << what;
        shared::var_set_integer("v", -7);
        EXPECT_TRUE(shared::var_get("v").is_number()) << what;
        EXPECT_EQ(eval_text("$main::_g_FdcVars{v} . ''").str(), "-7") << what;
        shared::var_set("v", Value::text("x y"));
        EXPECT_FALSE(shared::var_get("v").is_number()) << what;
        shared::var_set("v", Value());
        EXPECT_FALSE(shared::var_defined("v")) << what;
        EXPECT_TRUE(shared::var_exists("v")) << what;
    }
    eval_text("$main::_g_FdcVars{held} = 'old'; $main::kept = \\$main::_g_FdcVars{held}; 1");
    shared::var_set("held", Value::text("new"));
    EXPECT_EQ(eval_text("${$main::kept} . ' ' . $main::_g_FdcVars{held}").str(), "old new");
    eval_text("$main::kept = \\$main::_g_FdcVars{held}; 1");
    shared::var_set_integer("held", 5);
    EXPECT_EQ(eval_text("${$main::kept} . ' ' . $main::_g_FdcVars{held}").str(), "new 5");
    shared::var_set_integer("made by number", 6);
    EXPECT_EQ(shared::var_get("made by number").str(), "6");
    eval_text("$main::_g_FdcVars{obj} = 1; bless \\$main::_g_FdcVars{obj}, 'Kept'; 1");
    shared::var_set("obj", Value::integer(2));
    EXPECT_EQ(eval_text("ref(\\$main::_g_FdcVars{obj}) . ' ' . $main::_g_FdcVars{obj}").str(), "SCALAR 2");
    eval_text("Internals::SvREADONLY($main::_g_FdcVars{fixed} = 1, 1); 1");
    shared::var_set("fixed", Value::integer(3));
    EXPECT_EQ(shared::var_get("fixed").str(), "3");
    shared::var_set("new entry", Value::text("made"));
    EXPECT_EQ(eval_text("$main::_g_FdcVars{'new entry'}").str(), "made");
}

// The stores of the known names behave as var_set_integer by name over every kind of entry;
// an entry already holding the integer alone is the one scalar left in place.
TEST_F(BridgeTest, KnownNamesStoreAsByName) {
    const char* before[] = {"'abc'", "'0'", "0.0", "0", "'0 but true'", "do { my $v = '0'; my $n = $v + 0; $v }",
                            "[1]", "undef", "*STDOUT", "do { my $v = 0; my $s = \"$v\"; $v }"};
    auto state = [] {
        return eval_text("require B; my $v = \\$main::_g_FdcVars{Match_Fail}; join '|', B::svref_2object($v)->FLAGS"
                         " & (B::SVf_IOK() | B::SVf_NOK() | B::SVf_POK() | B::SVf_ROK()), ref($v), \"$$v\"")
            .str();
    };
    for (const char* perl : before) {
        for (long long value : {0LL, -3LL}) {
            eval_text(std::string("$main::_g_FdcVars{Match_Fail} = ") + perl + "; 1");
            shared::var_set_integer("Match_Fail", value);
            const std::string by_name = state();
            eval_text(std::string("$main::_g_FdcVars{Match_Fail} = ") + perl + "; 1");
            shared::var_set_integer(shared::Known::match_fail, value);
            EXPECT_EQ(state(), by_name) << perl << " then " << value;
        }
    }
    eval_text("delete $main::_g_FdcVars{Match_Fail}; 1");
    shared::var_set_integer(shared::Known::match_fail, 4);
    EXPECT_EQ(eval_text("$main::_g_FdcVars{Match_Fail}").str(), "4") << "a missing entry is made";
    const std::string address = eval_text("0 + \\$main::_g_FdcVars{Match_Fail}").str();
    shared::var_set_integer(shared::Known::match_fail, 4);
    EXPECT_EQ(eval_text("0 + \\$main::_g_FdcVars{Match_Fail}").str(), address);
    // Held by Perl code: replaced, so the holder keeps the old value even when it is the same.
    eval_text("$main::kept = \\$main::_g_FdcVars{Match_Fail}; 1");
    shared::var_set_integer(shared::Known::match_fail, 4);
    eval_text("${$main::kept} = 9; 1");
    EXPECT_EQ(eval_text("$main::_g_FdcVars{Match_Fail}").str(), "4");
    eval_text("Internals::SvREADONLY($main::_g_FdcVars{Match_End} = 1, 1); 1");
    shared::var_set_integer(shared::Known::match_end, 1);
    shared::var_set_integer(shared::Known::match_end, 2);
    EXPECT_EQ(eval_text("$main::_g_FdcVars{Match_End}").str(), "2");
    // A tied table sees the stores as it sees them by name.
    eval_text(R"(
        package CountingStores; require Tie::Hash; our @ISA = ('Tie::StdHash'); our $calls = 0;
        sub STORE { ++$calls; $_[0]->SUPER::STORE($_[1], $_[2]) }
        sub FETCH { ++$calls; $_[0]->SUPER::FETCH($_[1]) }
        package main; tie %main::_g_FdcVars, 'CountingStores'; 1)");
    const std::string seen = "$CountingStores::calls . ' ' . ($main::_g_FdcVars{File_End} // 'undef')";
    shared::var_set_integer("File_End", 8);
    shared::var_set_integer("File_End", 8);
    const std::string by_name = eval_text(seen).str();
    eval_text("$CountingStores::calls = 0; %{tied %main::_g_FdcVars} = (); 1");
    shared::var_set_integer(shared::Known::file_end, 8);
    shared::var_set_integer(shared::Known::file_end, 8);
    EXPECT_EQ(eval_text(seen).str(), by_name);
    eval_text("untie %main::_g_FdcVars; 1");
}

TEST_F(BridgeTest, OperationsReceiveTextsAndReturnPerlValues) {
    EXPECT_EQ(eval_text("&TestJoin('a b', 3, '')").str(), "<a b><3><>");
    EXPECT_EQ(eval_text("&TestHalf('5') + 1").str(), "3.5");
    EXPECT_EQ(eval_text("&TestDefined(1)").str(), "0");
    EXPECT_EQ(eval_text("&TestDefined(1, 0)").str(), "1");
}

TEST_F(BridgeTest, CppErrorBecomesErrorOfTheEvaluation) {
    try {
        eval_text("&TestFail(); 1");
        FAIL() << "no error";
    } catch (const PerlError& e) {
        EXPECT_STREQ(e.what(), "operation failed\n");
    }
    EXPECT_EQ(live_objects, 0);
    // Caught by Perl's own eval, the evaluation goes on.
    EXPECT_EQ(eval_text("eval { &TestFail() }; 'after ' . $@").str(), "after operation failed\n");
    EXPECT_EQ(live_objects, 0);
}

TEST_F(BridgeTest, ExitBecomesRunEndFromAnyDepth) {
    for (const char* code : {"exit 7;", "eval { exit 7 }; 1", "eval 'exit 7'; 1", "&TestEnd(7); 1",
                             "eval { &TestEnd(7) }; 1"}) {
        try {
            eval_text(code);
            ADD_FAILURE() << code << ": no end";
        } catch (const RunEnd& e) {
            EXPECT_EQ(e.status, 7) << code;
        }
        EXPECT_EQ(live_objects, 0) << code;
    }
    // The interpreter is usable afterwards.
    EXPECT_EQ(eval_text("40 + 2").str(), "42");
}

TEST_F(BridgeTest, ResetStackCrossesPerlFramesAsItsOwnException) {
    Value sentinel = Value::copy_of(reset_stack_sentinel());
    shared::var_set("s", sentinel);
    EXPECT_THROW(eval_text("die $main::_g_FdcVars{s};"), ResetStack);
}

TEST_F(BridgeTest, SubDefinedByTextReplacesOperation) {
    EXPECT_EQ(call_operation("TestReplaceable", {Value::text("8")}).str(), "4");
    EXPECT_TRUE(operation_is_builtin("TestReplaceable"));
    eval_text("no warnings; sub TestReplaceable { return 'replaced ' . $_[0] } 1;");
    EXPECT_FALSE(operation_is_builtin("TestReplaceable"));
    EXPECT_EQ(call_operation("TestReplaceable", {Value::text("8")}).str(), "replaced 8");
}

// Texts reach an operation's text form as they are; an operation without one, Perl's own
// calls and a sub defined in its place get them as values.
TEST_F(BridgeTest, TextArgumentsTakeTheTextFormWhileTheOperationIsRegistered) {
    const std::string_view texts[] = {"a", "it's \"q\"", ""};
    EXPECT_EQ(call_operation_texts("TestTextForm", texts).str(), "texts<a><it's \"q\"><>[]");
    EXPECT_EQ(eval_text("&TestTextForm('a', 'b')").str(), "<a><b>");
    EXPECT_EQ(call_operation_texts("TestJoin", texts).str(), "<a><it's \"q\"><>");
    EXPECT_EQ(call_operation_texts("TestJoin", {}).str(), "");
    EXPECT_THROW(call_operation_texts("TestNoSuchName", texts), PerlError);

    eval_text("no warnings; sub TestTextForm { return 'sub ' . join('|', @_) } 1;");
    EXPECT_EQ(call_operation_texts("TestTextForm", texts).str(), "sub a|it's \"q\"|");
}

// An operation is found under its plain name and under a qualified one; a name whose entry
// in the main stash is no glob, or that has no entry, is no sub.
TEST_F(BridgeTest, OperationsFoundByNameWhateverTheStashHolds) {
    EXPECT_EQ(call_operation("TestHalf", {Value::text("3")}).str(), "1.5");
    EXPECT_EQ(call_operation("main::TestHalf", {Value::text("3")}).str(), "1.5");
    eval_text("sub TestNamed { 'named ' . $_[0] } $main::{TestScalarEntry} = 5; 1");
    EXPECT_EQ(call_operation("TestNamed", {Value::text("1")}).str(), "named 1");
    EXPECT_THROW(call_operation("TestScalarEntry", {}), PerlError);
    EXPECT_THROW(call_operation("TestNoSuchName", {}), PerlError);
    EXPECT_FALSE(operation_is_builtin("TestNoSuchName"));
}

}  // namespace
}  // namespace fdc
