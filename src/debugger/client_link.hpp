// The link to a client program on the local host: set-up of the two connections. What is
// sent on them goes through the client channel.
#pragma once

#include "run/client_channel.hpp"

namespace fdc {

struct Run;

// Listens on the loopback address (port chosen by the system), connects the error channel to
// the client's -server port, sends the own port there, accepts one connection and makes it
// standard input and standard output. Switches debug mode on. A failed step before the
// connection is accepted ends the process with status 1; so does a client or a connection
// of another user, which is closed unanswered and named on standard error.
void CreateConnection(Run& run);

}  // namespace fdc
