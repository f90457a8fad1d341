// The rewrite steps of the assignment translator and mathFixAssignment.
#include "dispatch/assignment.hpp"

#include <algorithm>
#include <vector>

#include "base/line_text.hpp"
#include "dispatch/assignment_store.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// "call" as the command word, outside quoted texts, becomes "&".
std::string rewrite_calls(std::string_view right) {
    static const Pattern call(R"(\bcall\b\s*)");
    return edit_outside_quotes(right, [](std::string_view stretch, bool, bool) {
        return call.replace_all(stretch, [](const Match&) { return std::string("&"); });
    });
}

struct Isolated {
    std::string prefix;
    std::string suffix;
};

// A list-function call is taken out of the right side with its arguments comma-joined.
Isolated isolate_list_function(std::string& right) {
    static const Pattern functions[] = {
        Pattern(R"((sum)\s*\((.*)\))"),       Pattern(R"((min)\s*\((.*)\))"),
        Pattern(R"((max)\s*\((.*)\))"),       Pattern(R"((fmod)\s*\((.*)\))"),
        Pattern(R"((remainder)\s*\((.*)\))"), Pattern(R"((hypot)\s*\((.*)\))"),
        Pattern(R"((pow)\s*\((.*)\))"),
    };
    static const Pattern comma(",");
    for (const Pattern& f : functions) {
        Match m = f.match(right);
        if (!m) continue;
        const std::string args = g(m, 2);
        std::vector<std::string> items = args.find(',') != std::string::npos ? perl_split(comma, args)
                                                                              : perl_split_whitespace(args);
        for (std::string& item : items) {
            std::erase_if(item, [](char c) { return std::string_view(" \t\n\r\f\v").find(c) != std::string_view::npos; });
        }
        Isolated parts{right.substr(0, m.start()), right.substr(m.end())};
        right = g(m, 1) + "(" + join(items, ",") + ")";
        return parts;
    }
    return {};
}

// One subscript of an element reference on the right side, in the form of the mode.
std::string subscript(Run& run, std::string text, bool execute) {
    static const Pattern digits(R"(^\d+$)");
    trim(text);
    if (!text.empty() && text.front() == '$') text.erase(0, 1);
    if (digits.test(text)) return text;
    if (run.arrays.sizes.count(text)) {
        return execute ? ArrayGet(run, text).str() : "&ArrayGet(\"" + text + "\")";
    }
    if (run.name_values.list_variables.count(text) || shared::var_defined(text)) {
        return execute ? shared::var_get(text).str() : "$" + text;
    }
    if (text.find('&') != std::string::npos) return text;
    return execute ? SVGet(run, text).str() : "&SVGet(\"" + text + "\")";
}

bool is_list_function_call(std::string_view right) {
    static const Pattern calls[] = {Pattern(R"((sum)\s*\((.*)\))"), Pattern(R"((min)\s*\((.*)\))"),
                                    Pattern(R"((max)\s*\((.*)\))")};
    for (const Pattern& p : calls) {
        if (p.test(right)) return true;
    }
    return false;
}

// Element values of execute mode stand aside under markers until the right side is
// complete, so that no rewrite step takes the text of a value for FDC text. They go back as
// literals written for where they stand: an argument of min, max or sum as a scalar
// reference, which those functions take as a value, never as text to evaluate; a query
// argument single-quoted, as the query drops double quotes.
class SetAsideValues {
public:
    enum class Use { Expression, ListArgument, QueryArgument };

    std::string put(const Value& value) {
        values_.push_back(value.defined() ? std::optional<std::string>(value.str()) : std::nullopt);
        return marker(values_.size() - 1);
    }
    void restore(std::string& right, Use use) const {
        for (std::size_t i = 0; i < values_.size(); ++i) replace_every(right, marker(i), literal(values_[i], use));
    }

private:
    static std::string marker(std::size_t i) { return "\x01" + std::to_string(i) + "\x01"; }
    static std::string literal(const std::optional<std::string>& value, Use use) {
        if (!value) return "";
        std::string text = perl_literal(*value);
        const bool quoted = !text.empty() && (text.front() == '\'' || text.front() == '"');
        if (!quoted) return text;
        if (use == Use::ListArgument) return "\\" + text;
        if (use == Use::QueryArgument) return perl_single_quoted(*value);
        return text;
    }
    std::vector<std::optional<std::string>> values_;
};

