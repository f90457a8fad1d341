// Text helpers of the dispatcher and the assignment translator.
#include "dispatch/text_tools.hpp"

#include "base/line_text.hpp"
#include "embed/pattern.hpp"

namespace fdc {
std::string trim(std::string_view text) { return trim_both(text); }

void trim(std::string& text) { text = trim(std::string_view(text)); }

std::string_view chomp(std::string_view line) {
    // Only one "\n" is removed, so a "\r\n" ending keeps its "\r".
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return line;
}

bool contains_outside_quotes(std::string_view text, std::string_view word) {
    bool found = false;
    // The edited text is thrown away and only the flag counts. The search is by substring, so
    // "insertion" also contains "insert".
    edit_outside_quotes(text, [&](std::string_view stretch, bool, bool) {
        if (stretch.find(word) != std::string_view::npos) found = true;
        return std::string();
    });
    return found;
}

std::string double_quote_body(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // For example, a$b"c becomes a\$b\"c.
        if (c == '$' || c == '@' || c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace fdc
