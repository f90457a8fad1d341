// The dispatcher's operations as evaluated Perl text calls them (registered by name).
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_EvalCheck(Run& run, Args& args);

}  // namespace fdc