// Element references become their values (execute mode: set aside, see above) or calls of
// ArrayGet (translate mode; an argument of min, max or sum as a reference to its value).
void rewrite_elements(Run& run, std::string& right, bool execute, SetAsideValues& values) {
    static const Pattern any_reference(R"(\w+\s*\[.+\])");
    static const Pattern reference(R"(\$?(\w+)\s*\[([^\]\[]+(\]\s*\[[^\]\[]+)*)\])");
    static const Pattern between(R"(\]\s*\[)");
    if (!any_reference.test(right)) return;
    const bool list_arguments = is_list_function_call(right);
    while (Match m = reference.match(right)) {
        std::string replacement;
        if (execute) {
            std::string element = g(m, 1);
            for (const std::string& s : perl_split(between, m.group(2))) {
                element += "[" + subscript(run, s, true) + "]";
            }
            replacement = values.put(ArrayGet(run, element));
        } else {
            replacement = "&ArrayGet('" + g(m, 1);
            for (const std::string& s : perl_split(between, m.group(2))) {
                replacement += "<," + subscript(run, s, false) + ",>";
            }
            replacement += "')";
            if (list_arguments) replacement = "\\scalar(" + replacement + ")";
        }
        right.replace(m.start(), m.end() - m.start(), replacement);
    }
    replace_every(right, "<,", "[");
    replace_every(right, ",>", "]");
}

// Variables of min, max and sum are handed over by name ('$x'): the function resolves them
// itself, so a value from a file never becomes code.
void rewrite_list_arguments(Run& run, std::string& right, bool execute) {
    static const Pattern variable(R"(\$(\w+))");
    if (!is_list_function_call(right)) return;
    if (!execute) {
        right = variable.replace_all(right, [](const Match& m) { return "'$" + g(m, 1) + "'"; });
        return;
    }
    bool dropped = false;
    right = variable.replace_all(right, [&](const Match& m) {
        const std::string name = g(m, 1);
        if (SVGet(run, name).defined()) return "'$" + name + "'";
        ReturnFatal(run, kStopIfNoReturn, 130, name);
        dropped = true;
        return std::string();
    });
    // A left-out argument takes its comma with it, so the list stays well formed.
    static const Pattern stray_comma(R"(\(\s*,|,\s*(?=,)|,\s*(?=\)))");
    while (dropped && stray_comma.test(right)) {
        right = stray_comma.replace_all(right, [](const Match& m) {
            return m.group(0).front() == '(' ? std::string("(") : std::string();
        });
    }
}

// Execute mode: "$" names become table entries; a missing one is reported and counts as 0.
void resolve_variables(Run& run, std::string& right) {
    static const Pattern variable(R"(\$(\w+))");
    static const Pattern entry(R"(\$main::_g_FdcVars\{(\w*)\})");
    if (right.find("$main::_g_FdcVars") == std::string::npos) {
        right = variable.replace_all(right, [](const Match& m) { return "$main::_g_FdcVars{" + g(m, 1) + "}"; });
    }
    right = entry.replace_all(right, [&](const Match& m) {
        const std::string name = g(m, 1);
        if (shared::var_defined(name)) return g(m, 0);
        ReturnFatal(run, kStopIfNoReturn, 130, name);
        return std::string("0");
    });
}

void rewrite_variables(Run& run, std::string& right, bool execute) {
    static const Pattern list_call(R"(sum\s*\(|min\s*\(|max\s*\()");
    static const Pattern variable(R"(\$(\w+))");
    if (right.find('$') == std::string::npos || list_call.test(right)) return;
    if (execute) {
        resolve_variables(run, right);
    } else if (right.find("ArrayGet") == std::string::npos && right.find("SVGet") == std::string::npos) {
        right = variable.replace_all(right, [](const Match& m) { return "&SVGet('" + g(m, 1) + "')"; });
    }
}

// The first mention of a position variable is read through SVGet when the text runs.
void rewrite_positions(std::string& right) {
    static const struct {
        Pattern pattern;
        const char* call;
    } positions[] = {
        {Pattern(R"((\$)(main::_g_FdcVars\{)?Current_Position(\})?)"), "\n&SVGet('Current_Position')"},
        {Pattern(R"((\$)(main::_g_FdcVars\{)?Line_Start(\})?)"), "\n&SVGet('Line_Start')"},
        {Pattern(R"((\$)(main::_g_FdcVars\{)?Line_End(\})?)"), "\n&SVGet('Line_End')"},
        {Pattern(R"((\$)(main::_g_FdcVars\{)?File_End(\})?)"), "\n&SVGet('File_End')"},
    };
    for (const auto& p : positions) {
        right = p.pattern.replace_first(right, [&](const Match&) { return std::string(p.call); });
    }
}

