// Include lines: the argument read from a line's tokens is what the line pattern
// `^\s*include\b\s*(.+)` gives, for lines with and without their line end.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "embed/pattern.hpp"
#include "startup/include_files.hpp"

namespace fdc {
namespace {

TEST(IncludeFiles, ArgumentOfAnIncludeLine) {
    const Pattern rule(R"(^\s*include\b\s*(.+))");
    const char* lines[] = {
        "include a.inc",       "include",           "includes x",          "include\"a.inc\"",
        "  include  a b, c",   "include = 3",       "include[1] = 2",      "include == 2",
        "find \"include\"",    "x = 1; include y",  "include::x",          "include2 x",
        "include(x)",          "\tinclude\ta.inc",  "include;x",           "include $f",
        "include \"a b.inc\"", "include \"a.inc",   "include a.inc\r",     "}include x",
    };
    for (const char* line : lines) {
        for (const std::string& text : {std::string(line), std::string(line) + "\n"}) {
            SCOPED_TRACE(text);
            const Match m = rule.match(text);
            const std::optional<std::string> expected = m ? std::optional<std::string>(m.group(1)) : std::nullopt;
            const std::optional<std::string_view> argument = include_argument(text);
            EXPECT_EQ(argument ? std::optional<std::string>(*argument) : std::nullopt, expected);
        }
    }
}

}  // namespace
}  // namespace fdc
