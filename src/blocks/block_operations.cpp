// Adapters between evaluated Perl text and the operations that block texts call, and the
// hand-over of blocks and include lines from the top-level loop.
#include "blocks/block_operations.hpp"

#include "blocks/blocks.hpp"
#include "run/run.hpp"

namespace fdc {

void install_block_handlers(BlockHandlers& handlers) {
    handlers.Loop = Loop;
    handlers.includeSub = includeSub;
}

namespace blocks {

Value op_Globalize(Run& run, Args& args) {
    Globalize(run, arg_text(args, 0), arg_text(args, 1));
    return Value();
}

Value op_CallTooDeep(Run& run, Args& args) {
    CallTooDeep(run, arg_text(args, 0));
    return Value();
}

}  // namespace blocks
}  // namespace fdc
