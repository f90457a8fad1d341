// The places of the files to remove, read by a signal handler: plain storage only.
#include "base/exit_cleanup.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace fdc::cleanup {
namespace {

constexpr int kPlaces = 4;
constexpr std::size_t kPathSize = 4096;

char paths[kPlaces][kPathSize];
volatile sig_atomic_t held[kPlaces];

void remove_held() {
    for (int i = 0; i < kPlaces; ++i) {
        if (!held[i]) continue;
        held[i] = 0;
        ::unlink(paths[i]);
    }
}

void on_terminating_signal(int signal) {
    remove_held();
    // The signal stays blocked until the handler returns, and then ends the process as it
    // would have without the handler.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Every signal whose default action ends the process and that a handler can catch.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT,   SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1,   SIGSEGV,   SIGUSR2,   SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGVTALRM, SIGPROF,   SIGIO,     SIGPWR,  SIGSYS};

void catch_ending_signal(int signal) {
    struct sigaction old {};
    // A signal the caller ignores stays ignored, and one that already has a handler keeps it
    // (a sanitizer's, or one the interpreter set for Perl code).
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = on_terminating_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void install_once() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(remove_held);
    ::signal(SIGXFSZ, SIG_IGN);
    for (int signal : kEndingSignals) catch_ending_signal(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catch_ending_signal(signal);
}

void on_broken_pipe(int) {}

}  // namespace

int remove_on_exit(const std::string& path) {
    if (path.size() >= kPathSize) return -1;
    install_once();
    for (int i = 0; i < kPlaces; ++i) {
        if (held[i]) continue;
        std::memcpy(paths[i], path.c_str(), path.size() + 1);
        held[i] = 1;
        return i;
    }
    return -1;
}

void let_go(int handle) {
    if (handle >= 0 && handle < kPlaces) held[handle] = 0;
}

void survive_broken_pipes() {
    struct sigaction action {};
    action.sa_handler = on_broken_pipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace fdc::cleanup
