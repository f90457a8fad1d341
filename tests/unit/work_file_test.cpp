// The WorkFile class on its own: the line store, the byte table against a plain model that
// recounts everything on each step, stretches and writing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "run/work_file.hpp"
#include "work_file_snapshot.hpp"

namespace {

using fdc::WorkFile;
using Lines = std::vector<std::string>;
using Table = std::vector<long long>;
using fdc::load_in_windows;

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

// The edits the random sequences make, on the class and the model alike.
void set_in_both(WorkFile& wf, Model& m, std::size_t at, const std::string& text) {
    wf.set_line(at, text);
    m.lines[at] = text;
}

void extend_and_shift(WorkFile& wf, Model& m, std::size_t at, const std::string& fresh) {
    const long long change = static_cast<long long>(fresh.size());
    wf.set_line(at, wf.line_copy(at) + fresh);
    m.lines[at] += fresh;
    EXPECT_EQ(wf.shift(change, at), m.shift(change, at));
}

void insert_in_both(WorkFile& wf, Model& m, std::size_t at, const std::string& fresh) {
    wf.insert_lines(at, {fresh + "\n", "y\n"});
    m.lines.insert(m.lines.begin() + static_cast<long>(at), {fresh + "\n", "y\n"});
}

void erase_in_both(WorkFile& wf, Model& m, std::size_t at, std::size_t end) {
    wf.erase_lines(at, end);
    m.lines.erase(m.lines.begin() + static_cast<long>(at), m.lines.begin() + static_cast<long>(end));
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
    const WorkFile::Pass pass(wf);
    wf.set_line(0, pass.line(1));
    wf.set_line(1, pass.line(1).substr(0, 2));
    EXPECT_EQ(fdc::lines_of(wf), (Lines{"TWO!\n", "TW", "new\n", "three\n", ""}));

    std::size_t end = 0;
    EXPECT_EQ(pass.stretch(3, wf.size(), end), "three\n");
    EXPECT_EQ(end, 4u);
}

// Edited lines carry their length, except lines of 16 MiB or more, whose length is read from
// their text: lengths on both sides of that bound, a line growing and shrinking across it,
// and a long line of the loaded file next to lines of the buffer.
TEST(WorkFileClass, LineLengthsHoldAcrossTheLongLineBound) {
    const std::size_t bound = (std::size_t{1} << 24) - 1;
    const std::string long_line = std::string(bound + 1, 'x') + "\n";
    WorkFile wf;
    wf.load("a\n" + long_line + "bc\nd\n");
    Model model;
    model.load("a\n" + long_line + "bc\nd\n");
    const std::size_t sizes[] = {bound - 1, bound, bound + 1, 3, 0};
    for (const std::size_t n : sizes) {
        for (const std::size_t at : {std::size_t{1}, std::size_t{2}}) {
            const std::string text = n == 0 ? std::string() : std::string(n - 1, 'y') + "\n";
            wf.set_line(at, text);
            model.lines[at] = text;
            for (std::size_t i = 0; i < model.lines.size(); ++i) {
                ASSERT_EQ(wf.length(i), model.lines[i].size()) << "line " << i << " after " << n;
                ASSERT_EQ(wf.line_copy(i), model.lines[i]) << "line " << i << " after " << n;
            }
            wf.rebuild(wf.size());
            model.rebuild(model.lines.size());
            for (std::size_t i = 0; i < model.table.size(); ++i) ASSERT_EQ(wf.table_entry(i), model.table[i]);
            ASSERT_EQ(text_of(wf), joined(model.lines));
            std::size_t end = 0;
            const WorkFile::Pass pass(wf);
            ASSERT_EQ(pass.stretch(3, wf.size(), end), "d\n");
            ASSERT_EQ(pass.stretch(at, wf.size(), end), model.lines[at]);
            ASSERT_EQ(end, at + 1);
        }
    }
}

TEST(WorkFileClass, StretchesCoverNeighbouringLinesAndMapOffsetsBack) {
    WorkFile wf;
    wf.load("ab\ncde\nf\ngh\nij\n");
    const WorkFile::Pass pass(wf);
    std::size_t end = 0;
    EXPECT_EQ(pass.stretch(0, wf.size(), end), "ab\ncde\nf\ngh\nij\n");
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(pass.stretch(1, 3, end), "cde\nf\n");
    EXPECT_EQ(end, 3u);
    const struct {
        std::size_t offset, line, column;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {6, 1, 3}, {7, 2, 0}, {9, 3, 0}, {14, 4, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(wf.place_in_stretch(0, 5, c.offset), std::make_pair(c.line, c.column)) << c.offset;
    }
    EXPECT_EQ(wf.place_in_stretch(1, 3, 5), std::make_pair(std::size_t{2}, std::size_t{1}));

    wf.set_line(2, "F\n");
    EXPECT_EQ(pass.stretch(0, wf.size(), end), "ab\ncde\n");
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(pass.stretch(2, wf.size(), end), "F\n");
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(pass.stretch(3, wf.size(), end), "gh\nij\n");
}

// Backward stretches: the lines from `begin` to `last` as one text, in whole files and files
// read in windows, unedited and edited; an unedited file held whole goes back to the floor
// when the budget allows.
TEST(WorkFileClass, BackwardStretchesAreTheLinesTheyName) {
    WorkFile small;
    small.load("ab\ncde\nf\ngh\nij\n");
    const WorkFile::Pass small_pass(small);
    std::size_t begin = 0;
    EXPECT_EQ(small_pass.stretch_back(4, 0, begin), "ab\ncde\nf\ngh\nij\n");
    EXPECT_EQ(begin, 0u);
    EXPECT_EQ(small_pass.stretch_back(3, 2, begin), "f\ngh\n");
    EXPECT_EQ(begin, 2u);
    small.set_line(2, "F\n");
    EXPECT_EQ(small_pass.stretch_back(4, 0, begin), "gh\nij\n");
    EXPECT_EQ(begin, 3u);
    EXPECT_EQ(small_pass.stretch_back(2, 0, begin), "F\n");
    EXPECT_EQ(small_pass.stretch_back(1, 0, begin), "ab\ncde\n");

    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        const std::size_t count = 300 + random() % 3000;
        for (std::size_t i = 0; i < count; ++i) text += std::string(random() % 30, 'a' + static_cast<char>(i % 26)) + "\n";
        WorkFile wf;
        if (seed % 2 == 0) {
            ASSERT_TRUE(load_in_windows(wf, text, 256 + random() % 4096)) << seed;
        } else {
            wf.load(text);
        }
        if (seed > 4) {
            for (int e = 0; e < 40; ++e) wf.set_line(random() % wf.size(), std::string(random() % 5, 'x') + "\n");
        }
        const Lines lines = fdc::lines_of(wf);
        for (int probe = 0; probe < 400; ++probe) {
            const std::size_t last = random() % lines.size();
            const std::size_t floor = random() % (last + 1);
            const std::size_t bytes = 1 + random() % 8192;
            const WorkFile::Pass pass(wf);
            const std::string_view got = pass.stretch_back(last, floor, begin, bytes);
            ASSERT_GE(begin, floor) << seed;
            ASSERT_LE(begin, last) << seed;
            std::string expected;
            for (std::size_t i = begin; i <= last; ++i) expected += lines[i];
            ASSERT_EQ(got, expected) << "seed " << seed << " last " << last << " floor " << floor;
        }
        if (seed == 1) {
            (void)WorkFile::Pass(wf).stretch_back(lines.size() - 1, 0, begin, text.size());
            EXPECT_EQ(begin, 0u);
        }
    }
}

// An unedited file takes its stretch limits from the line offsets alone; a file edited far
// away walks its lines. Both must cut the same stretches for every start, limit and budget.
TEST(WorkFileClass, StretchBudgetsCutTheSameWhetherOrNotTheFileWasEdited) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(static_cast<std::size_t>(i % 7), 'x') + "\n";
    WorkFile unedited;
    unedited.load(text);
    WorkFile edited;
    edited.load(text);
    edited.set_line(39, edited.line_copy(39));  // same text, but no longer the buffer's own
    for (std::size_t first = 0; first < 39; ++first) {
        for (std::size_t limit : {first + 1, std::min<std::size_t>(first + 2, 39), std::size_t{20}, std::size_t{39}}) {
            for (std::size_t bytes : {1, 2, 7, 8, 30, 1000}) {
                std::size_t end_a = 0, end_b = 0;
                const WorkFile::Pass pass_a(unedited);
                const WorkFile::Pass pass_b(edited);
                const std::string_view a = pass_a.stretch(first, limit, end_a, bytes);
                const std::string_view b = pass_b.stretch(first, limit, end_b, bytes);
                EXPECT_EQ(a, b) << first << " " << limit << " " << bytes;
                EXPECT_EQ(end_a, end_b) << first << " " << limit << " " << bytes;
            }
        }
    }
}

