// The `find` command: parses the search text and the options (ignore, backward, occurrence
// N, A..B or all) and drives the searches.
#include <optional>
#include <string>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "search/find.hpp"
#include "search/text_scan.hpp"
#include "variables/variables.hpp"

namespace fdc {
namespace {

// Removes the first `word` from `text`; true when it was there.
bool take_option_word(std::string& text, std::string_view word) {
    std::size_t p = text.find(word);
    if (p == std::string::npos) return false;
    text.erase(p, word.size());
    return true;
}

std::string unescape_quotes(std::string text) {
    if (text.find('\\') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\'')) {
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

struct SearchText {
    std::string text;
    std::string options;
};

// The search text (quoted, a variable or a number) and the option text after it.
std::optional<SearchText> search_text(Run& run, const std::string& args) {
    static const LazyPattern variable(R"(^\s*(\$\S+))");
    static const LazyPattern number(R"(^\s*([-+]?[0-9]*\.?[0-9]*[0-9]\.?)([eE]?[-+]?[0-9]*)?)");
    std::string written;
    std::size_t end = 0;
    if (const std::optional<std::string_view> quoted = leading_quoted(args)) {
        written = *quoted;
        end = static_cast<std::size_t>(quoted->data() - args.data()) + quoted->size();
    } else if (Match v = variable.match(args)) {
        written = v.group(1);
        end = v.end();
    } else if (Match n = number.match(args)) {
        written = std::string(n.group(1)) + std::string(n.group(2));
        end = n.end();
    } else {
        return std::nullopt;
    }
    return SearchText{unescape_quotes(argument_text(run, written)), args.substr(end)};
}

struct Count {
    std::string text;  // as resolved
    long long value;
};

// A count or range bound: a whole number of at least 1, else 211. `resolved`: the token's
// value when the caller has resolved it already.
std::optional<Count> count_value(Run& run, std::string_view findArgs, std::string_view token,
                                 std::optional<std::string> resolved = std::nullopt) {
    std::string text = resolved ? std::move(*resolved) : SVGetText(run, token);
    std::optional<long long> n = digits_value(text);
    if (n && *n >= 1) return Count{text, *n};
    ReturnFatal(run, kStopAlways, 211, "find " + std::string(findArgs), token, text);
    return std::nullopt;
}

// Whether a range end is a whole number (a minus sign allowed) below the start.
bool below(std::string_view end, long long start) {
    const bool negative = !end.empty() && end.front() == '-';
    const std::optional<long long> n = digits_value(negative ? end.substr(1) : end);
    return n && (negative || *n < start);
}

void range_error(Run& run, std::string_view end, std::string_view start) {
    ReturnFatal(run, kStopAlways, 198,
                "Find range error (end=" + std::string(end) + ", start=" + std::string(start) + ")\n");
}

bool stepping_reports(const Run& run) { return run.client_link.connected || run.debugger.showing_changes; }

}  // namespace

void Find(Run& run, std::string_view findArgs) {
    std::string args(findArgs);
    const bool ignore = take_option_word(args, "ignore");
    const bool backward = take_option_word(args, "backward");
    // `count_text`: the count as resolved, which a failure reports less what was found.
    auto search = [&](const std::string& word, long long count, const std::string& count_text = {}) -> bool {
        if (backward) return BackwardFind(run, word, ignore, count, 1, count_text) != 0;
        return ForwardFind(run, word, ignore, count, 1, count_text) != 0;
    };

    std::optional<SearchText> parsed = search_text(run, args);
    if (!parsed) {
        search("", 1);  // nothing to look for: a failed search
        return;
    }
    const std::string& word = parsed->text;
    const std::string& options = parsed->options;

    static const LazyPattern range(R"(\s*occurrence\s+(\S+)\s*\.\.\s*(\S+)?\s*)");
    static const LazyPattern single(R"(\s*occurrence\s+(\S+))");
    // Both forms need the word: most searches have no options at all.
    const bool counted = contains(options, "occurrence");
    if (Match m = counted ? range.match(options) : Match()) {
        const std::string a_token(m.group(1));
        if (!m.has_group(2)) {
            ReturnFatal(run, kStopAlways, 198,
                        "Find range error (no end, start=" + SVGetText(run, a_token) + ")\n");
            return;
        }
        const std::string b_token(m.group(2));
        std::optional<Count> a_count = count_value(run, findArgs, a_token);
        if (!a_count) return;
        // An end below the start is a range error before it is a bad count (1..0 included).
        const std::string b_text = SVGetText(run, b_token);
        if (below(b_text, a_count->value)) {
            range_error(run, b_text, a_count->text);
            return;
        }
        std::optional<Count> b_count = count_value(run, findArgs, b_token, b_text);
        if (!b_count) return;
        const long long a = a_count->value;
        const long long b = b_count->value;
        if (b > a && stepping_reports(run)) {
            for (long long i = a; i <= b; ++i) search(word, i == a ? a : 1);
        } else if (b > a) {
            if (search(word, a, a_count->text)) search(word, b - a, count_less(b_count->text, a));
        } else {
            search(word, a, a_count->text);
        }
        return;
    }
    if (Match m = counted ? single.match(options) : Match()) {
        const std::string token(m.group(1));
        if (token.find("all") != std::string::npos) {
            FindAll(run, word, ignore, backward);
            return;
        }
        if (std::optional<Count> n = count_value(run, findArgs, token)) search(word, n->value, n->text);
        return;
    }
    search(word, 1);
}

}  // namespace fdc
