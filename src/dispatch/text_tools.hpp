// Text helpers of the dispatcher and the assignment translator: trimming, edits that leave
// double-quoted texts alone, and quoting FDC text for generated Perl.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

// Leading and trailing white space removed (`^\s+`, then `\s+$`).
std::string trim(std::string_view text);
void trim(std::string& text);

// The text without one final line end.
std::string_view chomp(std::string_view line);

// Calls `edit(stretch, after_quote, before_quote)` for every stretch outside double-quoted
// texts and keeps the quoted texts as they are. `after_quote`: the stretch follows a closing
// quote; `before_quote`: an opening quote follows it.
template <typename F>
std::string edit_outside_quotes(std::string_view text, F edit) {
    std::string out;
    std::size_t i = 0;
    bool after_quote = false;
    while (i <= text.size()) {
        std::size_t open = text.find('"', i);
        std::string_view stretch = text.substr(i, open == std::string_view::npos ? text.size() - i : open - i);
        out += edit(stretch, after_quote, open != std::string_view::npos);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            break;
        }
        out.append(text.substr(open, close - open + 1));
        i = close + 1;
        after_quote = true;
    }
    return out;
}

// True when `word` occurs in the text outside double-quoted texts.
bool contains_outside_quotes(std::string_view text, std::string_view word);

// Text to paste between single quotes of generated Perl: a quote, and a backslash that would
// join with a quote or the closing quote, are escaped; the rest is pasted as it stands. For
// FDC text only (the user's own program): a value from data never goes into Perl text.
std::string single_quote_body(std::string_view text);

// Text to paste between double quotes of generated Perl: every character that would
// interpolate or end the string ($ @ " \\) is escaped. For FDC text only, as above.
std::string double_quote_body(std::string_view text);

}  // namespace fdc
