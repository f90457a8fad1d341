// Custom blocks: the user's Perl, lexed once and cut into pieces at its braces and semicolons,
// and the Perl text of the pieces, a block labelled "custom"; the brace depth that tells where
// a block ends.
#include <algorithm>
#include <set>
#include <string>

#include "base/fdc_lexer.hpp"
#include "blocks/translator.hpp"
#include "dispatch/table_names.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

using TK = Token::Kind;

// One statement, opening text or block end: its tokens without the white space and comments
// at its ends, and the separator after it ('{', ';', '}', or 0 at the end of the text).
struct Piece {
    std::size_t first = 0;
    std::size_t last = 0;
    char end = 0;
};

// Cut at every ";", "{" and "}" that the lexer read as code: never inside a quoted text, a
// regex, a quote-like form or a comment.
std::vector<Piece> pieces_of(const LexedLine& line) {
    std::vector<Piece> pieces;
    std::size_t from = 0;
    auto add = [&](std::size_t to, char end) {
        auto blank = [&](std::size_t i) { return line[i].kind == TK::Space || line[i].kind == TK::Comment; };
        std::size_t first = from;
        while (first < to && blank(first)) ++first;
        while (to > first && blank(to - 1)) --to;
        pieces.push_back({first, to, end});
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const TK kind = line[i].kind;
        const std::string_view v = line.view(i);
        const bool cut = (kind == TK::Open && v == "{") || (kind == TK::Close && v == "}") ||
                         (kind == TK::Operator && v == ";");
        if (!cut) continue;
        add(i, v.front());
        from = i + 1;
    }
    add(line.size(), 0);
    return pieces;
}

std::string suffix(char end) { return end ? std::string(" ") + end : std::string(); }

// The first token of a piece that is not white space or a comment after token `i`, or `last`.
std::size_t next_token(const LexedLine& line, std::size_t i, std::size_t last) {
    ++i;
    while (i < last && (line[i].kind == TK::Space || line[i].kind == TK::Comment)) ++i;
    return i;
}

bool is_word(const LexedLine& line, std::size_t i, std::size_t last, std::string_view word) {
    return i < last && line[i].kind == TK::Word && line.view(i) == word;
}

bool is_declarator(std::string_view word) { return word == "my" || word == "our" || word == "state"; }

// While a client is connected a print reaches it as one "P: {...} " line; "" when it prints
// nothing. `rest` is the statement after the word "print", with its ";".
std::string forwarded_print(std::string rest) {
    replace_every(rest, "\\n", " ");
    std::erase(rest, ';');
    if (trim_right(rest).empty()) return "";
    return "print 'P: {'," + rest + ",'} \n';";
}

class CustomWriter {
public:
    CustomWriter(Run& run, std::string_view text, CustomPlace place)
        : run_(run), line_(text, LexMode::perl), place_(place) {}

    std::vector<std::string> texts() {
        std::vector<std::string> texts;
        if (run_.options.debug_mode) {
            texts.push_back("&Debugger('custom ...'," + std::to_string(run_.loop.line_number) + "+1);");
        }
        const std::vector<Piece> pieces = pieces_of(line_);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const Piece& p = pieces[k];
            if (k == 0 && p.end == '{' && is_word(line_, p.first, p.last, "custom") &&
                next_token(line_, p.first, p.last) == p.last) {
                // The block becomes a Perl block labelled "custom"; what follows its "{" is
                // the next piece.
                texts.push_back("custom : {");
                texts.emplace_back();
                continue;
            }
            if (local_declaration(p, texts)) continue;
            if (is_word(line_, p.first, p.last, "sub")) {
                const std::size_t name = next_token(line_, p.first, p.last);
                if (name < p.last && line_[name].kind == TK::Word) {
                    run_.loop.defined_subroutines.emplace_back(line_.view(name));
                }
            }
            const bool print = is_word(line_, p.first, p.last, "print") || is_word(line_, p.first, p.last, "printf");
            if (print && run_.client_link.connected) {
                const std::string statement = perl(p.first + 1, p.last) + (p.end == ';' ? " ;" : "");
                // "printf" keeps its "f" after the word "print".
                std::string forwarded = forwarded_print(std::string(line_.view(p.first).substr(5)) + statement);
                if (p.end == '{' || p.end == '}') forwarded += suffix(p.end);
                if (!trim_right(forwarded).empty()) texts.push_back(forwarded);
                continue;
            }
            texts.push_back(perl(p.first, p.last) + suffix(p.end));
        }
        ++run_.loop.line_number;
        return texts;
    }

