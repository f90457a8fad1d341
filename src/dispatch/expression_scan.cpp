// Scanning FDC expressions into parts.
#include "dispatch/expression_scan.hpp"

#include <algorithm>

#include "base/line_text.hpp"

namespace fdc {
namespace {

// The end of the quoted text that opens at `at` (one past its closing quote), or npos.
std::size_t quote_end(std::string_view text, std::size_t at) {
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The end of the bracketed text that opens at `at` ("[" or "("), one past its closing
// bracket, or npos. Quoted texts inside do not count.
std::size_t group_end(std::string_view text, std::size_t at) {
    const char open = text[at];
    const char close = open == '[' ? ']' : ')';
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = quote_end(text, i);
            if (end == std::string_view::npos) return end;
            i = end - 1;
        } else if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && is_perl_space(text[at])) ++at;
    return at;
}

std::size_t word_end(std::string_view text, std::size_t at) {
    while (at < text.size() && is_word_char(text[at])) ++at;
    return at;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::vector<ExprPart> parts() {
        while (at_ < text_.size()) step();
        return std::move(parts_);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<ExprPart> parts_;

    void text(std::string_view piece) {
        if (parts_.empty() || parts_.back().kind != ExprPart::Kind::Text) parts_.push_back({});
        parts_.back().text.append(piece);
    }

    void step() {
        const char c = text_[at_];
        if (c == '"' || c == '\'') return quoted();
        if (c == '$' && at_ + 1 < text_.size() && is_word_char(text_[at_ + 1])) return dollar();
        if (c == '&' && at_ + 1 < text_.size() && is_word_char(text_[at_ + 1]) && !is_digit(text_[at_ + 1])) {
            const std::size_t name_end = word_end(text_, at_ + 1);
            if (call(at_, at_ + 1, name_end, true)) return;
        }
        if (is_word_char(c)) return word();
        text(text_.substr(at_++, 1));
    }

    void quoted() {
        const std::size_t end = quote_end(text_, at_);
        if (end == std::string_view::npos) {
            text(text_.substr(at_));
            at_ = text_.size();
            return;
        }
        ExprPart part;
        part.kind = ExprPart::Kind::Quoted;
        part.text = std::string(text_.substr(at_, end - at_));
        parts_.push_back(std::move(part));
        at_ = end;
    }

    void dollar() {
        const std::size_t name_end = word_end(text_, at_ + 1);
        // A table reference or any other package name is already Perl: left as it stands.
        if (text_.substr(name_end).starts_with("::")) {
            std::size_t end = name_end;
            while (end < text_.size() && (is_word_char(text_[end]) || text_[end] == ':')) ++end;
            if (end < text_.size() && text_[end] == '{') {
                const std::size_t close = text_.find('}', end);
                end = close == std::string_view::npos ? text_.size() : close + 1;
            }
            text(text_.substr(at_, end - at_));
            at_ = end;
            return;
        }
        if (element(at_, at_ + 1, name_end, true)) return;
        ExprPart part;
        part.kind = ExprPart::Kind::Variable;
        part.name = std::string(text_.substr(at_ + 1, name_end - at_ - 1));
        part.text = "$" + part.name;
        parts_.push_back(std::move(part));
        at_ = name_end;
    }

    void word() {
        const std::size_t end = word_end(text_, at_);
        // A number (digits first) is text, its letters included ("1e5").
        if (is_digit(text_[at_])) {
            text(text_.substr(at_, end - at_));
            at_ = end;
            return;
        }
        if (call(at_, at_, end, false) || element(at_, at_, end, false)) return;
        text(text_.substr(at_, end - at_));
        at_ = end;
    }

    // A call from `start` whose name runs from `name_begin` to `name_end`.
    bool call(std::size_t start, std::size_t name_begin, std::size_t name_end, bool ampersand) {
        const std::size_t open = skip_space(text_, name_end);
        if (open >= text_.size() || text_[open] != '(') return false;
        const std::size_t end = group_end(text_, open);
        if (end == std::string_view::npos) return false;
        ExprPart part;
        part.kind = ExprPart::Kind::Call;
        part.name = std::string(text_.substr(name_begin, name_end - name_begin));
        part.ampersand = ampersand;
        part.arguments = std::string(text_.substr(open + 1, end - open - 2));
        part.text = std::string(text_.substr(start, end - start));
        parts_.push_back(std::move(part));
        at_ = end;
        return true;
    }

    // An element reference from `start`: the name, then one or more bracketed subscripts.
    bool element(std::size_t start, std::size_t name_begin, std::size_t name_end, bool dollar) {
        std::size_t open = skip_space(text_, name_end);
        ExprPart part;
        std::size_t end = name_end;
        while (open < text_.size() && text_[open] == '[') {
            const std::size_t close = group_end(text_, open);
            if (close == std::string_view::npos) break;
            part.subscripts.emplace_back(text_.substr(open + 1, close - open - 2));
            end = close;
            open = skip_space(text_, close);
        }
        if (part.subscripts.empty()) return false;
        part.kind = ExprPart::Kind::Element;
        part.name = std::string(text_.substr(name_begin, name_end - name_begin));
        part.dollar = dollar;
        part.text = std::string(text_.substr(start, end - start));
        parts_.push_back(std::move(part));
        at_ = end;
        return true;
    }
};

}  // namespace

std::vector<ExprPart> scan_expression(std::string_view text) { return Scanner(text).parts(); }

namespace {

// The positions of the commas and of the white space outside quotes, brackets and parentheses.
void top_level_separators(std::string_view arguments, std::vector<std::size_t>& commas,
                          std::vector<std::size_t>& blanks) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        if (c == '"' || c == '\'' || c == '[' || c == '(') {
            const std::size_t end = c == '[' || c == '(' ? group_end(arguments, i) : quote_end(arguments, i);
            if (end == std::string_view::npos) break;
            i = end - 1;
        } else if (c == ',') {
            commas.push_back(i);
        } else if (is_perl_space(c)) {
            blanks.push_back(i);
        }
    }
}

std::vector<std::string> cut(std::string_view text, const std::vector<std::size_t>& cuts, bool keep_empty) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : text.size();
        std::string item = trim_both(text.substr(from, to - from));
        if (keep_empty || !item.empty()) items.push_back(std::move(item));
        from = to + 1;
    }
    return items;
}

}  // namespace

std::vector<std::string> split_at_commas(std::string_view text) {
    std::vector<std::size_t> commas;
    std::vector<std::size_t> blanks;
    top_level_separators(text, commas, blanks);
    return cut(text, commas, true);
}

std::vector<std::string> split_call_arguments(std::string_view arguments) {
    std::vector<std::size_t> commas;
    std::vector<std::size_t> blanks;
    top_level_separators(arguments, commas, blanks);
    // Any comma at the top decides; else the arguments are separated by white space.
    if (!commas.empty()) return cut(arguments, commas, false);
    // Blanks separate values ("1 2 3"), not the operands of one expression ("x / 7").
    std::vector<std::string> items = cut(arguments, blanks, false);
    const bool operator_alone = std::any_of(items.begin(), items.end(), [](const std::string& item) {
        return std::none_of(item.begin(), item.end(),
                            [](char c) { return is_word_char(c) || std::string_view("$\"'[(").find(c) != std::string_view::npos; });
    });
    if (operator_alone) return {trim_both(arguments)};
    return items;
}

}  // namespace fdc
