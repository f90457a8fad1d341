// The query functions: one entry point, eight questions about the text at the cursor (or at
// a position given as argument, after which the cursor goes back where it was).
#include "search/query.hpp"

#include <array>
#include <optional>
#include <string>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "search/text_scan.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"

namespace fdc {
namespace {

// The eight queries. Position and Find are answered by their own functions; the other six go
// through cursor_query, which can move the cursor first.
enum class Query { EndOfFile, Blank, Columns, Words, Integers, Reals, Position, Find };

// A name is recognised when it contains a table entry, not only when it equals one, and the first
// entry found wins. So "QueryFindNext" gives Find. A name containing none gives nullopt, which
// QueryFunction returns as an undefined value.
std::optional<Query> which_query(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Query>, 8> names{{
        {"QueryEndOfFile", Query::EndOfFile},
        {"QueryBlank", Query::Blank},
        {"QueryColumns", Query::Columns},
        {"QueryWords", Query::Words},
        {"QueryIntegers", Query::Integers},
        {"QueryReals", Query::Reals},
        {"QueryPosition", Query::Position},
        {"QueryFind", Query::Find},
    }};
    for (const auto& [text, query] : names) {
        if (name.find(text) != std::string_view::npos) return query;
    }
    return std::nullopt;
}

// Strips trailing blanks, tabs, newlines, carriage returns and form feeds from the argument. The
// call pattern's `(.*)\)` capture keeps any white space written before the closing parenthesis.
std::string_view trim_right(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                          s.back() == '\r' || s.back() == '\f')) {
        s.remove_suffix(1);
    }
    return s;
}

// The cursor's line from the cursor on; the whole line when the column lies past its end.
std::string_view examined_text(const WorkFile::Pass& pass) {
    // With no such line the result is empty. A column past the line's end gives the whole line.
    // Example: line "abc\n" with column 2 gives "c\n". The view points into the pass, so it is
    // valid only while the pass lives.
    const WorkFile& wf = pass.file();
    const auto line = file_line(pass, wf.cursor_line());
    if (!line) return {};
    if (wf.cursor_column() > static_cast<long long>(line->size())) return *line;
    return std::string_view(*line).substr(static_cast<std::size_t>(wf.cursor_column()));
}

// Words are the runs between the work file's delimiters. `f` returns false to end the walk early.
template <typename F>
void for_each_word(const WorkFile& wf, std::string_view text, F f) {
    const Delimiters delims = delimiters(wf);
    for (std::size_t p = delims.skip_delims(text, 0); p < text.size();
         p = delims.skip_delims(text, p)) {
        std::size_t end = delims.skip_word(text, p);
        if (!f(text.substr(p, end - p))) return;
        p = end;
    }
}

// Counts only the leading words that satisfy `counts`, stopping at the first that does not. With
// is_integer_word, the words "12", "-3", "x", "4" give 2.
long long count_words(const WorkFile& wf, std::string_view text, bool (*counts)(std::string_view)) {
    long long n = 0;
    for_each_word(wf, text, [&](std::string_view w) {
        if (!counts(w)) return false;
        ++n;
        return true;
    });
    return n;
}

bool any_word(std::string_view) { return true; }

// `[-+]?(\d+)$` searched anywhere in the word, and no ".".
bool is_integer_word(std::string_view w) {
    // The match need only end the word. So "x-12" passes on its "-12", while "1.5" fails on the
    // dot alone.
    static const Pattern integer(R"([-+]?(\d+)$)");
    return w.find('.') == std::string_view::npos && integer.test(w);
}

double position_value(Run& run, std::string_view name) { return SVGet(run, name).num(); }

Value query_at_cursor(Run& run, Query query, std::string_view arg) {
    const WorkFile::Pass pass(run.work_file);
    switch (query) {
        // Without an argument: 1 when Current_Position is at or past File_End, else 0. With one,
        // the argument's own value is compared: 1 when equal, -1 when beyond, 0 when before. With
        // File_End 100, "150" gives -1.
        case Query::EndOfFile: {
            const double file_end = position_value(run, "File_End");
            if (arg.empty()) {
                return Value::integer(position_value(run, "Current_Position") >= file_end ? 1 : 0);
            }
            const double p = Value::text(arg).num();
            return Value::integer(p == file_end ? 1 : p > file_end ? -1 : 0);
        }
        case Query::Blank: {
            std::string_view text = examined_text(pass);
            // An empty text, as on a missing line, is not blank and gives 0.
            return Value::integer(!text.empty() && delimiters(run.work_file).all_delims(text) ? 1 : 0);
        }
        case Query::Columns:
            return Value::integer(static_cast<long long>(without_newline(examined_text(pass)).size()));
        case Query::Words:
            return Value::integer(count_words(run.work_file, examined_text(pass), any_word));
        case Query::Integers:
            return Value::integer(count_words(run.work_file, examined_text(pass), is_integer_word));
        case Query::Reals:
            return Value::integer(count_words(run.work_file, examined_text(pass), is_number_word));
        // Position and Find never reach here, since QueryFunction routes them elsewhere.
        default:
            return Value();
    }
}

