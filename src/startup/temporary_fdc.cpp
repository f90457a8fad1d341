// Removal of the temporary FDC copy: at the end of the run, at process exit and on SIGHUP,
// SIGINT and SIGTERM.
#include "startup/temporary_fdc.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "startup/run.hpp"

namespace fdc {
namespace {

// Read by the signal handler, so plain storage rather than a std::string.
char owned_name[4096];
volatile sig_atomic_t owned = 0;

void remove_owned() {
    if (!owned) return;
    owned = 0;
    ::unlink(owned_name);
}

void on_terminating_signal(int signal) {
    remove_owned();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void install_once() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(remove_owned);
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction old {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_terminating_signal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void own_temporary_fdc(const std::string& name) {
    if (name.size() >= sizeof owned_name) return;  // cannot happen for "<pid>.fdc"
    install_once();
    std::memcpy(owned_name, name.c_str(), name.size() + 1);
    owned = 1;
}

void delete_temporary_fdc(Run& run) {
    if (run.FdcFileTmp) remove_owned();
    run.FdcFileTmp.reset();
}

}  // namespace fdc
