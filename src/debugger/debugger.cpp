// The debugger's entry: the banner, the command loop and what each command does.
#include "debugger/debugger.hpp"

#include "debugger/break_points.hpp"
#include "debugger/change_report.hpp"
#include "debugger/debugger_commands.hpp"
#include "debugger/debugger_reports.hpp"
#include "debugger/rerun.hpp"
#include "embed/pattern.hpp"
#include "embed/perl_io.hpp"
#include "embed/shared_vars.hpp"
#include "results/name_value.hpp"
#include "results/status.hpp"
#include "run/client_channel.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/arrays_cells.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

// kCannotContinue answers both "next" and "next_show" once the FDC lines are used up; each message
// differs from the others only in its first line.
constexpr const char* kCannotContinue =
    "ERROR: cannot continue to next command\nERROR: as debug session has completed\n"
    "ERROR: and there are no more FDC to process.";
constexpr const char* kCannotBreak =
    "ERROR: cannot continue to next break point\nERROR: as debug session has completed\n"
    "ERROR: and there are no more FDC to process.";
constexpr const char* kCannotList =
    "ERROR: cannot show list of FDC commands\nERROR: after debug session has completed.";
constexpr const char* kCannotGo =
    "ERROR: cannot continue to end\nERROR: as debug session has completed\n"
    "ERROR: and there are no more FDC to process.";

// What one Debugger call keeps while it reads commands.
struct DebugCall {
    // shown is sent in the banner and in the "where" answer; line is the text the brace test and
    // FindDebugCmd receive.
    std::string shown;   // the line without its final newline
    std::string line;    // the line as passed
    // number comes from debug_line_number; it keys break points and indexes the client data, while
    // id is shown to the user.
    std::string number;  // line number for break points and client data
    std::string id;
    // at_end is set once by ShowStartPrintMsg and decides the answers of the stepping commands for
    // the whole call.
    bool at_end = false;
    // Setting released ends the command loop for this line.
    bool released = false;
    // reflected is reset before every command; when it is set, quit does not end the session.
    bool reflected = false;
    // The answer is printed after each command; when it is empty, nothing is printed.
    std::optional<DebugAnswer> answer;
};

bool is_zero(std::string_view number) { return Value::text(number).num() == 0; }

// The per-line token, replay and run-to-end flags are cleared. stepping decides whether the next
// line stops again: true for "next", false for "continue" and "go".
void release(DebuggerState& debugger, DebugCall& call, bool stepping) {
    debugger.line_client_token.reset();
    debugger.replaying_client = false;
    debugger.running_to_end = false;
    debugger.stepping = stepping;
    call.released = true;
}

// A listing handed to the change-report hook, printed here when the hook does not act.
void report_value(Run& run, const std::string& value, const std::string& printed) {
    if (ShowDebugData(run, value) == 0) io::print_stdout(printed);
}

// The declared dimension count must be found, and between one and that many subscripts are
// allowed. Each subscript must be a number or a variable (with "$" allowed) holding a defined
// numeric value, lying in [0, size) for its dimension. For example, with sizes "3,4", "A[2][$i]"
// with i = 4 fails because 4 is not below 4.
bool element_index_fits(ArrayShapes& arrays, const std::string& name, std::string_view brackets) {
    static const Pattern subscript(R"(\[([^\[\]]*)\])");
    static const Pattern number(R"(^\s*[0-9]+\s*$)");
    static const Pattern word(R"(^\s*\$?(\w+)\s*$)");
    auto dimension = arrays.dimensions.find(name);
    if (dimension == arrays.dimensions.end()) return false;
    std::vector<std::string> sizes;
    for (const std::string& s : perl_split(Pattern(","), arrays.sizes[name])) sizes.push_back(s);
    std::vector<Match> subscripts = subscript.match_all(brackets);
    if (subscripts.empty() || static_cast<long long>(subscripts.size()) > dimension->second) return false;
    for (std::size_t d = 0; d < subscripts.size(); ++d) {
        std::string text(subscripts[d].group(1));
        double index = 0;
        if (number.test(text)) {
            index = Value::text(text).num();
        } else if (Match w = word.match(text)) {
            Value v = shared::var_get(w.group(1));
            if (!v.defined() || !v.looks_numeric()) return false;
            index = v.num();
        } else {
            return false;
        }
        if (index < 0 || d >= sizes.size() || index >= Value::text(sizes[d]).num()) return false;
    }
    return true;
}

