// Perl-callable adapters of the status operations and the change-report hook.
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_ReturnSet(Run& run, Args& args);
Value op_ReturnCalled(Run& run, Args& args);
Value op_Output(Run& run, Args& args);
Value op_ShowDebugData(Run& run, Args& args);

}  // namespace fdc
