// Adapters from Perl call arguments to `provide` and `require`.
#include "results/name_value_ops.hpp"

#include <string>
#include <vector>

#include "results/name_value.hpp"

namespace fdc {

Value op_Provide(Run& run, Args& args) {
    Provide(run, arg_text(args, 0));
    return Value();
}

Value op_Require(Run& run, Args& args) {
    if (args.size() > 1) {
        std::vector<std::string> names;
        for (const Value& a : args) names.push_back(a.str());
        Require(run, names);
    } else {
        Require(run, arg_text(args, 0));
    }
    return Value();
}

}  // namespace fdc
