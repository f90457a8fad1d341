// Adapters of the replace and formatting operations: arguments arrive as texts, absent
// ones as "".
#include "replace/replace_operations.hpp"

#include "replace/formatting.hpp"
#include "replace/replace.hpp"

namespace fdc {

// Format takes one text holding both the format and the value.
Value op_Format(Run& run, Args& args) { return Value::text(Format(run, arg_text(args, 0))); }

// The result is an empty Value: a miss is reported by Replace itself as status 131, and a hit
// clears match_fail.
Value op_Replace(Run& run, Args& args) {
    Replace(run, arg_text(args, 0), arg_text(args, 1), arg_text(args, 2), arg_text(args, 3));
    return Value();
}

Value op_ReplaceWord(Run& run, Args& args) {
    return Value::integer(ReplaceWord(run, arg_text(args, 0), arg_text(args, 1), arg_text(args, 2)));
}

// The text forms call the same functions, reading each argument with text_arg instead of arg_text.
Value text_op_Format(Run& run, TextArgs args) { return Value::text(Format(run, text_arg(args, 0))); }

Value text_op_Replace(Run& run, TextArgs args) {
    Replace(run, text_arg(args, 0), text_arg(args, 1), text_arg(args, 2), text_arg(args, 3));
    return Value();
}

Value text_op_ReplaceWord(Run& run, TextArgs args) {
    return Value::integer(ReplaceWord(run, text_arg(args, 0), text_arg(args, 1), text_arg(args, 2)));
}

}  // namespace fdc
