// The WorkFile class on its own: the line store, the byte table against a plain model that
// recounts everything on each step, stretches and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "run/work_file.hpp"
#include "work_file_snapshot.hpp"

namespace {

using fdc::WorkFile;
using Lines = std::vector<std::string>;
using Table = std::vector<long long>;

// The working file as plain vectors, each operation done the direct way.
struct Model {
    Lines lines;
    Table table;
    long long total = 0;
    bool fast = false;

    void load(const std::string& text) {
        lines.clear();
        table.clear();
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t nl = text.find('\n', at);
            std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
            lines.push_back(text.substr(at, end - at));
            table.push_back((table.empty() ? 0 : table.back()) + static_cast<long long>(end - at));
            at = end;
        }
        total = static_cast<long long>(lines.size());
    }
    bool shift(long long change, std::size_t first) {
        if (fast) return false;
        const auto end = static_cast<std::size_t>(std::max<long long>(total, 0));
        if (table.size() < end) table.resize(end, 0);
        for (std::size_t i = first; i < end; ++i) table[i] += change;
        total = static_cast<long long>(lines.size());
        return true;
    }
    void rebuild(std::size_t count) {
        table.assign(count, 0);
        long long sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sum += i < lines.size() ? static_cast<long long>(lines[i].size()) : 0;
            table[i] = sum;
        }
    }
    void append_counted_line() {
        const auto at = static_cast<std::size_t>(std::max<long long>(total, 0));
        lines.push_back("\n");
        if (table.size() <= at) table.resize(at + 1, 0);
        table[at] = (at > 0 ? table[at - 1] : 0) + 1;
        ++total;
    }
    long long lookup_line(long long position) const {
        const auto it = std::find_if(table.begin(), table.end(), [&](long long e) { return e >= position; });
        return it == table.end() ? total + 1 : (it - table.begin()) + 1;
    }
};

std::string text_of(const WorkFile& wf) {
    std::string out;
    wf.write([&](std::string_view chunk) { out += chunk; });
    return out;
}

std::string joined(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
}

TEST(WorkFileClass, LoadCompactsCrLfAndExpandsTabsOnlyWhereTheyAre) {
    WorkFile wf;
    wf.load("a\r\nb\rc\r\n\r\nlast");
    EXPECT_EQ(fdc::lines_of(wf), (Lines{"a\n", "b\rc\n", "\n", "last"}));
    EXPECT_EQ(fdc::table_of(wf), (Table{2, 6, 7, 11}));
    EXPECT_EQ(wf.total_lines(), 4);

    wf.set_expand_tabs(true);
    wf.load("x\ty\nplain\n");
    EXPECT_EQ(fdc::lines_of(wf), (Lines{"x       y\n", "plain\n"}));
    EXPECT_EQ(fdc::table_of(wf), (Table{10, 16}));

    wf.load("");
    EXPECT_EQ(wf.size(), 0u);
    EXPECT_EQ(wf.table_size(), 0u);
    EXPECT_FALSE(wf.table_last());
}

TEST(WorkFileClass, ANewFileHoldsOneEmptyLineAndATableOfOneZero) {
    const WorkFile wf;
    EXPECT_EQ(fdc::lines_of(wf), (Lines{""}));
    EXPECT_EQ(fdc::table_of(wf), (Table{0}));
    EXPECT_EQ(wf.total_lines(), 0);
    EXPECT_EQ(wf.cursor_line(), 1);
    EXPECT_EQ(wf.cursor_column(), 0);
    EXPECT_TRUE(wf.is_delimiter(' '));
    EXPECT_FALSE(wf.is_delimiter(','));
}

TEST(WorkFileClass, EditedLinesLiveApartAndWritingKeepsTheOrder) {
    WorkFile wf;
    wf.load("one\ntwo\nthree\nfour\n");
    wf.set_line(1, "TWO!\n");
    wf.set_line(3, "");  // a hole writes nothing
    wf.insert_lines(2, {"new\n"});
    EXPECT_EQ(fdc::lines_of(wf), (Lines{"one\n", "TWO!\n", "new\n", "three\n", ""}));
    EXPECT_EQ(text_of(wf), "one\nTWO!\nnew\nthree\n");

    // A line set from a view of another edited line.
    wf.set_line(0, wf.line(1));
    wf.set_line(1, wf.line(1).substr(0, 2));
    EXPECT_EQ(fdc::lines_of(wf), (Lines{"TWO!\n", "TW", "new\n", "three\n", ""}));

    std::size_t end = 0;
    EXPECT_EQ(wf.stretch(3, wf.size(), end), "three\n");
    EXPECT_EQ(end, 4u);
}

