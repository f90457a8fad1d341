// TelmarSprintf: the interpreter's sprintf with the exponent clean-up, the switch of g to e,
// the padding to the width, and formats that must not reach the interpreter as they are.
#include <gtest/gtest.h>

#include <string>

#include "replace/formatting.hpp"
#include "replace/warning_capture.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct SprintfCase {
    const char* format;
    const char* value;
    std::string expected;
};

class TelmarSprintfTest : public ::testing::Test {
protected:
    fdc::Run run;
    void SetUp() override { set_current_run(&run); }  // the capture stores into it
    void TearDown() override { set_current_run(nullptr); }
    std::string format(std::string_view f, std::string_view v) { return TelmarSprintf(run, f, v); }
};

TEST_F(TelmarSprintfTest, FormattingTable) {
    const SprintfCase cases[] = {
        {"%10.3e", "15000000", blanks(2) + "1.500e+7"},
        {"%13e", "15000000", blanks(2) + "1.500000e+7"},
        {"%.3e", "0.000123", "1.230e-4"},
        {"%e", "15000000", "1.500000e+07"},
        {"%-12.3e", "15000000", "1.500e+07" + blanks(3)},
        {"%10.3e", "0", blanks(2) + "0.000e+0"},
        {"%8.2e", "-0.5", "-5.00e-1"},
        {"%10.2E", "1e100", blanks(1) + "1.00E+100"},
        {"%010.3e", "15000000", blanks(1) + "01.500e+7"},
        {"%10g", "15000000", blanks(4) + "1.5e+7"},
        {"%10G", "15000000", blanks(4) + "1.5e+7"},
        {"%12g", "1234567", blanks(1) + "1.234567e+6"},
        {"%11g", "1234567", "1.234567e+6"},
        {"%10g", "1234567", "1.23457e+6"},
        {"%9.1g", "0.00001", blanks(3) + "1.0e-5"},
        {"%8g", "10000000000", blanks(3) + "1e+10"},
        {"%10g", "1.5", blanks(7) + "1.5"},
        {"%.3g", "15000000", "1.5e+7"},
        // The blank flag counts as white space before the width.
        {"% 10.3e", "15000000", blanks(2) + "1.500e+7"},
        // Upper-case exponents are cleaned the same way; e+100 keeps its digits.
        {"%10.3E", "15000000", blanks(2) + "1.500E+7"},
        {"%10.1e", "1e100", blanks(2) + "1.0e+100"},
        // Literal text before the conversion: cleaned but never padded or switched.
        {"x=%10g", "15000000", "x=   1.5e+7"},
        // Text after the number: not cleaned at all.
        {"%10g m", "15000000", "   1.5e+07 m"},
        // An e in literal text before the number stops the clean-up.
        {"e=%10.3e", "15000000", "e= 1.500e+07"},
        // Conversions other than e and g are the interpreter's alone.
        {"%5.2f", "3.14159", " 3.14"},
        {"%-6d|", "42", "42    |"},
        {"%05d", "42", "00042"},
    };
    for (const SprintfCase& c : cases) {
        EXPECT_EQ(format(c.format, c.value), c.expected) << c.format << " of " << c.value;
    }
}

TEST_F(TelmarSprintfTest, NumbersKeepTheirValueAndUndefinedStaysUndefined) {
    // 0.1 + 0.2 printed with 17 decimals shows the number, not its 15-digit text.
    EXPECT_EQ(TelmarSprintf(run, Value::text("%.17f"), Value::number(0.1 + 0.2)),
              "0.30000000000000004");
    std::string text = "x";
    std::string warning = capture_format_warnings(
        run.loop, [&] { text = TelmarSprintf(run, Value::undef(), Value::undef()); });
    EXPECT_EQ(text, "");
    EXPECT_NE(warning.find("uninitialized"), std::string::npos) << warning;
}

TEST_F(TelmarSprintfTest, WarningsAreCapturedNotPrinted) {
    struct Warned {
        const char* format;
        const char* value;
        const char* text;
        const char* warning;  // part of the captured text; "" = no warning
    };
    const Warned cases[] = {
        {"%d", "abc", "0", "isn't numeric"},
        {"%y", "5", "%y", "Invalid conversion"},
        {"%d %d", "5", "5 0", "Missing argument"},
        // A format without conversions formats to itself without a warning.
        {"abc", "5", "abc", ""},
        {"%d", "12", "12", ""},
    };
    for (const Warned& c : cases) {
        std::string text;
        std::string warning =
            capture_format_warnings(run.loop, [&] { text = format(c.format, c.value); });
        EXPECT_EQ(text, c.text) << c.format;
        if (*c.warning)
            EXPECT_NE(warning.find(c.warning), std::string::npos) << c.format << ": " << warning;
        else
            EXPECT_EQ(warning, "") << c.format;
    }
}

TEST_F(TelmarSprintfTest, HugeWidthsArePlainWarnings) {
    const char* formats[] = {"%2000000000d", "%.2000000000f", "%99999999999999999999d",
                             "%2000000000g", "%*d"};
    for (const char* f : formats) {
        std::string text = "x";
        std::string warning = capture_format_warnings(
            run.loop, [&] { text = format(f, std::string_view(*f && f[1] == '*' ? "2000000000" : "5")); });
        EXPECT_EQ(text, "") << f;
        EXPECT_NE(warning, "") << f;
    }
    // Ordinary wide fields still work.
    EXPECT_EQ(format("%300d", "5").size(), 300u);
}

}  // namespace
}  // namespace fdc
