// Standard input read through the interpreter's STDIN handle.
#include "debugger/debugger_input.hpp"

#include "embed/perl.hpp"

namespace fdc {

// Reads from the interpreter's STDIN handle when it has an open input stream, and from PerlIO's
// standard input otherwise. When sv_gets returns null, nothing is returned; the temporary SV is
// released on both paths.
std::optional<std::string> read_stdin_line() {
    dTHX;
    GV* gv = gv_fetchpv("STDIN", 0, SVt_PVIO);
    PerlIO* in = gv && GvIOp(gv) && IoIFP(GvIOp(gv)) ? IoIFP(GvIOp(gv)) : PerlIO_stdin();
    if (!in) return std::nullopt;
    SV* line = newSVpvs("");
    const char* got = sv_gets(line, in, 0);
    std::optional<std::string> out;
    if (got) {
        STRLEN len = 0;
        const char* p = SvPV(line, len);
        out = std::string(p, len);
    }
    SvREFCNT_dec(line);
    return out;
}

}  // namespace fdc
