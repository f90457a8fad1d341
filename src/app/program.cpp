// The program that the interpreter runs: the main program with its run, and the operations.
#include "app/program.hpp"

#include <memory>

#include "app/main_program.hpp"
#include "app/operation_table.hpp"
#include "debugger/change_report.hpp"
#include "embed/errors.hpp"
#include "results/status.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// The run whose end is the process exit.
Run* ended_run = nullptr;

// The run lives as long as the main program; operations called from Perl reach it meanwhile.
// At the run's end the process exits: the result files are written and closed by then, and
// its memory is left to the exit (held here, so it still counts as reachable) instead of
// being freed a block at a time.
void run_main_program() {
    auto run = std::make_unique<Run>();
    set_current_run(run.get());
    try {
        main_program(*run);
    } catch (const RunEnd&) {
        set_current_run(nullptr);
        ended_run = run.release();
        throw;
    } catch (...) {
        set_current_run(nullptr);
        throw;
    }
    set_current_run(nullptr);
}

}  // namespace

void connect_run(Run& run) {
    run.change_reports = &debugger_change_reports();
    run.conditions = &status_conditions();
}

const Program& fdcparse_program() {
    static const Program program = [] {
        // An operation called while no run is current (user Perl after the main program)
        // acts on the fallback run, which reports like any other.
        connect_run(fallback_run());
        return Program{run_main_program, system_operations()};
    }();
    return program;
}

}  // namespace fdc
