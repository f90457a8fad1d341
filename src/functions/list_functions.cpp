// min, max and sum: one walk over the items of the call, which may be plain values,
// expressions or the names of variables and arrays that the functions resolve themselves.
// Every value counts piece by piece: a row, a plane or a list is one value holding many.
#include <algorithm>
#include <string>
#include <vector>

#include "base/line_text.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "functions/functions.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

namespace fdc::functions {
namespace {

// One item of the call. An item taken from data (an argument that generated text hands over
// as a scalar reference) is a value, never a name or code.
struct Item {
    Value value;
    bool data = false;
};

// The items of the call: the arguments split at white space, or the arguments themselves
// when several arguments give no more than one piece. A piece keeps the origin of its
// argument; the single blank that joins the arguments never joins two pieces.
std::vector<Item> items_of(const Args& args) {
    std::vector<Item> pieces;
    std::vector<Item> whole;
    for (const Value& arg : args) {
        const bool data = arg.is_scalar_ref();
        Value value = data ? arg.referent() : arg;
        for (const std::string& piece : perl_split_whitespace(value.str())) {
            pieces.push_back({Value::text(piece), data});
        }
        whole.push_back({std::move(value), data});
    }
    if (args.size() == 1 || pieces.size() > 1) return pieces;
    return whole;
}

// A data item counts with its value as it stands: EvalCheck's rule for an empty value (0)
// is kept, everything else is the text with its numeric value.
Value data_value(const Value& value) {
    if (!value.defined() || value.str().empty()) return Value::integer(0);
    return value;
}

// The pieces of one value, split as data: an array, row or plane comes as its cells joined
// by ",", a list variable or a `read ... by` value as its items joined by blanks. A value
// without either separator is one piece and stays as it came, so a number keeps its form.
std::vector<Value> pieces_of(const Value& value) {
    const std::string text = value.str();
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == ',' || is_perl_space(c); })) {
        return {value};
    }
    std::vector<Value> pieces;
    for (const std::string& item : perl_split_whitespace(text)) {
        for (const std::string& cell : perl_split(',', item)) pieces.push_back(Value::text(cell));
    }
    return pieces;
}

void add_data(const Value& value, std::vector<Value>& out) {
    for (const Value& piece : pieces_of(value)) out.push_back(data_value(piece));
}

// The values that an item contributes, in order.
void resolve_item(Run& run, const Item& item, std::vector<Value>& out) {
    static const Pattern names_variable(R"(\$.)");
    static const Pattern table_form(R"(\$main::_g_FdcVars\{(\w+)\})");
    if (item.data) {
        add_data(item.value, out);
        return;
    }
    static const Pattern bare_name(R"(^[A-Za-z_]\w*$)");
    std::string text = item.value.str();
    // A bare name of a defined variable or array counts as that variable, as in a subscript:
    // max(a[i], d) takes the variable d.
    const bool named = bare_name.test(text) && shared::var_defined(text);
    // Any other item is a value as it came, never text to evaluate: the translator hands
    // over every computed argument by reference, so what arrives here as text is data.
    if (!named && !names_variable.test(text)) {
        add_data(item.value, out);
        return;
    }
    std::string name = table_form.replace_first(
        text, [](const Match& m) { return std::string(m.group(1)); });
    Value value = ArrayGet(run, name, 0);
    if (!value.defined()) value = SVGet(run, name);
    for (Value& piece : pieces_of(value)) out.push_back(std::move(piece));
}

std::vector<Value> values_of(Run& run, const Args& args) {
    std::vector<Value> values;
    for (const Item& item : items_of(args)) resolve_item(run, item, values);
    return values;
}

// The smallest (or largest) value, as it came; the start value takes part.
Value extreme(Run& run, const Args& args, double start, bool smallest) {
    Value best = Value::number(start);
    double best_number = start;
    for (Value& v : values_of(run, args)) {
        double n = v.num();
        if (smallest ? n < best_number : n > best_number) {
            best_number = n;
            best = std::move(v);
        }
    }
    return best;
}

// Perl's own addition, `+=` over the values in order: whole numbers that Perl holds exactly
// (texts of digits and integer values, up to 2**64 - 1) add as integers and keep every digit,
// anything else adds as a floating-point number. A text that is no number counts quietly
// with its numeric value.
Value perl_total(const std::vector<Value>& values) {
    // Kept for the whole process: a static Value would be freed after the interpreter.
    static sv* const add_all = compile_sub("sub { no warnings; my $t = 0; $t += $_ for @_; $t }").release();
    return call_perl(add_all, values);
}

}  // namespace

Value op_min(Run& run, Args& a) { return extreme(run, a, 1e+30, true); }

Value op_max(Run& run, Args& a) { return extreme(run, a, -1e+30, false); }

Value op_sum(Run& run, Args& a) { return perl_total(values_of(run, a)); }

}  // namespace fdc::functions
