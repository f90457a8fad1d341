// The command tests of the debugger, one row per test in the order they are tried.
#include "debugger/debugger_commands.hpp"

#include <iterator>
#include <memory>

#include "embed/pattern.hpp"

namespace fdc {
namespace {

// How a row takes its argument from the match.
enum class Take { nothing, group1, group2, set_type };

// A single command test. When the first pattern fails, the second (if any) is tried on the same
// row before moving on, and each pattern has its own way of taking the argument.
struct CommandRow {
    DebugCmd kind;
    const char* pattern;
    const char* second;  // a second pattern tried after the first, or nullptr
    Take take;           // from the first pattern
    Take take_second;    // from the second pattern
};

// The rows are tried top to bottom and the first match wins, so order decides the result. Most
// single-letter rows only test the first letter: "exit" gives Quit because that row comes before
// Errors' "[eE]", and "append" and "set_type" must sit above "a" and "s". For "break 12 " the
// first Break pattern fails on the trailing text and the second takes "12 " as group 2; the greedy
// group keeps the trailing blank. Reflect must stay at index 0, because recognise_debug_command
// skips index 0.
const CommandRow command_rows[] = {
    {DebugCmd::Reflect, R"(^\s*reflect\s+(.*)\s*$)", nullptr, Take::group1, Take::nothing},
    {DebugCmd::ExeAll, R"(^\s*exe_all\s*(.*)$)", nullptr, Take::group1, Take::nothing},
    {DebugCmd::Restart, R"(^\s*restart\s*$)", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Replay, R"(^\s*replay\s*$)", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::NextShow, R"(^\s*next_show\s*(.*)?\s*$)", nullptr, Take::group1, Take::nothing},
    {DebugCmd::Append, R"(^\s*append\s+(.*)\s*$)", nullptr, Take::group1, Take::nothing},
    {DebugCmd::SetType, R"(^\s*set_type\s+(\d+)\s+(\S*)\s+(\S*)\s*(\S*)\s*(\S*)\s*(\S*)\s*(\S*)\s*$)", nullptr,
     Take::set_type, Take::nothing},
    {DebugCmd::Help, R"(^\s*[hH])", R"(^\s*\?$)", Take::nothing, Take::nothing},
    {DebugCmd::Where, R"(^\s*[wW])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Quit, R"(^\s*([qQ]|ex|Ex|EX|eX))", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Next, R"(^\s*[nN])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Continue, R"(^\s*[cC])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Show, R"(^\s*[sS])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Break, R"(^\s*(b|br|break|B|BR|BREAK|Br|Break)\s*$)",
     R"(^\s*(b|br|break|B|BR|BREAK|Br|Break)\s+(.*)\s*$)", Take::nothing, Take::group2},
    {DebugCmd::Delete, R"(^\s*(d|de|del|delete|D|DE|DEL|DELETE|De|Del|Delete)\s*$)",
     R"(^\s*(d|de|del|delete|D|DE|DEL|DELETE|De|Del|Delete)\s+(.*)\s*$)", Take::nothing, Take::group2},
    {DebugCmd::List, R"(^\s*[lL])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Go, R"(^\s*[gG])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Info, R"(^\s*[iI])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Print, R"(^\s*(p|pr|print|P|PR|PRINT|Pr|Print)\s*$)",
     R"(^\s*(p|pr|print|P|PR|PRINT|Pr|Print)\s+(.*)\s*$)", Take::nothing, Take::group2},
    {DebugCmd::Errors, R"(^\s*[eE])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::All, R"(^\s*[aA])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Values, R"(^\s*[vV])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Memory, R"(^\s*[mM])", nullptr, Take::nothing, Take::nothing},
    {DebugCmd::Empty, R"(^\s*$)", nullptr, Take::nothing, Take::nothing},
};

// The second pattern is built only when the row has one; otherwise the pointer stays null, and
// recognise_debug_command checks for that.
struct CompiledRow {
    explicit CompiledRow(const CommandRow& row) : first(row.pattern) {
        if (row.second) second = std::make_unique<Pattern>(row.second);
    }
    Pattern first;
    std::unique_ptr<Pattern> second;
};

// The patterns are compiled once, on the first call. Index i here is command_rows[i], so both
// tables can be indexed by the same i.
const std::vector<std::unique_ptr<CompiledRow>>& compiled_rows() {
    static const auto rows = [] {
        std::vector<std::unique_ptr<CompiledRow>> out;
        for (const CommandRow& row : command_rows) {
            out.push_back(std::make_unique<CompiledRow>(row));
        }
        return out;
    }();
    return rows;
}

// Group 1 or group 2 fills only `argument`. The set_type form fills only `fields`, with groups 1
// to 7. For example, "set_type 1 input a b" gives "1", "input", "a", "b", "", "", "".
DebugCommand taken(DebugCmd kind, const Match& m, Take take) {
    DebugCommand command;
    command.kind = kind;
    switch (take) {
        case Take::nothing:
            break;
        case Take::group1:
            command.argument = std::string(m.group(1));
            break;
        case Take::group2:
            command.argument = std::string(m.group(2));
            break;
        case Take::set_type:
            for (std::size_t i = 1; i <= 7; ++i) command.fields.emplace_back(m.group(i));
            break;
    }
    return command;
}

}  // namespace

// Starting at 1 leaves out the reflect row. The Empty row catches input that is only white space,
// so Unknown comes back only for text that no row matches.
DebugCommand recognise_debug_command(std::string_view command, bool with_reflect) {
    const auto& rows = compiled_rows();
    for (std::size_t i = with_reflect ? 0 : 1; i < std::size(command_rows); ++i) {
        const CommandRow& row = command_rows[i];
        if (Match m = rows[i]->first.match(command)) return taken(row.kind, m, row.take);
        if (rows[i]->second) {
            if (Match m = rows[i]->second->match(command)) return taken(row.kind, m, row.take_second);
        }
    }
    DebugCommand unknown;
    unknown.kind = DebugCmd::Unknown;
    return unknown;
}

}  // namespace fdc
