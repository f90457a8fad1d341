// PerlIO-backed printing.
#include "embed/perl_io.hpp"
#include "embed/perl.hpp"

namespace fdc::io {
namespace {

// The interpreter's current STDOUT/STDERR handles, so a user's re-open of them is honoured.
PerlIO* handle_of(const char* name, PerlIO* fallback) {
    dTHX;
    // No GV_ADD: when the glob, its IO or its output handle is missing, the process-level handle
    // is used.
    GV* gv = gv_fetchpv(name, 0, SVt_PVIO);
    if (gv && GvIOp(gv) && IoOFP(GvIOp(gv))) return IoOFP(GvIOp(gv));
    return fallback;
}

void write_all(PerlIO* handle, std::string_view text) {
    dTHX;
    // An empty text writes nothing; write errors show later through stdout_write_failed.
    if (!text.empty()) PerlIO_write(handle, text.data(), text.size());
}

}  // namespace

void print_stdout(std::string_view text) {
    dTHX;
    PerlIO* h = handle_of("STDOUT", PerlIO_stdout());
    write_all(h, text);
    GV* gv = gv_fetchpv("STDOUT", 0, SVt_PVIO);
    // STDOUT is flushed only when its IOf_FLUSH flag, which $| sets, is on; STDERR below is
    // flushed every time.
    if (gv && GvIOp(gv) && (IoFLAGS(GvIOp(gv)) & IOf_FLUSH)) PerlIO_flush(h);
}

void print_stderr(std::string_view text) {
    dTHX;
    PerlIO* h = handle_of("STDERR", PerlIO_stderr());
    write_all(h, text);
    PerlIO_flush(h);
}

void flush_stdout() {
    dTHX;
    PerlIO_flush(handle_of("STDOUT", PerlIO_stdout()));
}

void set_stderr_unbuffered() {
    dTHX;
    // GV_ADD creates the glob if it is missing, so the flag can be set before any use.
    GV* gv = gv_fetchpv("STDERR", GV_ADD, SVt_PVIO);
    if (gv && GvIOp(gv)) IoFLAGS(GvIOp(gv)) |= IOf_FLUSH;
}

void set_stdout_unbuffered() {
    dTHX;
    GV* gv = gv_fetchpv("STDOUT", GV_ADD, SVt_PVIO);
    if (gv && GvIOp(gv)) IoFLAGS(GvIOp(gv)) |= IOf_FLUSH;
    // Output already buffered goes out now rather than waiting for the next write.
    flush_stdout();
}

std::optional<std::string> read_stdin_line() {
    dTHX;
    GV* gv = gv_fetchpv("STDIN", 0, SVt_PVIO);
    PerlIO* in = gv && GvIOp(gv) && IoIFP(GvIOp(gv)) ? IoIFP(GvIOp(gv)) : PerlIO_stdin();
    if (!in) return std::nullopt;
    SV* line = newSVpvs("");
    // Reads one line, newline included; a null result at end of input or on error gives nullopt.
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

void reset_stdin() {
    dTHX;
    // Only the process stdin is cleared, not a handle STDIN was re-opened to.
    PerlIO_clearerr(PerlIO_stdin());
}

bool stdout_write_failed() {
    dTHX;
    PerlIO* handle = handle_of("STDOUT", PerlIO_stdout());
    if (!PerlIO_error(handle)) return false;
    // The error is cleared, so each failure is reported once.
    PerlIO_clearerr(handle);
    return true;
}

}  // namespace fdc::io
