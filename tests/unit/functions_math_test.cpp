// The mathematical functions as evaluated text calls them: exact results in the
// interpreter's text form, and the exact texts with which they refuse an argument.
#include <gtest/gtest.h>

#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"

namespace fdc {
namespace {

std::string result_of(const std::string& code) { return eval_text(code).str(); }

std::string error_of(const std::string& code) {
    try {
        eval_text(code);
    } catch (const PerlError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FunctionsMath, ResultsAsWritten) {
    struct Case { const char* call; const char* written; };
    const Case cases[] = {
        {"&tan(1)", "1.5574077246549"},          {"&sec(1)", "1.85081571768093"},
        {"&csc(1)", "1.18839510577812"},         {"&cot(1)", "0.642092615934331"},
        {"&asin(0.5)", "0.523598775598299"},     {"&acos(0.5)", "1.0471975511966"},
        {"&atan(0)", "0"},                       {"&atan(1)", "0.785398163397448"},
        {"&asec(2)", "1.0471975511966"},         {"&acsc(2)", "0.523598775598299"},
        {"&acot(0)", "1.5707963267949"},         {"&acot(-1)", "2.35619449019234"},
        {"&sinh(1)", "1.1752011936438"},         {"&cosh(1)", "1.54308063481524"},
        {"&tanh(0)", "0"},                       {"&tanh(1)", "0.761594155955765"},
        {"&sech(1)", "0.648054273663885"},       {"&csch(1)", "0.850918128239322"},
        {"&coth(1)", "1.31303528549933"},        {"&asinh(1)", "0.881373587019543"},
        {"&asinh(-2)", "-1.44363547517881"},     {"&acosh(2)", "1.31695789692482"},
        {"&atanh(0.5)", "0.549306144334055"},    {"&asech(0.5)", "1.31695789692482"},
        {"&acsch(2)", "0.481211825059603"},      {"&acoth(2)", "0.549306144334055"},
        {"&acoth(-2)", "-0.549306144334055"},    {"&sinh(50)", "2.59235276429354e+21"},
        {"&fmod(7,3)", "1"},                     {"&fmod(-7,3)", "-1"},
        {"&fmod(7,-3)", "1"},                    {"&fmod(5.5,2)", "1.5"},
        {"&fmod(-6,3)", "0"},                    {"&fmod(-6.5,6.5)", "0"},
        {"&remainder(5,3)", "2"},                {"&remainder(-7,3)", "-1"},
        {"&hypot(3,4)", "5"},                    {"&log10(10)", "0.999999999999998"},
        {"&log10(1000)", "2.99999999999999"},    {"&log10(100)", "2"},
        {"&pow(2,3)", "8"},                      {"&pow(-8,3)", "-511.999999999999"},
        {"&pow(-2,3)", "-8"},                    {"&pow(-2,2)", "4"},
        {"&pow(-2,-3)", "-0.125"},               {"&pow(0,0)", "1"},
        {"&pow(0,2)", "0"},                      {"&pow(2,0.5)", "1.41421356237309"},
        {"&round(2.5)", "3"},                    {"&round(-2.5)", "-3"},
        {"&round(0)", "0"},                      {"&round(-0.4)", "0"},
        {"&round(0.5)", "1"},                    {"&round(1e15)", "1000000000000000"},
        {"&trunc(-2.7)", "-1"},                  {"&trunc(-2)", "-1"},
        {"&trunc(2.7)", "2"},                    {"&floor(-2)", "-3"},
        {"&floor(-2.5)", "-3"},                  {"&floor(2.5)", "2"},
        {"&floor(2)", "2"},                      {"&ceil(2)", "3"},
        {"&ceil(0)", "1"},                       {"&ceil(-2.5)", "-2"},
        {"&ceil(2.5)", "3"},                     {"&double('12.50')", "12.50"},
        {"&double(7)", "7"},                     {"&fmod('7abc','3')", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(c.call), c.written) << c.call;
}

TEST(FunctionsMath, ResultsAreNumbersForFurtherArithmetic) {
    EXPECT_EQ(result_of("&floor(-2) + 0.5"), "-2.5");
    EXPECT_EQ(result_of("&pow(2,3) == 8 ? 'exact' : 'near'"), "near");
}

TEST(FunctionsMath, RefusalsCarryTheirExactText) {
    const std::string unit = "function argument must be >= -1 and <= 1\n";
    const std::string zero = "function argument cannot be equal to zero\n";
    const std::string outside = "function argument must be <= -1 or >= 1\n";
    const std::string two = "function has two required arguments\n";
    struct Case { const char* call; std::string text; };
    const Case cases[] = {
        {"&asin(2)", unit},
        {"&asin(-1.5)", unit},
        {"&atanh(2)", unit},
        {"&acos(2)", "function argument must be -1 <= and <= 1\n"},
        {"&acosh(0.5)", "function argument must be >= 1\n"},
        {"&asech(2)", "function argument must be >= 0 and <= 1\n"},
        {"&asech(-0.5)", "function argument must be >= 0 and <= 1\n"},
        {"&csch(0)", zero},
        {"&coth(0)", zero},
        {"&acsch(0)", zero},
        {"&asec(0.5)", outside},
        {"&acsc(0)", outside},
        {"&acoth(0.5)", outside},
        {"&fmod(5,0)", "second argument cannot be zero\n"},
        {"&remainder(5,0)", "second argument cannot be zero\n"},
        {"&fmod(5)", two},
        {"&hypot(3)", two},
        {"&pow(2)", two},
        {"&hypot(undef,3)", two},
        {"&pow(-2,0.5)", "Y must be an integer when X is less than zero in pow(X,Y)\n"},
        {"&pow(0,-1)", "Y must be positive when X equals zero in pow(X,Y)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.text) << c.call;
}

// What the function does not check fails in the interpreter's own words, with the place of
// the calling text (which the evaluator's report removes).
TEST(FunctionsMath, InterpreterErrorsForUncheckedDomains) {
    struct Case { const char* call; const char* text; };
    const Case cases[] = {
        {"&csc(0)", "Illegal division by zero at "},
        {"&cot(0)", "Illegal division by zero at "},
        {"&atanh(1)", "Illegal division by zero at "},
        {"&atanh(-1)", "Illegal division by zero at "},
        {"&asech(0)", "Illegal division by zero at "},
        {"&acoth(1)", "Illegal division by zero at "},
        {"&acoth(-1)", "Illegal division by zero at "},
        {"&asinh(-1e8)", "Can't take log of 0 at "},
        {"&log10(0)", "Can't take log of 0 at "},
        {"&log10(-1e8)", "Can't take log of -1e+08 at "},
    };
    for (const Case& c : cases) {
        std::string text = error_of(c.call);
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.call << " gave " << text;
        EXPECT_EQ(text.back(), '\n') << c.call;
    }
}

}  // namespace
}  // namespace fdc
