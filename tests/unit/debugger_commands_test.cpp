// The debugger's command recogniser: the tests in their fixed order and what they capture.
#include <gtest/gtest.h>

#include "debugger/debugger_commands.hpp"

namespace fdc {
namespace {

struct Case {
    const char* command;
    DebugCmd kind;
    const char* argument;  // nullptr: no argument
};

// The table is read in order, and each row pins how one command line is taken. "append" with no
// argument gives All, "set_type x" gives Show, and "reflect" alone gives Unknown. "?" is Help but
// "? " with a trailing blank is Unknown. Case does not matter, as "Break", "DELETE" and "eX" show.
TEST(DebuggerCommands, FirstMatchingTestDecides) {
    // Trailing blanks stay in an argument, as "5 " and "c1 " show. exe_all and next_show with
    // nothing after them still carry an empty argument, while a bare "b" carries none. A blank
    // line and an empty line both give Empty.
    const Case cases[] = {
        {"reflect n", DebugCmd::Reflect, "n"},
        {"reflect", DebugCmd::Unknown, nullptr},
        {"exe_all {c1 x = 1}", DebugCmd::ExeAll, "{c1 x = 1}"},
        {"exe_all", DebugCmd::ExeAll, ""},
        {"restart ", DebugCmd::Restart, nullptr},
        {"restartx", DebugCmd::Unknown, nullptr},
        {"replay", DebugCmd::Replay, nullptr},
        {"next_show c1 ", DebugCmd::NextShow, "c1 "},
        {"next_show", DebugCmd::NextShow, ""},
        {"append {c12 y = 7}", DebugCmd::Append, "{c12 y = 7}"},
        {"append", DebugCmd::All, nullptr},
        {"help", DebugCmd::Help, nullptr},
        {"?", DebugCmd::Help, nullptr},
        {"? ", DebugCmd::Unknown, nullptr},
        {"where", DebugCmd::Where, nullptr},
        {"quit", DebugCmd::Quit, nullptr},
        {"exit", DebugCmd::Quit, nullptr},
        {"eX", DebugCmd::Quit, nullptr},
        {"errors", DebugCmd::Errors, nullptr},
        {"next", DebugCmd::Next, nullptr},
        {"continue", DebugCmd::Continue, nullptr},
        {"show", DebugCmd::Show, nullptr},
        {"set_type x", DebugCmd::Show, nullptr},
        {"b", DebugCmd::Break, nullptr},
        {"b 5 ", DebugCmd::Break, "5 "},
        {"Break 12", DebugCmd::Break, "12"},
        {"bx 5", DebugCmd::Unknown, nullptr},
        {"d all", DebugCmd::Delete, "all"},
        {"DELETE", DebugCmd::Delete, nullptr},
        {"list", DebugCmd::List, nullptr},
        {"go", DebugCmd::Go, nullptr},
        {"info", DebugCmd::Info, nullptr},
        {"p maxEx", DebugCmd::Print, "maxEx"},
        {"print $x", DebugCmd::Print, "$x"},
        {"pr", DebugCmd::Print, nullptr},
        {"all", DebugCmd::All, nullptr},
        {"values", DebugCmd::Values, nullptr},
        {"memory", DebugCmd::Memory, nullptr},
        {"   ", DebugCmd::Empty, nullptr},
        {"", DebugCmd::Empty, nullptr},
        {"zzz", DebugCmd::Unknown, nullptr},
    };
    // The quotes around the command in the failure message tell "", "   " and "? " apart.
    for (const Case& c : cases) {
        DebugCommand got = recognise_debug_command(c.command);
        EXPECT_EQ(got.kind, c.kind) << '"' << c.command << '"';
        // A non-null expected argument, even "", needs the optional to be present. ASSERT ends the
        // test before the dereference when it is absent. A null expected argument needs the
        // optional to be empty.
        if (c.argument) {
            ASSERT_TRUE(got.argument.has_value()) << c.command;
            EXPECT_EQ(*got.argument, c.argument) << c.command;
        } else {
            EXPECT_FALSE(got.argument.has_value()) << c.command;
        }
    }
}

// With false as the second argument, "reflect q" is Unknown, while the bare rest "q" still gives
// Quit.
TEST(DebuggerCommands, ReflectedRestIsTestedWithoutReflect) {
    EXPECT_EQ(recognise_debug_command("reflect q", false).kind, DebugCmd::Unknown);
    EXPECT_EQ(recognise_debug_command("q", false).kind, DebugCmd::Quit);
}

// Five words after set_type come back as fields in order, padded with two empty strings to seven.
// With "x" as the first word, the line is Show rather than SetType.
TEST(DebuggerCommands, SetTypeFieldsInOrder) {
    DebugCommand c = recognise_debug_command("set_type 3 output out.txt {} nv.out");
    ASSERT_EQ(c.kind, DebugCmd::SetType);
    const std::vector<std::string> want{"3", "output", "out.txt", "{}", "nv.out", "", ""};
    EXPECT_EQ(c.fields, want);
    EXPECT_EQ(recognise_debug_command("set_type x input a").kind, DebugCmd::Show);
}

}  // namespace
}  // namespace fdc
