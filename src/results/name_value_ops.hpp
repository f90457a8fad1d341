// The `provide` and `require` commands as evaluated Perl text calls them.
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_Provide(Run& run, Args& args);
Value op_Require(Run& run, Args& args);

}  // namespace fdc
