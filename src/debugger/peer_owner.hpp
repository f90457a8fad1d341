// Who owns the other end of a TCP connection on this host. Loopback TCP carries no
// credentials, so the peer's socket is looked up in the kernel's socket tables.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace fdc {

// The user id owning the socket at the other end of the connected IPv4 socket `fd`, or
// nothing when that socket is not found among the live connections of this host.
std::optional<uid_t> peer_owner(int fd);

// An IPv4 socket end written as the socket tables write it ("0100007F:1F90" on this host),
// and the same end as an IPv4-mapped IPv6 end ("0000000000000000FFFF00000100007F:1F90").
std::string table_end(const sockaddr_in& end);
std::string table_end_mapped(const sockaddr_in& end);

// The uid column of the row of a socket table (the text of /proc/net/tcp or tcp6) whose
// local and remote ends are the ones given. A connection in TIME_WAIT is closed and carries
// no owner: it is skipped.
std::optional<uid_t> owner_in_table(std::string_view table, std::string_view local, std::string_view remote);

}  // namespace fdc
