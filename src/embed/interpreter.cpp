// Interpreter start, installation and the main program as a custom op.
#include "embed/interpreter.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/operations.hpp"
#include "embed/perl.hpp"
#include "embed/shared_vars.hpp"
#include "embed/value.hpp"

EXTERN_C void boot_DynaLoader(pTHX_ CV* cv);

namespace fdc {

PerlInterpreter* embedded_interpreter = nullptr;

namespace {

PerlInterpreter*& the_interpreter = embedded_interpreter;
void (*the_main_program)() = nullptr;

EXTERN_C void init_extensions(pTHX) {
    newXS("DynaLoader::boot_DynaLoader", boot_DynaLoader, __FILE__);
}

struct MainOutcome {
    bool exited = false;  // any status, negative ones included
    int exit_status = 0;
    bool reset = false;
    SV* error = nullptr;
};

void run_main_program(MainOutcome* out) {
    dTHX;
    try {
        the_main_program();
    } catch (const RunEnd& e) {
        out->exited = true;
        out->exit_status = e.status;
    } catch (const ResetStack&) {
        out->reset = true;
    } catch (const std::exception& e) {
        out->error = newSVpv(e.what(), 0);
    } catch (...) {
        out->error = newSVpvs("internal error: unknown exception in the main program");
    }
}

// The main program, executed by perl_run as the one op of the main code unit.
OP* pp_fdc_main(pTHX) {
    MainOutcome out;
    run_main_program(&out);
    CopLINE_set(PL_curcop, 1);
    if (out.exited) my_exit(static_cast<U32>(process_exit_status(out.exit_status)));
    if (out.reset) {
        errno = 0;
        croak_sv(sv_2mortal(newSVpvs("reset stack")));
    }
    if (out.error) {
        errno = 0;
        croak_sv(sv_2mortal(out.error));
    }
    return nullptr;  // the main program came to its own end
}

XOP main_xop;

void install_main_op() {
    dTHX;
    XopENTRY_set(&main_xop, xop_name, "fdc_main");
    XopENTRY_set(&main_xop, xop_desc, "fdcparse main program");
    XopENTRY_set(&main_xop, xop_class, OA_BASEOP);
    Perl_custom_op_register(aTHX_ pp_fdc_main, &main_xop);
    OP* op = newOP(OP_CUSTOM, 0);
    op->op_ppaddr = pp_fdc_main;
    op->op_next = nullptr;
    PL_main_start = op;
}

// The module search list: the library's own directories, then ".". The parse step puts
// each directory of -I (PERL5OPT) and PERL5LIB/PERLLIB, after its version and architecture
// subdirectories, in front of the library's own; only those front runs go, so a library
// directory that PERL5LIB names again stays.
void fix_module_search_list() {
    if (!std::getenv("PERL5LIB") && !std::getenv("PERLLIB") && !std::getenv("PERL5OPT")) {
        // Nothing was put in front: the list only gains ".". The evaluation is skipped, so its
        // number is taken here; later evaluations keep the numbers their messages show.
        dTHX;
        ++PL_evalseq;
        av_push(GvAVn(PL_incgv), newSVpvs("."));
        hv_clear(GvHVn(PL_incgv));
        return;
    }
    eval_text(
        "my @extra = grep { length } split(/:/, "
        "  defined $ENV{PERL5LIB} ? $ENV{PERL5LIB} : defined $ENV{PERLLIB} ? $ENV{PERLLIB} : ''),"
        "  (defined $ENV{PERL5OPT} ? $ENV{PERL5OPT} =~ /(?:^|\\s)-I(\\S+)/g : ());"
        "for (my $more = 1; $more;) {"
        "  $more = 0;"
        "  for my $d (@extra) {"
        "    my $i = 0;"
        "    $i++ while $i < @INC && index($INC[$i], \"$d/\") == 0;"
        "    if ($i < @INC && $INC[$i] eq $d) { splice @INC, 0, $i + 1; $more = 1; }"
        "  }"
        "}"
        "push @INC, '.'; %INC = (); 1;");
}

// Steps shared by the process entry and the test start-up: the interpreter up to the run.
// Returns 0, or the status with which the process must end.
int start_interpreter(int argc, char** argv) {
    the_interpreter = perl_alloc();
    if (!the_interpreter) return 1;
    perl_construct(the_interpreter);
    PERL_SET_CONTEXT(the_interpreter);
    dTHX;
    PL_perl_destruct_level = 0;

    int n = argc > 0 ? argc - 1 : 0;
    char** vec = nullptr;
    Newx(vec, n + 5, char*);
    static char dash_e[] = "-e";
    static char empty[] = "";
    static char dashdash[] = "--";
    vec[0] = argc > 0 ? argv[0] : nullptr;
    vec[1] = dash_e;
    vec[2] = empty;
    vec[3] = dashdash;
    for (int i = 1; i <= n; ++i) vec[i + 3] = argv[i];
    vec[n + 4] = nullptr;

    int parsed = perl_parse(the_interpreter, init_extensions, n + 4, vec, nullptr);
    if (parsed != 0) return parsed;
    set_interpreter_alive(true);

    GV* zero = gv_fetchpv("0", GV_ADD, SVt_PV);
    sv_setpv(GvSV(zero), argv[0]);

    // The unit left in compilation becomes the main unit; this library version has
    // already made it the main unit and cleared PL_compcv by the end of the parse.
    if (PL_compcv) {
        PL_main_cv = PL_compcv;
        PL_compcv = nullptr;
    }
    return install_program();
}

}  // namespace

int install_program() {
    shared::bind();
    register_operations();
    fix_module_search_list();
    install_main_op();
    return 0;
}

int process_entry(int argc, char** argv, const Program& program) {
    PERL_SYS_INIT3(&argc, &argv, nullptr);
    the_main_program = program.main;
    use_operations(program.operations);
    int status = start_interpreter(argc, argv);
    if (status != 0) std::exit(status);
    status = perl_run(the_interpreter);
    set_interpreter_alive(false);
    perl_destruct(the_interpreter);
    perl_free(the_interpreter);
    the_interpreter = nullptr;
    PERL_SYS_TERM();
    return status;
}

void start_interpreter_for_tests(int argc, char** argv, const Program& program) {
    PERL_SYS_INIT3(&argc, &argv, nullptr);
    the_main_program = program.main;
    use_operations(program.operations);
    int status = start_interpreter(argc, argv);
    if (status != 0) std::exit(status);
}

}  // namespace fdc
