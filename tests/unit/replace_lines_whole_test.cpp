// Making lines whole again after a replace: only the runs from a broken element up to the
// next newline are cut again, the lines between stay as they are and unread; the lines and
// the cursor come out as cutting the whole range from its first line gives them.
#include <random>

#include "replace_fixture.hpp"
#include "work_file_snapshot.hpp"

#include "replace/replace_support.hpp"

namespace fdc {
namespace {

using Lines = std::vector<std::string>;

struct Outcome {
    Lines lines;
    long long line;
    long long column;
    bool changed;
};

// The elements from `first` to `last` cut at their newlines as one text, those of `joined`
// joined to the line after them, and the cursor placed by its offset into that text.
Outcome cut_range(Lines lines, long long line, long long column, std::size_t first, std::size_t last,
                  const std::vector<std::size_t>& joined) {
    if (lines.empty() || first >= lines.size()) return {lines, line, column, false};
    last = std::min(last, lines.size() - 1);
    const auto joins_next = [&](std::size_t i) {
        return i + 1 < lines.size() && std::binary_search(joined.begin(), joined.end(), i);
    };
    bool broken = false;
    for (std::size_t i = first; i <= last && !broken; ++i) {
        const std::string& s = lines[i];
        const std::size_t nl = s.find('\n');
        broken = !s.empty() && ((nl != std::string::npos && nl + 1 < s.size()) || joins_next(i));
    }
    if (!broken) return {lines, line, column, false};
    const auto cursor_index = static_cast<std::size_t>(std::max(line - 1, 0LL));
    long long cursor_offset = -1;
    long long offset = 0;
    Lines whole;
    std::string carry;
    std::size_t i = first;
    while (i <= last || (!carry.empty() && i < lines.size())) {
        if (i == cursor_index) cursor_offset = offset + column;
        const bool join = joins_next(i);
        const std::string& s = lines[i++];
        offset += static_cast<long long>(s.size());
        if (s.empty()) {
            if (carry.empty()) whole.emplace_back();
            continue;
        }
        carry += s;
        std::size_t start = 0;
        for (std::size_t nl; (nl = carry.find('\n', start)) != std::string::npos; start = nl + 1)
            whole.push_back(carry.substr(start, nl + 1 - start));
        carry.erase(0, start);
        if (!join && !carry.empty()) {
            whole.push_back(carry);
            carry.clear();
        }
    }
    if (!carry.empty()) whole.push_back(carry);
    const std::size_t taken = i - first;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(i));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), whole.begin(), whole.end());
    if (cursor_offset >= 0) {
        std::size_t j = 0;
        long long left = cursor_offset;
        while (j + 1 < whole.size() && left >= static_cast<long long>(whole[j].size())) {
            left -= static_cast<long long>(whole[j].size());
            ++j;
        }
        line = static_cast<long long>(first + j) + 1;
        column = left;
    } else if (cursor_index >= first + taken) {
        line += static_cast<long long>(whole.size()) - static_cast<long long>(taken);
    }
    return {lines, line, column, true};
}

class LinesWholeTest : public ReplaceFixture {};

// Files held whole and read in windows, with their own lines (the last one with or without
// its newline) and edited elements that hold newlines, lack them or are holes; every range
// and cursor place, on the cursor's line or before or after the range, past a line's end too.
TEST_F(LinesWholeTest, RecutsGiveTheLinesAndCursorOfCuttingTheWholeRange) {
    const char* const file_lines[] = {"a\n", "bc\n", "\n", "def\n"};
    const char* const edits[] = {"", "x", "x\ny", "x\n", "\n\n", "p\nq\n", "zz", "\n"};
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        const std::size_t count = 1 + random() % 10;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += file_lines[random() % std::size(file_lines)];
        if (random() % 3 == 0) text += "end";  // a last line without its newline
        if (round % 2 == 0) {
            ASSERT_TRUE(load_in_windows(run.work_file, text, 4));
        } else {
            run.work_file.load(text);
        }
        const std::size_t size = run.work_file.size();
        for (int e = static_cast<int>(random() % 5); e > 0; --e) {
            run.work_file.set_line(random() % size, edits[random() % std::size(edits)]);
        }
        if (random() % 4 == 0) run.work_file.pad_to(size + 1 + random() % 2);
        const Lines before = lines_of(run.work_file);
        const long long line = 1 + static_cast<long long>(random() % (before.size() + 2));
        const long long column = static_cast<long long>(random() % 7);
        const std::size_t first = random() % (before.size() + 1);
        const std::size_t last = first + random() % 6;
        std::vector<std::size_t> joined;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (random() % 4 == 0) joined.push_back(i);
        }
        cursor(line, column);
        const Outcome expected = cut_range(before, line, column, first, last, joined);
        const bool changed = make_lines_whole(run, first, last, joined);
        const std::string where = "round " + std::to_string(round);
        ASSERT_EQ(changed, expected.changed) << where;
        ASSERT_EQ(lines_of(run.work_file), expected.lines) << where;
        ASSERT_EQ(run.work_file.cursor_line(), expected.line) << where;
        ASSERT_EQ(run.work_file.cursor_column(), expected.column) << where;
        run.work_file.settle();
    }
}

}  // namespace
}  // namespace fdc
