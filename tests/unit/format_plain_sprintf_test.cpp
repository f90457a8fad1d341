// The formatting computed without the interpreter against the interpreter itself: every
// format and value plain_sprintf takes must give the interpreter's text and no warning,
// over a table of awkward numbers and many random ones; the clean-ups against the patterns
// they are written from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "replace/format_tidy.hpp"
#include "replace/formatting.hpp"
#include "replace/plain_sprintf.hpp"
#include "replace/warning_capture.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// The interpreter's sprintf, with any warning it raised put in front of the text.
std::string interpreter_sprintf(std::string_view format, const Value& value) {
    // Compiled once and kept for every later call. The local __WARN__ handler collects each
    // warning of the one sprintf, and any warning replaces the result with "WARNING " and its
    // text, so a case plain_sprintf takes can never agree with a warned one.
    static const Value sub = compile_sub(
        "sub { use warnings; no warnings 'redundant'; my $w = ''; local $SIG{__WARN__} = "
        "sub { $w .= $_[0] }; my $r = sprintf $_[0], $_[1]; $w eq '' ? $r : \"WARNING $w\" }");
    return call_perl(sub.get(), {Value::text(format), value}).str();
}

// A value made afresh for each side: reading a number from a text may leave the number
// cached in the scalar.
struct Source {
    // kind chooses which of the three fields make() reads; the other two keep their defaults.
    enum Kind { text, number, integer } kind;
    std::string text_value;
    double number_value = 0;
    long long integer_value = 0;
    // Called once per side, so neither side sees a number cached in a text scalar by the other
    // side's read.
    Value make() const {
        switch (kind) {
            case number: return Value::number(number_value);
            case integer: return Value::integer(integer_value);
            default: return Value::text(text_value);
        }
    }
    // Only used in failure messages. %.17g shows enough digits to tell any two doubles apart.
    std::string shown() const {
        switch (kind) {
            case number: {
                char b[40];
                std::snprintf(b, sizeof b, "number %.17g", number_value);
                return b;
            }
            case integer: return "integer " + std::to_string(integer_value);
            default: return "text \"" + text_value + "\"";
        }
    }
};

Source text(std::string s) { return {Source::text, std::move(s)}; }
Source number(double d) { return {Source::number, "", d}; }

class PlainSprintfTest : public ::testing::Test {
protected:
    fdc::Run run;
    // The current run points at this fixture's run only while the test lives. TearDown clears it
    // before the run is destroyed.
    void SetUp() override { set_current_run(&run); }
    void TearDown() override { set_current_run(nullptr); }

    // Checks one case; true when plain_sprintf took it.
    bool agrees(const std::string& format, const Source& source) {
        // An empty optional means plain_sprintf left the case to the interpreter, so there is
        // nothing of its own to compare.
        const std::optional<std::string> computed = plain_sprintf(format, source.make());
        if (computed) {
            EXPECT_EQ(*computed, interpreter_sprintf(format, source.make()))
                << "format \"" << format << "\" of " << source.shown();
        }
        // The whole TelmarSprintf, clean-ups and the switch to e included.
        std::string through_us;
        std::string through_interpreter;
        // Both full paths run whether or not plain_sprintf took the case, so the declined cases
        // are still checked end to end, warnings included.
        const std::string warned_us = capture_format_warnings(
            run.loop, [&] { through_us = TelmarSprintf(run, Value::text(format), source.make()); });
        const std::string warned_interpreter = capture_format_warnings(run.loop, [&] {
            through_interpreter = TelmarSprintfThroughInterpreter(run, Value::text(format), source.make());
        });
        EXPECT_EQ(through_us, through_interpreter) << "format \"" << format << "\" of " << source.shown();
        EXPECT_EQ(warned_us, warned_interpreter) << "format \"" << format << "\" of " << source.shown();
        // The caller sums these to show that plain_sprintf really takes cases and does not decline
        // them all.
        return computed.has_value();
    }
};

