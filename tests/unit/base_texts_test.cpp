// TextMap: names and values held as views into its own blocks. TextLines: lines as one
// text and their starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_lines.hpp"
#include "base/text_map.hpp"

namespace fdc {
namespace {

TEST(TextMapTest, SetReplacesAndKeepsFirstOrder) {
    TextMap map;
    EXPECT_FALSE(map.find("a"));
    map.set("a", "1");
    map.set("b", "2");
    map.set("a", "3");
    map.set("e", "");
    EXPECT_EQ(map.find("a"), "3");
    EXPECT_EQ(map.find("b"), "2");
    ASSERT_TRUE(map.find("e"));
    EXPECT_NE(map.find("e")->data(), nullptr) << "an empty value is a text, not a missing one";
    EXPECT_FALSE(map.contains("c"));
    EXPECT_FALSE(map.contains(""));
    std::vector<std::string> order;
    for (const TextMap::Entry& entry : map) order.push_back(std::string(entry.name) + "=" + std::string(entry.value));
    EXPECT_EQ(order, (std::vector<std::string>{"a=3", "b=2", "e="}));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.find("a"));
    map.set("a", "4");
    EXPECT_EQ(map.find("a"), "4");
}

// Many names grow the index several times and fill several copy blocks: every view stored
// before must still read its own text, and a held text is not copied.
TEST(TextMapTest, ViewsSurviveGrowth) {
    TextMap map;
    const std::string_view file = map.hold("n1 v1\nn2 v2\n");
    map.set_held(file.substr(0, 2), file.substr(3, 2));
    map.set_held(file.substr(6, 2), file.substr(9, 2));
    EXPECT_EQ(map.find("n2")->data(), file.data() + 9);
    const std::string big(100000, 'x');  // larger than a copy block
    map.set("big", big);
    for (int i = 0; i < 20000; ++i) map.set("name" + std::to_string(i), "value " + std::to_string(i * 7));
    map.reserve(5);
    map.set("n1", "changed");
    EXPECT_EQ(map.size(), 20003u);
    EXPECT_EQ(map.find("n1"), "changed");
    EXPECT_EQ(map.find("n2"), "v2");
    EXPECT_EQ(map.find("big"), big);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(map.find("name" + std::to_string(i)), "value " + std::to_string(i * 7)) << i;
    }
    EXPECT_FALSE(map.contains("name20000"));
}

std::vector<std::string> all(const TextLines& lines) { return {lines.begin(), lines.end()}; }

TEST(TextLinesTest, SplitKeepsLineEndsAndAFinalPartLine) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(all(TextLines::split("")), Strings{});
    EXPECT_EQ(all(TextLines::split("\n")), Strings{"\n"});
    EXPECT_EQ(all(TextLines::split("a\n\nb")), (Strings{"a\n", "\n", "b"}));
    const TextLines lines = TextLines::split("x = 1\r\ny\n");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "x = 1\r\n");
    EXPECT_EQ(lines.back(), "y\n");
    EXPECT_EQ(lines.text_size(), 9u);
    // A lone CR ends a line (old Mac files), also at the very end; CR LF stays one line end.
    EXPECT_EQ(all(TextLines::split("a\rb\r\nc\r\rd\r")), (Strings{"a\r", "b\r\n", "c\r", "\r", "d\r"}));
}

// Each of the three line ends goes whole, and only the line end: a CR before a CR LF, or
// a LF CR (two line ends), keeps the rest of the line as it was.
TEST(TextLinesTest, WithoutEndDropsOneLineEnd) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\n", "a"}, {"a\r\n", "a"}, {"a\r", "a"}, {"a", "a"}, {"", ""},
        {"\r\n", ""}, {"a\r\r\n", "a\r"}, {"a \t\n", "a \t"}, {"\n\r", "\n"},
    };
    for (const auto& [line, body] : cases) EXPECT_EQ(TextLines::without_end(line), body) << line;
}

// Edits at the end (as a client's lines come) and in the middle keep every other line.
TEST(TextLinesTest, EditsKeepTheOtherLines) {
    using Strings = std::vector<std::string>;
    TextLines lines{""};
    EXPECT_EQ(lines.size(), 1u);
    lines.set(0, "first");
    lines.push_back("second", "\n");
    lines.resize(4);
    EXPECT_EQ(all(lines), (Strings{"first", "second\n", "", ""}));
    lines.set(3, "fourth");
    lines.set(2, "third, longer than it was");
    lines.set(0, "1");
    EXPECT_EQ(all(lines), (Strings{"1", "second\n", "third, longer than it was", "fourth"}));
    lines.set(1, "");
    lines.resize(3);
    EXPECT_EQ(all(lines), (Strings{"1", "", "third, longer than it was"}));
    lines.push_back("after");
    EXPECT_EQ(lines.back(), "after");
    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.text_size(), 0u);
}

}  // namespace
}  // namespace fdc
