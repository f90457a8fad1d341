// The operations that generated block text calls by name, as registered with the interpreter.
#pragma once

#include "embed/operations.hpp"

namespace fdc::blocks {

Value op_Globalize(Run& run, Args& args);

// Status and change-report operations that the texts of loop guards, `return`, `stop` and
// the query, format and step forms call.
Value op_ReturnSet(Run& run, Args& args);
Value op_ReturnCalled(Run& run, Args& args);
Value op_Output(Run& run, Args& args);
Value op_ShowDebugData(Run& run, Args& args);

}  // namespace fdc::blocks
