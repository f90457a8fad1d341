// The head, global, local, print and return lines of a subroutine, told by their tokens.
#include "blocks/subroutine_lines.hpp"

#include <algorithm>

#include "base/line_text.hpp"

namespace fdc {
namespace {

using TK = Token::Kind;

// A token's text without the "$" of a name.
std::string_view without_sigil(const LexedLine& line, std::size_t i) {
    std::string_view text = line.view(i);
    if (line[i].kind == TK::Name) text.remove_prefix(1);
    return text;
}

}  // namespace

std::string_view first_word(const LexedLine& line, Span range) {
    const std::size_t i = skip_space(line, range.first, range.last);
    return i < range.last && line[i].kind == TK::Word ? line.view(i) : std::string_view();
}

std::optional<SubroutineHead> subroutine_head(const LexedLine& line, Span range) {
    const std::optional<SubroutineName> head = subroutine_name(line, range);
    if (!head) return std::nullopt;
    const std::string_view name = head->name;
    const std::size_t open = head->open;
    std::size_t i = open;
    // The parameters end at the first ")", paired or not; one inside a quoted text ends them
    // there too, so such a list is no head.
    while (++i < range.last && line.view(i).find(')') == std::string_view::npos) {
    }
    if (i >= range.last || line[i].kind != TK::Close) return std::nullopt;
    const std::size_t close = i;
    i = skip_space(line, close + 1, range.last);
    if (i >= range.last || line.view(i) != "{") return std::nullopt;
    const std::string_view text = line.text();
    return SubroutineHead{std::string(name),
                          std::string(text.substr(line[open].end, line[close].begin - line[open].end))};
}

std::optional<GlobalLine> global_line(const LexedLine& line, Span range) {
    std::size_t i = skip_space(line, range.first, range.last);
    if (i >= range.last || line[i].kind != TK::Word || line.view(i) != "global") return std::nullopt;
    i = skip_space(line, i + 1, range.last);
    if (i >= range.last) return std::nullopt;
    const std::string_view from = without_sigil(line, i);
    if (!all_word_chars(from) || i + 2 >= range.last || line[i + 1].kind != TK::Space) return std::nullopt;
    // Only TO's leading word is read: "global a $b::c" reads b.
    std::string_view to = without_sigil(line, i + 2);
    to = to.substr(0, static_cast<std::size_t>(std::find_if_not(to.begin(), to.end(), is_word_char) - to.begin()));
    if (to.empty()) return std::nullopt;
    return GlobalLine{std::string(from), std::string(to)};
}

KeywordLine keyword_line(const LexedLine& line, Span range) {
    const std::string_view word = first_word(line, range);
    KeywordLine kind = KeywordLine::none;
    if (word == "local") kind = KeywordLine::local;
    // Perl's formatted print is a print line too.
    if (word == "print" || word == "printf") kind = KeywordLine::print;
    if (word == "return") kind = KeywordLine::return_line;
    if (kind == KeywordLine::none || parse_statement(line, range).kind == Statement::Kind::Assignment) {
        return KeywordLine::none;
    }
    return kind;
}

}  // namespace fdc
