// The channel to a client program: the two message forms towards the client, sending them on
// the connections that the client link has set up, and the trace lines of the trace switches.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct ClientLink;
struct Run;

// True once the command connection is accepted, until the link is lost.
bool client_connected(const ClientLink& link);

// The client has gone (its connection closed, or a write to it failed): says so on standard
// error, and the run ends as a console debug run ends at the end of its input: the recorded
// messages on standard error, the result files written, status 1. Before the command
// connection is up it ends the process with 1, as a failure to set the link up does. Returns
// only when the run was already ending (that end then goes on on the console) or the link was
// lost before.
void client_link_lost(Run& run);

// Framed message: every newline as BEL, then the end marker "\x01@EOD" and a newline.
std::string framed_message(std::string_view text);
// Error-channel line: every newline as BEL, then one newline.
std::string error_channel_line(std::string_view text);

// Writes a framed message on standard output (the command connection under a client).
// A client that has gone ends the run (client_link_lost).
void send_framed(Run& run, std::string_view text);
// Writes an error-channel line to the client; does nothing before the channel exists or
// once the link is lost. A client that has gone ends the run (client_link_lost).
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