// The six cursor queries: an all-digit argument moves the cursor there quietly first.
Value cursor_query(Run& run, Query query, std::string_view written) {
    std::string arg(written);
    // A `$` argument is resolved to the variable's text before the digits test.
    if (!arg.empty() && arg[0] == '$') arg = SVGetText(run, arg);
    // Only an all-digit argument moves the cursor. "-5" or "1.5" is passed to the query with the
    // cursor where it is.
    const bool digits = !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return query_at_cursor(run, query, arg);
    const long long line = run.work_file.cursor_line();
    const long long column = run.work_file.cursor_column();
    movetoAbsolute(run, std::string_view(arg), 1);
    Value result;
    // Line and column are put back whether the query returns or throws, so no query leaves the
    // cursor moved.
    try {
        result = query_at_cursor(run, query, arg);
    } catch (...) {
        run.work_file.set_cursor_line(line);
        run.work_file.set_cursor_column(column);
        throw;
    }
    run.work_file.set_cursor_line(line);
    run.work_file.set_cursor_column(column);
    return result;
}

Value query_position(Run& run, std::string_view arg) {
    // An empty argument, an evaluation error, or an undefined or empty result all answer 1.
    if (arg.empty()) return Value::integer(1);
    Value v;
    try {
        v = eval_text(arg);
    } catch (const PerlError&) {
        return Value::integer(1);
    }
    if (!v.defined() || v.str().empty()) return Value::integer(1);
    const double p = v.num();
    const double start = position_value(run, "Line_Start");
    const double end = position_value(run, "Line_End");
    // With Line_Start 40 and Line_End 60, the argument "61" gives 0.
    return Value::integer(start <= p && p <= end ? 1 : 0);
}

// The user's pattern goes to the interpreter's own engine as data, never as code.
Value pattern_matches(Run& run, std::string_view pattern, std::string_view text) {
    // An empty pattern answers 0 without calling the engine.
    if (pattern.empty()) return Value::integer(0);
    // Released on purpose: it lives as long as the interpreter, not as the static.
    static sv* const matcher =
        compile_sub("sub { my ($re, $s) = @_; return $s =~ /$re/ ? 1 : 0; }").release();
    try {
        return call_perl(matcher, {Value::text(pattern), Value::text(text)});
    } catch (const PerlError& e) {
        // Trailing newlines are cut from the interpreter's message before status 198 is reported
        // with it.
        std::string error = e.what();
        while (!error.empty() && error.back() == '\n') error.pop_back();
        ReturnFatal(run, kStopAlways, 198,
                    "QueryFind(" + std::string(pattern) + "): invalid pattern: " + error);
        return Value::integer(0);
    }
}

Value query_find(Run& run, std::string_view arg) {
    // The test looks for non-blanks around a comma anywhere, so "a b,c d" takes this branch too.
    static const Pattern two_parts(R"(\S+,\S+)");
    if (two_parts.test(arg)) {
        std::vector<std::string> pieces;
        std::size_t from = 0;
        // Splits on every comma, but only the first two pieces are used: the pattern and the line.
        for (std::size_t comma; (comma = arg.find(',', from)) != std::string_view::npos;
             from = comma + 1) {
            pieces.emplace_back(arg.substr(from, comma - from));
        }
        pieces.emplace_back(arg.substr(from));
        std::string pattern = pieces[0];
        if (pattern.find('$') != std::string::npos) pattern = SVGetText(run, pattern);
        std::string line = pieces[1];
        // A non-blank line piece is resolved once, and again when the result still holds a `$`.
        if (line.find_first_not_of(" \t\n\r\f") != std::string::npos) {
            line = SVGetText(run, line);
            if (line.find('$') != std::string::npos) line = SVGetText(run, line);
        }
        if (!pattern.empty() && !line.empty()) {
            std::optional<long long> n = digits_value(line);
            // The line must resolve to a whole number from 1 to the file's line count. "foo,7" on
            // a five-line file gives 0.
            if (!n || *n < 1 || *n > run.work_file.total_lines()) return Value::integer(0);
            const WorkFile::Pass pass(run.work_file);
            const auto text = file_line(pass, *n);
            return pattern_matches(run, pattern, text ? std::string_view(*text) : "");
        }
        // When either piece resolves empty, the whole argument, comma included, is the pattern,
        // matched against the text at the cursor.
        return pattern_matches(run, arg, examined_text(WorkFile::Pass(run.work_file)));
    }
    std::string pattern(arg);
    if (!pattern.empty() && pattern[0] == '$') pattern = SVGetText(run, pattern);
    return pattern_matches(run, pattern, examined_text(WorkFile::Pass(run.work_file)));
}

}  // namespace

// Without a "(", or when the call pattern fails, the whole text is the name and the argument is
// empty. The substring test in which_query can still recognise it, so a bare "QueryBlank" works.
Value QueryFunction(Run& run, std::string_view queryFunc) {
    std::string_view name = queryFunc;
    std::string_view arg;
    if (queryFunc.find('(') != std::string_view::npos) {
        static const Pattern call(R"(\s*(Query\w*)\s*\(\s*(.*)\))");
        if (Match m = call.match(queryFunc)) {
            name = m.group(1);
            arg = trim_right(m.group(2));
        }
    }
    std::optional<Query> query = which_query(name);
    if (!query) return Value();
    switch (*query) {
        case Query::Position:
            return query_position(run, arg);
        case Query::Find:
            return query_find(run, arg);
        default:
            return cursor_query(run, *query, arg);
    }
}

}  // namespace fdc
