// The one registration table: every operation that evaluated Perl text can call, by name.
// Each subsystem adds its rows in its own section.
#include "embed/operations.hpp"
#include "dispatch/dispatch_operations.hpp"
#include "variables/variable_ops.hpp"
#include "variables/arrays_ops.hpp"
#include "results/name_value_ops.hpp"

namespace fdc {

namespace {
const OperationEntry table[] = {
    // variables
    {"SVGet", op_SVGet},
    {"SVSet", op_SVSet},
    {"Remember", op_Remember},
    {"ArrayGet", op_ArrayGet},
    {"ArraySet", op_ArraySet},
    {"ArrayDebug", op_ArrayDebug},
    // results
    {"Provide", op_Provide},
    {"Require", op_Require},
    // workfile
    // dispatch
    {"EvalCheck", op_EvalCheck},
    // search
    // replace
    // edit
    // functions
    // debugger
    {nullptr, nullptr},
};
}  // namespace

std::span<const OperationEntry> operation_table() {
    return std::span<const OperationEntry>(table, std::size(table) - 1);
}

}  // namespace fdc
