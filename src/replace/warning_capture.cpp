// Warning capture for the formatting operations: the evaluator's capture around the call.
#include "replace/warning_capture.hpp"

#include "dispatch/evaluation.hpp"
#include "run/run.hpp"

namespace fdc {

std::string capture_format_warnings(LoopState& loop, void (*call)(void* context), void* context) {
    return with_trapped_warnings(loop, [call, context] { call(context); });
}

}  // namespace fdc
