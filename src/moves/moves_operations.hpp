// Adapters that make the working-file operations callable from evaluated Perl text.
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_Delimiter(Run& run, Args& args);
Value op_movetoWord(Run& run, Args& args);
Value op_movetoLine(Run& run, Args& args);
Value op_movetoColumn(Run& run, Args& args);
Value op_movetoAbsolute(Run& run, Args& args);
Value op_movetoFileStart(Run& run, Args& args);
Value op_movetoFileEnd(Run& run, Args& args);
Value op_movetoLineStart(Run& run, Args& args);
Value op_movetoLineEnd(Run& run, Args& args);

}  // namespace fdc
