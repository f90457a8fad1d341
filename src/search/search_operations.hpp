// Adapters of the search commands for the operation table: Find, QueryFunction and Read as
// evaluated Perl text calls them ("&Find('...');", "&QueryFunction('...')", "&Read('...');").
#pragma once

#include "embed/operations.hpp"

namespace fdc {

Value op_Find(Run& run, Args& args);
Value op_QueryFunction(Run& run, Args& args);
Value op_Read(Run& run, Args& args);

}  // namespace fdc
