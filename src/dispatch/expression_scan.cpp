// Scanning FDC expressions into parts, on the lexer's tokens.
#include "dispatch/expression_scan.hpp"

#include <algorithm>

#include "base/line_text.hpp"

namespace fdc {
namespace {

using TK = Token::Kind;

// Walks the tokens of one range left to right and turns them into ExprPart values; each instance
// scans once, since parts() moves its result out.
class Scanner {
public:
    Scanner(const LexedLine& line, TokenRange range) : line_(line), range_(range), at_(range.first) {}

    // Every step either consumes a whole part or adds tokens to a Text part, and each one advances
    // at_, so the loop ends at range_.last.
    std::vector<ExprPart> parts() {
        while (at_ < range_.last) step();
        // The text views are filled only after the scan because a Text part's last token keeps
        // growing while later plain tokens join it.
        for (ExprPart& p : parts_) p.text = line_.span(p.tokens.first, p.tokens.last);
        return std::move(parts_);
    }

private:
    const LexedLine& line_;
    TokenRange range_;
    std::size_t at_;
    std::vector<ExprPart> parts_;

    const Token& tok(std::size_t i) const { return line_[i]; }
    std::string_view view(std::size_t i) const { return line_.view(i); }

    // Extends the trailing Text part to `end`, or opens a new one at at_, so a run of plain tokens
    // such as "+", " " and "1" becomes a single Text part instead of three.
    void text_to(std::size_t end) {
        if (parts_.empty() || parts_.back().kind != ExprPart::Kind::Text) {
            parts_.push_back({});
            parts_.back().tokens.first = at_;
        }
        parts_.back().tokens.last = end;
        at_ = end;
    }

    // The first token at or after `i` that is not white space, within the range.
    std::size_t skip_space(std::size_t i) const {
        while (i < range_.last && tok(i).kind == TK::Space) ++i;
        return i;
    }

    // One past the bracket that `open` pairs with, when `i` is an opening `bracket` paired
    // inside the range; else 0.
    std::size_t paired_end(std::size_t i, char bracket) const {
        // Returning 0 means no usable bracket: the token is not an opening one of this kind, it
        // has no partner (pair < 0), or its partner lies outside the range. A real result is close
        // + 1, which is never 0.
        if (i >= range_.last || tok(i).kind != TK::Open || view(i)[0] != bracket || tok(i).pair < 0) return 0;
        const std::size_t close = static_cast<std::size_t>(tok(i).pair);
        return close < range_.last ? close + 1 : 0;
    }

    void step() {
        const Token& t = tok(at_);
        // The checks run in order: a Word is tried as a call before it is tried as an element.
        // Only when neither fits does it become plain text.
        switch (t.kind) {
            case TK::Quoted:
            case TK::QuoteLike:
                return single(ExprPart::Kind::Quoted);
            case TK::Name:
                return dollar();
            case TK::Word:
                if (call(at_, at_, false) || element(at_, at_, false)) return;
                return text_to(at_ + 1);
            case TK::Operator: {
                const std::string_view v = view(at_);
                // A quote left open: the rest is text, as written.
                if (v == "\"" || v == "'" || v == "`") return text_to(range_.last);
                // "&" counts as a call prefix only when a Word follows it at once. The call part
                // then starts at the ampersand, so the "&" belongs to the Call part and is not
                // text.
                if (v == "&" && at_ + 1 < range_.last && tok(at_ + 1).kind == TK::Word && call(at_, at_ + 1, true)) {
                    return;
                }
                return text_to(at_ + 1);
            }
            default:
                return text_to(at_ + 1);
        }
    }

    void single(ExprPart::Kind kind) {
        ExprPart part;
        part.kind = kind;
        part.tokens = {at_, at_ + 1};
        parts_.push_back(std::move(part));
        ++at_;
    }

    void dollar() {
        const std::string_view v = view(at_);
        // A table reference or any other package name is already Perl: left as it stands.
        if (v.find("::") != std::string_view::npos) return text_to(at_ + 1);
        if (element(at_, at_, true)) return;
        ExprPart part;
        part.kind = ExprPart::Kind::Variable;
        // The Name token carries its "$", so the part's name is the rest of the token; "$count"
        // gives "count".
        part.name = v.substr(1);
        part.tokens = {at_, at_ + 1};
        parts_.push_back(std::move(part));
        ++at_;
    }

    // A call from token `start` whose name is token `name`.
    bool call(std::size_t start, std::size_t name, bool ampersand) {
        // White space may stand between the name and "(", so "f (x)" is a call. Without a paired
        // "(" the scan falls back to the element or text cases.
        const std::size_t open = skip_space(name + 1);
        const std::size_t end = paired_end(open, '(');
        if (!end) return false;
        ExprPart part;
        part.kind = ExprPart::Kind::Call;
        part.name = view(name);
        part.ampersand = ampersand;
        // The argument tokens leave out both parentheses: end - 1 is the index of ")".
        part.argument_tokens = {open + 1, end - 1};
        part.arguments = line_.span(open + 1, end - 1);
        part.tokens = {start, end};
        parts_.push_back(std::move(part));
        at_ = end;
        return true;
    }

