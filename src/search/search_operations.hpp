// Adapters of the search commands for the operation table: Find, QueryFunction and Read as
// evaluated Perl text calls them ("&Find('...');", "&QueryFunction('...')", "&Read('...');").
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_Find(Run& run, Args& args);
Value op_QueryFunction(Run& run, Args& args);
Value op_Read(Run& run, Args& args);

// The same on texts, for the dispatcher's calls.
Value text_op_Find(Run& run, TextArgs args);
Value text_op_QueryFunction(Run& run, TextArgs args);
Value text_op_Read(Run& run, TextArgs args);

}  // namespace fdc