// "p" of an array element: the element alone, and an index outside the bounds answered
// without ending the run.
std::optional<DebugAnswer> print_element(Run& run, const std::string& reference) {
    // The name is the leading word and everything after it is kept as the subscript text.
    static const Pattern parts(R"(^(\w+)\s*(.*?)\s*$)");
    Match m = parts.match(reference);
    const std::string name(m.group(1));
    // A name that is not an array, or any index that does not fit, gets the bounds answer before
    // ArrayGet is called.
    if (!shared::var_get(name).is_array_ref() || !element_index_fits(run.arrays, name, m.group(2))) {
        return DebugAnswer{" index is outside the array bounds", true};
    }
    Value value = ArrayGet(run, name + std::string(m.group(2)), 0);
    // A declared cell that was never stored holds the declaration's placeholder.
    if (!value.defined() || cells::is_placeholder(value)) return DebugAnswer{" array has not been assigned values", true};
    return DebugAnswer{" " + reference + "=" + value.str(), false};
}

// Every "$" is removed, wherever it stands, before the name is looked up. A whole array is
// answered directly. Three position names are recomputed, while others use the stored value. A
// plain variable goes through the change-report hook and gives no answer, so its text is not
// printed twice.
std::optional<DebugAnswer> print_variable(Run& run, const std::optional<std::string>& argument) {
    static const Pattern element(R"(^\w+\s*\[.+\]\s*$)");
    std::string name = argument.value_or("");
    std::erase(name, '$');
    if (name.empty()) return DebugAnswer{" must specify a single variable to examine", true};
    if (shared::var_get(name).is_array_ref()) {
        Value value = ArrayGet(run, name, 0);
        if (value.defined()) return DebugAnswer{" " + name + "=" + value.str(), false};
        return DebugAnswer{" array has not been assigned values", true};
    }
    if (element.test(name)) return print_element(run, name);
    if (!shared::var_exists(name)) return DebugAnswer{" " + name + " is not defined", true};
    const bool recomputed = name == "Current_Position" || name == "Line_End" || name == "Line_Start";
    const std::string value = recomputed ? SVGetText(run, name) : shared::var_get(name).str();
    report_value(run, name + "=" + value, " " + name + "=" + value + "\n");
    return std::nullopt;
}

// The word "NONE" clears the client token; any other text, even an empty one, becomes the token.
// showing_changes turns on change reports for the next command, and stepping makes the next line
// stop again.
void next_show(Run& run, DebugCall& call, const std::string& rest) {
    if (next_info_traced()) DebugPrint(run.client_link, "QEL: (NextShow) info=" + ShowInfo(run));
    if (rest == "NONE") {
        run.debugger.line_client_token.reset();
    } else {
        run.debugger.line_client_token = rest;
    }
    run.debugger.showing_changes = true;
    run.debugger.stepping = true;
    call.released = true;
}

std::optional<DebugAnswer> plain(std::string text) { return DebugAnswer{std::move(text), false}; }

