// Warning capture for the formatting operations: a local warning hook around the call.
#include "replace/warning_capture.hpp"

#include "embed/eval_guard.hpp"

namespace fdc {

namespace {
struct HookGuard {
    ~HookGuard() { eval_text("delete $SIG{__WARN__}; 1"); }
};
}  // namespace

std::string capture_format_warnings(Run&, const std::function<void()>& f) {
    eval_text("$main::_g_FmtWarning = ''; $SIG{__WARN__} = sub { $main::_g_FmtWarning = $_[0] }; 1");
    {
        HookGuard guard;
        f();
    }
    return eval_text("$main::_g_FmtWarning").str();
}

}  // namespace fdc
