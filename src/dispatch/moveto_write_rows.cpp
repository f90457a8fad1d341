// The moveto and write rows of the dispatcher, with their own ordered forms, and the write
// mode "_g_Insert_" that the write rows set.
#include <optional>
#include <string>
#include <vector>

#include "dispatch/dispatch_rows.hpp"
#include "dispatch/table_names.hpp"
#include "dispatch/text_tools.hpp"
#include "embed/shared_vars.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// Gives group i of a match as a separate std::string, for the argument lists and the Perl texts
// built below.
std::string g(const Match& m, std::size_t i) { return std::string(m.group(i)); }

// Marks the current loop line as not valid syntax and gives no Perl text. Each row returns this
// when none of its forms match.
RowText unrecognised(Dispatch& d) {
    d.run.loop.syntax_valid = false;
    return std::nullopt;
}

// The call "&op('" + argument + "');", or "&op;" for the forms without argument.
RowText move(Dispatch& d, const char* op, const std::optional<std::string>& argument) {
    // When executing, the operation runs at once with zero or one text argument, and no Perl is
    // produced. Otherwise the call is returned as Perl text.
    if (d.execute) {
        Args args;
        if (argument) args.push_back(Value::text(*argument));
        invoke(d.run, op, std::move(args));
        return std::nullopt;
    }
    if (!argument) return "&" + std::string(op) + ";";
    // The argument goes through perl_literal, so quotes and backslashes stay literal. For example,
    // word "it's" becomes &movetoWord('it\'s');.
    return "&" + std::string(op) + "(" + perl_literal(*argument) + ");";
}

// Sets the write mode from the option words, which count only outside quoted texts.
bool set_write_mode(const RunOptions& options, std::string_view rest) {
    // With a template file, the mode is insert only when "insert" appears outside quotes. Without
    // one, the mode is insert unless "overwrite" appears and an input/output file is named,
    // meaning the name is not empty and not "0". For example, no template, file "0" and
    // "overwrite" still give insert 1.
    bool insert;
    if (options.template_file) {
        insert = contains_outside_quotes(rest, "insert");
    } else {
        const std::optional<std::string>& file = options.input_output_file;
        const bool file_named = file && !file->empty() && *file != "0";
        insert = !(contains_outside_quotes(rest, "overwrite") && file_named);
    }
    shared::var_set("_g_Insert_", Value::integer(insert ? 1 : 0));
    return insert;
}

// Only unquoted stretches are edited. Each match is removed together with the blanks before and
// after it. "insert" matches go first, then "overwrite" matches, within each stretch.
std::string drop_mode_words(std::string_view rest) {
    static const Pattern insert(R"(\s+insert\s*)");
    static const Pattern overwrite(R"(\s+overwrite\s*)");
    auto drop = [](const Match&) { return std::string(); };
    return edit_outside_quotes(rest, [&](std::string_view stretch, bool, bool) {
        return overwrite.replace_all(insert.replace_all(stretch, drop), drop);
    });
}

// Not executing gives the mode assignment, the separator and then the call. For example:
// $main::_g_FdcVars{_g_Insert_} = 1; &writeString('abc', '');
RowText write_call(Dispatch& d, const std::string& insert_text, const char* op, std::string_view separator,
                   const std::vector<std::string>& args, const std::string& text_args) {
    if (d.execute) {
        Args values;
        for (const std::string& a : args) values.push_back(Value::text(a));
        invoke(d.run, op, std::move(values));
        return std::nullopt;
    }
    return insert_text + std::string(separator) + "&" + op + text_args;
}

}  // namespace

RowText moveto_row(Dispatch& d, const Match& m) {
    static const Pattern word(R"(^\s*word\s+(.+)$)");
    static const Pattern line(R"(^\s*line\s+(.+)$)");
    static const Pattern column(R"(^\s*column\s+(.+)$)");
    static const Pattern file_start(R"(^\s*\$File_Start)");
    static const Pattern file_end(R"(^\s*\$File_End)");
    static const Pattern line_start(R"(^\s*\$Line_Start)");
    static const Pattern line_end(R"(^\s*\$Line_End)");
    static const Pattern absolute(R"(^\s*(.*)$)");
    struct Form {
        const Pattern& pattern;
        const char* op;
        bool with_argument;
    };
    // The forms are tried in this order and the first match wins. "absolute" accepts any text, so
    // it must stay last. A bare "word" with no argument fails the word form and ends up as
    // movetoAbsolute('word'). The $File_Start and similar patterns have no end anchor, so text
    // after the name is ignored.
    static const Form forms[] = {
        {word, "movetoWord", true},           {line, "movetoLine", true},
        {column, "movetoColumn", true},       {file_start, "movetoFileStart", false},
        {file_end, "movetoFileEnd", false},   {line_start, "movetoLineStart", false},
        {line_end, "movetoLineEnd", false},   {absolute, "movetoAbsolute", true},
    };
    const std::string_view rest = m.group(1);
    for (const Form& f : forms) {
        if (Match fm = f.pattern.match(rest)) {
            return move(d, f.op, f.with_argument ? std::optional<std::string>(g(fm, 1)) : std::nullopt);
        }
    }
    return unrecognised(d);
}

