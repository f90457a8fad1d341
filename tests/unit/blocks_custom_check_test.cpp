// The custom check: every custom block of an FDC file evaluated, 0 when none fails, 1 at
// the first failing block; uninitialised-value warnings do not count.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "blocks_fixture.hpp"

namespace fdc::blocks_test {
namespace {

class BlocksCustomCheckTest : public BlocksTest {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        BlocksTest::SetUp();
        run.options.parse_type = fdc::ParseType::none;
        char tmpl[] = "/tmp/fdc-custom-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        eval_text("undef $main::custom_check_mark; 1");
        BlocksTest::TearDown();
    }

    int check(const std::string& text) {
        const std::string path = (dir / "check.fdc").string();
        std::ofstream(path, std::ios::binary) << text;
        return customCheck(run, path);
    }
};

TEST_F(BlocksCustomCheckTest, Results) {
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"x = 1\nfind \"customer\"\n", 0},
        {"custom {\n$main::custom_check_mark = 1;\n}\n", 0},
        {"custom {\nmy $u; my $v = $u + 1;\n}\n", 0},
        {"custom {\nx = ;\n}\n", 1},
        {"custom {\ndie \"bad\\n\";\n}\n", 1},
        // A warning other than an uninitialised value fails the block.
        {"custom {\nmy $n = \"abc\" + 1;\n}\n", 1},
        // The first block passes, the second fails.
        {"custom { $main::custom_check_mark = 2; }\nx = 1\ncustom {\nsyntax error here (\n}\n", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.text), c.result) << c.text;
}

TEST_F(BlocksCustomCheckTest, BlocksRunAndTheFileIsRecorded) {
    EXPECT_EQ(check("custom {\n$main::custom_check_mark = 41 + 1;\n}\n"), 0);
    EXPECT_EQ(eval_text("$main::custom_check_mark").str(), "42");
    EXPECT_EQ(run.options.fdc_file, (dir / "check.fdc").string());
    EXPECT_EQ(run.fdc_lines.as_read.size(), 3u);
}

TEST_F(BlocksCustomCheckTest, StopsAtTheFirstFailingBlock) {
    EXPECT_EQ(check("custom {\ndie \"first\\n\";\n}\ncustom {\n$main::custom_check_mark = 7;\n}\n"), 1);
    EXPECT_FALSE(eval_text("$main::custom_check_mark").defined());
}

// Every brace outside quoted texts counts, however many a line holds: "if ($h{a}) {" opens
// one block, and a quoted "}" closes none.
TEST_F(BlocksCustomCheckTest, EveryBraceOutsideQuotesCounts) {
    EXPECT_EQ(check("custom {\nmy %h = (a => 1);\nif ($h{a}) {\n$main::custom_check_mark = 1;\n}\n}\n"), 0);
    EXPECT_EQ(eval_text("$main::custom_check_mark").str(), "1");
    EXPECT_EQ(check("custom {\nmy $s = \"}\";\n$main::custom_check_mark = $s . '{';\n}\n"), 0);
    EXPECT_EQ(eval_text("$main::custom_check_mark").str(), "}{");
}

TEST_F(BlocksCustomCheckTest, MissingFileEndsTheRunWith205) {
    EXPECT_EQ(end_status([&] { customCheck(run, (dir / "none.fdc").string()); }), 205);
}

}  // namespace
}  // namespace fdc::blocks_test
