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

// ^[eE][0-9]*$ ("$" also before a last line end): a name, not a number.
bool name_like_exponent(std::string_view text) {
    if (text.empty() || (text.front() != 'e' && text.front() != 'E')) return false;
    std::size_t i = 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i == text.size() || (i + 1 == text.size() && text[i] == '\n');
}

// ".*" : two quotes with no line end between them.
bool quoted(std::string_view text) {
    bool open = false;
    for (char c : text) {
        if (c == '\n') {
            open = false;
        } else if (c == '"') {
            if (open) return true;
            open = true;
        }
    }
    return false;
}

// %.+ : a "%" and after it a byte other than a line end.
bool format_like(std::string_view text) {
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] != '\n') return true;
    }
    return false;
}

// \S+\s\S+ : one white-space byte between two others.
bool two_words(std::string_view text) {
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (is_perl_space(text[i]) && !is_perl_space(text[i - 1]) && !is_perl_space(text[i + 1])) return true;
    }
    return false;
}

// The name is its own text: no "$" to drop and no white space to trim.
bool plain_name(std::string_view text) {
    return text.find('$') == std::string_view::npos &&
           (text.empty() || (!is_perl_space(text.front()) && !is_perl_space(text.back())));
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

Value finish_value(Run& run, std::string_view name, Value value) {
    if (value.is_array_ref()) return ArrayGet(run, name, 1);
    if (value.is_number()) return value;
    std::string text = value.str();
    if (text.find('"') == std::string::npos) return value;
    return Value::text(without(text, '"'));
}

}  // namespace

bool reads_as_literal(std::string_view text) {
    static const Pattern number_like("^\\s*[-+]?[0-9]*\\.?[0-9]*\\.?([eE]?[-+]?[0-9]*)?\\s*$");
    if (name_like_exponent(text)) return false;
    // The number pattern is tried only on texts made of what it can match.
    const bool number_chars = text.find_first_not_of(" \t\n\v\f\r+-.0123456789eE") == std::string_view::npos;
    return (number_chars && number_like.test(text)) || quoted(text) || format_like(text) ||
           after_space(text).empty() || two_words(text);
}

// A name holding "[" is an array element: any table reference around the name is dropped, so
// "$main::_g_FdcVars{grid}[1]" reaches ArrayGet as "grid[1]". A text the pattern does not match
// goes on to the plain-name steps below.
Value SVGet(Run& run, std::string_view name_in, int mustExist) {
    if (name_in.find('[') != std::string_view::npos) {
        static const Pattern element("\\$?(main::_g_FdcVars)?\\{?(\\w+)\\}?(\\[.+\\])");
        if (Match m = element.match(name_in)) {
            std::string element_name = std::string(m.group(2)) + std::string(m.group(3));
            return ArrayGet(run, element_name, 0);
        }
    }
    std::string stripped;
    std::string_view text = name_in;
    if (text.find("_g_FdcVars") != std::string_view::npos) {
        stripped = strip_table_references(text);
        text = stripped;
    }
    // Only one leading "$" goes here. "$" signs further in are dropped only for names that are not
    // plain (see plain_name).
    if (!text.empty() && text[0] == '$') text.remove_prefix(1);

    // The entry is read before the literal rule, so a name whose entry is an array goes to
    // ArrayGet even if its text would read as a literal.
    Value entry = shared::var_get(text);
    if (entry.is_array_ref()) return ArrayGet(run, text, 0);

    // A literal comes back as text with at most one double quote removed from each end. For
    // example "\"abc\"" gives abc, and "12" gives the text 12, not a number.
    if (reads_as_literal(text)) {
        std::string_view literal = text;
        if (!literal.empty() && literal.front() == '"') literal.remove_prefix(1);
        if (!literal.empty() && literal.back() == '"') literal.remove_suffix(1);
        return Value::text(literal);
    }

    std::string trimmed;
    std::string_view name = text;
    // A name with "$" or surrounding blanks loses every "$" and both outer blank runs, so " $x "
    // is looked up as x.
    if (!plain_name(text)) {
        trimmed = trim_both(without(text, '$'));
        name = trimmed;
    }
    const bool position = is_position_name(name);
    // The four position names are computed again from the working file before each read, so their
    // stored values are never taken as they stand.
    if (position) {
        refresh_position_variables(run);
    } else if (name == "_g_TimeIt_") {
        return Value::integer(static_cast<long long>(std::time(nullptr)));
    }
    // The first lookup is reused only when the name text did not change and no refresh just
    // rewrote the entry.
    Value value = name == text && !position ? std::move(entry) : shared::var_get(name);
    if (value.defined()) return finish_value(run, name, std::move(value));
    const std::string key(name);
    // A name missing from the table falls back to its text in run.name_values.entries_read, with
    // its double quotes dropped by finish_value.
    if (auto read = run.name_values.entries_read.find(key)) return finish_value(run, key, Value::text(*read));
    return unknown_name(run, key, mustExist);
}

namespace {

// What SVGet's rule gives for a literal or a name holding a plain text, read without making
// a value.
enum class QuickText { none, literal, stored };

// This is SVGet's literal-or-name rule without making a Value. Element names and table references
// give none and take the full path. shared::var_text fills `out` and `bare`.
QuickText quick_text(std::string_view name_in, std::string& out, bool& bare) {
    bare = false;
    std::string_view text = name_in;
    if (text.find('[') != std::string_view::npos || text.find("_g_FdcVars") != std::string_view::npos)
        return QuickText::none;
    if (!text.empty() && text[0] == '$') text.remove_prefix(1);
    const shared::EntryText entry = shared::var_text(text, out, bare);
    // The literal shortcut is taken only when the entry is not of the "other" kind. Otherwise
    // SVGet could have taken the entry's value first, for example an array.
    if (entry != shared::EntryText::other && reads_as_literal(text)) {
        if (!text.empty() && text.front() == '"') text.remove_prefix(1);
        if (!text.empty() && text.back() == '"') text.remove_suffix(1);
        out.assign(text);
        return QuickText::literal;
    }
    // Position names and _g_TimeIt_ are left out because SVGet computes their values instead of
    // reading them.
    if (entry == shared::EntryText::text && plain_name(text) && !is_position_name(text) &&
        text != "_g_TimeIt_") {
        if (out.find('"') != std::string::npos) out = without(out, '"');
        return QuickText::stored;
    }
    return QuickText::none;
}

}  // namespace

