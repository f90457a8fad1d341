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

// Seconds from the environment, or `otherwise`.
long seconds_from(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? value : otherwise;
}

// FDC_FUZZ_BUDGET_SECONDS, 2 by default (run_fuzz gives the large inputs more).
const long kBudgetSeconds = seconds_from("FDC_FUZZ_BUDGET_SECONDS", 2);

// The system's own work is never cut by the budget: its handler runs only when control comes
// back to Perl. An operation that keeps it waiting this long after the budget ran out, or a
// run that goes this far past the budget without Perl getting control, is a finding: slow,
// even if finite. FDC_FUZZ_SLOW_SECONDS, 1 by default.
const double kSlowSeconds = static_cast<double>(seconds_from("FDC_FUZZ_SLOW_SECONDS", 1));

// A sub that data must never reach: the dictionaries of the name/value and working-file
// targets hold texts that would call it if a value were ever evaluated as Perl.
constexpr const char* kTripwire =
    "sub main::fz_trip { print STDERR \"fuzz finding: data from a file ran as Perl\\n\";"
    " CORE::kill('ABRT', $$); CORE::exit(134) } 1";

// What a fresh process has, put back after every input: %SIG entries set by Perl text,
// %ENV, the special variables that steer reading, writing and joining, the default output
// handle, package variables and subs the input created in package main, and the fence. The
// state and the subs are lexicals of one closure that C++ holds: no input can reach them by
// name, so none can undefine or change them.
constexpr const char* kStateReset = R"PERL(
sub {
    require Time::HiRes;
    my (%env, %names, %sig, %fence, @argv, $w, $out, $err, $trip);
    # The thread's CPU time when the budget's handler first ran in this input (0: not yet).
    my $handled_at = 0;
    my %op;
    $op{budget_handled} = sub {
        $handled_at ||= Time::HiRes::clock_gettime(Time::HiRes::CLOCK_THREAD_CPUTIME_ID());
    };
    $op{handled_at} = sub { $handled_at };
    $op{snapshot} = sub {
        %env = %ENV; @argv = @ARGV; $w = $^W;
        %names = map { $_ => 1 } keys %main::;
        %sig = map { $_ => $SIG{$_} } grep { defined $SIG{$_} } keys %SIG;
        no strict 'refs';
        %fence = map { $_ => \&{"CORE::GLOBAL::$_"} } grep { defined &{"CORE::GLOBAL::$_"} }
                 map { s/::$//r } keys %CORE::GLOBAL::;
        open($out, '>&', \*STDOUT); open($err, '>&', \*STDERR);
        $trip = \&main::fz_trip;
        1
    };
    $op{reset} = sub {
        for my $k (keys %SIG) {
            if (exists $sig{$k}) { $SIG{$k} = $sig{$k} unless ($SIG{$k} // '') eq $sig{$k}; next }
            delete $SIG{$k} if defined $SIG{$k};
        }
        # Entry by entry, and only where the input changed it: every store to %ENV leaves
        # the old environment string behind, which grew the process by kilobytes an input.
        for my $k (keys %ENV) { delete $ENV{$k} unless exists $env{$k} }
        for my $k (keys %env) { $ENV{$k} = $env{$k} unless exists $ENV{$k} && $ENV{$k} eq $env{$k} }
        @ARGV = @argv; $^W = $w;
        $/ = "\n"; $\ = undef; $, = undef; $" = ' '; $; = "\034"; $_ = undef;
        # The format names of the standard handles, as a fresh process has them.
        select(STDERR); $~ = 'STDERR'; $^ = 'STDERR_TOP';
        select(STDOUT); $~ = 'STDOUT'; $^ = 'STDOUT_TOP';
        open(STDOUT, '>&', $out) if !defined fileno(STDOUT) || fileno(STDOUT) != 1;
        open(STDERR, '>&', $err) if !defined fileno(STDERR) || fileno(STDERR) != 2;
        no strict 'refs';
        # Names of identifiers only. Punctuation variables are put back above; emptying one
        # by name can do harm: `undef $~` makes a glob named "", and emptying the hash of
        # "main::" . "" emptied the whole main stash, so a later `write` crashed in Perl.
        for my $n (keys %main::) {
            next if $names{$n} || $n !~ /\A[A-Za-z_]\w*\z/;
            eval { my $g = "main::$n"; undef ${$g}; @{$g} = (); %{$g} = (); undef &{$g} if defined &{$g}; 1 };
        }
        for my $n (keys %fence) { no warnings; *{"CORE::GLOBAL::$n"} = $fence{$n} if \&{"CORE::GLOBAL::$n"} != $fence{$n} }
        { no warnings; *main::fz_trip = $trip if !defined &main::fz_trip || \&main::fz_trip != $trip }
        $handled_at = 0;
        1
    };
    my $budget_message = shift;
    my $budget_handler = sub { $op{budget_handled}->(); die "$budget_message\n" };
    $op{install_budget} = sub { $SIG{PROF} = $budget_handler; 1 };
    return sub { my $name = shift; $op{$name}->(@_) };
}
)PERL";

// The dispositions and the mask of every signal as the engine left them: Perl text may
// install handlers (the engine's own timeout runs on SIGALRM) or block signals.
struct SignalState {
    struct sigaction actions[_NSIG];
    sigset_t mask;
};
SignalState& initial_signals() {
    static SignalState state;
    return state;
}

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The thread's CPU time at the start of the input.
double input_start = 0;

[[noreturn]] void slow_finding(const char* what, double seconds) {
    std::fprintf(stderr, "fuzz finding: %s: %.1f s of CPU\n", what, seconds);
    std::abort();
}

// The budget's handler runs only when control comes back to Perl: an operation of the system
// in progress when the budget runs out keeps it waiting. Any run that ends without the
// handler having run must have stayed well inside the budget.
[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: an exception left the run: %s\n", what);
    std::abort();
}

// The harness's own Perl: one closure over its state, held here and called by reference.
sv* harness = nullptr;

// An operation of the harness's Perl, run after an input: a budget signal still pending runs
// its handler (and dies) at the first Perl operation, so it is tried again.
Value harness_call(const char* operation) {
    for (int attempt = 0;; ++attempt) {
        try {
            return call_perl(harness, {Value::text(operation)});
        } catch (const PerlError& e) {
            if (attempt == 3 || std::string_view(e.what()).find(kBudgetMessage) == std::string_view::npos) {
                finding(e.what());
            }
        }
    }
}

void check_time_spent() {
    const double spent = thread_cpu_seconds() - input_start;
    const double handled_at = harness_call("handled_at").num();
    if (handled_at > 0) {
        const double late = handled_at - input_start - static_cast<double>(kBudgetSeconds);
        if (late > kSlowSeconds) slow_finding("an operation of the system kept the CPU budget waiting", late);
    } else if (spent > static_cast<double>(kBudgetSeconds) + kSlowSeconds) {
        slow_finding("the system's own work ran past the CPU budget", spent);
    }
}

void start_once() {
    static const bool started = [] {
        static char name[] = "fdc_fuzz";
        static char* argv[] = {name, nullptr};
        start_interpreter_for_tests(1, argv, fdcparse_program());
        // Compiled before the fence, so that they call the real builtins.
        eval_text(kTripwire);
        harness = call_perl(compile_sub(kStateReset).get(), {Value::text(kBudgetMessage)}).release();
        eval_text(kFencedBuiltins);
        harness_call("install_budget");
        harness_call("snapshot");
        SignalState& state = initial_signals();
        for (int signal = 1; signal < _NSIG; ++signal) ::sigaction(signal, nullptr, &state.actions[signal]);
        ::sigprocmask(SIG_SETMASK, nullptr, &state.mask);
        return true;
    }();
    (void)started;
}

void restore_process_state() {
    harness_call("reset");
    const SignalState& state = initial_signals();
    for (int signal = 1; signal < _NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP || signal == SIGPROF) continue;
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0) continue;
        if (now.sa_handler != state.actions[signal].sa_handler) ::sigaction(signal, &state.actions[signal], nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &state.mask, nullptr);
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
    // Once spent, every further second dies again: a die caught by the run (or by an eval of
    // the input) must not leave the rest of the input without a budget.
    budget.it_interval.tv_sec = seconds > 0 ? 1 : 0;
    ::timer_settime(timer, 0, &budget, nullptr);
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
    SVInit();
    build_reserved_names(run_->reserved_names);
    install_block_handlers(run_->block_handlers);
    // Counted from here, as the budget is: clearing what an earlier input left (a table of a
    // million cells takes a second under the sanitizers) is no work of this input.
    input_start = thread_cpu_seconds();
    set_budget(kBudgetSeconds);
}

FreshRun::~FreshRun() {
    set_budget(0);
    check_time_spent();
    // Subroutines of this input are Perl subs of package main: undefined, and the system's
    // own operations put back in case one was redefined.
    for (const std::string& name : run_->loop.defined_subroutines) {
        try {
            eval_text("no strict 'refs'; undef &{'main::" + name + "'}; 1");
        } catch (...) {
        }
    }
    register_operations();
    restore_process_state();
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
