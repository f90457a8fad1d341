// Adapters that register the replace and formatting operations for evaluated text.
#pragma once

#include "embed/operations.hpp"

namespace fdc {

struct Run;

Value op_Format(Run& run, Args& args);       // Format('format, value')
Value op_Replace(Run& run, Args& args);      // Replace(this, that, format, options)
Value op_ReplaceWord(Run& run, Args& args);  // ReplaceWord(word, format, options)

// The same on texts, for the dispatcher's calls.
Value text_op_Format(Run& run, TextArgs args);
Value text_op_Replace(Run& run, TextArgs args);
Value text_op_ReplaceWord(Run& run, TextArgs args);

}  // namespace fdc
