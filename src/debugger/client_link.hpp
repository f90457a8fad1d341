// The link to a client program on the local host: set-up of the two connections, the two
// message forms towards the client, and the trace lines.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;

// Listens on the loopback address (port chosen by the system), connects the error channel to
// the client's -server port, sends the own port there, accepts one connection and makes it
// standard input and standard output. Switches debug mode on. A failed step before the
// connection is accepted ends the process with status 1; so does a client or a connection
// of another user, which is closed unanswered and named on standard error.
void CreateConnection(Run& run);

// True once the command connection is accepted (for the rest of the process).
bool client_connected(const Run& run);

// Framed message: every newline as BEL, then the end marker "\x01@EOD" and a newline.
std::string framed_message(std::string_view text);
// Error-channel line: every newline as BEL, then one newline.
std::string error_channel_line(std::string_view text);

// Writes a framed message on standard output (the command connection under a client).
// A client that has gone ends the run with status 1.
void send_framed(Run& run, std::string_view text);
// Writes an error-channel line to the client; does nothing before the channel exists.
// A client that has gone ends the run with status 1.
void send_error_line(Run& run, std::string_view text);
// Writes text as it is on the error channel (e.g. "Undefined_Variable: x\n").
void send_error_raw(Run& run, std::string_view text);

// One trace line: "time=" + seconds + ", " + text appended to "qel_dbg.log" while a client is
// connected, else text and a newline on standard output.
void DebugPrint(Run& run, std::string_view text);
// The trace log line without its newline, for a given time.
std::string trace_log_line(long long seconds, std::string_view text);

// Trace switches: on when the variable is present in the environment, whatever its value.
bool socket_msgs_traced();  // ORV_QZ_SOCKET_MSGS
bool next_info_traced();    // ORV_QZ_NEXT_INFO

}  // namespace fdc