// A file read in windows answers as the same file held whole: lines, stretches cut at the
// windows, the places of offsets in them, and writing.
TEST(WorkFileWindows, AFileReadInWindowsReadsAsTheWholeFile) {
    const std::string text = "alpha\nbe\n\ngamma delta\nepsilon\nz\nlast line without newline";
    WorkFile whole;
    whole.load(text);
    for (std::size_t window : {1, 3, 8, 64}) {
        WorkFile wf;
        ASSERT_TRUE(load_in_windows(wf, text, window));
        ASSERT_EQ(fdc::lines_of(wf), fdc::lines_of(whole)) << window;
        EXPECT_EQ(fdc::table_of(wf), fdc::table_of(whole)) << window;
        EXPECT_EQ(text_of(wf), text) << window;
        // Stretches end where a window's lines end; joined up they are the file.
        std::string joined_up;
        for (std::size_t i = 0, end = 0; i < wf.size(); i = end) {
            const WorkFile::Pass pass(wf);
            const std::string_view s = pass.stretch(i, wf.size(), end);
            for (std::size_t j = i; j < end; ++j) {
                const auto at = static_cast<std::size_t>(wf.table_at(static_cast<long long>(j)) -
                                                         wf.table_at(static_cast<long long>(i)));
                EXPECT_EQ(wf.place_in_stretch(i, end, at), std::make_pair(j, std::size_t{0})) << window;
            }
            joined_up += s;
            wf.settle();
        }
        EXPECT_EQ(joined_up, text) << window;
    }
}

