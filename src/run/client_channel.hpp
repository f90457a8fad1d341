// The channel to a client program: the two message forms towards the client, sending them on
// the connections that the client link has set up, and the trace lines of the trace switches.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct ClientLink;
struct Run;

// True once the command connection is accepted (for the rest of the process).
bool client_connected(const ClientLink& link);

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
void DebugPrint(const ClientLink& link, std::string_view text);
// The trace log line without its newline, for a given time.
std::string trace_log_line(long long seconds, std::string_view text);

// Trace switches: on when the variable is present in the environment, whatever its value.
bool socket_msgs_traced();  // ORV_QZ_SOCKET_MSGS
bool next_info_traced();    // ORV_QZ_NEXT_INFO

}  // namespace fdc