TEST_F(PlainSprintfTest, AwkwardNumbersGiveTheInterpretersText) {
    // First come texts that read as plain decimals: ties at .5, values one step above or below a
    // half, the double limits, and integers past 2^53 and 2^64. Both paths must agree on the rest
    // too.
    const char* values[] = {
        "0", "-0", "-0.0", "+0", "0.5", "1.5", "2.5", "-2.5", "0.125", "0.375", "1e-5",
        // Just above a half: the interpreter's %.0f rounds it down, the C library up.
        "0.5000000000000001", "-0.5000000000000001", "1.5000000000000002", "2.5000000000000004",
        "0.49999999999999994", "4503599627370495.5", "4503599627370497", "9007199254740993",
        "1e15", "999999999999999", "999999999999999.9", "1000000000000000", "-999999999999999",
        "12.7", "-12.7", "-0.5", "1e3", "1.e5", "+.5", "5.", ".5", "007", "1E+05",
        "1.7976931348623157e308", "2.2250738585072014e-308", "4.9406564584124654e-324",
        "1e-320", "1e308", "123456789012345678901234567890", "0.1", "0.30000000000000004",
        "3.14159265358979", "1.0000000000000002", "0.000123", "15000000", "-1e-300",
        "18446744073709551615", "18446744073709551616", "9223372036854775807",
        // Not plain numbers: left to the interpreter.
        "1e400", "-1e400", "0x1A", " 5", "5 ", "1_000", "Inf", "nan", "abc", "", "1e", "e5",
        "+", "-", ".", "1.2.3", "--5", "5e+", "0 but true",
    };
    // Covers f, e, g and d with flags, widths, precisions, an empty precision (%.e, %.f) and
    // literal text on either side.
    const char* formats[] = {
        "%.0f", "%f", "%10.4f", "%-10.4f", "%+.3f", "% .2f", "%010.3f", "%#.0f", "%3.0f",
        "%.0e", "%e", "%10.3e", "%-12.3E", "%+e", "%.17g", "%g", "%10g", "%12g", "%.3G",
        "%#g", "%9.1g", "%.0g", "%d", "%5d", "%-6d|", "%05d", "%+d", "% d", "%.3d", "%08.3d",
        "x=%10g", "%10g m", "e=%10.3e", "%.e", "%.f", "value %10.4f units",
    };
    int computed = 0;
    for (const char* f : formats) {
        for (const char* v : values) computed += agrees(f, text(v));
    }
    // Given as doubles, not texts. 1e300 * 10 overflows to infinity, std::nan gives a NaN and
    // 5e-324 is the smallest subnormal.
    const double numbers[] = {0.1 + 0.2, -0.0, 0.5000000000000001, 1e300 * 10, 2.5, 1e16, -7.25,
                              std::nan(""), 123456.789, 5e-324};
    for (const char* f : formats) {
        for (double d : numbers) computed += agrees(f, number(d));
        computed += agrees(f, {Source::integer, "", 0, 42});
        computed += agrees(f, {Source::integer, "", 0, -1234567890123LL});
    }
    // This floor stops a plain_sprintf that declines almost everything from passing unnoticed.
    EXPECT_GT(computed, 1000);
}