// The index pass finds the same line ends as a whole read, in files that run past the
// pass's pieces and batches and whose newlines fall at every place of its steps.
TEST(WorkFileWindows, TheIndexFindsEveryLineEndAsAWholeReadDoes) {
    std::string text;
    for (std::size_t n = 0; text.size() < (std::size_t{1} << 20) + 5000; ++n) {
        text.append(n % 131, static_cast<char>('a' + n % 26));
        text += '\n';
    }
    for (const std::string& file : {text, text + "no newline at the end", text.substr(0, 200)}) {
        WorkFile whole;
        whole.load(file);
        WorkFile wf;
        ASSERT_TRUE(load_in_windows(wf, file, 4096)) << file.size();
        EXPECT_EQ(fdc::table_of(wf), fdc::table_of(whole)) << file.size();
        EXPECT_EQ(wf.line_copy(wf.size() - 1), whole.line_copy(whole.size() - 1)) << file.size();
    }
}

// Files that cannot be read so: the caller reads them whole, wherever the byte is.
TEST(WorkFileWindows, CarriageReturnsAndTabsToExpandAreLeftToAWholeRead) {
    WorkFile wf;
    EXPECT_FALSE(load_in_windows(wf, "a\r\nb\n", 4));
    WorkFile tabs;
    tabs.set_expand_tabs(true);
    EXPECT_FALSE(load_in_windows(tabs, "a\tb\n", 4));
    WorkFile plain;
    plain.set_expand_tabs(true);
    EXPECT_TRUE(load_in_windows(plain, "no tab here\n", 4));
    std::string text;
    while (text.size() < 200) text += "line of text\n";
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const char byte : {'\r', '\t'}) {
            std::string changed = text;
            changed[at] = byte;
            WorkFile expanding;
            expanding.set_expand_tabs(true);
            EXPECT_FALSE(load_in_windows(expanding, changed, 64)) << at << " " << int{byte};
        }
        // A tab that is kept does not stop it.
        std::string tabbed = text;
        tabbed[at] = '\t';
        WorkFile keeping;
        keeping.set_expand_tabs(false);
        EXPECT_TRUE(load_in_windows(keeping, tabbed, 64)) << at;
    }
}

