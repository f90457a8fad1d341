// The replace command: resolves the search text and the replacement, reads the options and
// hands the work to the forward, backward, all or multi-line form.
#include <algorithm>
#include <string>

#include "embed/pattern.hpp"
#include "replace/formatting.hpp"
#include "replace/replace.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "replace/replace_support.hpp"

namespace fdc {

namespace {

// An escaped quote stands for the quote itself.
std::string unescape_quotes(std::string text) {
    static const Pattern escaped(R"(\\(["']))");
    if (text.find('\\') == std::string::npos) return text;
    return escaped.replace_all(text, [](const Match& m) { return std::string(m.group(1)); });
}

// Removes the first `word` from `options`; true when it was there.
bool take_option(std::string& options, std::string_view word) {
    const std::size_t at = options.find(word);
    if (at == std::string::npos) return false;
    options.erase(at, word.size());
    return true;
}

// A search text that no form can match: empty or newlines only. An empty first line (a text
// that begins with a newline) stands at the end of a line, which only the forward multi-line
// form looks for: the backward form has no text to find first, the all form works within lines.
bool unusable(std::string_view search, bool forward_lines) {
    if (search.find_first_not_of('\n') == std::string_view::npos) return true;
    return search.front() == '\n' && !forward_lines;
}

}  // namespace

void Replace(Run& run, std::string_view replaceThis, std::string_view replaceWithThat,
             std::string_view replaceFormat, std::string_view options) {
    const std::string search = unescape_quotes(SVGetText(run, replaceThis));
    const auto search_newlines = std::count(search.begin(), search.end(), '\n');
    const std::string replacement =
        ReplaceFormat(run, search, replaceWithThat, replaceFormat, options);
    const auto replacement_newlines = std::count(replacement.begin(), replacement.end(), '\n');

    std::string rest(options);
    const bool ignore = take_option(rest, "ignore");
    const bool backward = take_option(rest, "backward");

    static const Pattern range(R"(\s*occurrence\s+([^\.]+)\s*\.\.\s*(.+)\s*)");
    static const Pattern single(R"(\s*occurrence\s+(.+)\s*$)");
    std::string occurrences = "1";
    bool all = false;
    // Both patterns need the word.
    const bool counted = rest.find("occurrence") != std::string::npos;
    if (Match m = counted ? range.match(rest) : Match()) {
        const Value a = SVGet(run, m.group(1));
        const Value b = SVGet(run, m.group(2));
        if (a.num() > b.num()) {
            ReturnFatal(run, kStopAlways, 198,
                        "Replace range error (end=" + b.str() + ", start=" + a.str() + ")\n");
            return;
        }
        occurrences = a.str() + " " + b.str();
    } else if (Match s = counted ? single.match(rest) : Match()) {
        const std::string token(s.group(1));
        if (token.find("all") != std::string::npos) {
            all = true;
            occurrences = token;
        } else {
            occurrences = SVGetText(run, token);
        }
    }

    int result = 0;
    if (unusable(search, !all && !backward)) {
        result = 0;
    } else if (all) {
        result = ReplaceAll(run, search, replacement, ignore, backward);
    } else if (search_newlines > 0 || replacement_newlines > 0) {
        result = backward ? MultipleLinesBack(run, search, replacement, occurrences, ignore,
                                              static_cast<long long>(search_newlines))
                          : MultipleLinesForward(run, search, replacement, occurrences, ignore,
                                                 static_cast<long long>(search_newlines));
    } else {
        result = backward ? ReplaceBackward(run, search, replacement, occurrences, ignore)
                          : ReplaceForward(run, search, replacement, occurrences, ignore);
    }
    if (result == 0) {
        ReturnFatal(run, kStopIfNoReturn, 131, occurrences, search);
    } else {
        clear_match_fail();
    }
}

}  // namespace fdc
