// fdc::Value: one owned Perl scalar. FDC values stay Perl scalars so that a text
// keeps its text, a number its number, and conversions follow Perl's own rules.
#pragma once

#include <string>
#include <string_view>

struct sv;

namespace fdc {

// False once the interpreter has been torn down: values that outlive it (statics destroyed at
// process exit) must not touch it.
bool interpreter_alive();
void set_interpreter_alive(bool alive);

class Value {
public:
    Value() = default;                       // undefined
    ~Value();
    Value(const Value& other);
    Value(Value&& other) noexcept : sv_(other.sv_) { other.sv_ = nullptr; }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    static Value text(std::string_view s);
    static Value number(double d);
    static Value integer(long long i);
    // A text that holds a number of its own beside it (a dualvar): str() gives the text,
    // num() the number. No text stored by a command or read from a file is one.
    static Value text_and_number(std::string_view s, long long i);
    static Value undef() { return Value(); }
    // Takes over one reference count of `s` (may be null: undefined).
    static Value adopt(sv* s);
    // Makes its own copy of `s` (newSVsv): a reference stays the same reference.
    static Value copy_of(sv* s);

    bool defined() const;
    bool is_array_ref() const;
    // A reference to a plain scalar: how generated text marks a value taken from data.
    bool is_scalar_ref() const;
    // The scalar a scalar reference points to (a copy); undefined for anything else.
    Value referent() const;
    bool is_number() const;                  // holds a number (IV/NV) rather than a text
    // Holds a text and a number both (public flags): a text_and_number, or a number that was
    // written as text; never a text that was only read as a number.
    bool has_text_and_number() const;
    bool looks_numeric() const;             // Perl's looks_like_number

    // Perl's text form: numbers with 15 significant digits, integers in full; "" when undefined.
    std::string str() const;
    // Perl's numeric value ("12abc" is 12, "0x1A" is 0); 0 when undefined.
    double num() const;
    long long integer_value() const;
    bool truthy() const;

    sv* get() const { return sv_; }
    sv* release() { sv* s = sv_; sv_ = nullptr; return s; }

private:
    sv* sv_ = nullptr;
};

}  // namespace fdc