// A file cut short or rewritten after it was indexed is reported when a line is read from it,
// and when it is written out; the run never reads it as something else.
TEST(WorkFileWindows, AFileChangedUnderTheRunIsReported) {
    struct Changed {};
    const std::string text = "one\ntwo\nthree\nfour\nfive\n";
    // The last one keeps every newline in place: only the file's stamp tells.
    for (const std::string& rewritten : {std::string("one\n"), std::string("one\ntwo\nthr\nee\nfour\nfive\n"),
                                         std::string("xxxxxxxxxxxxxxxxxxxxxxxx\n"),
                                         std::string("one\ntwo\nTHREE\nfour\nfive\n")}) {
        char name[] = "/tmp/work_file_test.XXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Stamped long ago: the rewrite below falls in another tick of the file system's clock.
        const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::futimens(fd, long_ago), 0);
        WorkFile wf;
        int failures = 0;
        ASSERT_TRUE(wf.load_file(fd, text.size(), 4, 8, [&] {
            ++failures;
            throw Changed{};
        }));
        EXPECT_EQ(wf.line_copy(0), "one\n");
        EXPECT_EQ(text_of(wf), text);  // a write before the change reads ahead
        const int again = ::open(name, O_WRONLY | O_TRUNC);
        ASSERT_GE(again, 0);
        ASSERT_EQ(::write(again, rewritten.data(), rewritten.size()), static_cast<ssize_t>(rewritten.size()));
        ::close(again);
        ::unlink(name);
        wf.settle();
        EXPECT_THROW((void)wf.line_copy(3), Changed) << rewritten;
        EXPECT_THROW((void)wf.line_copy(3), Changed) << rewritten;
        EXPECT_THROW((void)text_of(wf), Changed) << rewritten;
        EXPECT_EQ(failures, 3) << rewritten;
    }
}

// A pass through a file read in windows lets go of the windows of its earlier reads, and
// only those: a view taken before the pass began (through an outer pass), or by its current
// read, stays valid while the windows let go of are read again into the same memory; when the
// pass ends it holds nothing, and a copy never holds anything.
TEST(WorkFileWindows, APassHoldsOnlyItsLastReadAndNothingOnceEnded) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(1000 + i) + "\n";
    WorkFile wf;
    ASSERT_TRUE(load_in_windows(wf, text, 16));  // a budget of two windows
    const std::size_t mark = wf.hold_mark();
    const WorkFile::Pass outer(wf);
    const std::string_view before = outer.line(3);
    for (int round = 0; round < 3; ++round) {
        const WorkFile::Pass pass(wf);
        for (std::size_t i = 0; i < wf.size(); ++i) {
            const std::string_view now = pass.line(i);
            EXPECT_EQ(now, "line " + std::to_string(1000 + i) + "\n");
            // The outer pass's window and this read's one.
            EXPECT_LE(wf.hold_mark() - mark, 2u) << i;
        }
        EXPECT_EQ(before, "line 1003\n") << round;
    }
    EXPECT_EQ(wf.hold_mark() - mark, 1u) << "the inner passes ended";
    // A pass in each turn of a loop, and copies, hold nothing once the turn is over.
    for (std::size_t i = 0; i < wf.size(); ++i) {
        EXPECT_EQ(WorkFile::Pass(wf).line(i).size(), 10u);
        EXPECT_EQ(wf.line_copy(wf.size() - 1 - i), "line " + std::to_string(1199 - i) + "\n");
        EXPECT_EQ(wf.numbered_text_length(static_cast<long long>(i) + 1), 9);
        EXPECT_EQ(wf.hold_mark() - mark, 1u) << i;
    }
    EXPECT_EQ(before, "line 1003\n");
}

