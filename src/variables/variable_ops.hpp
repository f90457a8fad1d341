// Perl-callable adapters of the variable table's operations.
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_SVGet(Run& run, Args& args);
Value op_SVSet(Run& run, Args& args);
Value op_Remember(Run& run, Args& args);

}  // namespace fdc
