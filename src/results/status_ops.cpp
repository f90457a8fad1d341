// Adapters between evaluated Perl text and ReturnSet, ReturnCalled, Output and ShowDebugData.
#include "results/status_ops.hpp"

#include <optional>
#include <string>

#include "results/status.hpp"
#include "run/change_reports.hpp"
#include "run/run.hpp"

namespace fdc {

namespace {

// An undefined Perl argument becomes nullopt rather than an empty string, so ShowDebugData can
// tell an omitted column from an empty one.
std::optional<std::string> optional_text(const Args& args, std::size_t i) {
    const Value& v = arg(args, i);
    if (!v.defined()) return std::nullopt;
    return v.str();
}

}  // namespace

Value op_ReturnSet(Run& run, Args& args) {
    return Value::text(ReturnSet(run, arg_text(args, 0), arg_text(args, 1), arg_text(args, 2), arg_text(args, 3)));
}

// Returns 1 so the Perl call yields a true value.
Value op_ReturnCalled(Run& run, Args&) {
    ReturnCalled(run.outcome);
    return Value::integer(1);
}

// An undefined level means kEndNormal; Output never returns, so no value is produced here.
Value op_Output(Run& run, Args& args) {
    Output(run, arg(args, 0).defined() ? static_cast<int>(arg(args, 0).integer_value()) : kEndNormal);
}

Value op_ShowDebugData(Run& run, Args& args) {
    return Value::integer(ShowDebugData(run, optional_text(args, 0), optional_text(args, 1), optional_text(args, 2),
                                        optional_text(args, 3)));
}

}  // namespace fdc
