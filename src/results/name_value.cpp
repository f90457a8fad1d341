// Reading name/value files, and the `provide` and `require` commands.
#include "results/name_value.hpp"

#include <algorithm>
#include <optional>

#include "base/file_text.hpp"
#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/reserved_names.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

const Pattern& table_reference() {
    static const Pattern p(R"(\$?main::_g_FdcVars\{(\w+)\})");
    return p;
}

std::string word_of_table_reference(std::string_view text) {
    if (!contains(text, "main::_g_FdcVars{")) return std::string(text);
    return table_reference().replace_first(text, [](const Match& m) { return std::string(m.group(1)); });
}

}  // namespace

namespace {

// Only a text that begins with the fraction's point, or a sign and the point, can be padded.
bool may_be_padded(std::string_view text) {
    return text.starts_with('.') || (text.size() > 1 && contains("+|-", text.substr(0, 1)) && text[1] == '.');
}

}  // namespace

std::string zero_padded(std::string_view text) {
    static const Pattern bare_fraction(R"(^([\+|\-])?(\.\d+)$)");
    std::string padded = may_be_padded(text) ? bare_fraction.replace_first(text, [](const Match& m) {
        return std::string(m.group(1)) + "0" + std::string(m.group(2));
    })
                                             : std::string(text);
    std::size_t line_break = padded.find('\n');
    if (line_break != std::string::npos) padded.erase(line_break, 1);
    return padded;
}

namespace {

// True when the line is exactly two words between white space; `words` gets them.
bool two_words(std::string_view line, std::string_view (&words)[2]) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && is_perl_space(line[i])) ++i;
        if (i == line.size()) return count == 2;
        if (count == 2) return false;
        const std::size_t start = i;
        while (i < line.size() && !is_perl_space(line[i])) ++i;
        words[count++] = line.substr(start, i - start);
    }
}

// A name SVSet keeps as it is: no element, no "$", no table reference.
bool plain_name(std::string_view name) {
    const bool marks = std::any_of(name.begin(), name.end(), [](char c) { return c == '[' || c == '$'; });
    return !marks && !contains(name, "_g_FdcVars");
}

// A value read into the table: a text SVSet would store unchanged (no quote marks) under a
// name it keeps goes straight in, as SVSet would put it; anything else through SVSet.
void store_value(Run& run, std::string_view name, std::string_view value) {
    const bool plain_text = value.find('"') == std::string_view::npos && value != "'" && value != "'\n";
    if (plain_name(name) && plain_text) {
        shared::var_store_text(name, value);
    } else {
        SVSet(run, name, Value::text(value));
    }
}

// `name` and `text` are views into the file text that entries_read holds. Most values are
// stored as read: only a changed one is copied.
void read_scalar(Run& run, std::string_view name, std::string_view text) {
    // The common value: nothing to pad, no exponent, line break or quote mark to look at.
    const bool as_read = !may_be_padded(text) && std::none_of(text.begin(), text.end(), [](char c) {
        return c == '\n' || c == 'E' || c == '<' || c == '"' || c == '\'';
    });
    if (as_read) {
        run.name_values.entries_read.set_held(name, text);
        store_value(run, name, text);
        return;
    }
    std::string changed;
    std::string_view value = text;
    if (may_be_padded(text) || contains(text, "\n")) value = changed = zero_padded(text);
    static const Pattern capital_exponent(R"(^\s*[\+|\-]?\d*\.\d+(E)[\+|\-]\d+\s*$)");
    if (contains(value, "E")) {
        if (Match m = capital_exponent.match(value)) {
            const std::size_t at = m.start(1);
            if (changed.empty()) changed = std::string(value);
            changed[at] = 'e';
            value = changed;
        }
    }
    TextMap& entries = run.name_values.entries_read;
    entries.set_held(name, changed.empty() ? value : entries.copy(value));
    if (contains(value, "<NewLine>")) {
        if (changed.empty()) changed = std::string(value);
        replace_every(changed, "<NewLine>", "\n");
        value = changed;
    }
    store_value(run, name, value);
}

// `\{\s*dim.+\s*\}` somewhere in the line, in one pass: a "{", blanks and "dim" with a "}"
// at least one byte later.
bool has_dim_braces(std::string_view line) {
    const std::size_t last_close = line.rfind('}');
    if (last_close == std::string_view::npos) return false;
    for (std::size_t open = line.find('{'); open != std::string_view::npos && open < last_close;
         open = line.find('{', open + 1)) {
        std::size_t i = open + 1;
        while (i < line.size() && is_perl_space(line[i])) ++i;
        if (line.substr(i, 3) == "dim") return i + 3 < last_close;
    }
    return false;
}

