// The main program: initial state, the command line, loading the data of the run, and the
// run itself, once on the console or pass after pass under a client.
#include "app/main_program.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/program.hpp"
#include "blocks/blocks.hpp"
#include "debugger/client_link.hpp"
#include "dispatch/dispatcher.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/perl_io.hpp"
#include "embed/shared_vars.hpp"
#include "results/name_value.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

constexpr long kLastClientPass = 10000;

// The arguments exactly as the interpreter holds them in @ARGV.
std::vector<std::string> command_line_arguments() {
    std::vector<std::string> args;
    for (const Value& v : eval_text_list("@ARGV")) args.push_back(v.str());
    return args;
}

void initialise(Run& run) {
    errno = 0;
    shared::vars_clear();
    shared::errors_clear();
    run.loop.warnings_enabled = eval_text("$^W").truthy();
    build_reserved_names(run.reserved_names);
    connect_run(run);
    install_result_writers(run.result_writers);
    install_block_handlers(run.block_handlers);
}

void load_data(Run& run) {
    if (run.options.parse_type == ParseType::input) {
        readNV(run);
        return;
    }
    CopyFile(run, *run.options.input_output_file);
    if (!run.options.io_name_value_file.empty()) readNV(run, run.options.io_name_value_file);
    if (run.work_file.total_lines() == 0) {
        record_message(ReturnSet(run, 201, *run.options.input_output_file));
        Output(run, kEndForced);
    }
}

void run_lines(Run& run) {
    Conditional(run);
    Output(run, kEndNormal);
}

// Each pass ends with an error (the "reset stack" unwinding of a debug-mode end) that is
// dropped; an exit ends the process.
void client_run_loop(Run& run) {
    for (long pass = 0; pass <= kLastClientPass; ++pass) {
        try {
            run_lines(run);
        } catch (const RunEnd&) {
            throw;
        } catch (...) {
        }
        run.debugger.stepping = true;
    }
}

}  // namespace

void main_program(Run& run) {
    initialise(run);
    std::vector<std::string> args = command_line_arguments();
    SVInit();
    io::set_stderr_unbuffered();
    read_command_line(run, args);
    if (run.options.server_port) CreateConnection(run);
    load_data(run);
    if (run.client_link.connected) {
        client_run_loop(run);
    } else {
        run_lines(run);
    }
}

}  // namespace fdc
