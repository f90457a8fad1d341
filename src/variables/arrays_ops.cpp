// Adapters from Perl call arguments to the array operations.
#include "variables/arrays_ops.hpp"

#include "variables/arrays.hpp"

namespace fdc {

// A single argument reads with mustExist 1; a second argument is passed as 1 when Perl-true and as
// 0 otherwise.
Value op_ArrayGet(Run& run, Args& args) {
    int must_exist = args.size() > 1 ? (arg(args, 1).truthy() ? 1 : 0) : 1;
    return ArrayGet(run, arg_text(args, 0), must_exist);
}

// Storing has no result, so the call yields undefined.
Value op_ArraySet(Run& run, Args& args) {
    ArraySet(run, arg_text(args, 0), arg(args, 1));
    return Value();
}

Value op_ArrayDebug(Run& run, Args& args) {
    int dim = static_cast<int>(arg(args, 2).integer_value());
    return Value::text(ArrayDebug(run, arg_text(args, 0), arg(args, 1), dim));
}

}  // namespace fdc