// A "reflect" prefix is removed and its argument is recognised again, with false as the second
// argument; reflected is remembered for quit.
void run_command(Run& run, DebugCall& call, const std::string& typed) {
    std::string command = typed;
    DebugCommand c = recognise_debug_command(command);
    if (c.kind == DebugCmd::Reflect) {
        call.reflected = true;
        command = *c.argument;
        c = recognise_debug_command(command, false);
    }
    // The end state is read once, before the command acts.
    const bool end = call.at_end;
    switch (c.kind) {
        case DebugCmd::Reflect:
            break;
        // Cases with no break run on into the next one: exe_all parses its data, then
        // reinitialises, replays and goes on to the next_show step.
        case DebugCmd::ExeAll:
            ParseFdcWithClientData(run, *c.argument);
        case DebugCmd::Restart:
            run.debugger.replaying_client = false;
            Reinitialize(run);
        case DebugCmd::Replay:
            run.debugger.replaying_client = false;
            Reinitialize(run, kRerunReplay);
        case DebugCmd::NextShow:
            if (end) {
                call.answer = plain(kCannotContinue);
            } else {
                next_show(run, call, *c.argument);
            }
            break;
        case DebugCmd::Append:
            run.outcome.return_called = false;
            ParseFdcWithClientData(run, *c.argument, true);
        case DebugCmd::SetType:
            run.debugger.replaying_client = false;
            SetType(run, c.fields);
        case DebugCmd::Help:
            call.answer = plain(debug_help_text());
            break;
        case DebugCmd::Where:
            // An empty line with line number zero is the state after the last FDC line.
            if (call.shown.empty() && is_zero(call.number)) {
                call.answer = plain("Finished processing all FDC");
            } else {
                call.answer = plain("Next FDC to Process (line #" + call.id + ") =<" + call.shown + ">");
            }
            break;
        case DebugCmd::Quit:
            // Quit calls Output with the quit status only when the command was not reflected.
            if (!call.reflected) Output(run, kEndDebuggerQuit);
            break;
        case DebugCmd::Next:
            if (end) {
                call.answer = plain(kCannotContinue);
            } else {
                release(run.debugger, call, true);
            }
            break;
        case DebugCmd::Continue:
            if (end) {
                call.answer = plain(kCannotBreak);
            } else {
                release(run.debugger, call, false);
            }
            break;
        case DebugCmd::Show:
            call.answer = show_break_points(run.debugger, end);
            break;
        case DebugCmd::Break:
            call.answer = set_break_point(run, c.argument, end);
            break;
        case DebugCmd::Delete:
            call.answer = delete_break_point(run.debugger, c.argument, end);
            break;
        case DebugCmd::List:
            call.answer = plain(end ? std::string(kCannotList) : fdc_listing(run.fdc_lines));
            break;
        case DebugCmd::Go:
            if (end) {
                call.answer = plain(kCannotGo);
            } else {
                release(run.debugger, call, false);
                // running_to_end keeps break points from stopping the run, and debug mode is
                // switched off.
                run.debugger.running_to_end = true;
                run.options.debug_mode = false;
            }
            break;
        case DebugCmd::Info: {
            const std::string info = ShowInfo(run, "FDC Variables Defined:");
            report_value(run, info, info);
            break;
        }
        case DebugCmd::Print:
            call.answer = print_variable(run, c.argument);
            break;
        case DebugCmd::Errors:
            // The error listing is always flagged as an error answer, so a client receives it on
            // the error channel.
            call.answer = DebugAnswer{ShowErrors(run.client_link, true, true), true};
            break;
        case DebugCmd::All: {
            const std::string listing = variable_listing(run);
            report_value(run, listing, listing);
            break;
        }
        case DebugCmd::Values:
            call.answer = plain(name_value_listing(run));
            break;
        case DebugCmd::Memory:
            call.answer = plain(memory_listing(run.work_file));
            break;
        case DebugCmd::Empty:
            break;
        case DebugCmd::Unknown:
            // Carriage returns are removed before the command is quoted in the answer.
            std::erase(command, '\r');
            call.answer = DebugAnswer{"Unknown command \"" + command + "\"", true};
            break;
    }
}

// The test matches a line that holds only "{" with optional white space.
bool lone_open_brace(std::string_view line) {
    static const Pattern brace(R"(^\s*\{\s*$)");
    return brace.test(line);
}

// Echo of a client's command, except for the commands that carry a payload or a step.
void echo_to_client(Run& run, const std::string& command) {
    // The "reflect" prefix is stripped before the silence test, so reflected payload commands stay
    // silent too. The echo is prefixed with the prompt.
    static const Pattern reflect(R"(^\s*reflect\s+)");
    static const Pattern silent(R"(^\s*exe_all\s+|^\s*replay\s+|^\s*set_type\s+|^\s*next_show\s+)");
    const std::string shown = reflect.replace_first(command, [](const Match&) { return std::string(); });
    if (!silent.test(shown)) send_framed(run, run.debugger.prompt + shown);
}

}  // namespace

// The first run of digits after a dash is taken, so "main-12" gives "12". An id without such a
// run, for example "7", is returned as it is.
std::string debug_line_number(std::string_view lineId) {
    static const Pattern after_dash(R"(-([0-9]+))");
    if (Match m = after_dash.match(lineId)) return std::string(m.group(1));
    return std::string(lineId);
}

// The end is reached when the line number is zero or the shown line is empty. At the end, a client
// gets the error report on the error channel, files are created unless the run is syntax-only, and
// the message carries the session summary. The return value becomes at_end.
bool ShowStartPrintMsg(Run& run, std::string_view shownLine, std::string_view fdcLine, std::string_view lineNumber,
                       std::string_view lineId) {
    const bool client = client_connected(run.client_link);
    const bool end = is_zero(lineNumber) || shownLine.empty();
    std::string message;
    if (end) {
        message = "Finished processing all FDC\n";
        run.debugger.line_client_token.reset();
        if (socket_msgs_traced()) {
            DebugPrint(run.client_link, "QEL: (Debugger) #" + std::string(lineId) + ", msg=<" + message + ">");
        }
        if (client) {
            const std::string report = ShowErrors(run.client_link, true, false);
            if (!report.empty()) send_error_line(run, report);
            if (!run.options.syntax_only) CreateAllFiles(run, 0);
        } else {
            message += ShowErrors(run.client_link, false, false);
        }
        run.debugger.replaying_client = false;
    } else {
        if (socket_msgs_traced()) {
            DebugPrint(run.client_link,
                       "QEL: (Debugger) #" + std::string(lineId) + ", line=<" + std::string(shownLine) + ">");
        }
        message = "Next FDC to Process (line #" + std::string(lineId) + ") =<" + banner_line(shownLine) + ">";
    }
    if (client && end) message = with_session_summary(run, message);
    if (client) {
        send_framed(run, message);
    } else {
        io::print_stdout(message + "\n");
    }

    const std::string number(lineNumber);
    if (run.debugger.showing_changes) {
        run.debugger.showing_changes = false;
        if (run.debugger.stepping && lone_open_brace(fdcLine)) {
            run.debugger.stepping = false;
            const long long next = static_cast<long long>(Value::text(number).num()) + 1;
            if (static_cast<long long>(run.fdc_lines.prepared.size()) >= next) {
                run.debugger.break_points[std::to_string(next)] = 1;
            }
        }
    }
    // A break point stops the run here unless "go" is running to the end.
    if (break_point_at(run.debugger, number) && !run.debugger.running_to_end) run.debugger.stepping = true;
    return end;
}

