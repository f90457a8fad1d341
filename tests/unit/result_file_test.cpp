// ResultFile: a result file is replaced whole or not at all, links at the target are
// replaced and never followed, and every failed write is reported.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "results/result_file.hpp"

namespace fdc {
namespace {

// Each test gets its own folder from mkdtemp, and TearDown removes it with everything in it.
class ResultFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so afterwards name holds the folder it created.
        char name[] = "/tmp/fdc-result-file.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // chmod after the write sets the mode exactly, whatever the umask is.
    static void put(const std::string& file, const std::string& text, mode_t mode) {
        std::ofstream(file, std::ios::binary) << text;
        ::chmod(file.c_str(), mode);
    }
    // lstat reports a link as itself rather than as what it points to, which the tests on links
    // need.
    static mode_t mode_of(const std::string& file) {
        struct stat st {};
        ::lstat(file.c_str(), &st);
        return st.st_mode;
    }
    // Every name in the folder except "." and "..", used to show that no second file is left
    // beside the target.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        DIR* d = ::opendir(dir_.c_str());
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
        return names;
    }

    std::string dir_;
};

// A ResultFile destroyed without commit leaves the old contents in place and no other entry. A
// committed one replaces the contents and keeps the old file's 0640 mode.
TEST_F(ResultFileTest, ReplacesTheTargetOnlyWhenCommitted) {
    put(path("out.nv"), "old\n", 0640);
    {
        ResultFile out(path("out.nv"));
        ASSERT_TRUE(out.ok()) << out.error();
        out.write("TelmarStatus 0\n");
        EXPECT_EQ(read(path("out.nv")), "old\n");  // nothing visible before the commit
    }
    EXPECT_EQ(read(path("out.nv")), "old\n");
    EXPECT_EQ(entries(), std::set<std::string>{"out.nv"});  // the new file is gone

    ResultFile out(path("out.nv"));
    out.write("TelmarStatus 0\n");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(read(path("out.nv")), "TelmarStatus 0\n");
    EXPECT_EQ(mode_of(path("out.nv")) & 07777, 0640u);  // the replaced file's mode
    EXPECT_EQ(entries(), std::set<std::string>{"out.nv"});
}

TEST_F(ResultFileTest, ModesOfNewFiles) {
    // The umask is set for the new files and restored right after, so later tests see it
    // unchanged. Under 022, a file with no mode given comes out 0644, while one committed with
    // 0751 keeps exactly that mode.
    const mode_t mask = ::umask(022);
    ResultFile plain(path("plain.nv"));
    ASSERT_TRUE(plain.commit());
    ResultFile given(path("given.in"));
    ASSERT_TRUE(given.commit(0751));
    ::umask(mask);
    EXPECT_EQ(mode_of(path("plain.nv")) & 07777, 0644u);
    EXPECT_EQ(mode_of(path("given.in")) & 07777, 0751u);
}

// A replaced file keeps its permission bits only: set-user, set-group and sticky bits would
// hand the new contents the rights of the old file's owner.
TEST_F(ResultFileTest, ReplacedFileLosesSpecialModeBits) {
    // Each old mode carries set-user, set-group or sticky bits; the replacement keeps only the low
    // nine, so for example 04755 becomes 0755.
    for (const mode_t old_mode : {06777, 04755, 02750, 01644}) {
        put(path("out.nv"), "old\n", old_mode);
        ASSERT_EQ(mode_of(path("out.nv")) & 07777, old_mode);
        ResultFile out(path("out.nv"));
        out.write("TelmarStatus 0\n");
        ASSERT_TRUE(out.commit());
        EXPECT_EQ(mode_of(path("out.nv")) & 07777, old_mode & 0777) << std::oct << old_mode;
    }
}

// A signal that ends the process while a result file is half written removes the new file,
// and the process still ends by that signal.
TEST_F(ResultFileTest, EndingSignalsRemoveTheNewFile) {
    // The signal is raised in a forked child so that only the child ends. The parent checks three
    // things: the child died by that same signal, no extra entry is left in the folder, and the
    // old contents remain.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU,
                             SIGPWR, SIGTRAP, SIGPROF, SIGRTMIN + 3}) {
        put(path("out.nv"), "old\n", 0644);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A core limit of 0 keeps the signals that dump core (SIGQUIT, SIGTRAP, SIGXCPU) from
            // writing a core file.
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            ResultFile out(path("out.nv"));
            out.write("TelmarStatus 0\n");
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
        EXPECT_EQ(entries(), std::set<std::string>{"out.nv"}) << "signal " << signal;
        EXPECT_EQ(read(path("out.nv")), "old\n");
    }
}

