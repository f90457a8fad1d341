// The program that the interpreter runs: the main program with its run, and the operations.
#include "app/program.hpp"

#include "app/main_program.hpp"
#include "app/operation_table.hpp"
#include "debugger/change_report.hpp"
#include "results/status.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// The run lives as long as the main program; operations called from Perl reach it meanwhile.
void run_main_program() {
    Run run;
    set_current_run(&run);
    try {
        main_program(run);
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
        return Program{run_main_program, system_operations(), current_run};
    }();
    return program;
}

}  // namespace fdc