std::string target_of(const std::string& name) {
    static const Pattern element(R"(^(\w+)\s*(\[.+\]))");
    static const Pattern plain(R"(^\s*(\w+))");
    if (Match m = element.match(name)) return g(m, 1) + g(m, 2);
    if (Match m = plain.match(name)) return "$" + g(m, 1);
    return "$" + name;
}

}  // namespace

std::optional<std::string> FoundAssignment(Run& run, std::string_view leftSide, std::string_view rightSide,
                                           bool execute) {
    static const Pattern atan2_blank(R"(atan2\s*\((\S+)\s(\S+)\))");
    static const Pattern double_call(R"(^\s*&&)");

    std::string name = trim(leftSide);
    if (!name.empty() && name.front() == '$') name.erase(0, 1);

    std::string right = rewrite_calls(rightSide);
    Isolated around = isolate_list_function(right);
    SetAsideValues element_values;
    rewrite_elements(run, right, execute, element_values);
    rewrite_list_arguments(run, right, execute);
    trim(right);
    right = atan2_blank.replace_first(right, [](const Match& m) { return "atan2(" + g(m, 1) + "," + g(m, 2) + ")"; });

    if (is_unassignable(run, name)) {
        ReturnFatal(run, kStopAlways, 197, run.options.fdc_file.value_or(""), right, name);
        return std::nullopt;
    }
    const std::string target = target_of(name);
    // Beside an isolated min, max or sum the variables are not rewritten later: resolve them.
    if (execute && is_list_function_call(right)) {
        if (around.prefix.find('$') != std::string::npos) resolve_variables(run, around.prefix);
        if (around.suffix.find('$') != std::string::npos) resolve_variables(run, around.suffix);
    }
    right = around.prefix + mathFixAssignment(right) + around.suffix;
    right = double_call.replace_first(right, [](const Match&) { return std::string("&"); });
    rewrite_positions(right);
    rewrite_variables(run, right, execute);
    replace_every(right, "$main::_g_FdcVars{_g_TimeIt_}", "&SVGet('_g_TimeIt_')");
    using Use = SetAsideValues::Use;
    element_values.restore(right, is_list_function_call(right) ? Use::ListArgument
                                  : is_query_call(right)       ? Use::QueryArgument
                                                               : Use::Expression);
    return store_assignment(run, {name, target, right}, execute);
}

std::string mathFixAssignment(std::string_view rightSide) {
    static const Pattern list(R"(\s*(min|max|sum|fmod|remainder|hypot|pow)\s*\((.+)\)\s*)");
    static const Pattern comma(R"(\s*,\s*)");
    static const Pattern single[] = {
        Pattern(R"(\s*(atanh|atan|tanh|tan|acoth|acot|coth|cot)\s*\((.+)\)\s*)"),
        Pattern(R"(\s*(asinh|asin|sinh|acosh|acos|cosh)\s*\((.+)\)\s*)"),
        Pattern(R"(\s*(asech|asec|sech|sec|acsch|acsc|csch|csc)\s*\((.+)\)\s*)"),
        Pattern(R"(\s*(log10|round|srandom|random|double|trunc|floor|ceil)\s*\((.+)\)\s*)"),
    };
    std::string right = trim(rightSide);
    // The call runs from the function's name to the ")" that closes group 2.
    auto rewrite = [&](const Match& m, std::string args) {
        std::erase(args, '"');
        std::string call = "&" + g(m, 1) + "(" + args + ")";
        right.replace(m.start(1), m.end(2) + 1 - m.start(1), call);
    };
    if (Match m = list.match(right)) {
        std::string args = comma.replace_all(trim(m.group(2)), [](const Match&) { return std::string(","); });
        rewrite(m, args);
        std::replace(right.begin(), right.end(), ' ', ',');
        return right;
    }
    for (const Pattern& p : single) {
        if (Match m = p.match(right)) {
            rewrite(m, trim(m.group(2)));
            return right;
        }
    }
    return right;
}

}  // namespace fdc
