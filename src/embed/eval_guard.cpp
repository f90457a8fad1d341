// Guarded evaluation: JMPENV around eval_sv/call_sv so that no Perl jump crosses C++ frames
// that hold live objects; everything that leaves is turned into a C++ exception here.
#include "embed/eval_guard.hpp"

#include <string>

#include "embed/errors.hpp"
#include "embed/perl.hpp"

namespace fdc {

sv* reset_stack_sentinel() {
    dTHX;
    static SV* sentinel = nullptr;
    if (!sentinel) {
        HV* stash = gv_stashpvs("fdc::ResetStack", GV_ADD);
        sentinel = sv_bless(newRV_noinc(newSVpvs("reset stack")), stash);
    }
    return sentinel;
}

namespace {

enum class Outcome { ok, died, exited };

struct RawResult {
    Outcome outcome = Outcome::ok;
    std::vector<SV*> items;   // owned copies
    SV* error = nullptr;      // owned copy of $@
    int exit_status = 0;
};

bool is_reset_sentinel(SV* err) {
    SV* s = reset_stack_sentinel();
    return err && SvROK(err) && SvRV(err) == SvRV(s);
}

// No C++ object with a destructor lives in this frame across the JMPENV.
void run_guarded(SV* code_or_sub, bool is_eval, I32 ctx, SV** args, std::size_t nargs, RawResult* out) {
    dTHX;
    int ret = 0;
    dJMPENV;
    dSP;
    ENTER;
    SAVETMPS;
    JMPENV_PUSH(ret);
    if (ret == 0) {
        I32 count = 0;
        if (is_eval) {
            count = eval_sv(code_or_sub, ctx | G_EVAL);
        } else {
            PUSHMARK(SP);
            EXTEND(SP, static_cast<SSize_t>(nargs));
            for (std::size_t i = 0; i < nargs; ++i) PUSHs(args[i]);
            PUTBACK;
            count = call_sv(code_or_sub, ctx | G_EVAL);
        }
        SPAGAIN;
        SV* err = ERRSV;
        if (SvTRUE(err)) {
            out->outcome = Outcome::died;
            out->error = newSVsv(err);
            SP -= count;
        } else {
            out->items.resize(static_cast<std::size_t>(count));
            for (I32 i = count - 1; i >= 0; --i) {
                SV* item = POPs;
                out->items[static_cast<std::size_t>(i)] = newSVsv(item);
            }
        }
        PUTBACK;
        JMPENV_POP;
        FREETMPS;
        LEAVE;
        return;
    }
    JMPENV_POP;
    if (ret == 2) {
        // exit was called; the interpreter has already unwound its stacks, so
        // neither FREETMPS nor LEAVE may run here.
        out->outcome = Outcome::exited;
        out->exit_status = STATUS_EXIT;
        return;
    }
    out->outcome = Outcome::died;
    out->error = newSVsv(ERRSV);
}

std::vector<Value> finish(RawResult& raw) {
    if (raw.outcome == Outcome::exited) throw RunEnd{raw.exit_status};
    if (raw.outcome == Outcome::died) {
        Value err = Value::adopt(raw.error);
        if (is_reset_sentinel(err.get())) throw ResetStack{};
        throw PerlError(err.str());
    }
    std::vector<Value> items;
    items.reserve(raw.items.size());
    for (SV* s : raw.items) items.push_back(Value::adopt(s));
    return items;
}

std::vector<Value> evaluate(std::string_view code, I32 ctx) {
    dTHX;
    RawResult raw;
    SV* code_sv = newSVpvn(code.data(), code.size());
    run_guarded(code_sv, true, ctx, nullptr, 0, &raw);
    SvREFCNT_dec(code_sv);
    return finish(raw);
}

}  // namespace

Value eval_text(std::string_view code) {
    auto items = evaluate(code, G_SCALAR);
    return items.empty() ? Value() : std::move(items.back());
}

std::vector<Value> eval_text_list(std::string_view code) {
    return evaluate(code, G_LIST);
}

namespace {

// The last item of a scalar call; the others (none, in scalar context) are let go.
Value finish_scalar(RawResult& raw) {
    if (raw.outcome != Outcome::ok) finish(raw);  // throws
    Value last;
    for (SV* s : raw.items) last = Value::adopt(s);
    return last;
}

Value call_scalar(sv* sub, const std::vector<Value>& args) {
    dTHX;
    constexpr std::size_t kFew = 4;
    SV* few[kFew];
    std::vector<SV*> many;
    SV** raw_args = few;
    if (args.size() > kFew) {
        many.resize(args.size());
        raw_args = many.data();
    }
    std::size_t n = 0;
    for (const Value& a : args) raw_args[n++] = a.get() ? a.get() : &PL_sv_undef;
    RawResult raw;
    run_guarded(sub, false, G_SCALAR, raw_args, n, &raw);
    return finish_scalar(raw);
}

}  // namespace

Value call_perl(sv* sub, const std::vector<Value>& args) { return call_scalar(sub, args); }

Value compile_sub(std::string_view code) {
    Value sub = eval_text(code);
    if (!sub.get() || !SvROK(sub.get())) throw PerlError("not a code reference: " + std::string(code));
    return sub;
}

}  // namespace fdc
