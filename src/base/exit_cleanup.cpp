// The places of the files to remove, read by a signal handler: plain storage only.
#include "base/exit_cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fdc::cleanup {
namespace {

constexpr int kPlaces = 4;
constexpr std::size_t kPathSize = 4096;
// The handlers' own stack: a crash on an overflowed stack has none left to run them on.
constexpr std::size_t kHandlerStackSize = 64 * 1024;

char paths[kPlaces][kPathSize];
volatile sig_atomic_t held[kPlaces];
alignas(16) char handler_stack[kHandlerStackSize];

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

template <typename Each>
void for_each_ending_signal(Each each) {
    for (int signal : kEndingSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

void catch_ending_signal(int signal) {
    struct sigaction old {};
    // A signal the caller ignores stays ignored, and one that already has a handler keeps it
    // (a sanitizer's, or one the interpreter set for Perl code).
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = on_terminating_signal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// A stack someone else set up (a sanitizer's) stays.
void give_handlers_a_stack() {
    stack_t old {};
    if (::sigaltstack(nullptr, &old) != 0 || !(old.ss_flags & SS_DISABLE)) return;
    stack_t own {};
    own.ss_sp = handler_stack;
    own.ss_size = sizeof handler_stack;
    ::sigaltstack(&own, nullptr);
}

void on_broken_pipe(int) {}

// Holds back every ending signal for as long as it lives.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for_each_ending_signal([&](int signal) { sigaddset(&ending, signal); });
        ::sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    ~SignalsHeld() {
        const int error = errno;
        ::sigprocmask(SIG_SETMASK, &before_, nullptr);
        errno = error;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Takes charge of `path`; returns a handle for let_go, or -1 when no place is free.
int remove_on_exit(const std::string& path) {
    if (path.size() >= kPathSize) return -1;
    catch_ending_signals();
    for (int i = 0; i < kPlaces; ++i) {
        if (held[i]) continue;
        std::memcpy(paths[i], path.c_str(), path.size() + 1);
        // The handler must find the whole path once it sees the place taken.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        held[i] = 1;
        return i;
    }
    return -1;
}

}  // namespace

void catch_ending_signals() {
    static bool once = false;
    if (!once) {
        once = true;
        std::atexit(remove_held);
        ::signal(SIGXFSZ, SIG_IGN);
        give_handlers_a_stack();
    }
    for_each_ending_signal(catch_ending_signal);
}

int create_owned(const std::string& path, int flags, mode_t mode, int& handle) {
    handle = -1;
    SignalsHeld held_back;
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0) handle = remove_on_exit(path);
    return fd;
}

int link_owned(int fd, const std::string& path, int& handle) {
    handle = -1;
    SignalsHeld held_back;
    // Through /proc any user may name such a file; AT_EMPTY_PATH needs a privilege.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    int linked = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno != EEXIST) linked = ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    if (linked == 0) handle = remove_on_exit(path);
    return linked;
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
