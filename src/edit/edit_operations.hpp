// Perl-callable adapters of the delete and write commands.
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_Delete(Run& run, Args& args);
Value op_writeFormat(Run& run, Args& args);
Value op_writeString(Run& run, Args& args);
Value op_writeNumber(Run& run, Args& args);
Value op_writeKeyword(Run& run, Args& args);
Value op_writeVariable(Run& run, Args& args);

}  // namespace fdc