// Reading through a pass while one opened after it is still open would let go of what the
// newer one handed out: it is refused.
TEST(WorkFileClass, AReadThroughAnOuterPassWhileAnInnerOneIsOpenIsRefused) {
    WorkFile wf;
    wf.load("a\nb\n");
    const WorkFile::Pass outer(wf);
    {
        const WorkFile::Pass inner(wf);
        EXPECT_EQ(inner.line(1), "b\n");
        EXPECT_THROW((void)outer.line(0), std::logic_error);
    }
    EXPECT_EQ(outer.line(0), "a\n");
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
// Odd seeds read the file in windows of a few bytes, let go of between steps.
TEST(WorkFileClass, RandomEditSequencesMatchARecountFromScratch) {
    for (unsigned seed = 1; seed <= 80; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        const int initial = static_cast<int>(random() % 60);
        for (int i = 0; i < initial; ++i) text += std::string(random() % 7, 'a' + static_cast<char>(i % 26)) + "\n";
        if (random() % 2) text += "tail";
        WorkFile wf;
        Model m;
        const bool windowed = seed % 2 == 1;
        if (windowed) {
            ASSERT_TRUE(load_in_windows(wf, text, 1 + random() % 24)) << "seed " << seed;
        } else {
            wf.load(text);
        }
        m.load(text);
        for (int step = 0; step < 400; ++step) {
            if (windowed) wf.settle();
            const std::size_t size = m.lines.size();
            const std::size_t at = random() % (size + 2);
            const std::string fresh(random() % 6, 'x');
            std::string what;
            switch (random() % 13) {
                case 0:
                case 1:
                    what = "set";
                    if (at < size) set_in_both(wf, m, at, fresh + "\n");
                    break;
                case 2:
                    what = "edit and shift";
                    if (at < size) extend_and_shift(wf, m, at, fresh);
                    break;
                case 3: {
                    what = "arbitrary shift";
                    const long long change = static_cast<long long>(random() % 21) - 10;
                    EXPECT_EQ(wf.shift(change, at), m.shift(change, at));
                    break;
                }
                case 4:
                    what = "insert";
                    insert_in_both(wf, m, std::min(at, size), fresh);
                    break;
                case 5:
                    what = "erase";
                    if (at < size) erase_in_both(wf, m, at, std::min(size, at + 1 + random() % 3));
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
            ASSERT_NO_THROW(wf.check_invariants()) << where;
            ASSERT_EQ(fdc::lines_of(wf), m.lines) << where;
            ASSERT_EQ(fdc::table_of(wf), m.table) << where;
            ASSERT_EQ(wf.total_lines(), m.total) << where;
            ASSERT_EQ(text_of(wf), joined(m.lines)) << where;
            const long long top = m.table.empty() ? 3 : std::max<long long>(m.table.back(), 0) + 3;
            for (int probe = 0; probe < 4; ++probe) {
                const long long p = static_cast<long long>(random() % static_cast<unsigned long long>(top + 3)) - 2;
                ASSERT_EQ(wf.lookup(p).line, m.lookup_line(p)) << where << " position " << p;
            }
            ASSERT_NO_THROW(wf.check_invariants()) << where << " after the lookups";
        }
    }
}

// Edits spread over several chunks of the line store, with the table read in an order that
// jumps between chunks: a line changed in an earlier chunk must show in every later read,
// and a shift that breaks the table's order must be seen where a piece's cap holds elements.
TEST(WorkFileClass, EditsAcrossChunksMatchARecountInEveryRead) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        // The last seeds hold enough chunks for many groups of chunk starts.
        const int lines = seed <= 4 ? 2600 : 70000;
        for (int i = 0; i < lines; ++i) text += std::string(random() % 9, 'a') + "\n";
        WorkFile wf;
        Model m;
        wf.load(text);
        m.load(text);
        for (int step = 0; step < 300; ++step) {
            const std::size_t size = m.lines.size();
            const std::size_t at = random() % size;
            const std::string fresh(random() % 12, 'x');
            std::string what;
            switch (random() % 7) {
                case 0:
                case 1:
                    what = "set";
                    set_in_both(wf, m, at, fresh + "\n");
                    break;
                case 2:
                    what = "edit and shift";
                    extend_and_shift(wf, m, at, fresh);
                    break;
                case 3: {
                    what = "shift down";
                    const long long change = -static_cast<long long>(random() % 40);
                    EXPECT_EQ(wf.shift(change, at), m.shift(change, at));
                    break;
                }
                case 4:
                    what = "insert";
                    insert_in_both(wf, m, at, fresh);
                    break;
                case 5:
                    what = "erase";
                    erase_in_both(wf, m, at, std::min(size, at + 1 + random() % 3));
                    break;
                case 6:
                    what = "rebuild";
                    if (random() % 4 == 0) {
                        wf.rebuild(m.lines.size());
                        m.rebuild(m.lines.size());
                    }
                    break;
            }
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what;
            ASSERT_NO_THROW(wf.check_invariants()) << where;
            ASSERT_EQ(wf.table_size(), m.table.size()) << where;
            for (int probe = 0; probe < 8; ++probe) {
                const std::size_t i = random() % m.table.size();
                ASSERT_EQ(wf.table_entry(i), m.table[i]) << where << " element " << i;
                const long long p = m.table[i] - static_cast<long long>(random() % 3);
                ASSERT_EQ(wf.lookup(p).line, m.lookup_line(p)) << where << " position " << p;
            }
            if (step % 50 == 49) {
                ASSERT_EQ(fdc::table_of(wf), m.table) << where;
            }
        }
        ASSERT_EQ(fdc::lines_of(wf), m.lines) << "seed " << seed;
        ASSERT_EQ(fdc::table_of(wf), m.table) << "seed " << seed;
    }
}

