// Every kind of working-file command on large generated files: moves of every form, find,
// read, replace, write and delete, each followed by a position read. Prints the time per
// command for each file given and, for two or more files, the ratio of the last file's time
// to the first's: the cost of a command should not grow with the size of the file.
// The commands run over each file twice. The first pass meets the file as loaded: a large
// file is read in windows as its lines are first needed, which a smaller one held whole did
// before the timing began, so that pass also times the file's first read. The second pass
// meets the file as the first left it, edited and read in.
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "edit/delete.hpp"
#include "edit/write.hpp"
#include "embed/interpreter.hpp"
#include "embed/perl_io.hpp"
#include "embed/shared_vars.hpp"
#include "replace/replace.hpp"
#include "run/large_memory.hpp"
#include "run/run.hpp"
#include "search/find.hpp"
#include "search/read.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"
#include "moves/load.hpp"

namespace {

struct Command {
    const char* name;
    int repeats;
    std::function<void(fdc::Run&, std::mt19937_64&, int)> step;
};

void print(const std::string& text) { fdc::io::print_stdout(text); }

std::string line_number(fdc::Run& run, std::mt19937_64& random) {
    return std::to_string(1 + random() % static_cast<unsigned long long>(run.work_file.total_lines()));
}

double read_position(fdc::Run& run) { return fdc::SVGet(run, "Current_Position").num(); }

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"moveto line N", 20000, [](fdc::Run& run, std::mt19937_64& r, int) { fdc::movetoLine(run, line_number(run, r)); }},
        {"moveto P (absolute)", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             const auto last = static_cast<unsigned long long>(*run.work_file.table_last());
             fdc::movetoAbsolute(run, std::to_string(1 + r() % last));
         }},
        {"moveto word +1, column +1", 20000,
         [](fdc::Run& run, std::mt19937_64&, int) {
             fdc::movetoWord(run, "+1");
             fdc::movetoColumn(run, "+1");
         }},
        {"moveto line N, word -2, line -1", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             const auto lines = static_cast<unsigned long long>(run.work_file.total_lines() - 1);
             fdc::movetoLine(run, std::to_string(2 + r() % lines));
             fdc::movetoWord(run, "-2");
             fdc::movetoLine(run, "-1");
         }},
        {"moveto line start / line end", 20000,
         [](fdc::Run& run, std::mt19937_64&, int i) {
             if (i % 2) fdc::movetoLineEnd(run);
             else fdc::movetoLineStart(run);
         }},
        {"moveto file start / file end", 20000,
         [](fdc::Run& run, std::mt19937_64&, int i) {
             if (i % 2) fdc::movetoFileEnd(run);
             else fdc::movetoFileStart(run);
         }},
        {"moveto line N, find \"e\"", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             fdc::movetoLine(run, line_number(run, r));
             fdc::Find(run, "\"e\"");
         }},
        {"moveto line N, read word", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             fdc::movetoLine(run, line_number(run, r));
             fdc::Read(run, "w as word");
         }},
        {"moveto line N, replace \"a\"", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             fdc::movetoLine(run, line_number(run, r));
             fdc::ReplaceForward(run, "a", "AB", "1", false);
         }},
        {"moveto line N, replace word", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             fdc::movetoLine(run, line_number(run, r));
             fdc::ReplaceWord(run, "word", "", "");
         }},
        {"moveto line N, write \"xy\"", 20000,
         [](fdc::Run& run, std::mt19937_64& r, int) {
             fdc::movetoLine(run, line_number(run, r));
             fdc::writeString(run, "xy", "");
         }},
        {"delete line N", 2000, [](fdc::Run& run, std::mt19937_64& r, int) { fdc::Delete(run, "line " + line_number(run, r)); }},
    };
    return all;
}

constexpr int kPasses = 2;
const char* const kPassNames[kPasses] = {"first pass", "second pass"};

// Microseconds per command (and position read) of each pass of the commands over `file`.
std::vector<double> bench_file(const std::string& file) {
    fdc::Run run;
    fdc::connect_run(run);
    fdc::set_current_run(&run);
    fdc::shared::vars_clear();
    fdc::SVInit();
    run.options.parse_type = fdc::ParseType::input;
    run.options.template_file = file;
    run.options.conditions_end_run = false;
    fdc::CopyFile(run, file);
    std::mt19937_64 random(42);
    std::vector<double> micros;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const Command& c : commands()) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < c.repeats; ++i) {
                run.work_file.settle();  // as between two commands of a run
                c.step(run, random, i);
                read_position(run);
            }
            const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
            micros.push_back(spent.count() / c.repeats);
        }
    }
    fdc::set_current_run(nullptr);
    return micros;
}

std::string label_of(const std::string& file) { return file.substr(file.find_last_of('/') + 1); }

}  // namespace

int main(int argc, char** argv) {
    fdc::use_huge_pages_for_heap();  // as the executable does
    char name[] = "workfile_moves";
    char* args[] = {name, nullptr};
    fdc::start_interpreter_for_tests(1, args, fdc::fdcparse_program());
    std::vector<std::vector<double>> figures;
    for (int i = 1; i < argc; ++i) figures.push_back(bench_file(argv[i]));
    char line[256];
    std::snprintf(line, sizeof line, "%-36s", "us per command (+ position read)");
    std::string head = line;
    for (int i = 1; i < argc; ++i) {
        std::snprintf(line, sizeof line, " %20s", label_of(argv[i]).c_str());
        head += line;
    }
    if (argc > 2) head += "   last/first";
    print(head + "\n");
    const std::size_t count = commands().size();
    for (std::size_t row = 0; row < kPasses * count; ++row) {
        if (row % count == 0) print(std::string(kPassNames[row / count]) + "\n");
        std::snprintf(line, sizeof line, "  %-34s", commands()[row % count].name);
        std::string text = line;
        for (const auto& f : figures) {
            std::snprintf(line, sizeof line, " %20.3f", f[row]);
            text += line;
        }
        if (figures.size() > 1) {
            std::snprintf(line, sizeof line, "   %10.2f", figures.back()[row] / figures.front()[row]);
            text += line;
        }
        print(text + "\n");
    }
    fdc::io::flush_stdout();
    return 0;
}
