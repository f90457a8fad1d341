// The XS wrapper shared by every registered operation, and by-name calls from C++.
#include "embed/operations.hpp"

#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/perl.hpp"

namespace fdc {
namespace {

std::span<const OperationEntry> the_table;

const Value& undefined_value() {
    static const Value undef;
    return undef;
}

struct Outcome {
    SV* result = nullptr;
    SV* error = nullptr;
    bool exited = false;  // any status, negative ones included
    int exit_status = 0;
    bool reset = false;
};

// Runs the operation in C++ context; every C++ object is gone before the caller jumps.
void run_operation(const OperationEntry* entry, SV** stack_args, I32 items, Outcome* out) {
    dTHX;
    try {
        Args args;
        args.reserve(static_cast<std::size_t>(items));
        for (I32 i = 0; i < items; ++i) args.push_back(Value::copy_of(stack_args[i]));
        Value r = entry->fn(args);
        out->result = r.release();
    } catch (const RunEnd& e) {
        out->exited = true;
        out->exit_status = e.status;
    } catch (const ResetStack&) {
        out->reset = true;
    } catch (const std::exception& e) {
        out->error = newSVpv(e.what(), 0);
    } catch (...) {
        out->error = newSVpvs("unknown error in operation");
    }
}

XS(xs_operation) {
    dXSARGS;
    const auto* entry = static_cast<const OperationEntry*>(CvXSUBANY(cv).any_ptr);
    Outcome out;
    run_operation(entry, &ST(0), items, &out);
    if (out.exited) my_exit(static_cast<U32>(process_exit_status(out.exit_status)));
    if (out.reset) croak_sv(reset_stack_sentinel());
    if (out.error) croak_sv(sv_2mortal(out.error));
    ST(0) = out.result ? sv_2mortal(out.result) : &PL_sv_undef;
    XSRETURN(1);
}

const OperationEntry* find_entry(std::string_view name) {
    for (const OperationEntry& e : operation_table()) {
        if (name == e.name) return &e;
    }
    return nullptr;
}

// The table entry behind a registered sub, whichever table registered it.
const OperationEntry* entry_of(CV* cv) {
    if (cv && CvISXSUB(cv) && CvXSUB(cv) == xs_operation) {
        return static_cast<const OperationEntry*>(CvXSUBANY(cv).any_ptr);
    }
    return nullptr;
}

CV* current_cv(std::string_view name) {
    dTHX;
    // A glob in the main stash under the plain name is what the lookup by full name finds
    // and returns the sub of; anything else (no entry, an entry that is no glob yet, a
    // qualified name) takes that lookup.
    if (SV** entry = hv_fetch(PL_defstash, name.data(), static_cast<I32>(name.size()), 0)) {
        if (SvTYPE(*entry) == SVt_PVGV && isGV_with_GP(*entry)) return GvCVu(reinterpret_cast<GV*>(*entry));
    }
    std::string full = "main::" + std::string(name);
    return get_cvn_flags(full.c_str(), full.size(), 0);
}

}  // namespace

void use_operations(std::span<const OperationEntry> table) { the_table = table; }

std::span<const OperationEntry> operation_table() { return the_table; }

const Value& arg(const Args& args, std::size_t i) {
    return i < args.size() ? args[i] : undefined_value();
}

std::string arg_text(const Args& args, std::size_t i) {
    return arg(args, i).str();
}

std::string_view text_arg(TextArgs args, std::size_t i) {
    return i < args.size() ? args[i] : std::string_view();
}

void register_operations() { register_operations(operation_table()); }

void register_operations(std::span<const OperationEntry> table) {
    dTHX;
    for (const OperationEntry& e : table) {
        std::string full = "main::" + std::string(e.name);
        CV* cv = newXS(full.c_str(), xs_operation, __FILE__);
        CvXSUBANY(cv).any_ptr = const_cast<OperationEntry*>(&e);
    }
}

bool operation_is_builtin(std::string_view name) {
    return entry_of(current_cv(name)) != nullptr;
}

namespace {

// The C++ entry a by-name call reaches: the registered sub's, or the table's while nothing
// is defined under the name; null when the name holds some other sub or none.
const OperationEntry* reached_entry(CV* cv, std::string_view name) {
    if (const OperationEntry* registered = entry_of(cv)) return registered;
    return cv == nullptr ? find_entry(name) : nullptr;
}

Value call_resolved(CV* cv, const OperationEntry* entry, std::string_view name, Args& args) {
    if (entry) return entry->fn(args);
    if (!cv) throw PerlError("Undefined subroutine &main::" + std::string(name) + " called");
    dTHX;
    return call_perl(reinterpret_cast<SV*>(cv), args);
}

}  // namespace

Value call_operation(std::string_view name, Args args) {
    CV* cv = current_cv(name);
    return call_resolved(cv, reached_entry(cv, name), name, args);
}

Value call_operation_texts(std::string_view name, TextArgs texts) {
    CV* cv = current_cv(name);
    const OperationEntry* entry = reached_entry(cv, name);
    if (entry && entry->text_fn) return entry->text_fn(texts);
    Args args;
    args.reserve(texts.size());
    for (std::string_view t : texts) args.push_back(Value::text(t));
    return call_resolved(cv, entry, name, args);
}

void retire_sub(std::string_view name) {
    dTHX;
    static AV* retired = newAV();
    GV* gv = gv_fetchpvn_flags(name.data(), name.size(), 0, SVt_PVCV);
    if (!gv || !isGV_with_GP(gv) || !GvCV(gv)) return;
    CV* cv = GvCV(gv);
    GvCV_set(gv, nullptr);
    av_push(retired, reinterpret_cast<SV*>(cv));
    mro_method_changed_in(GvSTASH(gv));
}

}  // namespace fdc
