// same_file_or_place: two paths that lead to one file or one place in a folder, whether or
// not the file exists yet, and paths that do not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/file_places.hpp"

namespace fdc {
namespace {

namespace fs = std::filesystem;

class FilePlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/fdc-file-places.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        fs::create_directory(dir_ / "sub");
        std::ofstream(dir_ / "read.nv") << "x 1\n";
        fs::create_hard_link(dir_ / "read.nv", dir_ / "sub" / "hard.nv");
        fs::create_directory_symlink("sub", dir_ / "linked_sub");
        fs::create_symlink("plate.in", dir_ / "dangling.nv");       // to a result not made yet
        fs::create_symlink("sub/../loop_b", dir_ / "loop_a");       // links that lead round
        fs::create_symlink("loop_a", dir_ / "loop_b");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string at(const std::string& relative) const { return (dir_ / relative).string(); }

    fs::path dir_;
};

TEST_F(FilePlacesTest, PathsOfOneFileOrPlace) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"plate.in", "plate.in", true},                 // neither exists yet
        {"plate.in", "sub/../plate.in", true},
        {"sub/plate.in", "linked_sub/plate.in", true},  // through a linked folder
        {"dangling.nv", "plate.in", true},              // a link to where the other goes
        {"plate.in", "dangling.nv", true},
        {"read.nv", "sub/hard.nv", true},               // one file by device and inode
        {"read.nv", "linked_sub/hard.nv", true},
        {"missing/a.nv", "missing/../missing/a.nv", true},  // a folder that is not there: by text
        {"plate.in", "plate.nv", false},
        {"plate.in", "sub/plate.in", false},
        {"read.nv", "plate.in", false},
        {"missing/a.nv", "other/a.nv", false},
        {"loop_a", "plate.in", false},                  // a loop of links ends
        {"loop_a", "loop_b", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_file_or_place(at(c.a), at(c.b)), c.same) << c.a << " / " << c.b;
    }
}

TEST_F(FilePlacesTest, RelativeAndAbsolutePathsMeet) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    EXPECT_TRUE(same_file_or_place("plate.in", at("plate.in")));
    EXPECT_TRUE(same_file_or_place("./plate.in", "plate.in"));
    EXPECT_FALSE(same_file_or_place("plate.in", at("sub/plate.in")));
    fs::current_path(before);
}

}  // namespace
}  // namespace fdc
