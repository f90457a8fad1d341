// The operations that generated block text calls by name, as registered with the interpreter.
#pragma once

#include "embed/operations.hpp"

namespace fdc {
struct Run;
}  // namespace fdc

namespace fdc::blocks {

Value op_Globalize(Run& run, Args& args);
Value op_CallTooDeep(Run& run, Args& args);

}  // namespace fdc::blocks