RowText write_row(Dispatch& d, const Match& m) {
    static const Pattern formatted_quoted(R"re(^\s+(.+)\s+as\s+"(.+)"\s*(.*)$)re");
    static const Pattern formatted_variable(R"(^\s+(.+)\s+as\s+(\$\S+)\s*(.*)$)");
    static const Pattern string(R"re(^\s+"(.+)"\s*(.*)$)re");
    static const Pattern number(R"(^\s+([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?\s*(.*)$)");
    static const Pattern element(R"(^\s+(\$\w+\[.+\])\s*(.*)$)");
    static const Pattern variable(R"(^\s+(\$\w+)\s*(.*)$)");
    static const Pattern space(R"(^\s+\$?Space\b\s*(.*)$)");
    static const Pattern tab(R"(^\s+\$?Tab\b\s*(.*)$)");
    static const Pattern newline(R"(^\s+\$?Newline\b\s*(.*)$)");
    static const Pattern single_quote(R"(^\s+\$?SingleQuote\b\s*(.*)$)");
    static const Pattern double_quote(R"(^\s+\$?DoubleQuote\b\s*(.*)$)");

    // The mode is read from the raw text before the mode words are dropped on the next line. The
    // patterns below see only the text without them.
    const bool insert = set_write_mode(d.run.options, m.group(1));
    const std::string rest = drop_mode_words(m.group(1));
    // For example: "$main::_g_FdcVars{_g_Insert_} = 1;".
    const std::string insert_text = table_entry("_g_Insert_") + (insert ? " = 1;" : " = 0;");

    // The formatted forms are tried before the string form. Otherwise the greedy string pattern
    // would take "\"x\" as \"%5s\"" whole, with x" as "%5s as its text.
    Match f = formatted_quoted.match(rest);
    if (!f) f = formatted_variable.match(rest);
    if (f) {
        // With the variable form, the format argument keeps its "$", for example "$fmt".
        return write_call(d, insert_text, "writeFormat", " ", {g(f, 1), g(f, 2), g(f, 3)},
                          "(" + perl_literal(f.group(1)) + ", " + perl_literal(f.group(2)) + ", " +
                              perl_literal(f.group(3)) + ");");
    }
    if (Match s = string.match(rest)) {
        return write_call(d, insert_text, "writeString", " ", {g(s, 1), g(s, 2)},
                          "(" + perl_literal(s.group(1)) + ", " + perl_literal(s.group(2)) + ");");
    }
    // The sign, digits and point form group 1, and an optional exponent forms group 2. For
    // example, " 12.5e3 rest" gives "12.5" and "e3", which are written as "12.5e3", with options
    // "rest".
    if (Match n = number.match(rest)) {
        const std::string written = g(n, 1) + g(n, 2);
        return write_call(d, insert_text, "writeNumber", " ", {written, g(n, 3)},
                          "(" + perl_literal(written) + "," + perl_literal(n.group(3)) + ");");
    }
    struct Keyword {
        const Pattern& pattern;
        const char* name;
    };
    static const Keyword keywords[] = {{space, "Space"},
                                       {tab, "Tab"},
                                       {newline, "Newline"},
                                       {single_quote, "SingleQuote"},
                                       {double_quote, "DoubleQuote"}};
    // Keywords are tested before the variable patterns, because "$Space" would otherwise match as
    // a variable. Keyword writes get no mode assignment in their Perl, and anything after the
    // keyword is dropped.
    for (const Keyword& k : keywords) {
        if (k.pattern.test(rest)) {
            return write_call(d, "", "writeKeyword", "", {k.name}, "('" + std::string(k.name) + "');");
        }
    }
    // The element form comes first, because the plain variable pattern would stop $a[1] at "$a"
    // and leave "[1]" as options.
    Match v = element.match(rest);
    if (!v) v = variable.match(rest);
    if (v) {
        std::string name = g(v, 1);
        // Every "$" is removed, including any inside the index. For example, "$list[$i]" becomes
        // "list[i]".
        std::erase(name, '$');
        return write_call(d, insert_text, "writeVariable", " ", {name, g(v, 2)},
                          "(" + perl_literal(name) + ", " + perl_literal(v.group(2)) + ");");
    }
    return unrecognised(d);
}

}  // namespace fdc
