// Text helpers of the dispatcher and the assignment translator: trimming, edits that leave
// double-quoted texts alone, and quoting FDC text for generated Perl.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/fdc_lexer.hpp"

namespace fdc {

// Leading and trailing white space removed (`^\s+`, then `\s+$`).
std::string trim(std::string_view text);
void trim(std::string& text);

// The text without one final line end.
std::string_view chomp(std::string_view line);

// Calls `edit(stretch, after_quote, before_quote)` for every stretch outside quoted
// texts and keeps the quoted texts as they are. `after_quote`: the stretch follows a closing
// quote; `before_quote`: an opening quote follows it.
template <typename F>
std::string edit_outside_quotes(std::string_view text, F edit) {
    std::string out;
    const std::vector<QuoteSegment> segments = quote_segments(text);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (segments[k].quoted) {
            out.append(segments[k].text);
            continue;
        }
        out += edit(segments[k].text, k > 0, k + 1 < segments.size());
    }
    return out;
}

// True when `word` occurs in the text outside quoted texts.
bool contains_outside_quotes(std::string_view text, std::string_view word);

// Text to paste between double quotes of generated Perl: every character that would
// interpolate or end the string ($ @ " \\) is escaped. For FDC text only, as above.
std::string double_quote_body(std::string_view text);

}  // namespace fdc
