// The array operations as evaluated Perl text calls them (ArrayGet, ArraySet, ArrayDebug).
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_ArrayGet(Run& run, Args& args);
Value op_ArraySet(Run& run, Args& args);
Value op_ArrayDebug(Run& run, Args& args);

}  // namespace fdc
