// The `preferences` command and the readable check of command-line files.
#include "startup/preferences.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/line_text.hpp"
#include "embed/pattern.hpp"
#include "results/status.hpp"
#include "run/run.hpp"

namespace fdc {
namespace {

// Splits at "," when the text holds one, else at runs of white space; text that is only white
// space gives no words, so the caller puts the defaults back.
std::vector<std::string> preference_words(std::string_view text) {
    static const Pattern blank(R"(^\s*$)");
    static const Pattern comma(",");
    if (blank.test(text)) return {};
    if (text.find(',') != std::string_view::npos) return perl_split(comma, text);
    return perl_split_whitespace(text);
}

void unknown_word(Run& run, std::string_view word) {
    // A word cut at commas may keep the white space around it; only what trails it is dropped from
    // the message.
    std::string text = trim_right("Preference paramater unknown:\n" + std::string(word));
    record_message(ReturnSet(run, 198, text));
}

}  // namespace

void Preferences(Run& run, std::optional<std::string_view> text) {
    std::vector<std::string> words;
    if (text) words = preference_words(*text);
    // "preferences" alone turns tab expansion and fast mode off, lets conditions end the run, and
    // clears syntax-only and position reports.
    if (words.empty()) {
        run.work_file.set_expand_tabs(false);
        run.work_file.set_fast_mode(false);
        run.options.conditions_end_run = true;
        run.options.syntax_only = false;
        run.options.report_positions = false;
        return;
    }
    // Substring tests in a fixed order: "notabs" still means tabs.
    for (const std::string& word : words) {
        // Each word takes only the first branch whose name it contains, so "wctabs" takes the "wc"
        // branch and changes nothing.
        if (contains(word, "wc")) {
        } else if (contains(word, "tabs")) {
            run.work_file.set_expand_tabs(true);
        } else if (contains(word, "fastmode")) {
            run.work_file.set_fast_mode(true);
        } else if (contains(word, "noreturn")) {
            run.options.conditions_end_run = false;
        } else if (contains(word, "syntax")) {
            run.options.syntax_only = false;
        } else if (contains(word, "positiondata")) {
            run.options.report_positions = false;
        } else {
            unknown_word(run, word);
        }
    }
}

int CheckFile(Run& run, std::string_view fileName) {
    std::string name(fileName);
    // AT_EACCESS checks read access with the effective ids; an empty name fails without a call.
    if (!name.empty() && faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) == 0) return 1;
    record_message(ReturnSet(run, 194, fileName));
    Output(run, kEndForcedArgs);
}

}  // namespace fdc
