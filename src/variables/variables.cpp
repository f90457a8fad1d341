// The literal-or-name rule, storing with the quote markers, built-ins and `remember`.
#include "variables/variables.hpp"

#include <algorithm>
#include <ctime>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "run/change_reports.hpp"
#include "run/conditions.hpp"
#include "run/positions.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"

namespace fdc {

namespace {

std::string without(std::string_view s, char c) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        if (ch != c) out.push_back(ch);
    }
    return out;
}

bool is_literal(std::string_view text) {
    static const Pattern name_like_exponent("^[eE][0-9]*$");
    static const Pattern number_like("^\\s*[-+]?[0-9]*\\.?[0-9]*\\.?([eE]?[-+]?[0-9]*)?\\s*$");
    static const Pattern quoted("\".*\"");
    static const Pattern format("%.+");
    static const Pattern blank("^\\s*$");
    static const Pattern two_words("\\S+\\s\\S+");
    // Each pattern is tried only when the text holds what a match needs: most names hold none.
    const bool starts_e = !text.empty() && (text.front() == 'e' || text.front() == 'E');
    if (starts_e && name_like_exponent.test(text)) return false;
    const bool number_chars = text.find_first_not_of(" \t\n\v\f\r+-.0123456789eE") == std::string_view::npos;
    const bool has_space =
        std::any_of(text.begin(), text.end(), [](char c) { return is_perl_space(c); });
    return (number_chars && number_like.test(text)) || (contains(text, "\"") && quoted.test(text)) ||
           (contains(text, "%") && format.test(text)) || (after_space(text).empty() && blank.test(text)) ||
           (has_space && two_words.test(text));
}

bool is_position_name(std::string_view name) {
    return name == "Current_Position" || name == "Line_End" || name == "Line_Start" || name == "File_End";
}

// Every $main::_g_FdcVars{word} becomes its word.
std::string strip_table_references(std::string_view text) {
    static const Pattern table_ref("\\$?main::_g_FdcVars\\{(\\w+)\\}");
    if (text.find("_g_FdcVars") == std::string_view::npos) return std::string(text);
    return table_ref.replace_all(text, [](const Match& m) { return std::string(m.group(1)); });
}

Value unknown_name(Run& run, const std::string& name, int mustExist) {
    if (mustExist == 1) {
        if (run.options.conditions_end_run) {
            record_message(ReturnSet(run, 130, name));
            Output(run, kEndForced);
        }
        ReturnSet(run, 130, name);
    }
    return Value();
}

Value finish_value(Run& run, const std::string& name, Value value) {
    if (value.is_array_ref()) return ArrayGet(run, name, 1);
    if (value.is_number()) return value;
    std::string text = value.str();
    if (text.find('"') == std::string::npos) return value;
    return Value::text(without(text, '"'));
}

}  // namespace

Value SVGet(Run& run, std::string_view name_in, int mustExist) {
    if (name_in.find('[') != std::string_view::npos) {
        static const Pattern element("\\$?(main::_g_FdcVars)?\\{?(\\w+)\\}?(\\[.+\\])");
        if (Match m = element.match(name_in)) {
            std::string element_name = std::string(m.group(2)) + std::string(m.group(3));
            return ArrayGet(run, element_name, 0);
        }
    }
    std::string text = strip_table_references(name_in);
    if (!text.empty() && text[0] == '$') text.erase(0, 1);

    Value entry = shared::var_get(text);
    if (entry.is_array_ref()) return ArrayGet(run, text, 0);

    if (is_literal(text)) {
        std::string_view literal = text;
        if (!literal.empty() && literal.front() == '"') literal.remove_prefix(1);
        if (!literal.empty() && literal.back() == '"') literal.remove_suffix(1);
        return Value::text(literal);
    }

    std::string name = trim_both(without(text, '$'));
    if (is_position_name(name)) {
        refresh_position_variables(run);
    } else if (name == "_g_TimeIt_") {
        return Value::integer(static_cast<long long>(std::time(nullptr)));
    }
    Value value = name == text ? std::move(entry) : shared::var_get(name);
    if (is_position_name(name)) value = shared::var_get(name);
    if (value.defined()) return finish_value(run, name, std::move(value));
    auto nv = run.name_values.entries_read.find(name);
    if (nv != run.name_values.entries_read.end()) return finish_value(run, name, Value::text(nv->second));
    return unknown_name(run, name, mustExist);
}

std::string SVGetText(Run& run, std::string_view name, int mustExist) { return SVGet(run, name, mustExist).str(); }

void SVSet(Run& run, std::string_view name_in, const Value& value) {
    if (name_in.find('[') != std::string_view::npos) {
        ArraySet(run, name_in, value);
        return;
    }
    std::string name(name_in);
    static const Pattern table_ref("\\$main::_g_FdcVars\\{(\\w+)\\}");
    if (name.find("_g_FdcVars") != std::string::npos) {
        if (Match m = table_ref.match(name)) name = std::string(m.group(1));
    }
    name = without(name, '$');

    if (!value.defined() || value.is_number() || value.is_array_ref()) {
        shared::var_set(name, value);
        return;
    }
    std::string text = value.str();
    if (text == "\"" || text == "\"\n") {
        shared::var_set(name, Value::text("$DoubleQuote"));
    } else if (text == "'" || text == "'\n") {
        shared::var_set(name, Value::text("$SingleQuote"));
    } else if (text.find('"') != std::string::npos) {
        shared::var_set(name, Value::text(without(text, '"')));
    } else {
        shared::var_set(name, value);
    }
}

void SVInit(Run&) {
    using shared::var_set;
    var_set("pi", Value::number(3.14159265358979));
    var_set("Perl", Value::integer(1));
    var_set("Tab", Value::text("\t"));
    var_set("Space", Value::text(" "));
    var_set("Newline", Value::text("\n"));
    var_set("_g_TimeIt_", Value::text("0.0"));
    const char* zero_after_timer[] = {"File_End", "Line_Start", "Line_End"};
    var_set("File_Start", Value::integer(1));
    for (const char* n : zero_after_timer) var_set(n, Value::integer(0));
    var_set("Current_Position", Value::integer(1));
    const char* zeros[] = {"Match_Start",         "Match_End",   "_g_Insert_",          "Execute_Failure",
                           "Match_Fail",          "Undefined_Variable", "Syntax_Error", "File_Does_Not_Exist",
                           "End_of_File",         "File_Creation_Failure", "Format_Mismatch", "Invalid_Position"};
    for (const char* n : zeros) var_set(n, Value::integer(0));
    var_set("Max_Iterations_Limit", Value::integer(2000));
}

void refresh_position_variables(Run& run) {
    PositionValues p = position_values(run);
    shared::var_set("Line_Start", Value::integer(p.line_start));
    shared::var_set("Line_End", Value::integer(p.line_end));
    shared::var_set("Current_Position", Value::integer(p.current_position));
    shared::var_set("File_End", Value::integer(p.file_end));
}

void SVDef(Run& run) {
    for (const char* name : {"Current_Position", "Line_Start", "Line_End"}) SVSet(run, name, SVGet(run, name));
}

void Remember(Run& run, std::string_view name_in) {
    std::string name = trim_both(name_in);
    if (name.find('$') != std::string::npos) {
        ReturnFatal(run, kStopAlways, 198, "cannot use a variable reference in remember");
        return;
    }
    SVSet(run, name, SVGet(run, "Current_Position"));
    ShowDebugData(run, name + " " + SVGetText(run, "Current_Position"));
}

}  // namespace fdc
