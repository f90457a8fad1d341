// The temporary copy of FDC text from standard input: unnamed or created only as a new file,
// gone once read, an existing file of that name never touched, and a failure to make it said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "embed/errors.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "startup/fdc_file.hpp"
#include "variables/variables.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class StartupFdcFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/fdc-startup-XXXXXX";
        dir = ::mkdtemp(tmpl);
        fdc::connect_run(run);
        fdc::set_current_run(&run);
        fdc::shared::errors_clear();
        fdc::SVInit();
        run.options.syntax_only = true;
    }
    void TearDown() override {
        fdc::shared::errors_clear();
        fdc::set_current_run(nullptr);
        fs::remove_all(dir);
    }
    // A descriptor reading `text` from its start.
    int input_with(const std::string& text) {
        const fs::path source = dir / "input.txt";
        write_file(source, text);
        return ::open(source.c_str(), O_RDONLY);
    }
    int copy_status(const fs::path& name, const std::string& text) {
        int fd = input_with(text);
        int status = -1;
        try {
            copied = fdc::copy_to_temporary_fdc(run, name.string(), fd);
        } catch (const fdc::RunEnd& end) {
            status = end.status;
        }
        ::close(fd);
        return status;
    }

    fs::path dir;
    fdc::Run run;
    std::string copied;  // the text read back from the copy
};

// Where the file system takes unnamed files the copy never has a name; else it has one only
// while it is written and read back. Either way nothing is left once the text is read.
TEST_F(StartupFdcFile, CopyHoldsAllOfTheInputAndIsGoneOnceRead) {
    const fs::path name = dir / "4711.fdc";
    std::string text(200000, 'x');
    text += "\nstop\n";
    EXPECT_EQ(copy_status(name, text), -1);
    EXPECT_EQ(copied, text);
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(run.options.temporary_fdc_file.has_value());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // input.txt
}

// An existing file or link of the copy's name is never written through: the unnamed copy
// leaves it be, and the named one refuses it (195, "File exists").
TEST_F(StartupFdcFile, ExistingFileOrLinkOfThatNameIsLeftAlone) {
    const fs::path existing = dir / "1.fdc";
    write_file(existing, "keep me\n");
    const int status = copy_status(existing, "stop\n");
    EXPECT_TRUE(status == -1 || status == 195) << status;
    EXPECT_EQ(read_file(existing), "keep me\n");
    EXPECT_FALSE(run.options.temporary_fdc_file.has_value());

    const fs::path target = dir / "target.txt";
    const fs::path link = dir / "2.fdc";
    write_file(target, "target\n");
    fs::create_symlink(target, link);
    const int through_link = copy_status(link, "stop\n");
    EXPECT_TRUE(through_link == -1 || through_link == 195) << through_link;
    EXPECT_EQ(read_file(target), "target\n");
    EXPECT_TRUE(fs::is_symlink(link));
}

// A copy that cannot be made ends the run with 195, naming the copy and the reason.
TEST_F(StartupFdcFile, ACopyThatCannotBeMadeSaysWhy) {
    const fs::path name = dir / "missing" / "4711.fdc";
    EXPECT_EQ(copy_status(name, "stop\n"), 195);
    const std::vector<std::string> messages = fdc::shared::error_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File_Creation_Failure\nCould not write the temporary FDC file " + name.string() +
                               ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A child process reads its FDC text from standard input as a run does; the parent can name
// the copy by the child's process id.
TEST_F(StartupFdcFile, CopyOfARunIsGoneAfterItAndAnExistingOneIsKept) {
    for (bool pre_existing : {false, true}) {
        int go[2];
        int input[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(input), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char byte;
            if (::read(go[0], &byte, 1) != 1) ::_exit(90);
            if (::chdir(dir.c_str()) != 0) ::_exit(91);
            ::dup2(input[0], STDIN_FILENO);
            ::close(input[1]);
            int status = 92;
            try {
                fdc::load_fdc_file(run, "-");
                if (run.fdc_lines.prepared.size() != 1) ::_exit(93);
                fdc::Output(run, fdc::kEndNormal);
            } catch (const fdc::RunEnd& end) {
                status = end.status;
            } catch (...) {
                status = 94;
            }
            ::_exit(status);
        }
        ::close(input[0]);
        const fs::path copy = dir / (std::to_string(child) + ".fdc");
        if (pre_existing) write_file(copy, "someone else's\n");
        ASSERT_EQ(::write(input[1], "x = 1\n", 6), 6);
        ::close(input[1]);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        ::close(go[0]);
        int wstatus = 0;
        ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
        ASSERT_TRUE(WIFEXITED(wstatus));
        if (pre_existing) {
            // Unnamed, the copy never meets the file; named, it refuses to write through it.
            EXPECT_TRUE(WEXITSTATUS(wstatus) == 0 || WEXITSTATUS(wstatus) == 195) << WEXITSTATUS(wstatus);
            EXPECT_EQ(read_file(copy), "someone else's\n");
            fs::remove(copy);
        } else {
            EXPECT_EQ(WEXITSTATUS(wstatus), 0);
            EXPECT_FALSE(fs::exists(copy));
        }
    }
}

}  // namespace
