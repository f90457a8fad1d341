// Adapters of the search commands for the operation table.
#include "search/search_operations.hpp"

#include "search/find.hpp"
#include "search/query.hpp"
#include "search/read.hpp"

namespace fdc {

// Each adapter passes its first argument's text to the command. Find and Read give an empty Value,
// and QueryFunction gives its own result.
Value op_Find(Run& run, Args& args) {
    Find(run, arg_text(args, 0));
    return Value();
}

Value op_QueryFunction(Run& run, Args& args) { return QueryFunction(run, arg_text(args, 0)); }

Value op_Read(Run& run, Args& args) {
    Read(run, arg_text(args, 0));
    return Value();
}

// These do the same, taking the text through text_arg.
Value text_op_Find(Run& run, TextArgs args) {
    Find(run, text_arg(args, 0));
    return Value();
}

Value text_op_QueryFunction(Run& run, TextArgs args) { return QueryFunction(run, text_arg(args, 0)); }

Value text_op_Read(Run& run, TextArgs args) {
    Read(run, text_arg(args, 0));
    return Value();
}

}  // namespace fdc
