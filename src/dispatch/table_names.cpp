// Table entries in generated Perl, placed on the lexer's name tokens only.
#include "dispatch/table_names.hpp"

#include "base/fdc_lexer.hpp"
#include "base/line_text.hpp"

namespace fdc {

// The name goes in unquoted. For example, "x" becomes "$main::_g_FdcVars{x}".
std::string table_entry(std::string_view name) { return "$main::_g_FdcVars{" + std::string(name) + "}"; }

std::string table_names_in_quoted(std::string_view t, const BoundNames& bound, bool* named) {
    // A text is left untouched when it does not interpolate or contains no "$".
    if (!interpolates(t) || t.find('$') == std::string_view::npos) return std::string(t);
    std::string out;
    out.reserve(t.size() + 32);
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // A "$" counts only after an even number of backslashes. So "\$x" stays, but in "\\$x" the
        // x becomes an entry.
        if (c == '$' && backslashes % 2 == 0 && i + 1 < t.size() && is_word_char(t[i + 1])) {
            std::size_t e = i + 1;
            while (e < t.size() && is_word_char(t[e])) ++e;
            const std::string_view name = t.substr(i + 1, e - i - 1);
            // A name followed by "::" is a package name and stays. For example, "$main::x" is kept
            // because "main" is followed by "::".
            if (t.substr(e).starts_with("::") || (bound && !bound(name))) {
                out.append(t.substr(i, e - i));
            } else {
                out += table_entry(name);
                if (named) *named = true;
            }
            // Setting i to e - 1 makes the loop's ++i resume just after the name. The backslash
            // count restarts there.
            i = e - 1;
            backslashes = 0;
            continue;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
    }
    return out;
}

std::string fdc_quoted_text(std::string_view t, bool* named_any) {
    std::string named = table_names_in_quoted(t, {}, named_any);
    // Only texts that start with a double quote get their "@" escaped. For example, "@NAME@"
    // becomes "\@NAME\@".
    if (t.empty() || t.front() != '"' || named.find('@') == std::string::npos) return named;
    std::string out;
    out.reserve(named.size() + 8);
    std::size_t backslashes = 0;
    for (char c : named) {
        if (c == '@' && backslashes % 2 == 0) out += '\\';
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
    }
    return out;
}

namespace {

std::string names_in_code(std::string_view code, bool fdc_texts) {
    // Code with no "$", and for FDC texts no "@", has nothing to rewrite, so it skips the lexer.
    if (code.find('$') == std::string_view::npos && (!fdc_texts || code.find('@') == std::string_view::npos)) {
        return std::string(code);
    }
    const LexedLine line(code);
    std::string out;
    out.reserve(code.size() + 64);
    std::string_view before;  // the last word, to see "my"
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Token& t = line[i];
        const std::string_view v = line.view(i);
        // The sigil is dropped with substr(1). For example, "my $x = $y" becomes "my $x =
        // $main::_g_FdcVars{y}".
        if (t.kind == Token::Kind::Name && v.find("::") == std::string_view::npos && before != "my") {
            out += table_entry(v.substr(1));
        } else if (t.kind == Token::Kind::Quoted || t.kind == Token::Kind::QuoteLike) {
            out += fdc_texts ? fdc_quoted_text(v) : table_names_in_quoted(v);
        } else {
            out.append(v);
        }
        // Space tokens leave "before" as it is, so "my   $x" still sees "my". Any other non-word
        // token clears it.
        if (t.kind != Token::Kind::Space) before = t.kind == Token::Kind::Word ? v : std::string_view();
    }
    return out;
}

}  // namespace

std::string table_names_in_code(std::string_view code) { return names_in_code(code, false); }

std::string table_names_in_fdc_code(std::string_view code) { return names_in_code(code, true); }

// Only backslash and single quote need escaping in a single-quoted literal. For example, a'b\c
// becomes 'a\'b\\c'.
std::string perl_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace fdc