// A scalar line that names a reserved name that may not be assigned, in any spelling that
// SVSet stores under that name ("pi", "$pi", "$main::_g_FdcVars{pi}"), ends the run with 207
// before the variable changes.
void refuse_reserved(Run& run, const std::string& file, long long line_number, std::string_view name) {
    if (!is_unassignable(run.reserved_names, name_stored_under(name))) return;
    record_message(ReturnSet(run, 207, file, std::to_string(line_number), name));
    Output(run, kEndForced);
}

// An array or list line: read into the table and its entry. False for any other line.
bool read_braced(Run& run, std::string_view line) {
    static const Pattern list(R"(^\s*(\w+)\s+\{(.+)\}\s*)");
    TextMap& entries = run.name_values.entries_read;
    std::optional<BracedArray> array = braced_array(line, true);
    if (!array) array = braced_array(line, false);
    if (array) {
        ArrayNV(run, array->name, array->sizes, array->cells);
        entries.set(array->name, "{dim " + std::string(array->sizes) + "} {" + std::string(array->cells) + "}");
        return true;
    }
    Match m = list.match(line);
    if (m && !has_dim_braces(line)) {
        ListNV(run, m.group(1), m.group(2));
        entries.set(m.group(1), "{" + std::string(m.group(2)) + "}");
        return true;
    }
    return false;
}

}  // namespace

std::optional<BracedArray> braced_array(std::string_view line, bool nested) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    auto skip_space = [&] {
        while (i < n && is_perl_space(line[i])) ++i;
    };
    auto take = [&](char c) {
        if (i >= n || line[i] != c) return false;
        ++i;
        return true;
    };
    skip_space();
    const std::size_t name_start = i;
    while (i < n && is_word_char(line[i])) ++i;
    const std::size_t name_end = i;
    skip_space();
    if (name_end == name_start || i == name_end || !take('{')) return std::nullopt;
    if (nested) {
        skip_space();
        if (!take('{')) return std::nullopt;
    }
    skip_space();
    if (line.substr(i, 3) != "dim") return std::nullopt;
    const std::size_t sizes_start = i + 3;
    // The end: "}" (nested: "} }") and blanks. `last` finds the last byte before `end` that is
    // not a blank.
    auto last = [&](std::size_t end) {
        while (end > 0 && is_perl_space(line[end - 1])) --end;
        return end == 0 ? std::string_view::npos : end - 1;
    };
    std::size_t cells_close = last(n);
    if (cells_close == std::string_view::npos || line[cells_close] != '}') return std::nullopt;
    if (nested) {
        cells_close = last(cells_close);
        if (cells_close == std::string_view::npos || line[cells_close] != '}') return std::nullopt;
    }
    // The sizes end at the last "}" (a byte or more after "dim") whose next byte that is not a
    // blank is a "{" before the cells' "}": where the greedy `(.+)` stops. `next` is the first
    // byte after `j` that is not a blank.
    std::size_t next = cells_close;
    for (std::size_t j = cells_close; j-- > sizes_start;) {
        if (line[j] == '}' && j > sizes_start && line[next] == '{' && next < cells_close) {
            return BracedArray{line.substr(name_start, name_end - name_start), line.substr(sizes_start, j - sizes_start),
                               line.substr(next + 1, cells_close - next - 1)};
        }
        if (!is_perl_space(line[j])) next = j;
    }
    return std::nullopt;
}

Value ZeroPad(const Value& value) {
    if (!value.defined()) return value;
    std::string text = value.str();
    std::string padded = zero_padded(text);
    return padded == text ? value : Value::text(padded);
}