    // An element reference from token `start`: the name, then one or more bracketed subscripts.
    bool element(std::size_t start, std::size_t name, bool with_dollar) {
        ExprPart part;
        std::size_t end = name + 1;
        // Takes subscripts for as long as another paired "[" follows after optional white space.
        // For "a[1] [2]" it records "1" and "2", and end moves to one past the last "]". The loop
        // stops when paired_end gives 0.
        for (std::size_t open = skip_space(end); std::size_t close = paired_end(open, '['); open = skip_space(close)) {
            part.subscript_tokens.push_back({open + 1, close - 1});
            part.subscripts.push_back(line_.span(open + 1, close - 1));
            end = close;
        }
        // A name with no subscript is not an element: the caller then treats a Word as text and a
        // Name as a Variable.
        if (part.subscripts.empty()) return false;
        part.kind = ExprPart::Kind::Element;
        part.name = view(name).substr(with_dollar ? 1 : 0);
        part.dollar = with_dollar;
        part.tokens = {start, end};
        parts_.push_back(std::move(part));
        at_ = end;
        return true;
    }
};

// Top-level separators of a range: commas, and the runs of white space.
void separators(const LexedLine& line, TokenRange range, std::vector<std::size_t>& commas,
                std::vector<std::size_t>& blanks) {
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Token& t = line[i];
        // Only an opening bracket paired later inside the range is skipped as a whole, so commas
        // and blanks inside it are never separators. An unpaired bracket is passed over like any
        // other token.
        if (t.kind == TK::Open && t.pair > static_cast<std::int32_t>(i) && static_cast<std::size_t>(t.pair) < range.last) {
            i = static_cast<std::size_t>(t.pair);
        } else if (t.kind == TK::Operator && line.view(i) == ",") {
            commas.push_back(i);
        } else if (t.kind == TK::Space) {
            blanks.push_back(i);
        }
    }
}

// Cut indices themselves are dropped and each piece is trimmed. With keep_empty, "a,,b" gives the
// three items a, an empty item, and b.
std::vector<TokenRange> cut(const LexedLine& line, TokenRange range, const std::vector<std::size_t>& cuts,
                            bool keep_empty) {
    std::vector<TokenRange> items;
    std::size_t from = range.first;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : range.last;
        const TokenRange item = trim_span(line, {from, to});
        if (keep_empty || !item.empty()) items.push_back(item);
        from = to + 1;
    }
    return items;
}

std::vector<std::string> texts(const LexedLine& line, const std::vector<TokenRange>& ranges) {
    std::vector<std::string> out;
    for (const TokenRange& r : ranges) out.emplace_back(line.span(r.first, r.last));
    return out;
}

}  // namespace

// The stack holds the closer each open bracket expects. A closer that does not match the top is
// ignored, so a bracket paired outside the range does not reduce the depth. "(a[b])" gives 2.
std::size_t range_depth(const LexedLine& line, TokenRange range) {
    std::vector<char> open;
    std::size_t depth = 0;
    for (std::size_t i = range.first; i < range.last; ++i) {
        const char c = line.view(i).front();
        if (line[i].kind == TK::Open) {
            // Any opening token other than "(" or "[" expects "}".
            open.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
            depth = std::max(depth, open.size());
        } else if (line[i].kind == TK::Close && !open.empty() && open.back() == c) {
            open.pop_back();
        }
    }
    return depth;
}

std::vector<ExprPart> scan_parts(const LexedLine& line, TokenRange range) { return Scanner(line, range).parts(); }

std::vector<ExprPart> scan_expression(std::string_view text) {
    const LexedLine line(text);
    return scan_parts(line, {0, line.size()});
}

std::vector<TokenRange> split_commas(const LexedLine& line, TokenRange range) {
    std::vector<std::size_t> commas;
    std::vector<std::size_t> blanks;
    separators(line, range, commas, blanks);
    // Empty items are kept here, so a caller can see a missing item between two commas. The blanks
    // are collected but not used.
    return cut(line, range, commas, true);
}

std::vector<std::string> split_at_commas(std::string_view text) {
    const LexedLine line(text);
    return texts(line, split_commas(line, {0, line.size()}));
}

std::vector<TokenRange> split_arguments(const LexedLine& line, TokenRange range) {
    std::vector<std::size_t> commas;
    std::vector<std::size_t> blanks;
    separators(line, range, commas, blanks);
    // Any comma at the top decides; else the arguments are separated by white space.
    if (!commas.empty()) return cut(line, range, commas, false);
    std::vector<TokenRange> items = cut(line, range, blanks, false);
    // Blanks separate values ("1 2 3"), not the operands of one expression ("x / 7").
    const bool operator_alone = std::any_of(items.begin(), items.end(), [&](const TokenRange& item) {
        const std::string_view text = line.span(item.first, item.last);
        return std::none_of(text.begin(), text.end(), [](char c) {
            return is_word_char(c) || std::string_view("$\"'[(").find(c) != std::string_view::npos;
        });
    });
    if (operator_alone) {
        const TokenRange whole = trim_span(line, range);
        // A range that is only white space yields no argument at all.
        return whole.empty() ? std::vector<TokenRange>{} : std::vector<TokenRange>{whole};
    }
    return items;
}

std::vector<std::string> split_call_arguments(std::string_view arguments) {
    const LexedLine line(arguments);
    return texts(line, split_arguments(line, {0, line.size()}));
}

}  // namespace fdc