TEST(WorkFileClass, StretchesCoverNeighbouringLinesAndMapOffsetsBack) {
    WorkFile wf;
    wf.load("ab\ncde\nf\ngh\nij\n");
    std::size_t end = 0;
    EXPECT_EQ(wf.stretch(0, wf.size(), end), "ab\ncde\nf\ngh\nij\n");
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(wf.stretch(1, 3, end), "cde\nf\n");
    EXPECT_EQ(end, 3u);
    const struct {
        std::size_t offset, line, column;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {6, 1, 3}, {7, 2, 0}, {9, 3, 0}, {14, 4, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(wf.place_in_stretch(0, 5, c.offset), std::make_pair(c.line, c.column)) << c.offset;
    }
    EXPECT_EQ(wf.place_in_stretch(1, 3, 5), std::make_pair(std::size_t{2}, std::size_t{1}));

    wf.set_line(2, "F\n");
    EXPECT_EQ(wf.stretch(0, wf.size(), end), "ab\ncde\n");
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(wf.stretch(2, wf.size(), end), "F\n");
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(wf.stretch(3, wf.size(), end), "gh\nij\n");
}

TEST(WorkFileClass, ClearingTheLinesKeepsTheTable) {
    WorkFile wf;
    wf.load("ab\ncd\n");
    wf.clear_lines();
    EXPECT_EQ(wf.size(), 0u);
    EXPECT_EQ(fdc::table_of(wf), (Table{3, 6}));
    wf.clear_table();
    EXPECT_EQ(wf.table_size(), 0u);
    EXPECT_EQ(wf.lookup(4).line, wf.total_lines() + 1);
}

// Random edits, shifts, rebuilds and lookups against the model: the incremental table
// must always equal the one recounted from scratch, stale states included.
TEST(WorkFileClass, RandomEditSequencesMatchARecountFromScratch) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        const int initial = static_cast<int>(random() % 60);
        for (int i = 0; i < initial; ++i) text += std::string(random() % 7, 'a' + static_cast<char>(i % 26)) + "\n";
        if (random() % 2) text += "tail";
        WorkFile wf;
        Model m;
        wf.load(text);
        m.load(text);
        for (int step = 0; step < 400; ++step) {
            const std::size_t size = m.lines.size();
            const std::size_t at = random() % (size + 2);
            const std::string fresh(random() % 6, 'x');
            std::string what;
            switch (random() % 13) {
                case 0:
                case 1:
                    what = "set";
                    if (at < size) {
                        wf.set_line(at, fresh + "\n");
                        m.lines[at] = fresh + "\n";
                    }
                    break;
                case 2: {
                    what = "edit and shift";
                    if (at < size) {
                        const long long change = static_cast<long long>(fresh.size());
                        wf.set_line(at, std::string(wf.line(at)) + fresh);
                        m.lines[at] += fresh;
                        EXPECT_EQ(wf.shift(change, at), m.shift(change, at));
                    }
                    break;
                }
                case 3: {
                    what = "arbitrary shift";
                    const long long change = static_cast<long long>(random() % 21) - 10;
                    EXPECT_EQ(wf.shift(change, at), m.shift(change, at));
                    break;
                }
                case 4:
                    what = "insert";
                    wf.insert_lines(std::min(at, size), {fresh + "\n", "y\n"});
                    m.lines.insert(m.lines.begin() + static_cast<long>(std::min(at, size)), {fresh + "\n", "y\n"});
                    break;
                case 5:
                    what = "erase";
                    if (at < size) {
                        const std::size_t end = std::min(size, at + 1 + random() % 3);
                        wf.erase_lines(at, end);
                        m.lines.erase(m.lines.begin() + static_cast<long>(at), m.lines.begin() + static_cast<long>(end));
                    }
                    break;
                case 6:
                    what = "pad and push";
                    wf.pad_to(size + 1);
                    m.lines.resize(size + 1);
                    wf.push_line(fresh);
                    m.lines.push_back(fresh);
                    break;
                case 7:
                    what = "counted line";
                    wf.append_counted_line();
                    m.append_counted_line();
                    break;
                case 8: {
                    what = "rebuild";
                    const std::size_t count = random() % 2 ? std::max<std::size_t>(m.lines.size(), 1)
                                                           : static_cast<std::size_t>(std::max<long long>(m.total, 1));
                    wf.rebuild(count);
                    m.rebuild(count);
                    break;
                }
                case 9:
                    what = "line count";
                    wf.set_total_lines(static_cast<long long>(random() % (size + 3)));
                    m.total = wf.total_lines();
                    break;
                case 10:
                    what = "fast mode";
                    m.fast = !m.fast;
                    wf.set_fast_mode(m.fast);
                    break;
                case 11:
                    what = "hole";
                    if (at < size) {
                        wf.set_line(at, "");
                        m.lines[at].clear();
                    }
                    break;
                case 12:
                    what = "re-run";
                    if (random() % 4 == 0) {
                        wf.clear_lines();
                        m.lines.clear();
                        if (random() % 2) {
                            wf.clear_table();
                            m.table.clear();
                        }
                        wf.set_total_lines(0);
                        m.total = 0;
                    }
                    break;
            }
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what;
            ASSERT_EQ(fdc::lines_of(wf), m.lines) << where;
            ASSERT_EQ(fdc::table_of(wf), m.table) << where;
            ASSERT_EQ(wf.total_lines(), m.total) << where;
            ASSERT_EQ(text_of(wf), joined(m.lines)) << where;
            const long long top = m.table.empty() ? 3 : std::max<long long>(m.table.back(), 0) + 3;
            for (int probe = 0; probe < 4; ++probe) {
                const long long p = static_cast<long long>(random() % static_cast<unsigned long long>(top + 3)) - 2;
                ASSERT_EQ(wf.lookup(p).line, m.lookup_line(p)) << where << " position " << p;
            }
        }
    }
}

}  // namespace
