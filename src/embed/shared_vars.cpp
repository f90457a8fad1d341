// Typed access to %main::_g_FdcVars and @main::_g_ErrorMsgs.
#include "embed/shared_vars.hpp"
#include "embed/perl.hpp"

#include <iterator>

namespace fdc::shared {
namespace {

// Cached globs, null until bind. Their counts are raised, so the globs outlive a deletion from the
// symbol table.
GV* vars_gv = nullptr;
GV* errors_gv = nullptr;

// Shared keys of the Known names, in their order; made by bind.
constexpr std::string_view known_names[] = {"Match_Fail", "Match_Start", "Match_End", "File_End"};
// Shared-key scalars with precomputed hashes, indexed like known_names and Known. While null
// (before bind), var_set_integer(Known) goes through the name instead.
SV* known_keys[std::size(known_names)] = {};

// Binds on first use. GvHVn reads the hash the glob holds now, creating one when it is gone, so a
// hash replaced by user Perl is followed.
HV* vars_hv() {
    dTHX;
    if (!vars_gv) bind();
    return GvHVn(vars_gv);
}

AV* errors_av() {
    dTHX;
    if (!errors_gv) bind();
    return GvAVn(errors_gv);
}

}  // namespace

// GV_ADDMULTI keeps Perl from warning that each name is used only once. The GvHVn and GvAVn calls
// create the hash and the array at once.
void bind() {
    dTHX;
    vars_gv = gv_fetchpvs("main::_g_FdcVars", GV_ADD | GV_ADDMULTI, SVt_PVHV);
    errors_gv = gv_fetchpvs("main::_g_ErrorMsgs", GV_ADD | GV_ADDMULTI, SVt_PVAV);
    SvREFCNT_inc_simple_void(vars_gv);
    SvREFCNT_inc_simple_void(errors_gv);
    GvHVn(vars_gv);
    GvAVn(errors_gv);
    for (std::size_t i = 0; i < std::size(known_names); ++i)
        known_keys[i] = newSVpvn_share(known_names[i].data(), static_cast<I32>(known_names[i].size()), 0);
}

Value var_get(std::string_view name) {
    dTHX;
    SV** entry = hv_fetch(vars_hv(), name.data(), static_cast<I32>(name.size()), 0);
    if (!entry) return Value();
    return Value::copy_of(*entry);
}

bool var_defined(std::string_view name) {
    dTHX;
    SV** entry = hv_fetch(vars_hv(), name.data(), static_cast<I32>(name.size()), 0);
    if (!entry) return false;
    SvGETMAGIC(*entry);
    return SvOK(*entry);
}

namespace {

// An ordinary scalar: no magic, not blessed, not an array, hash, code or glob.
bool is_plain_scalar(SV* sv) { return SvTYPE(sv) <= SVt_PVMG && !SvMAGICAL(sv) && !SvOBJECT(sv); }

void store_new(pTHX_ HV* hv, std::string_view name, SV* value) {
    if (!hv_store(hv, name.data(), static_cast<I32>(name.size()), value, 0)) SvREFCNT_dec(value);
}

}  // namespace

// A tied table answers `other` without fetching, since a fetch would run its FETCH. `bare` stays
// false on every path but `text`.
EntryText var_text(std::string_view name, std::string& text, bool& bare) {
    dTHX;
    bare = false;
    HV* hv = vars_hv();
    if (SvRMAGICAL(hv)) return EntryText::other;
    SV** entry = hv_fetch(hv, name.data(), static_cast<I32>(name.size()), 0);
    if (!entry) return EntryText::absent;
    SV* sv = *entry;
    // SvPOK is required because a scalar that holds only a number has no text in place;
    // stringifying it would change the scalar.
    if (!is_plain_scalar(sv) || !SvPOK(sv)) return EntryText::other;
    text.assign(SvPVX(sv), SvCUR(sv));
    // Cached numbers (even private ones) would spare a copy the warnings a new text gives.
    bare = (SvFLAGS(sv) & (SVp_IOK | SVp_NOK | SVf_IOK | SVf_NOK | SVf_ROK | SVf_UTF8)) == 0;
    return EntryText::text;
}

EntryText var_text(std::string_view name, std::string& text) {
    bool bare = false;
    return var_text(name, text, bare);
}

bool var_exists(std::string_view name) {
    dTHX;
    return hv_exists(vars_hv(), name.data(), static_cast<I32>(name.size()));
}

namespace {

// The entry of `name`, made when missing, when only the table holds it and it is a plain
// scalar without magic: such an entry can take a new value in place, and nothing else can
// tell it from a new scalar. Null otherwise.
SV* entry_to_overwrite(pTHX_ HV* hv, std::string_view name) {
    if (SvRMAGICAL(hv)) return nullptr;
    // Fetching with lval 1 creates a missing entry as an undefined scalar, so a new name is also
    // written in place.
    SV** entry = hv_fetch(hv, name.data(), static_cast<I32>(name.size()), 1);
    if (!entry) return nullptr;
    SV* sv = *entry;
    // A count of one means no Perl alias or reference shares the scalar, so changing it in place
    // is seen only through the table.
    return SvREFCNT(sv) == 1 && !SvREADONLY(sv) && is_plain_scalar(sv) ? sv : nullptr;
}

}  // namespace

void var_set(std::string_view name, const Value& value) {
    dTHX;
    HV* hv = vars_hv();
    // An undefined Value replaces the entry with a new undefined scalar instead of writing over
    // the old one.
    if (!value.get()) {
        store_new(aTHX_ hv, name, newSV(0));
    } else if (SV* sv = entry_to_overwrite(aTHX_ hv, name)) {
        sv_setsv_flags(sv, value.get(), SV_GMAGIC | SV_NOSTEAL);  // as newSVsv copies
    } else {
        store_new(aTHX_ hv, name, newSVsv(value.get()));
    }
}

void var_set_integer(std::string_view name, long long value) {
    dTHX;
    HV* hv = vars_hv();
    if (SV* sv = entry_to_overwrite(aTHX_ hv, name)) {
        sv_setiv(sv, static_cast<IV>(value));
    } else {
        store_new(aTHX_ hv, name, newSViv(static_cast<IV>(value)));
    }
}

// A tied table, or keys not yet made, falls back to the name form.
void var_set_integer(Known name, long long value) {
    dTHX;
    HV* hv = vars_hv();
    SV* key = known_keys[static_cast<std::size_t>(name)];
    if (SvRMAGICAL(hv) || !key) {
        var_set_integer(known_names[static_cast<std::size_t>(name)], value);
        return;
    }
    HE* entry = hv_fetch_ent(hv, key, 1, 0);
    SV* sv = entry ? HeVAL(entry) : nullptr;
    // A shared, read-only or non-plain entry is replaced by a new integer scalar, so whatever else
    // holds the old one keeps its value.
    if (!sv || SvREFCNT(sv) != 1 || SvREADONLY(sv) || !is_plain_scalar(sv)) {
        SV* fresh = newSViv(static_cast<IV>(value));
        if (!hv_store_ent(hv, key, fresh, 0)) SvREFCNT_dec(fresh);
        return;
    }
    // Only an integer that sv_setiv would leave as it is: no text, number or reference beside it.
    if ((SvFLAGS(sv) & (SVf_OK | SVf_IVisUV | SVf_UTF8)) == (SVf_IOK | SVp_IOK) &&
        SvIVX(sv) == static_cast<IV>(value))
        return;
    sv_setiv(sv, static_cast<IV>(value));
}

void var_store(std::string_view name, Value&& value) {
    dTHX;
    // The Value's count is taken over here. It goes into the table as it is only when nothing else
    // can see it: no other count, not temporary, not read-only, no magic. Otherwise it is copied
    // and the taken count is given back.
    SV* sv = value.release();
    if (!sv) {
        sv = newSV(0);
    } else if (SvREFCNT(sv) != 1 || SvTEMP(sv) || SvPADTMP(sv) || SvREADONLY(sv) || SvMAGICAL(sv)) {
        SV* copy = newSVsv(sv);
        SvREFCNT_dec(sv);
        sv = copy;
    }
    store_new(aTHX_ vars_hv(), name, sv);
}

void var_store_text(std::string_view name, std::string_view text) {
    dTHX;
    store_new(aTHX_ vars_hv(), name, newSVpvn(text.data(), text.size()));
}

void var_delete(std::string_view name) {
    dTHX;
    (void)hv_delete(vars_hv(), name.data(), static_cast<I32>(name.size()), G_DISCARD);
}

void vars_clear() {
    dTHX;
    hv_clear(vars_hv());
}

void vars_reserve(std::size_t more) {
    dTHX;
    HV* hv = vars_hv();
    // hv_ksplit grows the bucket array to fit at least the used keys plus `more`; a tied table is
    // left as it is.
    if (!SvRMAGICAL(hv)) hv_ksplit(hv, static_cast<IV>(HvUSEDKEYS(hv) + more));
}

std::vector<std::string> var_names() {
    dTHX;
    std::vector<std::string> names;
    HV* hv = vars_hv();
    // hv_iterinit restarts the hash's one iterator, so a `each` walk in progress in Perl starts
    // over.
    hv_iterinit(hv);
    while (HE* he = hv_iternext(hv)) {
        I32 len = 0;
        const char* key = hv_iterkey(he, &len);
        names.emplace_back(key, static_cast<std::size_t>(len));
    }
    return names;
}

Value vars_ref() {
    dTHX;
    // newRV_inc adds a count, so the hash this reference points to stays alive even when user Perl
    // puts another hash in the glob.
    return Value::adopt(newRV_inc(reinterpret_cast<SV*>(vars_hv())));
}

void error_push(std::string_view text) {
    dTHX;
    av_push(errors_av(), newSVpvn(text.data(), text.size()));
}

std::vector<std::string> error_messages() {
    dTHX;
    AV* av = errors_av();
    std::vector<std::string> out;
    SSize_t top = av_top_index(av);
    for (SSize_t i = 0; i <= top; ++i) {
        SV** item = av_fetch(av, i, 0);
        // A hole in the array gives an empty string. Each element is read through a copy, so
        // stringifying does not change the element itself.
        out.push_back(item ? Value::copy_of(*item).str() : std::string());
    }
    return out;
}

std::size_t error_count() {
    dTHX;
    // av_top_index is -1 for an empty array, which makes the count 0.
    return static_cast<std::size_t>(av_top_index(errors_av()) + 1);
}

void errors_clear() {
    dTHX;
    av_clear(errors_av());
}

}  // namespace fdc::shared
