// Array variables: declarations and initialisers, element references, storing and reading.
#include "variables/arrays.hpp"

#include <algorithm>
#include <cmath>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "run/conditions.hpp"
#include "run/limits.hpp"
#include "run/run.hpp"
#include "variables/arrays_cells.hpp"
#include "variables/initialiser_cells.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

std::vector<std::string> split_on(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(from));
            return parts;
        }
        parts.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// An element never stored: absent, undefined, the declaration's placeholder or empty.
bool unset_for_element_read(const std::optional<Value>& v) {
    if (!v || !v->defined()) return true;
    if (v->is_array_ref()) return false;
    return cells::is_placeholder(*v) || v->str().empty();
}

// A subscript: the value that indexes a dimension, and its text for the element name.
Value resolve_subscript(Run& run, std::string subscript) {
    if (!subscript.empty() && subscript.front() == '[') subscript.erase(0, 1);
    if (!subscript.empty() && subscript.back() == ']') subscript.pop_back();
    static constexpr std::string_view call_open = "&SVGet(\"";
    static constexpr std::string_view call_close = "\")";
    if (subscript.size() >= call_open.size() + call_close.size() && subscript.starts_with(call_open) &&
        subscript.ends_with(call_close)) {
        std::string inner = subscript.substr(call_open.size(), subscript.size() - call_open.size() - call_close.size());
        return SVGet(run, inner);
    }
    // A variable, "$i", its table entry or a bare name, is read by name: its name may hold
    // digits.
    static const Pattern variable(R"(^\s*(?:\$main::_g_FdcVars\{(\w+)\}|\$?([A-Za-z_]\w*))\s*$)");
    if (Match m = variable.match(subscript)) {
        return SVGet(run, m.group(1).empty() ? m.group(2) : m.group(1));
    }
    // Subscripts are data as much as FDC text: they are resolved, never evaluated. A number
    // indexes as it is; anything else ("$i+1") is read as a variable of that name, so that an
    // expression is reported as missing rather than read as cell 0.
    static const Pattern number(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$)");
    if (number.test(subscript)) return Value::text(subscript);
    if (!subscript.empty() && subscript.front() == '$') subscript.erase(0, 1);
    return SVGet(run, subscript);
}

// The bracket part as the reader wrote it, table references shown as "$" + name.
std::string written_subscripts(std::string_view brackets) {
    static const Pattern table_reference(R"(\$main::_g_FdcVars\{(\w+)\})");
    return table_reference.replace_all(brackets, [](const Match& m) { return "$" + std::string(m.group(1)); });
}

const Pattern& element_reference() {
    static const Pattern p(R"(^\s*\$?(main::_g_FdcVars)?{?(\w+)}?(\[.+\]))");
    return p;
}

// A whole-array reference: the array's plain name.
std::string plain_array_name(std::string_view reference) {
    static const Pattern table_reference(R"(\$?main::_g_FdcVars\{(\w+)\})");
    static const Pattern first_word(R"(\w+)");
    std::string text = table_reference.replace_first(reference, [](const Match& m) { return std::string(m.group(1)); });
    Match word = first_word.match(text);
    return word ? std::string(word.group(0)) : std::string();
}

Value unquoted(const Value& value) {
    if (!value.defined() || value.is_number()) return value;
    static const Pattern opens(R"(^\s*")");
    static const Pattern closes(R"("\s*$)");
    std::string text = value.str();
    if (!opens.test(text) || !closes.test(text)) return value;
    static const Pattern first_quote(R"(^")");
    static const Pattern last_quote(R"("$)");
    auto drop = [](const Match&) { return std::string(); };
    text = first_quote.replace_first(text, drop);
    text = last_quote.replace_first(text, drop);
    return Value::text(text);
}

// An initialiser's list as a message shows it: its first bytes when it is long.
std::string shown_list(std::string_view list) {
    constexpr std::size_t kShown = 64;
    if (list.size() <= kShown) return std::string(list);
    return std::string(list.substr(0, kShown)) + "...";
}

[[noreturn]] void end_with(Run& run, int level, int code, std::string_view a2 = "", std::string_view a3 = "",
                           std::string_view a4 = "") {
    record_message(ReturnSet(run, code, a2, a3, a4));
    Output(run, level);
}

}  // namespace