TEST_F(PlainSprintfTest, RandomFormatsAndValuesGiveTheInterpretersText) {
    // A fixed seed makes a failure repeat with the same cases.
    std::mt19937_64 rng(20261214);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string flags = "-+ #0";
    const std::string letters = "feEgGd";
    const std::string literal = "ae.E0+- x5";
    // Empty in at least three cases of four; otherwise up to three bytes of e, digits, signs,
    // point or blank around the conversion.
    auto random_literal = [&] {
        std::string s;
        for (int n = pick(4) == 0 ? pick(4) : 0; n > 0; --n) s += literal[static_cast<std::size_t>(pick(10))];
        return s;
    };
    // Makes up to two flags, possibly repeated, and a width below 30 half the time. A precision is
    // added two times in three, and its digits seven times in eight, mostly below 8 but sometimes
    // up to 24.
    auto random_format = [&] {
        std::string f = random_literal() + "%";
        for (int n = pick(3); n > 0; --n) f += flags[static_cast<std::size_t>(pick(5))];
        if (pick(2)) f += std::to_string(pick(30));
        if (pick(3)) {
            f += ".";
            if (pick(8)) f += std::to_string(pick(pick(4) ? 8 : 25));
        }
        f += letters[static_cast<std::size_t>(pick(6))];
        return f + random_literal();
    };
    // Kind 0 gives eighths in ±125000 scaled down by up to 10^5. Kind 1 gives any finite bit
    // pattern with 1 to 20 digits. Kind 2 gives a shortened integer with a fraction. Kind 3 gives
    // a shifted 64-bit value, negative when the top bit survives. Kind 4 gives a six-decimal value
    // below a million.
    auto random_text = [&] {
        char b[64];
        const int kind = pick(5);
        if (kind == 0) {  // halves and eighths near the rounding of short precisions
            const double x = static_cast<double>(static_cast<long long>(rng() % 2000000) - 1000000) / 8.0;
            std::snprintf(b, sizeof b, "%.6g", x / std::pow(10.0, pick(6)));
        } else if (kind == 1) {  // any double, every digit shown
            double x = 0;
            do {
                const std::uint64_t bits = rng();
                std::memcpy(&x, &bits, sizeof x);
            } while (!std::isfinite(x));
            std::snprintf(b, sizeof b, "%.*g", 1 + pick(20), x);
        } else if (kind == 2) {  // integers with and without a fraction
            std::snprintf(b, sizeof b, "%lld.%d", static_cast<long long>(rng() % 100000000000000000ULL) /
                                                   static_cast<long long>(std::pow(10.0, pick(17))),
                          pick(1000));
        } else if (kind == 3) {
            std::snprintf(b, sizeof b, "%lld", static_cast<long long>(rng() >> pick(64)));
        } else {  // the size of the generated replacement values
            std::snprintf(b, sizeof b, "%.6f", static_cast<double>(rng() % 1000000000) / 1000.0);
        }
        std::string s = b;
        // One text in ten without a minus gets an explicit sign, minus or plus.
        if (pick(10) == 0 && s[0] != '-') s.insert(0, pick(2) ? "-" : "+");
        return s;
    };
    int computed = 0;
    constexpr int kCases = 20000;
    for (int i = 0; i < kCases; ++i) {
        const std::string f = random_format();
        const std::string v = random_text();
        if (i % 4 == 0) {
            // Every fourth case passes a double, a third of the text's value, so numbers whose
            // text needs many digits are covered too.
            computed += agrees(f, number(std::strtod(v.c_str(), nullptr) / 3));
        } else {
            computed += agrees(f, text(v));
        }
        // Stops at the first failing case, so a fault reports one case instead of thousands.
        if (HasFailure()) break;
    }
    EXPECT_GT(computed, kCases / 2);
}

TEST_F(PlainSprintfTest, OnlyPlainConversionsOfPlainNumbersAreTaken) {
    // 814.143459 rounds to 814.1435 at four places, and %5d of 12.7 drops the fraction.
    EXPECT_EQ(plain_sprintf("%10.4f", Value::text("814.143459")), std::optional<std::string>("  814.1435"));
    EXPECT_EQ(plain_sprintf("%.0f", Value::text("0.5000000000000001")), std::optional<std::string>("0"));
    EXPECT_EQ(plain_sprintf("%5d", Value::text("12.7")), std::optional<std::string>("   12"));
    // Each of these must be declined: other conversions, %%, a star, a vector, a size modifier, a
    // positional argument, more than one conversion, none at all, five-digit widths or precisions,
    // and flags with no letter.
    const char* left_formats[] = {"%s", "%5.2f%%", "%*d", "%vd", "%ld", "%2$d", "%F", "%i", "%x",
                                  "%.2f %.2f", "plain", "%12345f", "%.12345f", "%-+ #0"};
    for (const char* f : left_formats) EXPECT_FALSE(plain_sprintf(f, Value::text("1.5"))) << f;
    // An integer conversion of 1e16, an undefined value, a non-ASCII byte in the format and a
    // 2000-digit text are declined as well.
    EXPECT_FALSE(plain_sprintf("%d", Value::text("1e16")));
    EXPECT_FALSE(plain_sprintf("%f", Value::undef()));
    EXPECT_FALSE(plain_sprintf("\xc3\xa9 %f", Value::text("1.5")));
    EXPECT_FALSE(plain_sprintf("%f", Value::text(std::string(2000, '1'))));
}