// Where the folder takes unnamed files, the new file has no name until the commit: nothing is
// beside the target while it is written, and a kill that no handler sees leaves nothing.
TEST_F(ResultFileTest, UnnamedUntilCommittedWhereTheFileSystemAllows) {
    // O_TMPFILE is probed on this very folder; if it is refused, the test is skipped.
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "no unnamed files in " << dir_ << ": the new file is named from the start";
    ::close(probe);
    put(path("out.nv"), "old\n", 0644);
    {
        ResultFile out(path("out.nv"));
        // The file is written at length, yet the folder listing still shows only the target until
        // the commit.
        out.write(std::string(200000, 'x'));
        EXPECT_EQ(entries(), std::set<std::string>{"out.nv"});
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(read(path("out.nv")), std::string(200000, 'x'));
    EXPECT_EQ(entries(), std::set<std::string>{"out.nv"});

    // SIGKILL reaches no handler, so only an unnamed file can leave nothing behind. The target
    // keeps the 'x' contents of the earlier commit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ResultFile out(path("out.nv"));
        out.write(std::string(200000, 'y'));
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(entries(), std::set<std::string>{"out.nv"});
    EXPECT_EQ(read(path("out.nv")), std::string(200000, 'x'));
}

// Every 500th piece adds 70000 bytes, so writes mix large and small sizes; the file must equal the
// pieces joined in order.
TEST_F(ResultFileTest, LargeAndSmallPiecesArriveInOrder) {
    std::string expected;
    ResultFile out(path("big.in"));
    for (int i = 0; i < 2000; ++i) {
        std::string piece = std::to_string(i) + " line\n";
        if (i % 500 == 0) piece += std::string(70000, 'x') + "\n";
        out.write(piece);
        expected += piece;
    }
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(read(path("big.in")), expected);
}

// A link planted where the result goes is replaced; what it pointed to stays as it was.
TEST_F(ResultFileTest, PlantedLinksAreReplacedNotFollowed) {
    // One link points at an existing file and one at a missing name. After each commit the name is
    // a regular file, victim.txt keeps its text and mode, and "nowhere" is never created.
    put(path("victim.txt"), "precious\n", 0600);
    ASSERT_EQ(::symlink(path("victim.txt").c_str(), path("out.nv").c_str()), 0);
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling.nv").c_str()), 0);
    for (const char* name : {"out.nv", "dangling.nv"}) {
        ResultFile out(path(name));
        out.write("TelmarStatus 0\n");
        ASSERT_TRUE(out.commit()) << name << ": " << out.error();
        EXPECT_TRUE(S_ISREG(mode_of(path(name)))) << name;
        EXPECT_EQ(read(path(name)), "TelmarStatus 0\n") << name;
    }
    EXPECT_EQ(read(path("victim.txt")), "precious\n");
    EXPECT_EQ(mode_of(path("victim.txt")) & 07777, 0600u);
    EXPECT_FALSE(::access(path("nowhere").c_str(), F_OK) == 0);
}

// A folder, a link to a device and a link to a folder are all refused both at construction and at
// commit. The links and the folder themselves are left as they were.
TEST_F(ResultFileTest, TargetsThatAreNoFileAreRefused) {
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/null", path("to-device").c_str()), 0);
    ASSERT_EQ(::symlink(path("folder").c_str(), path("to-folder").c_str()), 0);
    for (const char* name : {"folder", "to-device", "to-folder"}) {
        ResultFile out(path(name));
        EXPECT_FALSE(out.ok()) << name;
        EXPECT_FALSE(out.commit()) << name;
    }
    EXPECT_TRUE(S_ISLNK(mode_of(path("to-device"))));
    EXPECT_TRUE(S_ISDIR(mode_of(path("folder"))));
}

// A device given by its own path is written directly. /dev/full fails every write with ENOSPC,
// which commit reports through its strerror text.
TEST_F(ResultFileTest, DevicesAreWrittenInPlaceAndTheirErrorsReported) {
    ResultFile sink("/dev/null");
    sink.write("TelmarStatus 0\n");
    EXPECT_TRUE(sink.commit()) << sink.error();

    ResultFile full("/dev/full");
    ASSERT_TRUE(full.ok()) << full.error();
    full.write("TelmarStatus 0\n");
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(full.error(), "No space left on device");
}

// A missing parent folder is already reported at construction, with the ENOENT text.
TEST_F(ResultFileTest, AFolderThatCannotTakeTheNewFileIsReported) {
    ResultFile out(path("missing/out.nv"));
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "No such file or directory");
}

}  // namespace
}  // namespace fdc
