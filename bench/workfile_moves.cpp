// Moves through a large working file and reads positions after each move; prints the time
// per command for each file given, so that files of different sizes can be compared.
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "embed/interpreter.hpp"
#include "embed/perl_io.hpp"
#include "embed/shared_vars.hpp"
#include "startup/run.hpp"
#include "variables/variables.hpp"
#include "workfile/moveto.hpp"
#include "workfile/workfile.hpp"

namespace {

constexpr int kRepeats = 20000;

double micros_per_command(const std::function<void(int)>& command) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) command(i);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRepeats;
}

void report(const std::string& file, const char* what, double micros) {
    char line[256];
    std::snprintf(line, sizeof line, "%-28s %-40s %9.3f us/command\n", file.c_str(), what, micros);
    fdc::io::print_stdout(line);
}

void bench_file(const std::string& file) {
    const std::string label = file.substr(file.find_last_of('/') + 1);
    fdc::Run run;
    fdc::set_current_run(&run);
    fdc::shared::vars_clear();
    fdc::SVInit(run);
    run.TypeOfParse = "i";
    run.TemplateFile = file;
    run.NoReturn = 0;
    fdc::CopyFile(run, file);
    const long long lines = run.Work.total_lines();
    const long long size = *run.Work.table_last();
    std::mt19937_64 random(42);
    auto read_position = [&] { return fdc::SVGet(run, "Current_Position").num(); };

    report(label, "moveto line N + read position", micros_per_command([&](int) {
        fdc::movetoLine(run, std::to_string(1 + random() % lines));
        read_position();
    }));
    report(label, "moveto P (absolute) + read position", micros_per_command([&](int) {
        fdc::movetoAbsolute(run, std::to_string(1 + random() % size));
        read_position();
    }));
    report(label, "moveto word +1, column +1 + read", micros_per_command([&](int) {
        fdc::movetoWord(run, "+1");
        fdc::movetoColumn(run, "+1");
        read_position();
    }));
    report(label, "moveto word -2, line -1 + read", micros_per_command([&](int) {
        fdc::movetoLine(run, std::to_string(2 + random() % (lines - 1)));
        fdc::movetoWord(run, "-2");
        fdc::movetoLine(run, "-1");
        read_position();
    }));
    report(label, "edit near the end + upkeep + read", micros_per_command([&](int i) {
        run.Work.set_cursor_line(lines - (i % 8));
        run.Work.set_cursor_column(0);
        const auto index = static_cast<std::size_t>(run.Work.cursor_line() - 1);
        run.Work.set_line(index, "x" + std::string(run.Work.line(index)));
        fdc::RecomputePosition(run, 1);
        read_position();
    }));
    run.TypeOfParse = "o";
    report(label, "output parse: moveto P + read", micros_per_command([&](int) {
        fdc::movetoAbsolute(run, std::to_string(1 + random() % size));
        read_position();
    }));
    fdc::set_current_run(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    char name[] = "workfile_moves";
    char* args[] = {name, nullptr};
    fdc::start_interpreter_for_tests(1, args);
    for (int i = 1; i < argc; ++i) bench_file(argv[i]);
    fdc::io::flush_stdout();
    return 0;
}
