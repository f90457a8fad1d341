// The owner of a loopback TCP peer: the ends as the socket tables write them, the row lookup,
// and a real connection of this process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>

#include "debugger/peer_owner.hpp"

namespace fdc {
namespace {

sockaddr_in end_of(const char* address, int port) {
    sockaddr_in end{};
    end.sin_family = AF_INET;
    inet_pton(AF_INET, address, &end.sin_addr);
    end.sin_port = htons(static_cast<in_port_t>(port));
    return end;
}

TEST(PeerOwnerTest, EndsAsTheTablesWriteThem) {
    const sockaddr_in end = end_of("127.0.0.1", 8080);
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(table_end(end), "0100007F:1F90");
        EXPECT_EQ(table_end_mapped(end), "0000000000000000FFFF00000100007F:1F90");
    } else {
        EXPECT_EQ(table_end(end), "7F000001:1F90");
        EXPECT_EQ(table_end_mapped(end), "000000000000000000000FFFF7F000001:1F90");
    }
    EXPECT_EQ(table_end(end_of("127.0.0.1", 1)).substr(8), ":0001");
}

// Our socket (uid 1000) and the peer's (uid 1001) are the same pair of ends the other way
// round; a listener on the same port and a closed connection carry the same local end.
constexpr const char* kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1002        0 101 1\n"
    "   1: 0100007F:1F90 0100007F:A000 06 00000000:00000000 03:00001770 00000000     0        0 0 3\n"
    "   2: 0100007F:A000 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 102 1\n"
    "   3: 0100007F:1F90 0100007F:A000 01 00000000:00000000 00:00000000 00000000  1001        0 103 1\n"
    "   4: 0100007F:1F90 0100007F:B000 03 00000000:00000000 01:00000064 00000000  1003        0 0 0\n";

TEST(PeerOwnerTest, RowFoundByBothEnds) {
    struct Case { const char* local; const char* remote; std::optional<uid_t> owner; };
    const Case cases[] = {
        {"0100007F:1F90", "0100007F:A000", 1001},          // the peer, not the TIME_WAIT row before it
        {"0100007F:A000", "0100007F:1F90", 1000},          // our own socket
        {"0100007F:1F90", "00000000:0000", 1002},          // the listener
        {"0100007F:1F90", "0100007F:B000", 1003},          // a connection not yet accepted
        {"0100007F:1F90", "0100007F:C000", std::nullopt},  // no such connection
        {"0100007F:1F9", "0100007F:A000", std::nullopt},   // a prefix is not an end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(owner_in_table(kTable, c.local, c.remote), c.owner) << c.local << " " << c.remote;
    }
    EXPECT_EQ(owner_in_table("", "0100007F:1F90", "0100007F:A000"), std::nullopt);
    EXPECT_EQ(owner_in_table("   0: 0100007F:1F90 0100007F:A000 01 0:0 0:0 0 x12 0 1",
                             "0100007F:1F90", "0100007F:A000"),
              std::nullopt);
}

TEST(PeerOwnerTest, BothEndsOfALoopbackConnectionAreOurs) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in local = end_of("127.0.0.1", 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t size = sizeof local;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size), 0);
    int connecting = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(connecting, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);

    EXPECT_EQ(peer_owner(connecting), ::geteuid());
    EXPECT_EQ(peer_owner(accepted), ::geteuid());
    EXPECT_EQ(peer_owner(listener), std::nullopt);  // no peer at all

    ::close(accepted);
    ::close(connecting);
    ::close(listener);
}

}  // namespace
}  // namespace fdc
