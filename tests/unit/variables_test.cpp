// The literal-or-name rule, storing, built-ins and remember.
#include <gtest/gtest.h>

#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

class VariablesTest : public ::testing::Test {
protected:
    fdc::Run run;
    void SetUp() override {
        shared::vars_clear();
        shared::errors_clear();
        SVInit(run);
        shared::var_set("x", Value::text("ex"));
        shared::var_set("e2", Value::text("name e2"));
        shared::var_set("E", Value::text("name E"));
    }
};

TEST_F(VariablesTest, LiteralOrName) {
    struct Case { const char* arg; const char* result; };
    const Case cases[] = {
        {"12", "12"},           {"-3.5e2", "-3.5e2"},   {"1.2.3", "1.2.3"},     {"", ""},
        {"   ", "   "},        {"e2", "name e2"},      {"E", "name E"},        {"a b", "a b"},
        {"\"word\"", "word"},   {"say \"hi\" now", "say \"hi\" now"},           {"%6.2f", "%6.2f"},
        {"x", "ex"},            {"$x", "ex"},           {"  x  ", "ex"},        {"$main::_g_FdcVars{x}", "ex"},
        {"$5", "5"},            {"12-34", "12-34"},     {".5", ".5"},           {"+", "+"},
    };
    for (const Case& c : cases) EXPECT_EQ(SVGetText(run, c.arg), c.result) << "[" << c.arg << "]";
}

TEST_F(VariablesTest, UnknownNames) {
    EXPECT_FALSE(SVGet(run, "nosuch", 0).defined());
    EXPECT_EQ(SVGetText(run, "Undefined_Variable"), "0");

    run.NoReturn = 0;
    EXPECT_FALSE(SVGet(run, "a  b").defined());
    EXPECT_EQ(SVGetText(run, "Undefined_Variable"), "130");
    EXPECT_EQ(shared::error_count(), 0u);

    run.NoReturn = 1;
    try {
        SVGet(run, "$nosuch");
        FAIL();
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.status, 130);
    }
    EXPECT_EQ(shared::error_messages().back(), "Undefined_Variable: $nosuch\n");
}

TEST_F(VariablesTest, NameValueFallbackAndQuotesRemovedFromValues) {
    run.NvVars["fromfile"] = "raw \"text\"";
    EXPECT_EQ(SVGetText(run, "fromfile"), "raw text");
    shared::var_set("arrtext", Value::text("ARRAY(1)"));
    EXPECT_EQ(SVGetText(run, "arrtext"), "ARRAY(1)") << "a plain text that looks like a reference stays data";
}

TEST_F(VariablesTest, StoringKeepsNumbersAndTexts) {
    SVSet(run, "q", Value::text("\""));
    EXPECT_EQ(shared::var_get("q").str(), "$DoubleQuote");
    SVSet(run, "q", Value::text("'\n"));
    EXPECT_EQ(shared::var_get("q").str(), "$SingleQuote");
    SVSet(run, "q", Value::text("a\"b"));
    EXPECT_EQ(shared::var_get("q").str(), "ab");
    SVSet(run, "$main::_g_FdcVars{x}", Value::integer(5));
    EXPECT_EQ(shared::var_get("x").str(), "5");
    SVSet(run, "t", Value::text("12.50"));
    EXPECT_EQ(SVGetText(run, "t"), "12.50");
    SVSet(run, "n", Value::number(0.1 + 0.2));
    EXPECT_EQ(SVGetText(run, "n"), "0.3");
    EXPECT_TRUE(SVGet(run, "n").is_number());
}

TEST_F(VariablesTest, BuiltIns) {
    EXPECT_EQ(SVGetText(run, "pi"), "3.14159265358979");
    EXPECT_EQ(SVGetText(run, "Max_Iterations_Limit"), "2000");
    EXPECT_EQ(SVGetText(run, "Tab"), "\t");
    EXPECT_GT(SVGet(run, "_g_TimeIt_").num(), 1.7e9);
    EXPECT_EQ(shared::var_get("_g_TimeIt_").str(), "0.0");
}

TEST_F(VariablesTest, RememberRefusesReferences) {
    try {
        Remember(run, "$p");
        FAIL();
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.status, 198);
    }
    EXPECT_EQ(shared::error_messages().back(), "Syntax_Error: \ncannot use a variable reference in remember\n");
}

}  // namespace
}  // namespace fdc
