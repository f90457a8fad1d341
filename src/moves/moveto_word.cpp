// Word moves: forwards counting words that a delimiter follows on their line, backwards
// counting every word before the cursor.
#include <bitset>
#include <string>

#include "embed/value.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"
#include "moves/moveto.hpp"
#include "moves/moveto_args.hpp"
#include "moves/load.hpp"

namespace fdc {
namespace {

std::string_view line_text(const WorkFile::Pass& pass, long long line) {
    return pass.numbered(line).value_or(std::string_view());
}

// Counts pieces (delimiters, a word, at least one delimiter) of `text` from `from` on;
// returns the end of the piece that brings `remaining` to 0, or npos when the text runs out.
std::size_t forward_pieces(const std::bitset<256>& delim, std::string_view text,
                           std::size_t from, long long& remaining) {
    auto is_delim = [&](std::size_t i) { return delim.test(static_cast<unsigned char>(text[i])); };
    std::size_t i = from;
    while (remaining > 0) {
        while (i < text.size() && is_delim(i)) ++i;
        if (i == text.size()) break;
        while (i < text.size() && !is_delim(i)) ++i;
        if (i == text.size()) break;  // a word without a delimiter after it never counts
        while (i < text.size() && is_delim(i)) ++i;
        if (--remaining == 0) return i;
    }
    return std::string_view::npos;
}

// The starts of the words of `text`, a word at its very end included.
std::vector<std::size_t> word_starts(const std::bitset<256>& delim, std::string_view text) {
    std::vector<std::size_t> starts;
    auto is_delim = [&](std::size_t i) { return delim.test(static_cast<unsigned char>(text[i])); };
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_delim(i)) ++i;
        if (i == text.size()) break;
        starts.push_back(i);
        while (i < text.size() && !is_delim(i)) ++i;
    }
    return starts;
}

// `saved`: where a failed move puts the cursor back, the cursor before an absolute move's reset.
std::optional<long long> word_forward(Run& run, std::string_view argument, long long count,
                                      bool distance_wanted, CursorPlace saved) {
    const long long saved_line = saved.line;
    const long long saved_column = saved.column;
    const auto& delim = run.work_file.delimiter_bytes();
    const long long start_column = run.work_file.cursor_column();
    long long remaining = count;
    long long line = run.work_file.cursor_line();
    std::size_t from = static_cast<std::size_t>(std::max<long long>(run.work_file.cursor_column(), 0));
    const WorkFile::Pass pass(run.work_file);
    while (remaining > 0) {
        std::string_view text = line_text(pass, line);
        const std::size_t end = from < text.size() ? forward_pieces(delim, text, from, remaining)
                                                   : std::string_view::npos;
        if (end != std::string_view::npos) {
            run.work_file.set_cursor_line(line);
            run.work_file.set_cursor_column(static_cast<long long>(end) - 1);
            break;
        }
        ++line;
        from = 0;
        if (line > run.work_file.total_lines()) {
            run.work_file.set_cursor_line(saved_line);
            run.work_file.set_cursor_column(saved_column);
            ReturnFatal(run, kStopIfNoReturn, 196, "moveto word " + std::string(argument));
            return std::nullopt;
        }
    }
    if (distance_wanted) return run.work_file.cursor_column() - start_column;
    report_column(run, run.work_file.cursor_column());
    return std::nullopt;
}

void word_backward(Run& run, long long count) {
    const auto& delim = run.work_file.delimiter_bytes();
    long long total = 0;
    long long line = run.work_file.cursor_line();
    const WorkFile::Pass pass(run.work_file);
    std::string_view text = line_text(pass, line);
    const auto column = static_cast<std::size_t>(std::max<long long>(run.work_file.cursor_column(), 0));
    text = text.substr(0, std::min(column, text.size()));
    for (;;) {
        const std::vector<std::size_t> starts = word_starts(delim, text);
        total += static_cast<long long>(starts.size());
        if (!starts.empty() && total >= count) {
            run.work_file.set_cursor_line(line);
            run.work_file.set_cursor_column(static_cast<long long>(starts[static_cast<std::size_t>(total - count)]));
            report_column(run, run.work_file.cursor_column());
            return;
        }
        if (--line < 1) break;
        text = line_text(pass, line);
    }
    ReturnFatal(run, kStopForced, 200);
}

}  // namespace

std::optional<long long> movetoWord(Run& run, std::string_view argument, bool distance_wanted) {
    MoveArgument a = parse_move_argument(run, argument);
    if (!a.matched) {
        a.number = 1;
        a.integral = true;
    }
    if (!a.integral) {
        ReturnFatal(run, kStopIfNoReturn, 129,
                    "moveto word " + std::string(argument) + not_integer_lines("Word", a.count));
        return std::nullopt;
    }
    const long long count = whole(a.number);
    const CursorPlace before{run.work_file.cursor_line(), run.work_file.cursor_column()};
    if (a.direction.empty()) {
        run.work_file.set_cursor_line(1);
        run.work_file.set_cursor_column(0);
        SVSet(run, "Current_Position", Value::integer(1));
        a.direction = "+";
    }
    if (a.direction == "+") return word_forward(run, argument, count, distance_wanted, before);

    // A backward move has nowhere to go from the first byte, nor by less than one word.
    if (SVGet(run, "Current_Position").num() == 1 || count < 1) {
        ReturnFatal(run, kStopIfNoReturn, 129, "moveto word " + std::string(argument));
        return std::nullopt;
    }
    word_backward(run, count);
    return std::nullopt;
}

}  // namespace fdc
