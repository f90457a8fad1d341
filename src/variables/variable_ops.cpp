// Perl-callable adapters of SVGet, SVSet and Remember.
#include "variables/variable_ops.hpp"

#include "variables/variables.hpp"

namespace fdc {

namespace {

// A missing (or undefined) mustExist is 1; any other value than 1 means "may be unknown".
int must_exist_arg(const Args& args, std::size_t i) {
    const Value& v = arg(args, i);
    if (!v.defined()) return 1;
    return v.num() == 1 ? 1 : 0;
}

}  // namespace

Value op_SVGet(Run& run, Args& args) { return SVGet(run, arg_text(args, 0), must_exist_arg(args, 1)); }

Value op_SVSet(Run& run, Args& args) {
    SVSet(run, arg_text(args, 0), arg(args, 1));
    return Value();
}

Value op_Remember(Run& run, Args& args) {
    Remember(run, arg_text(args, 0));
    return Value();
}

}  // namespace fdc