void readNV(Run& run, const std::optional<std::string>& file) {
    std::string path = file ? *file : run.options.name_value_file.value_or("");
    std::optional<std::string> read = read_file_text(path);
    // Says which file could not be read, and ends the run as a forced end.
    if (!read) OpenFailed(run, path, false);
    // Kept whole: the names and most values are stored as views into it.
    TextMap& entries = run.name_values.entries_read;
    const std::string_view content = entries.hold(std::move(*read));

    static const Pattern blank(R"(^\s*$)");
    static const Pattern scalar_quoted(R"(^\s*(\S+)\s+(".*")\s*$)");

    // Room for every line as an entry: the tables are not rebuilt as they grow.
    const auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    entries.reserve(lines);
    shared::vars_reserve(lines);

    long long line_number = 0;
    std::size_t from = 0;
    while (from < content.size()) {
        const std::size_t end = content.find('\n', from);
        const std::string_view line = content.substr(from, end == std::string_view::npos ? end : end - from);
        from = end == std::string_view::npos ? content.size() : end + 1;
        ++line_number;

        if (after_space(line).empty() && blank.test(line)) continue;
        // A line that a pattern cannot decide within the engine's limits is a line the reader
        // cannot match.
        bool braced = false;
        std::string_view words[2];
        bool scalar = false;
        try {
            // The array and list forms need a brace; most lines are name and value.
            braced = line.find('{') != std::string_view::npos && read_braced(run, line);
            // Two words are the common line: ^\s*(\S+)\s+(\S+)\s*$ without the pattern.
            scalar = !braced && two_words(line, words);
            if (!braced && !scalar) {
                if (Match m = scalar_quoted.match(line)) {
                    words[0] = m.group(1);
                    words[1] = m.group(2);
                    scalar = true;
                }
            }
        } catch (const PatternLimit&) {
            braced = scalar = false;
        }
        if (braced) continue;
        if (scalar) {
            refuse_reserved(run, path, line_number, words[0]);
            read_scalar(run, words[0], words[1]);
            continue;
        }
        record_message(ReturnSet(run, 204, path, std::to_string(line_number), line));
        Output(run, kEndForced);
    }
}

void ListNV(Run& run, std::string_view name, std::string_view listText) {
    long long quotes = std::count(listText.begin(), listText.end(), '"');
    long long commas = std::count(listText.begin(), listText.end(), ',');
    if (quotes > 0 && quotes != 2 * (commas + 1)) {
        record_message(ReturnSet(run, 198, "Missing comma/parentheses in " + std::string(listText)));
        return;
    }
    std::string text;
    for (char c : listText) {
        if (c == '"') continue;
        text += c == ',' ? ' ' : c;
    }
    static const Pattern one_space(R"(\s)");
    std::string joined;
    for (std::string item : perl_split(one_space, text)) {
        std::size_t dollar = item.find('$');
        if (dollar != std::string::npos) item = SVGetText(run, item.substr(dollar + 1));
        joined += item + " ";
    }
    static const Pattern trailing_space(R"(\s+$)");
    joined = trailing_space.replace_first(joined, [](const Match&) { return std::string(); });
    SVSet(run, name, Value::text(joined));
    run.name_values.list_variables[std::string(name)] = 1;
}

void Provide(Run& run, std::string_view text) {
    if (run.options.parse_type != ParseType::output && run.options.io_name_value_file.empty()) {
        record_message(ReturnSet(run, 198, "Provide command is output parse specific."));
        return;
    }
    static const Pattern element(R"(\$?(main::_g_FdcVars)?\{?(\w+)\}(\[.+\]))");
    std::vector<std::string> names = text.find(',') != std::string_view::npos ? perl_split(',', text)
                                                                              : perl_split_whitespace(text);
    for (std::string& name : names) {
        // The first run of white space goes (`s/\s+//`).
        const auto space = std::find_if(name.begin(), name.end(), is_perl_space);
        name.erase(space, std::find_if_not(space, name.end(), is_perl_space));
        name = word_of_table_reference(name);
        // An element names its array in braces: "}[" is in every text the pattern takes.
        if (contains(name, "}[") && element.test(name)) {
            if (std::optional<ArrayElement> resolved = formatArray(run, name)) name = resolved->element_name;
        }
        if (!name.empty() && name.front() == '$') name.erase(0, 1);
        run.name_values.provided.add(name);
    }
}

void Require(Run& run, std::string_view text) {
    static const Pattern separators(R"([\s,]+)");
    Require(run, perl_split(separators, text));
}

void Require(Run& run, const std::vector<std::string>& names) {
    if (run.options.parse_type == ParseType::output && run.options.io_name_value_file.empty()) {
        ReturnFatal(run, kStopIfNoReturn, 198, "require command not valid for simple output parse");
        return;
    }
    static const Pattern subscripts(R"(\[.*\])");
    static const Pattern outer_space(R"(^\s+|\s+$)");
    auto nothing = [](const Match&) { return std::string(); };
    for (std::string name : names) {
        name = word_of_table_reference(name);
        name = subscripts.replace_first(name, nothing);
        name = outer_space.replace_all(name, nothing);
        if (!name.empty() && name.front() == '$') name.erase(0, 1);
        if (!run.name_values.entries_read.contains(name)) {
            ReturnFatal(run, kStopAlways, 130, name + " : required variable not present in name/value file");
        }
    }
}

}  // namespace fdc