void ArrayDeclare(Run& run, std::string_view arrayName, std::string_view arrayScope, bool initialiser) {
    std::string name(arrayName);
    long long left = std::count(arrayScope.begin(), arrayScope.end(), '[');
    long long right = std::count(arrayScope.begin(), arrayScope.end(), ']');
    if (left != right) {
        ReturnFatal(run, kStopIfNoReturn, 210, name, std::to_string(left), std::to_string(right));
        return;
    }

    std::string sizes;
    int dimensions = 0;
    std::string list_text(arrayScope);
    if (initialiser) {
        sizes = std::to_string(std::count(arrayScope.begin(), arrayScope.end(), ',') + 1);
        dimensions = 1;
        if (left > 1) {
            std::erase_if(list_text, [](char c) { return c == '[' || c == ']'; });
            list_text = "[" + list_text + "]";
        }
    } else {
        std::string pieces_text;
        for (char c : arrayScope) {
            if (c == '[') continue;
            pieces_text += c == ']' ? ',' : c;
        }
        std::vector<std::string> pieces = split_on(pieces_text, ",");
        while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i) sizes += ",";
            sizes += SVGet(run, pieces[i]).str();
        }
        dimensions = static_cast<int>(left);
    }

    // The array as the cap's message names it: its declaration, or its name and list.
    const std::string named = name + (initialiser ? " = " + shown_list(list_text) : std::string(arrayScope));
    auto refuse_past_cap = [&] {
        ReturnFatal(run, kStopForced, 198,
                    "array " + named + " would hold more than " + std::to_string(kMaxArrayCells) + " cells");
    };
    if (exceeds_cell_limit(split_on(sizes, ","))) {
        refuse_past_cap();
        return;
    }

    bool redeclared = run.arrays.sizes.contains(name);
    if (redeclared || !initialiser) {
        run.arrays.sizes[name] = sizes;
        run.arrays.dimensions[name] = dimensions;
    }
    if (redeclared) return;

    if (!initialiser) {
        shared::var_set(name, cells::placeholder(dimensions));
        return;
    }
    // An initialiser is FDC text (handed over by the assignment translator), not data. A list
    // past the cap is refused before it is built where its text shows it, else once built;
    // either way nothing of it is recorded.
    if (initialiser_cells_at_least(list_text) > static_cast<double>(kMaxArrayCells)) {
        refuse_past_cap();
        return;
    }
    Value list;
    try {
        list = eval_text(list_text);
    } catch (const PerlError& e) {
        run.arrays.sizes[name] = sizes;
        run.arrays.dimensions[name] = dimensions;
        shared::var_set(name, Value());
        ReturnFatal(run, kStopIfNoReturn, 198, "line: " + list_text + "\n" + e.what() + "\n");
        return;
    }
    // The size is the number of cells the list holds: a range or a repetition holds more
    // than its commas show.
    if (std::optional<long long> length = cells::length(list)) {
        if (*length > kMaxArrayCells) {
            refuse_past_cap();
            return;
        }
        sizes = std::to_string(*length);
    }
    run.arrays.sizes[name] = sizes;
    run.arrays.dimensions[name] = dimensions;
    shared::var_set(name, std::move(list));
}

std::optional<ArrayElement> formatArray(Run& run, std::string_view array, int mustExist) {
    Match m = element_reference().match(array);
    if (!m) {
        if (!mustExist) return std::nullopt;
        end_with(run, kEndNormal, 198, "invalid array reference " + std::string(array));
    }
    ArrayElement element;
    element.name = std::string(m.group(2));
    if (!shared::var_exists(element.name)) {
        if (mustExist) end_with(run, kEndNormal, 130, element.name);
        ReturnSet(run, 130, element.name);
        return std::nullopt;
    }

    std::string brackets(m.group(3));
    std::vector<std::string> subscripts = split_on(brackets, "][");
    auto dimension = run.arrays.dimensions.find(element.name);
    std::string dimension_text = dimension == run.arrays.dimensions.end() ? "" : std::to_string(dimension->second);
    if (dimension == run.arrays.dimensions.end() || static_cast<long long>(subscripts.size()) > dimension->second) {
        end_with(run, kEndNormal, 214, dimension_text, element.name);
    }

    std::vector<std::string> sizes = split_on(run.arrays.sizes[element.name], ",");
    element.element_name = element.name;
    for (std::size_t d = 0; d < subscripts.size(); ++d) {
        Value resolved = resolve_subscript(run, subscripts[d]);
        std::string size = d < sizes.size() ? sizes[d] : "";
        double value = resolved.num();
        if (!std::isfinite(value) || value < 0 || value >= Value::text(size).num()) {
            std::string declared = element.name;
            for (const std::string& s : sizes) declared += "[" + s + "]";
            end_with(run, kEndNormal, 218, declared, size, resolved.str());
        }
        element.indices.push_back(static_cast<long long>(std::trunc(value)));
        element.element_name += "[" + resolved.str() + "]";
    }
    return element;
}

void ArraySet(Run& run, std::string_view variable, const Value& value) {
    std::optional<ArrayElement> element = formatArray(run, variable, 0);
    if (!element) {
        end_with(run, kEndForced, 198, "error setting array value for " + std::string(variable) + " - array not declared");
    }
    Value stored = value;
    if (value.defined() && !value.is_array_ref() && !value.is_number()) {
        static const Pattern padded_number(R"(^\s*([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?\s*$)");
        static const Pattern quoted(R"re(^\s*"(.*)"\s*$)re");
        std::string text = value.str();
        // A quoted text (a top-level `a[0] = "12.50"`) is stored as a block stores it: without
        // its quotes, which would otherwise break the array's line in the name/value file.
        if (Match q = quoted.match(text)) {
            text = std::string(q.group(1));
            stored = Value::text(text);
        }
        if (Match n = padded_number.match(text)) {
            stored = Value::number(Value::text(std::string(n.group(1)) + std::string(n.group(2))).num());
        }
    }
    cells::store(element->name, element->indices, stored);
}

Value ArrayGet(Run& run, std::string_view arrayName, int mustExist) {
    static const Pattern has_brackets(R"(\[.+\])");
    std::string name;
    std::string subscripts;
    Value result;
    if (!has_brackets.test(arrayName)) {
        name = plain_array_name(arrayName);
        result = flatten_array(run, name);
    } else {
        std::optional<ArrayElement> element = formatArray(run, arrayName, mustExist);
        if (!element) return Value();
        name = element->name;
        subscripts = written_subscripts(element_reference().match(arrayName).group(3));
        // Fewer subscripts than dimensions name a row or plane, read by the declared sizes
        // even where none of its cells was ever stored.
        std::optional<Value> cell = cells::fetch(shared::var_get(name), element->indices);
        if ((cell && cell->is_array_ref()) ||
            static_cast<long long>(element->indices.size()) < run.arrays.dimensions[name]) {
            result = flatten_array(run, name, element->indices);
        } else if (cell) {
            result = *cell;
        }
    }
    if (mustExist && unset_for_element_read(result)) {
        end_with(run, kEndForced, 198,
                 "array " + name + " has been declared,\nbut element " + subscripts + " hasn't been defined.");
    }
    return unquoted(result);
}

}  // namespace fdc