std::string SVGetText(Run& run, std::string_view name_in, int mustExist) {
    std::string text;
    bool bare = false;
    // On the quick path `text` is already the final text, with quotes stripped as SVGet would
    // strip them.
    if (quick_text(name_in, text, bare) != QuickText::none) return text;
    return SVGet(run, name_in, mustExist).str();
}

Value SVGetFresh(Run& run, std::string_view name_in, int mustExist) {
    std::string text;
    bool bare = false;
    const QuickText quick = quick_text(name_in, text, bare);
    // A stored text is returned from the quick path only when var_text set `bare`. Every other
    // case, including a stored text without it, goes through SVGet.
    if (quick == QuickText::literal || (quick == QuickText::stored && bare)) return Value::text(text);
    return SVGet(run, name_in, mustExist);
}

namespace {

// The returned view may point into `storage`, so the caller must keep `storage` alive while it
// uses the name.
std::string_view stored_name(std::string_view name, std::string& storage) {
    if (name.find("_g_FdcVars") != std::string_view::npos) {
        // Unlike strip_table_references, this pattern needs the leading "$", and only its one
        // match gives the word. After it every "$" is removed, so "$x" is stored as x.
        static const Pattern table_ref("\\$main::_g_FdcVars\\{(\\w+)\\}");
        if (Match m = table_ref.match(name)) {
            storage = m.group(1);
            name = storage;
        }
    }
    if (name.find('$') != std::string_view::npos) {
        storage = without(name, '$');
        name = storage;
    }
    return name;
}

// Stores `value`; `owned` is the same value when it is the caller's temporary, which is
// then taken over instead of copied.
void store_value(Run& run, std::string_view name_in, const Value& value, Value* owned) {
    if (name_in.find('[') != std::string_view::npos) {
        // An element keeps its raw name text; ArraySet parses it.
        ArraySet(run, name_in, value);
        return;
    }
    std::string storage;
    const std::string_view name = stored_name(name_in, storage);
    // A caller's temporary is moved into the table; otherwise the value is copied.
    auto store = [&] {
        if (owned) {
            shared::var_store(name, std::move(*owned));
        } else {
            shared::var_set(name, value);
        }
    };

    // Undefined values, numbers and array references are stored unchanged. Only texts go through
    // the quote rules below.
    if (!value.defined() || value.is_number() || value.is_array_ref()) {
        store();
        return;
    }
    const std::string text = value.str();
    // A lone double quote, alone or with one line end, becomes the marker text "$DoubleQuote".
    // Otherwise the quote-dropping branch would have left it empty.
    if (text == "\"" || text == "\"\n") {
        shared::var_store(name, Value::text("$DoubleQuote"));
    } else if (text == "'" || text == "'\n") {
        shared::var_store(name, Value::text("$SingleQuote"));
    } else if (text.find('"') != std::string::npos) {
        // Any other text holding a double quote is stored without them, so "\"a\"b" is stored as
        // ab.
        shared::var_store(name, Value::text(without(text, '"')));
    } else {
        store();
    }
}

}  // namespace

// The name is copied out because stored_name may return a view into the local storage.
std::string name_stored_under(std::string_view name) {
    std::string storage;
    return std::string(stored_name(name, storage));
}

void SVSet(Run& run, std::string_view name, const Value& value) { store_value(run, name, value, nullptr); }

// Passing &value as `owned` lets store_value move the temporary instead of copying it.
void SVSet(Run& run, std::string_view name, Value&& value) { store_value(run, name, value, &value); }

// There are 6 constants, File_Start, the three zeroed position values, Current_Position, 12 zeroed
// status flags and Max_Iterations_Limit, which gives 24 variables.
void SVInit() {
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
    // position_values may rebuild the byte table first, depending on the parse type.
    PositionValues p = position_values(run);
    shared::var_set("Line_Start", Value::integer(p.line_start));
    shared::var_set("Line_End", Value::integer(p.line_end));
    shared::var_set("Current_Position", Value::integer(p.current_position));
    shared::var_set("File_End", Value::integer(p.file_end));
}

void SVDef(Run& run) {
    // SVGet on any of these names refreshes all four position variables. Each value is then stored
    // back through SVSet, so File_End is refreshed as well even though it is not listed.
    for (const char* name : {"Current_Position", "Line_Start", "Line_End"}) SVSet(run, name, SVGet(run, name));
}

void Remember(Run& run, std::string_view name_in) {
    // A name that still holds "$" after trimming is refused with fatal code 198 and nothing is
    // stored.
    std::string name = trim_both(name_in);
    if (name.find('$') != std::string::npos) {
        ReturnFatal(run, kStopAlways, 198, "cannot use a variable reference in remember");
        return;
    }
    // SVGet on Current_Position refreshes the position variables first, so the number stored is
    // the cursor's place at this moment.
    SVSet(run, name, SVGet(run, "Current_Position"));
    ShowDebugData(run, name + " " + SVGetText(run, "Current_Position"));
}

}  // namespace fdc