private:
    Run& run_;
    const LexedLine line_;
    CustomPlace place_;
    std::set<std::string, std::less<>> locals_;

    // A statement "local $a", "local ($a, $b)", alone or assigned to: the names become the FDC
    // variables' table entries from here on. Alone it gives no text; assigned, the assignment
    // stays without the word. Any other "local" ("local $/", "local $h{x}") is Perl's own.
    bool local_declaration(const Piece& p, std::vector<std::string>& texts) {
        if (!is_word(line_, p.first, p.last, "local")) return false;
        std::vector<std::string_view> names;
        std::size_t i = next_token(line_, p.first, p.last);
        auto plain_name = [&](std::size_t at) {
            if (at >= p.last || line_[at].kind != TK::Name || line_.view(at).find("::") != std::string_view::npos) {
                return false;
            }
            names.push_back(line_.view(at).substr(1));
            return true;
        };
        std::size_t after = 0;
        if (i < p.last && line_[i].kind == TK::Open && line_.view(i) == "(" && line_[i].pair > 0) {
            const std::size_t close = static_cast<std::size_t>(line_[i].pair);
            for (std::size_t j = next_token(line_, i, close); j < close; j = next_token(line_, j, close)) {
                if (line_[j].kind == TK::Operator && line_.view(j) == ",") continue;
                if (!plain_name(j)) return false;
            }
            after = next_token(line_, close, p.last);
        } else {
            if (!plain_name(i)) return false;
            after = next_token(line_, i, p.last);
        }
        const bool assigned = after < p.last && line_[after].kind == TK::Operator && line_.view(after) == "=";
        if (after < p.last && !assigned) return false;
        for (std::string_view name : names) locals_.emplace(name);
        if (assigned) texts.push_back(perl(i, p.last) + suffix(p.end));
        return true;
    }

    bool bound(std::string_view name) const {
        return place_ == CustomPlace::block || locals_.find(name) != locals_.end();
    }

    // The Perl of tokens [first, last): a "$" name that Perl reads as a variable and that is
    // bound here becomes its table entry, in code and in the texts that interpolate; the
    // variables that "my" or "our" declare keep their own names; comments go.
    std::string perl(std::size_t first, std::size_t last) const {
        const BoundNames names = [this](std::string_view name) { return bound(name); };
        std::string out;
        std::size_t declared_until = 0;  // the ")" of "my (...)"
        std::string_view before;         // the last word, to see "my $x"
        for (std::size_t i = first; i < last; ++i) {
            const Token& t = line_[i];
            const std::string_view v = line_.view(i);
            if (t.kind == TK::Comment) continue;
            if (t.kind == TK::Name) {
                const bool declared = is_declarator(before) || i < declared_until;
                const std::string_view name = v.substr(1);
                out += !declared && v.find("::") == std::string_view::npos && bound(name) ? table_entry(name)
                                                                                         : std::string(v);
            } else if (t.kind == TK::Quoted || t.kind == TK::QuoteLike) {
                out += table_names_in_quoted(v, names);
            } else {
                out.append(v);
            }
            if (t.kind == TK::Open && v == "(" && is_declarator(before) && t.pair > 0) {
                declared_until = static_cast<std::size_t>(t.pair);
            }
            if (t.kind != TK::Space) before = t.kind == TK::Word ? v : std::string_view();
        }
        return out;
    }
};

}  // namespace

std::vector<std::string> ParseCustomCmds(std::string_view text) {
    const LexedLine line(text, LexMode::perl);
    std::vector<std::string> pieces;
    for (const Piece& p : pieces_of(line)) pieces.push_back(std::string(line.span(p.first, p.last)) + suffix(p.end));
    return pieces;
}

std::vector<std::string> CustomCmd(Run& run, std::string_view text, CustomPlace place) {
    return CustomWriter(run, text, place).texts();
}

long long custom_brace_depth(std::string_view line, long long depth) {
    const BraceCount braces = braces_outside_quotes(line, LexMode::perl);
    return std::max(0LL, depth + braces.opens - braces.closes);
}

CustomPlace custom_place(const Run& run) {
    return run.translating_subroutine ? CustomPlace::subroutine : CustomPlace::block;
}

std::string custom_block_text(Run& run, std::string_view text, CustomPlace place) {
    return join(CustomCmd(run, text, place), " ");
}

}  // namespace fdc
