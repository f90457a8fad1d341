// One interpreter per fuzzing process, fresh runs, and the guard around each input.
#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "app/program.hpp"
#include "blocks/blocks.hpp"
#include "blocks/translator.hpp"
#include "dispatch/dispatcher.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/interpreter.hpp"
#include "embed/operations.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "startup/fdc_file.hpp"
#include "startup/fdc_preparation.hpp"
#include "variables/variables.hpp"

namespace fdc::fuzzing {
namespace {

// Perl text in FDC input runs with the fuzzer's rights: whatever reaches outside the process
// dies instead. Defined before any input is compiled, so every later text sees them.
constexpr const char* kFencedBuiltins =
    "for my $name (qw(system exec fork kill unlink rename mkdir rmdir chdir chmod chown link "
    "symlink truncate utime sleep alarm syscall readpipe open sysopen opendir waitpid wait "
    "socket connect bind listen accept pipe chroot setpgrp setpriority umask)) {"
    " no strict 'refs'; *{\"CORE::GLOBAL::$name\"} = sub { die \"$name is fenced off\\n\" }; }"
    " 1";

// FDC lines that the dispatcher hands over as Perl may loop for ever, as Perl written by a
// user may; such an input is cut off by a CPU-time budget that dies inside the interpreter.
// Fuzzing looks for the system's own failures: the system's own loops keep the engine's
// timeout.
constexpr const char* kBudgetMessage = "fuzz time budget spent";
constexpr long kBudgetSeconds = 3;

void start_once() {
    static const bool started = [] {
        static char name[] = "fdc_fuzz";
        static char* argv[] = {name, nullptr};
        start_interpreter_for_tests(1, argv, fdcparse_program());
        eval_text(kFencedBuiltins);
        eval_text(std::string("$SIG{PROF} = sub { die \"") + kBudgetMessage + "\\n\" }; 1");
        return true;
    }();
    (void)started;
}

// The budget counts this thread's CPU time and signals this thread only: the engine runs a
// thread of its own, where the interpreter's signal handler has no interpreter to run in.
void set_budget(long seconds) {
    static timer_t timer = [] {
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGPROF;
        event._sigev_un._tid = static_cast<pid_t>(::gettid());
        timer_t made{};
        if (::timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &made) != 0) std::abort();
        return made;
    }();
    itimerspec budget{};
    budget.it_value.tv_sec = seconds;
    ::timer_settime(timer, 0, &budget, nullptr);
}

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: an exception left the run: %s\n", what);
    std::abort();
}

}  // namespace

FreshRun::FreshRun(fdc::ParseType parse_type) : run_(std::make_unique<Run>()) {
    start_once();
    set_current_run(run_.get());
    shared::vars_clear();
    shared::errors_clear();
    run_->options.parse_type = parse_type;
    run_->options.fdc_file = "fuzz.fdc";
    connect_run(*run_);
    SVInit(*run_);
    build_reserved_names(*run_);
    install_block_handlers(*run_);
    set_budget(kBudgetSeconds);
}

FreshRun::~FreshRun() {
    set_budget(0);
    // Subroutines of this input are Perl subs of package main: undefined, and the system's
    // own operations put back in case one was redefined.
    for (const std::string& name : run_->loop.defined_subroutines) {
        try {
            eval_text("no strict 'refs'; undef &{'main::" + name + "'}; 1");
        } catch (...) {
        }
    }
    register_operations();
    set_current_run(nullptr);
}

void run_guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const RunEnd&) {
    } catch (const ResetStack&) {
    } catch (const PerlError& e) {
        if (std::string_view(e.what()).find(kBudgetMessage) == std::string_view::npos) finding(e.what());
    } catch (const std::exception& e) {
        finding(e.what());
    } catch (...) {
        finding("an exception of an unknown type");
    }
}

void run_fdc(Run& run, std::string_view fdc_text) {
    run.fdc_lines.as_read = TextLines::split(std::string(fdc_text));
    run.fdc_lines.prepared = FormatFDC(run, false);
    Conditional(run);
}

const std::string& scratch_folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/fdc-fuzz.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }();
    return folder;
}

}  // namespace fdc::fuzzing