// While a client is being replayed, the command is made from that line's client data (index =
// number − 1), and in append mode only the last entry is used. Otherwise, a line is read from
// standard input, with the prompt printed only on the console. Newlines and carriage returns are
// removed everywhere in the line.
std::optional<std::string> FindDebugCmd(Run& run, std::string_view lineNumber, std::string_view) {
    std::string command;
    const double number = Value::text(lineNumber).num();
    if (run.debugger.replaying_client && number > 0) {
        const auto index = static_cast<std::size_t>(number - 1);
        const auto& data = run.fdc_lines.client_data;
        if (index < data.size() && data[index] && (!run.debugger.append_mode || index + 1 == data.size())) {
            command = "next_show " + *data[index];
            // Append mode is cleared once its single entry has been used.
            run.debugger.append_mode = false;
        } else {
            command = "next_show ";
        }
    } else {
        const bool client = client_connected(run.client_link);
        if (!client) io::print_stdout(run.debugger.prompt);
        io::flush_stdout();
        std::optional<std::string> line = io::read_stdin_line();
        if (!line) {
            // A client that closed its connection is a lost link, not a quit.
            if (client) client_link_lost(run);
            return std::nullopt;
        }
        command = std::move(*line);
        std::erase(command, '\n');
        std::erase(command, '\r');
        if (client) echo_to_client(run, command);
    }
    if (socket_msgs_traced()) DebugPrint(run.client_link, "DBG: FindDebugCmd=" + command);
    return command;
}

// Error answers get the "DEBUG_ERROR: " prefix and go to a client's error channel; other answers
// are framed for a client or printed as lines.
void ShowEndPrintMsg(Run& run, std::string_view text, bool isError) {
    const bool client = client_connected(run.client_link);
    if (isError) {
        const std::string line = "DEBUG_ERROR: " + std::string(text);
        if (client) {
            send_error_line(run, line);
        } else {
            io::print_stdout(line + "\n");
        }
    } else if (client) {
        send_framed(run, text);
    } else {
        io::print_stdout(std::string(text) + "\n");
    }
}

// Commands are read only while stepping is on. With no break point and no step pending, the line
// passes without a prompt. When a next_show step released the loop, the recorded exit statuses and
// errors are cleared, so the next command's change reports start empty.
int Debugger(Run& run, std::string_view fdcLine, std::string_view lineId) {
    DebugCall call;
    call.line = std::string(fdcLine);
    call.shown = call.line;
    // Only one trailing newline is removed.
    if (!call.shown.empty() && call.shown.back() == '\n') call.shown.pop_back();
    call.id = std::string(lineId);
    call.number = debug_line_number(lineId);
    call.at_end = ShowStartPrintMsg(run, call.shown, call.line, call.number, call.id);

    while (!call.released && run.debugger.stepping) {
        call.reflected = false;
        call.answer.reset();
        std::optional<std::string> command = FindDebugCmd(run, call.number, call.line);
        // Nobody is left to answer: the session ends as a quit does.
        if (!command) Output(run, kEndDebuggerQuit);
        run_command(run, call, *command);
        if (call.answer) ShowEndPrintMsg(run, call.answer->text, call.answer->error);
    }
    if (run.debugger.showing_changes) {
        run.outcome.exit_statuses.clear();
        shared::errors_clear();
    }
    return 1;
}

// The line and its id are the first two arguments, and the result is always 1.
Value op_Debugger(Run& run, Args& args) {
    Debugger(run, arg_text(args, 0), arg_text(args, 1));
    return Value::integer(1);
}

}  // namespace fdc
