// The channel to a client program: the message forms, sending them, and the trace lines.
#include "run/client_channel.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "embed/errors.hpp"
#include "embed/perl_io.hpp"
#include "run/conditions.hpp"
#include "run/run.hpp"
#include "run/temporary_fdc.hpp"

namespace fdc {
namespace {

// A client link that fails ends the run with 1, at start-up as when it is lost later.
constexpr int kClientGoneStatus = 1;

std::string with_bel(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n') c = '\x07';
    }
    return out;
}

void send_all(Run& run, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            client_link_lost(run);
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string framed_message(std::string_view text) { return with_bel(text) + "\x01@EOD\n"; }

std::string error_channel_line(std::string_view text) { return with_bel(text) + "\n"; }

bool client_connected(const ClientLink& link) { return link.connected; }

void client_link_lost(Run& run) {
    if (run.client_link.lost) return;
    run.client_link.lost = true;
    if (!run.client_link.connected) {
        // Before the link is up, as any failure to set it up.
        delete_temporary_fdc(run.options);
        throw RunEnd{kClientGoneStatus};
    }
    io::print_stderr("client link: the link to the client was lost\n");
    // From here on the run is a console run without the debugger.
    run.client_link.connected = false;
    run.options.debug_mode = false;
    run.debugger.stepping = false;
    run.outcome.exit_statuses.push_back(kClientGoneStatus);
    // An end already under way goes on, on the console.
    if (!run.outcome.ending) Output(run, kEndNormal);
}

void send_framed(Run& run, std::string_view text) {
    io::print_stdout(framed_message(text));
    if (run.client_link.connected) {
        io::flush_stdout();
        if (io::stdout_write_failed()) client_link_lost(run);
    }
}

void send_error_raw(Run& run, std::string_view text) {
    if (run.client_link.errors_fd >= 0 && !run.client_link.lost) send_all(run, run.client_link.errors_fd, text);
}

void send_error_line(Run& run, std::string_view text) { send_error_raw(run, error_channel_line(text)); }

bool socket_msgs_traced() { return std::getenv("ORV_QZ_SOCKET_MSGS") != nullptr; }

bool next_info_traced() { return std::getenv("ORV_QZ_NEXT_INFO") != nullptr; }

std::string trace_log_line(long long seconds, std::string_view text) {
    return "time=" + std::to_string(seconds) + ", " + std::string(text);
}

void DebugPrint(const ClientLink& link, std::string_view text) {
    if (!link.connected) {
        io::print_stdout(std::string(text) + "\n");
        return;
    }
    // Opened for each line, never through a link and without waiting (a FIFO planted at the
    // name); only a regular file of this user with no other name takes the line, so another
    // user's file, a FIFO or a file hard-linked to the name never receives the trace. A log
    // that cannot be opened so loses the line.
    const int log =
        ::open("qel_dbg.log", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (log < 0) return;
    struct stat st {};
    if (::fstat(log, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(log);
        return;
    }
    const std::string line = trace_log_line(static_cast<long long>(std::time(nullptr)), text) + "\n";
    if (::write(log, line.data(), line.size()) < 0) {
        // A lost trace line changes nothing in the run.
    }
    ::close(log);
}

}  // namespace fdc
