// The warning hook: an XS sub installed as the interpreter's __WARN__ handler.
#include "embed/warning_hook.hpp"

#include "embed/perl.hpp"

namespace fdc::warnings {
namespace {

void (*current_sink)(std::string_view) noexcept = nullptr;

XS(xs_take_warning) {
    dXSARGS;
    if (items > 0 && current_sink) {
        STRLEN len = 0;
        const char* p = SvPV(ST(0), len);
        current_sink(std::string_view(p, len));
    }
    XSRETURN_EMPTY;
}

// The reference to the handler sub, created once and kept for the process.
SV* handler() {
    dTHX;
    static SV* reference = nullptr;
    if (!reference) {
        CV* cv = newXS("fdc::TrapWarningsHandler", xs_take_warning, __FILE__);
        reference = newRV_inc(reinterpret_cast<SV*>(cv));
    }
    return reference;
}

}  // namespace

void capture_with(void (*sink)(std::string_view text) noexcept) {
    dTHX;
    current_sink = sink;
    SV* hook = handler();
    if (PL_warnhook == hook) return;
    SV* old = PL_warnhook;
    PL_warnhook = SvREFCNT_inc_simple_NN(hook);
    if (old && old != PERL_WARNHOOK_FATAL) SvREFCNT_dec(old);
}

void set_switch(bool on) {
    dTHX;
    if (on) {
        PL_dowarn |= G_WARN_ON;
    } else {
        PL_dowarn &= ~G_WARN_ON;
    }
}

}  // namespace fdc::warnings