TEST(PlainDecimal, TheTextsTheInterpreterReadsWithoutAWord) {
    for (const char* t : {"0", "-1", "+1", "1.", ".5", "1.5e10", "1E-3", "007", "1.e5"})
        EXPECT_TRUE(plain_decimal(t)) << t;
    for (const char* t : {"", "+", ".", "e5", "1e", "1e+", "0x1", " 1", "1 ", "1_0", "Inf", "1.5.2", "++1"})
        EXPECT_FALSE(plain_decimal(t)) << t;
}

// The clean-ups and the conversion search against the patterns they follow, over texts made
// of the bytes the patterns look at.
TEST(FormatTidy, FollowsThePatterns) {
    // Drops the leading zeros of an exponent but keeps one 0: "1.5e+07" becomes "1.5e+7" and
    // "1.5e+00" becomes "1.5e+0". The [^e]+ part stops any e before the exponent from matching.
    const Pattern exponent(R"(^([^e]+e[+-])(0+)(0|[1-9]\d*)$)", Pattern::caseless);
    // Drops zeros after the first fraction digit before the exponent: "1.5000e-5" becomes
    // "1.5e-5".
    const Pattern zeros(R"(^([^\.]+\.\d)(0+)(e.+)$)", Pattern::caseless);
    // The width form is tested first, so in "%.3g%5e" the found conversion is %5e with width 5,
    // even though a precision-only one comes earlier. Otherwise the width is -1.
    const Pattern with_width(R"(%\s*(\d+)(\.\d*)?([eg]))", Pattern::caseless);
    const Pattern precision_only(R"(%\s*(\.\d+)([eg]))", Pattern::caseless);
    const Pattern blank_flag(R"(%\s+.+)");
    std::mt19937 rng(7);
    // The characters the patterns look at, with 0 weighted three times so runs of zeros are
    // common.
    const std::string alphabet = "0010e+-.E5 g%\n\tG9";
    std::vector<std::string> texts = {"1.5e+07", "1.5e+00", "1.0e-0", "e+00", "1e+0", "1.5e+07\n",
                                      "1.5e+07\n\n", "1.5000e-5", "1.5000e-5\n", "1.000e", "1.5e+07 m",
                                      "x=1.5000E+05", "% 10.3e", "%010.3e", "% \n", "%\n\nx", "%5.e",
                                      "%.3g%5e", "%d %10g", "", "%"};
    // Adds 50000 random texts of up to nine bytes each.
    for (int i = 0; i < 50000; ++i) {
        std::string t;
        for (int n = static_cast<int>(rng() % 10); n > 0; --n) t += alphabet[rng() % alphabet.size()];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        std::string ours = t;
        format_tidy::exponent_cleanup(ours);
        // The expected text is one replace_first over the untouched t, so each clean-up may change
        // at most its first match and nothing else.
        EXPECT_EQ(ours, exponent.replace_first(t, [](const Match& m) {
                      return std::string(m.group(1)) + std::string(m.group(3));
                  })) << "exponent of \"" << t << "\"";
        ours = t;
        format_tidy::trailing_zero_cleanup(ours);
        EXPECT_EQ(ours, zeros.replace_first(t, [](const Match& m) {
                      return std::string(m.group(1)) + std::string(m.group(3));
                  })) << "zeros of \"" << t << "\"";
        std::optional<format_tidy::EgConversion> found = format_tidy::find_eg_conversion(t);
        if (Match m = with_width.match(t)) {
            ASSERT_TRUE(found) << t;
            EXPECT_EQ(found->width, std::strtoll(std::string(m.group(1)).c_str(), nullptr, 10)) << t;
            EXPECT_EQ(found->letter_at, m.start(3)) << t;
        } else if (Match p = precision_only.match(t)) {
            ASSERT_TRUE(found) << t;
            EXPECT_EQ(found->width, -1) << t;
            EXPECT_EQ(found->letter_at, p.start(2)) << t;
        } else {
            EXPECT_FALSE(found) << t;
        }
        EXPECT_EQ(format_wants_blank(t), blank_flag.test(t)) << "blank flag of \"" << t << "\"";
        // Stops at the first failing text, so only one case is reported.
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace fdc