// Large blocks of lines inserted and removed, across many chunks of the line store and
// whole chunks at once, with long runs of edits between rebuilds and table elements kept
// stale across them: the table must still equal the model's.
TEST(WorkFileClass, BlockEditsOnLargeFilesMatchARecountFromScratch) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed * 7919);
        std::string text;
        const int initial = 2000 + static_cast<int>(random() % 4000);
        for (int i = 0; i < initial; ++i) text += std::string(random() % 5, 'a' + static_cast<char>(i % 26)) + "\n";
        WorkFile wf;
        Model m;
        const bool windowed = seed % 2 == 1;
        if (windowed) {
            ASSERT_TRUE(load_in_windows(wf, text, 64 + random() % 512)) << "seed " << seed;
        } else {
            wf.load(text);
        }
        m.load(text);
        // Some runs rebuild rarely, so that many edits pile up on a stale table.
        const unsigned rebuild_odds = seed % 3 == 0 ? 40 : 6;
        for (int step = 0; step < 150; ++step) {
            if (windowed) wf.settle();
            const std::size_t size = m.lines.size();
            const std::size_t at = random() % (size + 2);
            const std::size_t block = 1 + random() % (random() % 4 == 0 ? 2500 : 40);
            std::string what;
            switch (random() % 8) {
                case 0: {
                    what = "block insert";
                    Lines fresh;
                    for (std::size_t i = 0; i < block; ++i) fresh.push_back(std::string(random() % 4, 'n') + "\n");
                    const std::size_t where = random() % 5 == 0 ? size : std::min(at, size);
                    wf.insert_lines(where, fresh);
                    m.lines.insert(m.lines.begin() + static_cast<long>(where), fresh.begin(), fresh.end());
                    break;
                }
                case 1:
                case 2: {
                    what = "block erase";
                    const std::size_t end = std::min(size, at + block);
                    wf.erase_lines(at, end);
                    if (at < end) m.lines.erase(m.lines.begin() + static_cast<long>(at), m.lines.begin() + static_cast<long>(end));
                    break;
                }
                case 3:
                    what = "set";
                    if (at < size) {
                        const std::string fresh(random() % 9, 's');
                        wf.set_line(at, fresh + "\n");
                        m.lines[at] = fresh + "\n";
                    }
                    break;
                case 4: {
                    what = "shift";
                    const long long change = static_cast<long long>(random() % 21) - 10;
                    EXPECT_EQ(wf.shift(change, at), m.shift(change, at));
                    break;
                }
                case 5:
                    what = "counted line or line count";
                    if (random() % 2) {
                        wf.append_counted_line();
                        m.append_counted_line();
                    } else {
                        wf.set_total_lines(static_cast<long long>(random() % (size + 3)));
                        m.total = wf.total_lines();
                    }
                    break;
                case 6:
                    what = "pad";
                    wf.pad_to(size + random() % 3);
                    m.lines.resize(std::max(size, wf.size()));
                    break;
                case 7:
                    what = "fast mode";
                    m.fast = !m.fast;
                    wf.set_fast_mode(m.fast);
                    break;
            }
            if (random() % rebuild_odds == 0) {
                what += " and rebuild";
                const std::size_t count = random() % 2 ? std::max<std::size_t>(m.lines.size(), 1)
                                                       : static_cast<std::size_t>(std::max<long long>(m.total, 1));
                wf.rebuild(count);
                m.rebuild(count);
            }
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what;
            ASSERT_NO_THROW(wf.check_invariants()) << where;
            ASSERT_EQ(wf.size(), m.lines.size()) << where;
            ASSERT_EQ(fdc::table_of(wf), m.table) << where;
            ASSERT_EQ(wf.total_lines(), m.total) << where;
            for (int probe = 0; probe < 8; ++probe) {
                const std::size_t i = random() % (size + 1);
                if (i < m.lines.size()) {
                    ASSERT_EQ(wf.line_copy(i), m.lines[i]) << where << " line " << i;
                }
                const long long top = m.table.empty() ? 3 : std::max<long long>(m.table.back(), 0) + 3;
                const long long p = static_cast<long long>(random() % static_cast<unsigned long long>(top + 3)) - 2;
                ASSERT_EQ(wf.lookup(p).line, m.lookup_line(p)) << where << " position " << p;
            }
            if (step % 10 == 0) {
                ASSERT_EQ(fdc::lines_of(wf), m.lines) << where;
                ASSERT_EQ(text_of(wf), joined(m.lines)) << where;
            }
        }
        wf.clear_lines();
        ASSERT_NO_THROW(wf.check_invariants()) << "seed " << seed << " cleared";
        ASSERT_EQ(fdc::table_of(wf), m.table) << "seed " << seed << " cleared";
    }
}

