// The debugger's command recogniser: the command tests in their fixed order, each giving the
// kind of command and the argument it captured.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdc {

enum class DebugCmd {
    Reflect, ExeAll, Restart, Replay, NextShow, Append, SetType, Help, Where, Quit, Next,
    Continue, Show, Break, Delete, List, Go, Info, Print, Errors, All, Values, Memory, Empty,
    Unknown,
};

struct DebugCommand {
    DebugCmd kind = DebugCmd::Unknown;
    // The captured rest or argument as typed (trailing white space kept); none when the form
    // has no argument (also "b" alone).
    std::optional<std::string> argument;
    // set_type: the seven groups, "" where a group took no part.
    std::vector<std::string> fields;
};

// The first test that matches `command`. `with_reflect` false starts after the reflect test,
// as the tests go on with the rest of a reflected command.
DebugCommand recognise_debug_command(std::string_view command, bool with_reflect = true);

}  // namespace fdc
