// Adapters: generated text passes every argument as a quoted text.
#include "edit/edit_operations.hpp"

#include "edit/delete.hpp"
#include "edit/write.hpp"

namespace fdc {

// Each adapter reads its arguments by position as text and returns an empty Value; the command
// itself acts on the run.
Value op_Delete(Run& run, Args& args) {
    Delete(run, arg_text(args, 0));
    return Value();
}

Value op_writeFormat(Run& run, Args& args) {
    // Positions 0, 1 and 2 are the value, the format and the options text, in writeFormat's order.
    writeFormat(run, arg_text(args, 0), arg_text(args, 1), arg_text(args, 2));
    return Value();
}

Value op_writeString(Run& run, Args& args) {
    writeString(run, arg_text(args, 0), arg_text(args, 1));
    return Value();
}

Value op_writeNumber(Run& run, Args& args) {
    writeNumber(run, arg_text(args, 0), arg_text(args, 1));
    return Value();
}

Value op_writeKeyword(Run& run, Args& args) {
    // A keyword takes no options, so only position 0 is read.
    writeKeyword(run, arg_text(args, 0));
    return Value();
}

Value op_writeVariable(Run& run, Args& args) {
    writeVariable(run, arg_text(args, 0), arg_text(args, 1));
    return Value();
}

}  // namespace fdc
