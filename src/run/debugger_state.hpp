// What the debugger and the client link keep between FDC lines.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fdc {

struct DebuggerState {
    bool stepping = true;             // stop at the next line
    bool running_to_end = false;      // break points no longer stop the run
    bool showing_changes = false;     // the stepped line reports its changes
    bool replaying_client = false;    // commands come from the client's tokens of the lines
    bool append_mode = false;         // a re-run with a line appended: only its token replays
    std::string prompt = "dbg> ";
    std::optional<std::string> line_client_token;                         // the stepped line's
    std::vector<std::optional<std::string>> collected_affects{std::nullopt};  // "A:" texts
    std::map<std::string, std::string> collected_values;                  // data + " " + name
    std::map<std::string, int> break_points;  // keyed by the line number as typed
    bool rerun_loop_active = false;           // a re-run loop is on the stack
    std::optional<std::string> rerun_pending;  // mode of a re-run unwinding to that loop
};

// The client link's sockets (-1 = none).
struct ClientLink {
    bool connected = false;
    bool lost = false;  // the client went away: nothing more is sent to it
    int listener_fd = -1;
    int errors_fd = -1;   // the error channel
    int command_fd = -1;  // the command connection
};

}  // namespace fdc
