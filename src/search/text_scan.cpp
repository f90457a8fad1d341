// Shared scanning helpers of the search commands.
#include "search/text_scan.hpp"

#include <algorithm>
#include <limits>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "embed/value.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

namespace fdc {

// A `from` past the text's end is returned unchanged, because the loop never runs.
std::size_t Delimiters::skip_delims(std::string_view text, std::size_t from) const {
    while (from < text.size() && is_delim(text[from])) ++from;
    return from;
}

std::size_t Delimiters::skip_word(std::string_view text, std::size_t from) const {
    while (from < text.size() && !is_delim(text[from])) ++from;
    return from;
}

// Empty text counts as all delimiters.
bool Delimiters::all_delims(std::string_view text) const {
    return skip_delims(text, 0) == text.size();
}

Delimiters delimiters(const WorkFile& wf) { return Delimiters(wf.delimiter_bytes()); }

std::optional<std::string_view> file_line(const WorkFile::Pass& pass, long long n) { return pass.numbered(n); }

// A missing line, a negative column or a column at or past the line's end gives an empty view.
std::string_view text_from(const WorkFile::Pass& pass, long long n, long long col) {
    const auto line = file_line(pass, n);
    if (!line || col < 0 || col >= static_cast<long long>(line->size())) return {};
    return line->substr(static_cast<std::size_t>(col));
}

long long scan_lines(const WorkFile& work) {
    return std::min(work.total_lines(), static_cast<long long>(work.size()));
}

// The position is 1-based from the table entry: an entry of 100 with col 4 gives 105.
long long absolute_position(const WorkFile& work, long long n, long long col) {
    return work.table_at(n - 1) + col + 1;
}

bool is_number_word(std::string_view word) {
    static const Pattern number(R"(^([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?$)");
    if (word == "e" || word == "E") return false;
    return number.test(word);
}

// When the count is all digits, it fits in 64 bits and `taken` does not exceed it, the subtraction
// is exact: "18446744073709551615" less 5 gives "18446744073709551610". Any other case, such as
// "3" less 5, goes through floating point.
std::string count_less(std::string_view count, long long taken) {
    const std::string_view digits = without_newline(count);
    unsigned long long value = 0;
    bool exact = !digits.empty();
    for (std::size_t i = 0; exact && i < digits.size(); ++i) {
        const char c = digits[i];
        exact = c >= '0' && c <= '9' && !__builtin_mul_overflow(value, 10ULL, &value) &&
                !__builtin_add_overflow(value, static_cast<unsigned long long>(c - '0'), &value);
    }
    if (exact && taken >= 0 && static_cast<unsigned long long>(taken) <= value) {
        return std::to_string(value - static_cast<unsigned long long>(taken));
    }
    return Value::number(Value::text(count).num() - static_cast<double>(taken)).str();
}

std::optional<long long> digits_value(std::string_view text) {
    static const Pattern digits(R"(^\d+$)");
    if (!digits.test(text)) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;  // a final newline that "$" lets through
        // The check comes before the multiply, so a value that would overflow saturates: twenty
        // nines give the largest long long.
        if (v > (std::numeric_limits<long long>::max() - 9) / 10) {
            return std::numeric_limits<long long>::max();
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

// For `  "a" "b"` followed by a newline, the view is `"a" "b"`. A bare `""` has no byte between
// its quotes and gives no value.
std::optional<std::string_view> leading_quoted(std::string_view text) {
    std::size_t open = 0;
    while (open < text.size() && is_perl_space(text[open])) ++open;
    if (open == text.size() || text[open] != '"') return std::nullopt;
    // "." stops at a line end; the greedy ".+" then backs up to the last quote before it.
    const std::size_t line_end = std::min(text.find('\n', open + 1), text.size());
    const std::size_t close = text.substr(0, line_end).rfind('"');
    if (close == std::string_view::npos || close < open + 2) return std::nullopt;
    return text.substr(open, close + 1 - open);
}

// A plain quoted argument such as "\"abc\"" becomes abc with no lookup. Anything else goes to
// SVGetText.
std::string argument_text(Run& run, std::string_view written) {
    const bool plain = written.size() >= 2 && written.front() == '"' && written.back() == '"' &&
                       written.find('[') == std::string_view::npos && written.find('\n') == std::string_view::npos &&
                       written.find("_g_FdcVars") == std::string_view::npos && !shared::var_exists(written);
    if (!plain) return SVGetText(run, written);
    return std::string(written.substr(1, written.size() - 2));
}

std::string_view without_newline(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}

}  // namespace fdc
