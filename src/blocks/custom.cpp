// Custom blocks: the gathered text cut into pieces at its braces and semicolons, and the
// Perl text of the pieces, a block labelled "custom"; the brace depth that tells where a
// block ends.
#include <algorithm>
#include <set>
#include <string>

#include "base/fdc_lexer.hpp"
#include "blocks/translator.hpp"
#include "dispatch/table_names.hpp"
#include "embed/pattern.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// Cuts at every `separator` outside quoted texts and regexes, keeping empty parts, the last
// part included: a quoted ";" or brace is the user's text, not a cut.
std::vector<std::string> cut(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at : separators_outside_quotes(text, separator)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

// While a client is connected a print reaches it as one "P: {...} " line; "" when it prints
// nothing.
std::string forwarded_print(std::string_view piece) {
    std::string rest(piece.substr(piece.find("print") + 5));
    for (std::size_t at; (at = rest.find("\\n")) != std::string::npos;) rest.replace(at, 2, " ");
    std::erase(rest, ';');
    if (trim_right(rest).empty()) return "";
    return "print 'P: {'," + rest + ",'} \n';";
}

// Every "$" + name not followed by a word character becomes the table entry of name.
std::string bind_local(const std::string& piece, const std::string& name) {
    const std::string written = "$" + name;
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = piece.find(written, start)) != std::string::npos;) {
        const std::size_t after = at + written.size();
        out.append(piece, start, at - start);
        if (after < piece.size() && is_word_char(piece[after])) {
            out.append(written);
        } else {
            out.append("$main::_g_FdcVars{" + name + "}");
        }
        start = after;
    }
    out.append(piece, start);
    return out;
}

}  // namespace

std::vector<std::string> ParseCustomCmds(const std::optional<std::string>& firstLine, std::string_view line) {
    std::vector<std::string> pieces;
    if (firstLine) pieces.push_back(*firstLine);
    const std::vector<std::string> closes = cut(std::string(line) + " ", '}');
    for (std::size_t a = 0; a < closes.size(); ++a) {
        const std::vector<std::string> statements = cut(trim_both(closes[a]) + " ", ';');
        for (std::size_t b = 0; b < statements.size(); ++b) {
            const std::vector<std::string> opens = cut(trim_both(statements[b]) + " ", '{');
            for (std::size_t c = 0; c < opens.size(); ++c) {
                std::string piece = trim_both(opens[c]);
                if (c + 1 < opens.size()) {
                    piece += " {";
                } else if (b + 1 < statements.size()) {
                    piece += " ;";
                } else if (a + 1 < closes.size()) {
                    piece += " }";
                }
                pieces.push_back(piece);
            }
        }
    }
    return pieces;
}

long long custom_brace_depth(std::string_view line, long long depth) {
    const BraceCount braces = braces_outside_quotes(line);
    return std::max(0LL, depth + braces.opens - braces.closes);
}

std::string custom_block_text(Run& run, const std::optional<std::string>& firstLine, std::string_view line) {
    return table_names_in_code(join(CustomCmd(run, ParseCustomCmds(firstLine, line)), " "));
}

std::vector<std::string> CustomCmd(Run& run, const std::vector<std::string>& CONTENTS) {
    static const Pattern custom_open(R"(^\s*custom\s*\{\s*)");
    static const Pattern local(R"(^\s*local\s+\$(\w+))");
    static const Pattern print(R"(^\s*(print))");
    static const Pattern sub(R"(\s*sub\s+(\w+).*)");
    std::vector<std::string> texts;
    std::set<std::string> locals;
    if (run.options.debug_mode) {
        texts.push_back("&Debugger('custom ...'," + std::to_string(run.loop.line_number) + "+1);");
    }
    for (const std::string& content : CONTENTS) {
        std::string piece = content;
        if (!piece.empty() && piece.back() == '\n') piece.pop_back();
        if (Match m = custom_open.match(piece)) {
            texts.push_back("custom : {");
            piece.erase(0, m.end());
        }
        if (Match m = local.match(piece)) {
            locals.insert(std::string(m.group(1)));
            continue;
        }
        if (print.test(piece) && run.client_link.connected) {
            std::string forwarded = forwarded_print(piece);
            if (!forwarded.empty()) texts.push_back(forwarded);
            continue;
        }
        if (Match m = sub.match(piece)) {
            run.loop.defined_subroutines.emplace_back(m.group(1));
            texts.push_back(piece);
            continue;
        }
        for (const std::string& name : locals) piece = bind_local(piece, name);
        texts.push_back(piece);
    }
    ++run.loop.line_number;
    return texts;
}

}  // namespace fdc
