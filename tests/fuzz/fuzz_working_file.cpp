// Fuzz target: the input is the working file; a fixed set of commands, picked by the first
// byte, reads, searches, moves, replaces, deletes and writes in it, or uses the values read in
// expressions, conditions not stopping the run so that every command meets the file. Each
// input runs twice, the file held whole and read in windows (or loaded as the tool loads a
// file: windows of 16 KiB from 4 MiB on), and both runs must leave the same file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "moves/load.hpp"

namespace {

constexpr std::string_view kReading =
    "read a\n"
    "read b as \"%d\"\n"
    "read c as \"%5.2f\"\n"
    "read d by 3\n"
    "moveto line 2\n"
    "read e at column 2 width 4 lines 2\n"
    "read f from 3 to 9\n"
    "read g as \"%c\"\n"
    "moveto word +2\n"
    "read h as \"%3s\"\n"
    "moveto word -1\n"
    "w = QueryWords()\n"
    "k = QueryColumns()\n"
    "l = QueryBlank(3)\n"
    "i = QueryIntegers()\n"
    "j = QueryReals()\n"
    "m = QueryEndOfFile(5)\n"
    "o = QueryFind(e.,2)\n"
    "p = QueryPosition()\n"
    "moveto $Line_End\n"
    "moveto $File_End\n"
    "read z\n";

constexpr std::string_view kSearching =
    "find \"a\"\n"
    "find 2 \"e\"\n"
    "find -1 \"a\" ignore\n"
    "moveto $File_Start\n"
    "find \"1\"\n"
    "read x\n"
    "p = Current_Position\n"
    "moveto $p\n"
    "moveto column +3\n"
    "moveto line +2\n"
    "moveto column -1\n"
    "moveto word 3\n"
    "moveto line -1\n"
    "delimiter \",;\"\n"
    "moveto word +1\n"
    "read y\n"
    "moveto 7\n"
    "read q by 2\n";

constexpr std::string_view kEditing =
    "replace \"a\" with \"bbb\" occurrence 2..3\n"
    "replace \"e\" with \"\" occurrence all\n"
    "moveto line 2\n"
    "replace word with 17.5 as \"%8.3f\"\n"
    "replace \"A\" with \"z\" ignore backward\n"
    "delete word 2\n"
    "moveto line 3\n"
    "delete column 2 width 3 lines 2\n"
    "delete line 2\n"
    "delete from 1 to 5\n"
    "moveto 4\n"
    "write \"xyz\"\n"
    "write 12.5 as \"% 8.2f\"\n"
    "write Newline\n"
    "write Space\n"
    "moveto column 30\n"
    "write \"tail\"\n"
    "moveto line 9\n"
    "write \"far\"\n"
    "moveto $File_Start\n"
    "read r by 4\n";

// Values read from the file used wherever an FDC line uses a value: none of them may ever
// reach the evaluator (the tripwire sub of the dictionary would end the process).
constexpr std::string_view kUsingValues =
    "A[3]\n"
    "read A[0]\n"
    "read A[1]\n"
    "total = A[0] + A[1]\n"
    "read b\n"
    "read c\n"
    "s = $b + $c\n"
    "m = max($b, $c, A[0])\n"
    "if ($b > 0) {\n"
    "k = $c * 2\n"
    "}\n"
    "moveto line 2\n"
    "read d by 3\n"
    "A[2] = $d\n"
    "q = format(\"%8s\", $d)\n"
    "r = sqrt(abs($c)) + length($d)\n"
    "replace \"a\" with $b\n"
    "find $c\n";

constexpr std::string_view kCommandSets[] = {kReading, kSearching, kEditing, kUsingValues};

// What a run leaves in the working file.
struct Outcome {
    std::string text;
    std::vector<long long> table;
    long long line = 0, column = 0, total = 0;
    bool operator==(const Outcome&) const = default;
};

// How the file is loaded for the second run: read in windows of a few bytes, or from a file
// by the tool's own loading, which reads a file of 4 MiB or more in windows of 16 KiB.
constexpr std::size_t kToolsOwnLoading = 0;

// One run of the command set picked by `mode` over `contents`: the file held whole
// (`whole`), or read in windows of `window` bytes from a file, or by the tool's own loading;
// nullopt when it cannot be read so.
std::optional<Outcome> run_once(std::uint8_t mode, std::string_view contents, bool whole, std::size_t window) {
    const std::size_t set = (mode >> 2) & 3;
    // Writing is for input parses only: an output parse refuses the whole file.
    const bool input = (mode & 1) || kCommandSets[set] == kEditing;
    fdc::fuzzing::FreshRun run(input ? fdc::ParseType::input : fdc::ParseType::output);
    bool loaded = true;
    fdc::fuzzing::run_guarded([&] {
        if (input && !(mode & 0x80)) run->options.template_file = "template.txt";
        if (mode & 2) run->work_file.set_expand_tabs(true);
        run->options.conditions_end_run = false;
        if (whole) {
            fdc::load_contents(*run, contents);
        } else if (window == kToolsOwnLoading) {
            const std::string path = fdc::fuzzing::scratch_folder() + "/working-file";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool written =
                fd >= 0 && ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
            if (fd >= 0) ::close(fd);
            if (!written) {
                loaded = false;
                return;
            }
            fdc::CopyFile(*run, path);
        } else {
            const int fd = ::memfd_create("working-file", MFD_CLOEXEC);
            if (fd < 0 || ::write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()) ||
                !run->work_file.load_file(fd, contents.size(), window, 3 * window, [] { std::abort(); })) {
                if (fd >= 0) ::close(fd);
                loaded = false;
                return;
            }
            fdc::store_file_end(*run);
        }
        fdc::fuzzing::run_fdc(*run, kCommandSets[set]);
    });
    if (!loaded) return std::nullopt;
    // Reserved: on inputs of megabytes, growing them step by step cost more than the run.
    Outcome out;
    out.text.reserve(contents.size() + contents.size() / 8);
    out.table.reserve(run->work_file.table_size());
    run->work_file.write([&](std::string_view chunk) { out.text += chunk; });
    for (std::size_t i = 0; i < run->work_file.table_size(); ++i) out.table.push_back(run->work_file.table_entry(i));
    out.line = run->work_file.cursor_line();
    out.column = run->work_file.cursor_column();
    out.total = run->work_file.total_lines();
    return out;
}

}  // namespace

// The file held whole, then read in windows of a few bytes or loaded as the tool loads a
// file (mode bits 4-6 all set): both must end the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view contents(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t window_code = (mode >> 4) & 7;
    const std::optional<Outcome> whole = run_once(mode, contents, true, 0);
    const std::optional<Outcome> windowed =
        run_once(mode, contents, false, window_code == 7 ? kToolsOwnLoading : 1 + window_code * 5);
    if (whole && windowed && !(*whole == *windowed)) std::abort();
    return 0;
}
