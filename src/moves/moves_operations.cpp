// Adapters of the working-file operations: FDC argument texts in, results out.
#include "moves/moves_operations.hpp"

#include "run/run.hpp"
#include "moves/moveto.hpp"
#include "moves/load.hpp"

namespace fdc {

// The command gives no result; an undefined Value goes back to the caller.
Value op_Delimiter(Run& run, Args& args) {
    Delimiter(run.work_file, arg_text(args, 0));
    return Value();
}

Value op_movetoWord(Run& run, Args& args) {
    // A second argument of any value asks for the distance; no distance comes back as an undefined
    // Value.
    const std::optional<long long> moved = movetoWord(run, arg_text(args, 0), args.size() > 1);
    return moved ? Value::integer(*moved) : Value();
}

Value op_movetoLine(Run& run, Args& args) {
    movetoLine(run, arg_text(args, 0));
    return Value();
}

Value op_movetoColumn(Run& run, Args& args) {
    movetoColumn(run, arg_text(args, 0));
    return Value();
}

Value op_movetoAbsolute(Run& run, Args& args) {
    const Value& position = arg(args, 0);
    // The string is kept in a named local because the string_view in given points into it for the
    // whole call.
    const std::string text = position.str();
    // An undefined first argument passes no position, which movetoAbsolute counts as 1.
    const std::optional<std::string_view> given =
        position.defined() ? std::optional<std::string_view>(text) : std::nullopt;
    // Any truthy second argument makes the move quiet.
    return Value::integer(movetoAbsolute(run, given, arg(args, 1).truthy() ? 1 : 0));
}

// The keyword moves are called without parentheses and get the caller's arguments: unused.
Value op_movetoFileStart(Run& run, Args&) {
    movetoFileStart(run);
    return Value();
}

Value op_movetoFileEnd(Run& run, Args&) {
    movetoFileEnd(run);
    return Value();
}

Value op_movetoLineStart(Run& run, Args&) {
    movetoLineStart(run);
    return Value();
}

Value op_movetoLineEnd(Run& run, Args&) {
    movetoLineEnd(run);
    return Value();
}

}  // namespace fdc
