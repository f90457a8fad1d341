// fdc::Value over the interpreter's scalars.
#include "embed/value.hpp"
#include "embed/perl.hpp"

namespace fdc {

namespace {
// While false, destructors leave their scalars unfreed instead of touching a torn-down
// interpreter.
bool alive = false;
}  // namespace

bool interpreter_alive() { return alive; }
void set_interpreter_alive(bool a) { alive = a; }

Value::~Value() {
    if (sv_ && alive) {
        dTHX;
        SvREFCNT_dec(sv_);
    }
}

// newSVsv gives each Value its own scalar; a null source leaves this Value undefined.
Value::Value(const Value& other) {
    if (other.sv_) {
        dTHX;
        sv_ = newSVsv(other.sv_);
    }
}

// The copy is made before the swap, and the old scalar is freed when `tmp` goes out of scope.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value tmp(other);
        std::swap(sv_, tmp.sv_);
    }
    return *this;
}

// The old scalar moves into `other` and is freed when `other` is destroyed.
Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        std::swap(sv_, other.sv_);
    }
    return *this;
}

Value Value::text(std::string_view s) {
    dTHX;
    return adopt(newSVpvn(s.data(), s.size()));
}

Value Value::number(double d) {
    dTHX;
    return adopt(newSVnv(d));
}

Value Value::integer(long long i) {
    dTHX;
    return adopt(newSViv(static_cast<IV>(i)));
}

// Upgrading to PVIV gives the scalar an integer slot. Turning IOK on beside POK makes both forms
// public: for example, ("abc", 5) gives str() "abc" and num() 5.
Value Value::text_and_number(std::string_view s, long long i) {
    dTHX;
    SV* sv = newSVpvn(s.data(), s.size());
    SvUPGRADE(sv, SVt_PVIV);
    SvIV_set(sv, static_cast<IV>(i));
    SvIOK_on(sv);
    return adopt(sv);
}

Value Value::adopt(sv* s) {
    Value v;
    v.sv_ = s;
    return v;
}

Value Value::copy_of(sv* s) {
    if (!s) return Value();
    dTHX;
    return adopt(newSVsv(s));
}

// SvGETMAGIC runs first so that a tied or magical scalar reports its current value, not a stale
// one.
bool Value::defined() const {
    if (!sv_) return false;
    dTHX;
    SvGETMAGIC(sv_);
    return SvOK(sv_);
}

bool Value::is_array_ref() const {
    return sv_ && SvROK(sv_) && SvTYPE(SvRV(sv_)) == SVt_PVAV;
}

bool Value::is_scalar_ref() const {
    return sv_ && SvROK(sv_) && SvTYPE(SvRV(sv_)) <= SVt_PVMG;
}

Value Value::referent() const {
    return is_scalar_ref() ? copy_of(SvRV(sv_)) : Value();
}

// Any text flag rules a value out, so "12" that was later used as a number is not a number here.
bool Value::is_number() const {
    return sv_ && !SvPOK(sv_) && (SvIOK(sv_) || SvNOK(sv_));
}

bool Value::has_text_and_number() const {
    return sv_ && SvPOK(sv_) && (SvIOK(sv_) || SvNOK(sv_));
}

bool Value::looks_numeric() const {
    if (!sv_) return false;
    dTHX;
    return ::Perl_looks_like_number(aTHX_ sv_);
}

std::string Value::str() const {
    if (!defined()) return std::string();
    dTHX;
    STRLEN len = 0;
    const char* p = SvPV(sv_, len);
    return std::string(p, len);
}

double Value::num() const {
    if (!defined()) return 0.0;
    dTHX;
    return SvNV(sv_);
}

long long Value::integer_value() const {
    if (!defined()) return 0;
    dTHX;
    return static_cast<long long>(SvIV(sv_));
}

bool Value::truthy() const {
    if (!sv_) return false;
    dTHX;
    return SvTRUE(sv_);
}

}  // namespace fdc
