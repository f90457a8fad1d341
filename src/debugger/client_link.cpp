// The client link: two IPv4 connections on the local host, set up for the client channel.
#include "debugger/client_link.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "debugger/peer_owner.hpp"
#include "embed/errors.hpp"
#include "embed/perl_io.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "run/temporary_fdc.hpp"

namespace fdc {
namespace {

constexpr int kBacklog = 5;
constexpr int kRefusedStatus = 1;

std::string system_error(const char* step) { return std::string(step) + std::strerror(errno); }

// A step of the link failed: the 205 message with the forced flag (status 1 before the
// connection is accepted).
[[noreturn]] void link_failed(Run& run, const char* step) { OpenFailed(run, system_error(step), true); }

// The -server text as a port: decimal digits only, 1 to 65535; anything else is no port.
bool client_port(const std::string& text, in_port_t& port) {
    if (text.empty() || text.size() > 5) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = htons(static_cast<in_port_t>(value));
    return true;
}

sockaddr_in loopback(in_port_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = port;
    return address;
}

int bound_socket(Run& run, const sockaddr_in& local) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) link_failed(run, "socket: ");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) link_failed(run, "bind: ");
    return fd;
}

// Only a program of the user who runs the tool may drive it: anyone else could run commands
// with the user's rights. A peer of another user, or one whose owner cannot be found, is
// closed and the run ends before a byte is exchanged with it.
void check_peer(RunOptions& options, int& fd, const std::string& what) {
    std::optional<uid_t> owner = peer_owner(fd);
    if (owner && *owner == ::geteuid()) return;
    ::close(fd);
    fd = -1;
    delete_temporary_fdc(options);
    std::string reason = owner ? what + " belongs to another user" : "the owner of " + what + " cannot be found";
    io::print_stderr("client link: " + reason + "; connection refused\n");
    throw RunEnd{kRefusedStatus};
}

}  // namespace

void CreateConnection(Run& run) {
    // A client that goes away must not kill the process with a signal.
    std::signal(SIGPIPE, SIG_IGN);

    const sockaddr_in local = loopback(0);
    run.client_link.listener_fd = bound_socket(run, local);
    if (::listen(run.client_link.listener_fd, kBacklog) != 0) link_failed(run, "connect: ");
    sockaddr_in listening{};
    socklen_t size = sizeof listening;
    if (::getsockname(run.client_link.listener_fd, reinterpret_cast<sockaddr*>(&listening), &size) != 0) {
        link_failed(run, "getsockname: ");
    }

    run.client_link.errors_fd = bound_socket(run, local);
    in_port_t port = 0;
    if (!client_port(run.options.server_port.value_or(""), port)) {
        errno = EINVAL;
        link_failed(run, "connect: ");
    }
    const sockaddr_in client = loopback(port);
    int connected;
    do {
        connected = ::connect(run.client_link.errors_fd, reinterpret_cast<const sockaddr*>(&client), sizeof client);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) link_failed(run, "connect: ");
    check_peer(run.options, run.client_link.errors_fd, "the program listening on port " + std::to_string(ntohs(port)));
    send_error_raw(run, std::to_string(ntohs(listening.sin_port)) + "\n");

    int accepted;
    do {
        accepted = ::accept(run.client_link.listener_fd, nullptr, nullptr);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) link_failed(run, "accept: ");
    check_peer(run.options, accepted, "the program connecting to port " + std::to_string(ntohs(listening.sin_port)));
    run.client_link.command_fd = accepted;
    run.client_link.connected = true;

    io::flush_stdout();
    if (::dup2(accepted, STDIN_FILENO) < 0) OpenFailed(run, system_error("dup stdin: "), true);
    if (::dup2(accepted, STDOUT_FILENO) < 0) OpenFailed(run, system_error("dup stdout: "), true);
    io::set_stdout_unbuffered();
    io::reset_stdin();
    run.options.debug_mode = true;
}

}  // namespace fdc
