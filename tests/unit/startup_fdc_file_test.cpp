// The temporary copy of FDC text from standard input: created only as a new file, removed at
// the end of the run, and an existing file of that name is never touched.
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

TEST_F(StartupFdcFile, CopyIsANewPrivateFileWithAllOfTheInput) {
    const fs::path name = dir / "4711.fdc";
    std::string text(200000, 'x');
    text += "\nstop\n";
    EXPECT_EQ(copy_status(name, text), -1);
    EXPECT_EQ(read_file(name), text);
    EXPECT_EQ(copied, text);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(run.options.temporary_fdc_file, name.string());
}

TEST_F(StartupFdcFile, ExistingFileOrLinkOfThatNameIsLeftAlone) {
    const fs::path existing = dir / "1.fdc";
    write_file(existing, "keep me\n");
    EXPECT_EQ(copy_status(existing, "stop\n"), 1);
    EXPECT_EQ(read_file(existing), "keep me\n");
    EXPECT_FALSE(run.options.temporary_fdc_file.has_value());

    const fs::path target = dir / "target.txt";
    const fs::path link = dir / "2.fdc";
    write_file(target, "target\n");
    fs::create_symlink(target, link);
    EXPECT_EQ(copy_status(link, "stop\n"), 1);
    EXPECT_EQ(read_file(target), "target\n");
    EXPECT_TRUE(fs::is_symlink(link));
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
            EXPECT_EQ(WEXITSTATUS(wstatus), 1);
            EXPECT_EQ(read_file(copy), "someone else's\n");
            fs::remove(copy);
        } else {
            EXPECT_EQ(WEXITSTATUS(wstatus), 0);
            EXPECT_FALSE(fs::exists(copy));
        }
    }
}

}  // namespace