// Pending shifts are kept by blocks of elements, and the table's base is made only when an
// element needs a value of its own: shifts and drops on both sides of block edges, a table
// grown far past its first blocks with shifts already pending, more edits than the table
// keeps apart before a rebuild, and explicit elements made on a table still all pieces,
// each step checked against the model.
TEST(WorkFileClass, ShiftsAndDropsAcrossBlockEdgesMatchARecount) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += std::string(static_cast<std::size_t>(i % 5), 'w') + "\n";
    struct Step {
        const char* what;
        std::function<void(WorkFile&, Model&)> run;
    };
    auto shift = [](long long change, std::size_t first) {
        return [=](WorkFile& wf, Model& m) { EXPECT_EQ(wf.shift(change, first), m.shift(change, first)); };
    };
    auto set = [](std::size_t at, const std::string& line) {
        return [=](WorkFile& wf, Model& m) {
            wf.set_line(at, line);
            m.lines[at] = line;
        };
    };
    auto erase = [](std::size_t first, std::size_t end) {
        return [=](WorkFile& wf, Model& m) {
            wf.erase_lines(first, end);
            m.lines.erase(m.lines.begin() + static_cast<long>(first), m.lines.begin() + static_cast<long>(end));
        };
    };
    auto rebuild = [](WorkFile& wf, Model& m) {
        const std::size_t count = std::max<std::size_t>(m.lines.size(), 1);
        wf.rebuild(count);
        m.rebuild(count);
    };
    auto total = [](long long n) {
        return [=](WorkFile& wf, Model& m) {
            wf.set_total_lines(n);
            m.total = n;
        };
    };
    auto counted = [](WorkFile& wf, Model& m) {
        wf.append_counted_line();
        m.append_counted_line();
    };
    const std::vector<std::vector<Step>> scenarios = {
        {{"shifts at the edges", shift(3, 255)},
         {"", shift(-2, 256)},
         {"", shift(5, 257)},
         {"", shift(1, 511)},
         {"", shift(-1, 512)},
         {"", shift(4, 0)},
         {"", shift(-4, 255)},
         {"edit on an edge", set(256, "longer line\n")},
         {"erase over an edge", erase(250, 262)},
         {"drop across blocks", rebuild},
         {"", shift(2, 300)},
         {"erase the rest", erase(1, 588)},
         {"", rebuild}},
        {{"shift on a small table", shift(1, 5)},
         {"grow past the first blocks", total(5000)},
         {"", shift(7, 100)},
         {"", total(5000)},
         {"", shift(-3, 4095)},
         {"", total(5000)},
         {"", shift(2, 4096)},
         {"grow again", total(9000)},
         {"", shift(1, 8191)},
         {"", set(10, "x\n")},
         {"drop from the middle", rebuild},
         {"", total(700)},
         {"", shift(6, 650)}},
        {{"more edits than the table keeps apart", [](WorkFile& wf, Model& m) {
              for (std::size_t i = 0; i < 5000; ++i) {
                  const std::size_t at = 599 - i * 37 % 590;
                  const std::string line(i % 4, 'e');
                  wf.set_line(at, line + "\n");
                  m.lines[at] = line + "\n";
                  EXPECT_EQ(wf.shift(static_cast<long long>(i % 3), at), m.shift(static_cast<long long>(i % 3), at));
              }
          }},
         {"", shift(-1, 300)},
         {"", rebuild}},
        {{"counted line on an unedited file", counted}, {"", shift(2, 599)}, {"", counted}, {"", rebuild}},
        {{"erase on an unedited file", erase(256, 257)}, {"", shift(1, 255)}, {"", rebuild}, {"", erase(0, 1)}},
    };
    for (std::size_t k = 0; k < scenarios.size(); ++k) {
        WorkFile wf;
        Model m;
        wf.load(text);
        m.load(text);
        std::string what;
        for (std::size_t i = 0; i < scenarios[k].size(); ++i) {
            const Step& step = scenarios[k][i];
            if (*step.what) what = step.what;
            step.run(wf, m);
            const std::string where = "scenario " + std::to_string(k) + " step " + std::to_string(i) + " " + what;
            ASSERT_NO_THROW(wf.check_invariants()) << where;
            ASSERT_EQ(fdc::table_of(wf), m.table) << where;
            ASSERT_EQ(fdc::lines_of(wf), m.lines) << where;
            const long long top = m.table.empty() ? 3 : std::max<long long>(m.table.back(), 0) + 3;
            for (long long p = -1; p <= top; p += 1 + top / 97) {
                ASSERT_EQ(wf.lookup(p).line, m.lookup_line(p)) << where << " position " << p;
            }
        }
    }
}

}  // namespace

