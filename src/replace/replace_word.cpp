// The word form of replace: the next word after the cursor, or the previous one.
#include <string>

#include "replace/formatting.hpp"
#include "replace/replace.hpp"
#include "replace/replace_support.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "moves/load.hpp"

namespace fdc {

namespace {

// Byte range of a word in the text given to the finders: start is its first byte and end is one
// past its last. The finders leave it as it was when they return false.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The first word of `text`, if any.
bool first_word(const WorkFile& wf, std::string_view text, Span& word) {
    // Skips the leading delimiters. A text of only delimiters has no word. If the space is a
    // delimiter, "  ab c" gives start 2 and end 4.
    std::size_t i = 0;
    while (i < text.size() && wf.is_delimiter(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return false;
    word.start = i;
    while (i < text.size() && !wf.is_delimiter(static_cast<unsigned char>(text[i]))) ++i;
    word.end = i;
    return true;
}

// The last word of `text`: the last run of word characters followed only by delimiters.
bool last_word(const WorkFile& wf, std::string_view text, Span& word) {
    // Walks back from the end in the same way. If the space is a delimiter, "ab c  " gives start 3
    // and end 4.
    std::size_t i = text.size();
    while (i > 0 && wf.is_delimiter(static_cast<unsigned char>(text[i - 1]))) --i;
    if (i == 0) return false;
    word.end = i;
    while (i > 0 && !wf.is_delimiter(static_cast<unsigned char>(text[i - 1]))) --i;
    word.start = i;
    return true;
}

std::string line_text(const WorkFile& file, long long line) {
    // Line numbers count from 1 and array indices from 0.
    return file.line_copy(static_cast<std::size_t>(line - 1));
}

// Reports 131 through ReturnFatal and gives 0 as the replace's result, so callers can return its
// value directly.
int no_word(Run& run, const std::string& replacement) {
    ReturnFatal(run, kStopIfNoReturn, 131, "1", replacement);
    return 0;
}

// Stores the edited line, keeps the byte table and makes the line whole when the
// replacement brought new lines into it.
void finish(Run& run, long long line, std::string text, long long change) {
    // The line is stored before RecomputePosition gets the length change. make_lines_whole then
    // cuts the single element, because the replacement may hold newlines.
    run.work_file.set_line(static_cast<std::size_t>(line - 1), text);
    RecomputePosition(run, change);
    const auto index = static_cast<std::size_t>(line - 1);
    make_lines_whole(run, index, index);
    clear_match_fail();
}

}  // namespace

int ReplaceWord(Run& run, std::string_view replaceWord, std::string_view replaceFormat,
                std::string_view option) {
    // The replacement is formatted once, before the search. Its length sets the cursor and the
    // reports, and no_word shows it when no word is found.
    const std::string replacement = ReplaceFormat(run, "word", replaceWord, replaceFormat, option);
    const auto inserted = static_cast<long long>(replacement.size());
    Span word;

    if (option != "backward") {
        long long line = run.work_file.cursor_line();
        std::string prefix;
        std::string taken;
        // A cursor line outside the array leaves prefix and taken empty, so the search starts on
        // the next line.
        if (line_in_array(run.work_file, line)) {
            const std::string text = line_text(run.work_file, line);
            // The cursor column is clamped to 0 up to the line length. Only the bytes from the
            // cursor on are searched; prefix keeps the bytes before it.
            const auto col = std::min<std::size_t>(
                static_cast<std::size_t>(std::max(run.work_file.cursor_column(), 0LL)), text.size());
            prefix = text.substr(0, col);
            taken = text.substr(col);
        }
        if (!first_word(run.work_file, taken, word)) {
            // Later lines are searched whole. Passing the last line (size()) ends the search
            // through no_word.
            prefix.clear();
            const auto total = static_cast<long long>(run.work_file.size());
            do {
                if (++line > total) return no_word(run, replacement);
                taken = line_text(run.work_file, line);
            } while (!first_word(run.work_file, taken, word));
        }
        const auto word_len = static_cast<long long>(word.end - word.start);
        // Example, with the space as a delimiter: prefix "ab" and taken " cd e" give word 1..3 and
        // first_col 3. With replacement "xyz" the cursor goes to 6, just past it.
        const long long first_col = static_cast<long long>(prefix.size() + word.start);
        run.work_file.set_cursor_line(line);
        run.work_file.set_cursor_column(first_col + inserted);
        std::string text = prefix + taken.substr(0, word.start) + replacement + taken.substr(word.end);
        report_positions(run, run.work_file.cursor_column(), first_col, inserted - word_len);
        finish(run, line, std::move(text), inserted - word_len);
        return 1;
    }

    long long line = run.work_file.cursor_line();
    std::string taken;
    std::string aside;
    if (line_in_array(run.work_file, line)) {
        const std::string text = line_text(run.work_file, line);
        const auto col = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(run.work_file.cursor_column(), 0LL)), text.size());
        // Going backward, taken is the text before the cursor and is searched from its end. aside
        // is appended back unchanged.
        taken = text.substr(0, col);
        aside = text.substr(col);
    }
    while (!last_word(run.work_file, taken, word)) {
        aside.clear();
        line = std::min<long long>(line - 1, static_cast<long long>(run.work_file.size()));
        if (line < 1) return no_word(run, replacement);
        taken = line_text(run.work_file, line);
    }
    const auto word_len = static_cast<long long>(word.end - word.start);
    run.work_file.set_cursor_line(line);
    // Going backward, the cursor stays at the start of the replacement; going forward, it lands
    // after it.
    run.work_file.set_cursor_column(static_cast<long long>(word.start));
    std::string text = taken.substr(0, word.start) + replacement + taken.substr(word.end) + aside;
    const long long column = run.work_file.cursor_column();
    // The reported span ends at the replacement's last byte, and the length change is inserted
    // minus word_len.
    report_positions(run, column, column + inserted - 1, inserted - word_len);
    finish(run, line, std::move(text), inserted - word_len);
    return 1;
}

}  // namespace fdc
