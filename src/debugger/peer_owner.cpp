// The owner of a loopback TCP peer, found in /proc/net/tcp and /proc/net/tcp6 by the
// addresses and ports of the connection.
#include "debugger/peer_owner.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fdc {
namespace {

// The peer of a connection made a moment ago may still be on its way into the table.
constexpr int kLookups = 20;
constexpr auto kLookupPause = std::chrono::milliseconds(5);

constexpr std::string_view kTimeWait = "06";
constexpr std::size_t kLocalField = 1, kRemoteField = 2, kStateField = 3, kUidField = 7;

// The kernel writes each 32-bit word of an address as it lies in memory, in hexadecimal.
std::string word(std::uint32_t raw) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(raw));
    return text;
}

std::string port_text(in_port_t port) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(ntohs(port)));
    return text;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

std::string read_table(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string table_end(const sockaddr_in& end) {
    return word(end.sin_addr.s_addr) + ":" + port_text(end.sin_port);
}

std::string table_end_mapped(const sockaddr_in& end) {
    return word(0) + word(0) + word(htonl(0xFFFF)) + table_end(end);
}

std::optional<uid_t> owner_in_table(std::string_view table, std::string_view local, std::string_view remote) {
    while (!table.empty()) {
        std::size_t newline = table.find('\n');
        std::string_view line = table.substr(0, newline);
        table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);
        std::vector<std::string_view> row = fields(line);
        if (row.size() <= kUidField || row[kLocalField] != local || row[kRemoteField] != remote) continue;
        if (row[kStateField] == kTimeWait) continue;
        std::string_view uid = row[kUidField];
        unsigned long value = 0;
        auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), value);
        if (error != std::errc() || end != uid.data() + uid.size()) continue;
        if (value != static_cast<uid_t>(value)) continue;
        return static_cast<uid_t>(value);
    }
    return std::nullopt;
}

std::optional<uid_t> peer_owner(int fd) {
    sockaddr_in own{}, peer{};
    socklen_t own_size = sizeof own, peer_size = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &own_size) != 0 || own.sin_family != AF_INET) {
        return std::nullopt;
    }
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 || peer.sin_family != AF_INET) {
        return std::nullopt;
    }
    // The peer's row has the ends the other way round: its local end is our remote one.
    for (int lookup = 0; lookup < kLookups; ++lookup) {
        if (lookup > 0) std::this_thread::sleep_for(kLookupPause);
        if (auto uid = owner_in_table(read_table("/proc/net/tcp"), table_end(peer), table_end(own))) return uid;
        // A peer on an IPv6 socket that also takes IPv4 appears there with mapped addresses.
        if (auto uid = owner_in_table(read_table("/proc/net/tcp6"), table_end_mapped(peer), table_end_mapped(own))) {
            return uid;
        }
    }
    return std::nullopt;
}

}  // namespace fdc