// The index keeps a count per granule and finds the ends inside one by a scan of its bytes:
// ends at granule edges, granules without an end, a last line without its newline, and
// offsets past 4 GiB (the bytes made up by the reader).
TEST(LineEndsTable, EndsFoundAgainFromTheBytesOfTheirGranule) {
    constexpr std::uint64_t G4 = std::uint64_t{1} << 32;
    struct File {
        std::vector<std::uint64_t> ends;
        std::uint64_t size;
        std::size_t granule;
        mutable std::vector<char> bytes = std::vector<char>(granule);
    };
    const auto reader = [](const void* context, std::uint64_t offset) -> const char* {
        const File& f = *static_cast<const File*>(context);
        for (std::size_t i = 0; i < f.granule; ++i) {
            const std::uint64_t at = offset + i;
            const bool newline = std::binary_search(f.ends.begin(), f.ends.end(), at + 1) && at + 1 != f.size;
            f.bytes[i] = newline ? '\n' : 'x';
        }
        return f.bytes.data();
    };
    const File files[] = {
        {{1, 16, 17, 32, 33, 34, 90, 91}, 91, 16},  // the last line without its newline
        {{10, G4 - 1, G4, G4 + 5, 3 * G4 + 7, 3 * G4 + 8}, 3 * G4 + 8, 4096},
        {{5}, 5, 16},
    };
    for (const File& f : files) {
        fdc::LineEnds table;
        table.clear(f.granule);
        table.set_reader(reader);
        table.bound_to(&f);
        for (std::uint64_t e : f.ends) table.push(e);
        ASSERT_EQ(table.size(), f.ends.size());
        ASSERT_EQ(table.bytes(), f.size);
        // Backward too: the granules kept are not the ones asked for next.
        for (std::size_t i = f.ends.size(); i-- > 0;) {
            EXPECT_EQ(table.end(i), f.ends[i]) << i;
            EXPECT_EQ(table.start(i), i == 0 ? 0 : f.ends[i - 1]) << i;
        }
        std::vector<std::uint64_t> offsets = {0, f.size - 1, f.size, f.size + 3};
        for (std::uint64_t e : f.ends) offsets.insert(offsets.end(), {e - 1, e, e + 1});
        for (std::uint64_t offset : offsets) {
            const auto expected = static_cast<std::size_t>(
                std::upper_bound(f.ends.begin(), f.ends.end(), offset) - f.ends.begin());
            EXPECT_EQ(table.first_ending_after(0, table.size(), offset), expected) << offset;
        }
        EXPECT_EQ(table.first_ending_after(1, 1, 0), 1u);
    }
}
