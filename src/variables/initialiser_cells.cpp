// The cells an initialiser's list text is sure to build, read without the interpreter.
#include "variables/initialiser_cells.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/line_text.hpp"

namespace fdc {
namespace {

std::string_view trimmed(std::string_view text) {
    text = after_space(text);
    while (!text.empty() && is_perl_space(text.back())) text.remove_suffix(1);
    return text;
}

// Where the quoted text that starts at `at` ends (one past its closing quote), or npos.
std::size_t after_quoted(std::string_view text, std::size_t at) {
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

// The items of a list text, cut at the commas outside quotes and brackets; nothing when its
// quotes or brackets do not close.
std::optional<std::vector<std::string_view>> items_of(std::string_view list) {
    std::vector<std::string_view> items;
    std::string closers;
    std::size_t from = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = after_quoted(list, i);
            if (end == std::string_view::npos) return std::nullopt;
            i = end - 1;
        } else if (c == '(' || c == '[' || c == '{') {
            closers += c == '(' ? ')' : c == '[' ? ']' : '}';
        } else if (c == ')' || c == ']' || c == '}') {
            if (closers.empty() || closers.back() != c) return std::nullopt;
            closers.pop_back();
        } else if (c == ',' && closers.empty()) {
            items.push_back(list.substr(from, i - from));
            from = i + 1;
        }
    }
    if (!closers.empty()) return std::nullopt;
    items.push_back(list.substr(from));
    return items;
}

// The value of a number literal as Perl reads it in the source (underscores, 0x, 0b, a
// leading 0 for octal); nothing for any other text.
std::optional<double> number_literal(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != '_') digits += c;
    }
    if (digits.empty()) return std::nullopt;
    const char* start = digits.c_str();
    char* end = nullptr;
    double value = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = static_cast<double>(std::strtoull(start + 2, &end, 16));
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
        value = static_cast<double>(std::strtoull(start + 2, &end, 2));
    } else if (digits.size() > 1 && digits[0] == '0' && digits.find_first_of(".eE") == std::string::npos) {
        value = static_cast<double>(std::strtoull(start + 1, &end, 8));
    } else if (std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.') {
        value = std::strtod(start, &end);
    } else {
        return std::nullopt;
    }
    if (end != start + digits.size() || std::isnan(value)) return std::nullopt;
    return value;
}

double list_cells(std::string_view list);

// A literal with its sign, as in "-3".
std::optional<double> signed_literal(std::string_view text) {
    text = trimmed(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text = trimmed(text.substr(1));
    std::optional<double> value = number_literal(text);
    if (value && negative) *value = -*value;
    return value;
}

double item_cells(std::string_view item) {
    item = trimmed(item);
    if (item.empty()) return 0;
    if ((item.front() == '"' || item.front() == '\'') && after_quoted(item, 0) == item.size()) return 1;
    if (signed_literal(item)) return 1;
    if (item.front() == '(') {
        // The list in parentheses, alone or repeated: "(LIST)" or "(LIST) x COUNT". Its quotes
        // and brackets close, so the walk to the closing parenthesis stays inside it.
        if (!items_of(item)) return 0;
        std::size_t close = 0;
        for (int depth = 0; close < item.size(); ++close) {
            if (item[close] == '"' || item[close] == '\'') {
                close = after_quoted(item, close) - 1;
            } else if (item[close] == '(') {
                ++depth;
            } else if (item[close] == ')' && --depth == 0) {
                break;
            }
        }
        const double inside = list_cells(item.substr(1, close - 1));
        const std::string_view rest = trimmed(item.substr(close + 1));
        if (rest.empty()) return inside;
        if (!rest.starts_with('x')) return 0;
        const std::optional<double> count = number_literal(trimmed(rest.substr(1)));
        return count ? inside * std::max(0.0, std::trunc(*count)) : 0;
    }
    // A range, "FIRST..LAST" or "FIRST...LAST" (the same in a list).
    const std::size_t dots = item.find("..");
    if (dots != std::string_view::npos) {
        const std::size_t last_from = dots + (item.substr(dots).starts_with("...") ? 3 : 2);
        const std::optional<double> first = signed_literal(item.substr(0, dots));
        const std::optional<double> last = signed_literal(item.substr(last_from));
        if (first && last) return std::max(0.0, std::trunc(*last) - std::trunc(*first) + 1);
    }
    return 0;
}

double list_cells(std::string_view list) {
    std::optional<std::vector<std::string_view>> items = items_of(list);
    if (!items) return 0;
    double cells = 0;
    for (std::string_view item : *items) cells += item_cells(item);
    return cells;
}

}  // namespace

double initialiser_cells_at_least(std::string_view list) {
    list = trimmed(list);
    if (list.starts_with('[') && list.ends_with(']')) list = list.substr(1, list.size() - 2);
    return list_cells(list);
}

}  // namespace fdc
