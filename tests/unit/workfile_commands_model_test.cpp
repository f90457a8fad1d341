// Random programs of moves, finds, replaces, deletes and writes on small decks, each command
// run on the working file and on a plain model of the lines; after every command the lines,
// the line count, the cursor and the four position values must agree, and a find's match
// must name the bytes it found in the file as it then is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "edit/delete.hpp"
#include "edit/write.hpp"
#include "moves/moveto.hpp"
#include "replace/replace.hpp"
#include "run_fixture.hpp"
#include "search/find.hpp"
#include "work_file_snapshot.hpp"

namespace fdc {
namespace {

using Lines = std::vector<std::string>;

// Word delimiters for the model's word moves: space, tab, newline, carriage return and form feed.
bool is_delim(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\x0c'; }
bool ends_nl(const std::string& s) { return !s.empty() && s.back() == '\n'; }
// Sizes come back as long long so they can be mixed with the signed positions, columns and counts
// used throughout the model.
long long size_of(const std::string& s) { return static_cast<long long>(s.size()); }

// Splits text at each '\n', dropping the newlines, then drops trailing empty pieces. For example
// "x\n\ny" gives {"x", "", "y"}, "cd\n" gives {"cd"}, "\nd" gives {"", "d"}, and "" gives no
// pieces at all.
std::vector<std::string> split_pieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        pieces.push_back(text.substr(start, nl - start));
    pieces.push_back(text.substr(start));
    while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    return pieces;
}

// The working file as the commands should leave it: its lines (every one counted), the
// cursor, and the match variables. Positions are recounted from the lines on each read.
struct Model {
    // Each entry keeps its own trailing '\n'; only the last line may lack one.
    Lines lines;
    // line is 1-based and may be total() + 1, the place past the last line. column is a 0-based
    // byte offset within that line.
    long long line = 1, column = 0;
    // 1-based byte positions in the whole text. match_end is match_start plus the needle's length,
    // so it is one past the last matched byte.
    long long match_start = 0, match_end = 0;

    long long total() const { return static_cast<long long>(lines.size()); }
    // The length counts the line's newline. A line number outside 1..total(), including the place
    // past the end, has length 0.
    long long length(long long n) const { return n >= 1 && n <= total() ? size_of(lines[n - 1]) : 0; }
    // Element n-1 of the byte table: the bytes of lines 1 to n.
    long long bytes_to(long long n) const {
        long long sum = 0;
        // n is clipped to total(), so bytes_to(0) is 0 and any n past the end gives the whole
        // size.
        for (long long i = 0; i < std::min(n, total()); ++i) sum += size_of(lines[i]);
        return sum;
    }
    // With 1-based positions, the total byte count is also the position of the last byte.
    long long file_end() const { return bytes_to(total()); }
    long long line_start() const {
        if (line <= 1) return 1;
        if (total() > 1) return bytes_to(line - 1) + (line - 1 == total() ? 0 : 1);
        // A single line with the cursor past it gives that line's byte count.
        return bytes_to(1);
    }
    std::string text() const {
        std::string all;
        for (const std::string& l : lines) all += l;
        return all;
    }
    void lookup(long long p) {
        long long before = 0;
        for (long long n = 1; n <= total(); ++n) {
            const long long end = before + length(n);
            if (end >= p) {
                line = n;
                column = n == 1 ? std::max(p - 1, 0LL) : p - (before + 1);
                return;
            }
            before = end;
        }
        line = total() + 1;
        column = p - before - 1;
    }
    std::string& cursor_text() {
        // Touching the cursor line grows lines with empty entries when the cursor is past the end.
        // The returned reference is into lines, so a later resize or insert invalidates it.
        if (static_cast<std::size_t>(line) > lines.size()) lines.resize(static_cast<std::size_t>(line));
        return lines[static_cast<std::size_t>(line - 1)];
    }

    // write "data" from a to b (overwrite mode, the default delimiters)
    void range_write(const std::string& data, long long a, long long b) {
        lookup(a);
        const auto width = static_cast<std::size_t>(b - a);
        std::string put = data.substr(0, width);
        put.resize(width, ' ');
        std::string& l = cursor_text();
        const std::size_t c = std::min(static_cast<std::size_t>(column), l.size());
        std::string rest = l.substr(c);
        rest.replace(0, width, put);
        l = l.substr(0, c) + rest;
        column += static_cast<long long>(width);
        if (!ends_nl(l) && line < total()) l.push_back('\n');
    }
    // write "data" at the cursor (overwrite mode)
    void write(const std::string& data) {
        // This works on a copy and stores it through cursor_text() at the end.
        std::string l = cursor_text();
        const long long n = size_of(data);
        const long long old = size_of(l);
        // When the data runs past the line, the newline is dropped and spaces pad the text so the
        // write replaces all of rest.
        if (column + n > old) {
            if (ends_nl(l)) l.pop_back();
            l.append(static_cast<std::size_t>(n - (old - column)), ' ');
        }
        const std::size_t c = std::min(static_cast<std::size_t>(column), l.size());
        std::string rest = l.substr(c);
        rest.replace(0, data.size(), data);
        l = l.substr(0, c) + rest;
        // A newline is always appended, even on the last line. For example "ab\n" at column 1 with
        // "XY" becomes "aXY" and then "aXY\n", with the column ending at 3.
        if (!ends_nl(l)) l.push_back('\n');
        cursor_text() = l;
        column += n;
    }
    // Splits the cursor line at the column, which is held within the text before any newline. The
    // left part gets a newline, and the right part becomes a new following line unless it is
    // empty. "ab\n" at column 1 becomes "a\n" and "b\n", with the cursor at the next line, column
    // 0.
    void write_newline() {
        std::string l = cursor_text();
        const bool nl = ends_nl(l);
        const std::size_t text_length = l.size() - (nl ? 1 : 0);
        const std::size_t at = std::min(static_cast<std::size_t>(column), text_length);
        const std::string after = l.substr(at);
        cursor_text() = l.substr(0, at) + "\n";
        // At column end on a line with a newline, after is "\n", so an empty line is still
        // inserted. Without a newline, nothing is inserted.
        if (!after.empty()) lines.insert(lines.begin() + line, after);
        ++line;
        column = 0;
    }
    void line_past_end(long long target) {
        if (target - 1 > total()) {
            if (total() >= 1 && !ends_nl(lines.back())) lines.back().push_back('\n');
            while (total() < target - 1) lines.push_back("\n");
        }
        column = 0;
        line = total() + 1;
    }
    void moveto_line(long long count, char sign) {
        if (sign == '-') {
            // There is no lower bound here. The test only draws counts up to line - 1 for this
            // form.
            line -= count;
            if (column > length(line)) column = length(line);
            return;
        }
        // An absolute move resets the cursor first, so the column is 0 wherever the target lands.
        if (sign == 0) {
            line = 1;
            column = 0;
        }
        const long long target = sign == 0 ? count : line + count;
        if (target > total()) return line_past_end(target);
        line = target;
        // A relative forward move keeps its column unless that column is at or past the target
        // line's length. In that case it goes to the line's last byte, or 0 on an empty line.
        if (sign != 0 && column >= length(target)) column = std::max(length(target) - 1, 0LL);
    }
    // Returns false for a failed move (the cursor stays).
    bool moveto_column(long long n, char sign) {
        if (sign == '-') {
            // A backward move past column 0 fails and leaves the cursor unchanged.
            if (column - n < 0) return false;
            column -= n;
            return true;
        }
        const long long start = sign == 0 ? 0 : column;
        // When n exceeds the line's length, the text is padded with spaces to start + n bytes, and
        // any newline is put back after the padding. On the past-end line, cursor_text() first
        // creates an empty line.
        if (n > length(line)) {
            std::string& l = cursor_text();
            const bool nl = ends_nl(l);
            if (nl) l.pop_back();
            l.append(static_cast<std::size_t>(start + n - size_of(l)), ' ');
            if (nl) l.push_back('\n');
        }
        column = start + n;
        return true;
    }
    // Counts words forward across lines. Each count needs a word followed by a delimiter, and a
    // newline counts as one. The cursor lands on the last delimiter before the next word: in "ab
    // cd\n" from column 0, one word gives column 2, and two words give column 5, the newline. If
    // the lines run out first, the cursor is restored and the call returns false.
    bool moveto_word(long long count, bool absolute) {
        const long long saved_line = line, saved_column = column;
        long long at_line = absolute ? 1 : line;
        std::size_t from = absolute ? 0 : static_cast<std::size_t>(column);
        long long remaining = count;
        for (;;) {
            const std::string t = at_line <= total() ? lines[static_cast<std::size_t>(at_line - 1)] : "";
            std::size_t i = from;
            while (from < t.size() && remaining > 0) {
                while (i < t.size() && is_delim(t[i])) ++i;
                // A line holding only delimiters after from, or a word running to the end of a
                // line with no newline, ends the scan of this line without counting.
                if (i == t.size()) break;
                while (i < t.size() && !is_delim(t[i])) ++i;
                if (i == t.size()) break;
                while (i < t.size() && is_delim(t[i])) ++i;
                if (--remaining == 0) {
                    line = at_line;
                    column = static_cast<long long>(i) - 1;
                    return true;
                }
            }
            ++at_line;
            from = 0;
            // Starting past the end also lands here. The empty text counts nothing, so the move
            // fails.
            if (at_line > total()) {
                line = saved_line;
                column = saved_column;
                return false;
            }
        }
    }
    bool find(const std::string& needle, long long count) {
        for (long long n = std::max(line, 1LL); n <= total(); ++n) {
            const std::string& t = lines[static_cast<std::size_t>(n - 1)];
            std::size_t p = n == line ? std::min(static_cast<std::size_t>(column), t.size()) : 0;
            for (; (p = t.find(needle, p)) != std::string::npos; p += needle.size()) {
                if (--count > 0) continue;
                line = n;
                column = static_cast<long long>(p + needle.size());
                match_start = (n == 1 ? 0 : bytes_to(n - 1)) + static_cast<long long>(p) + 1;
                match_end = match_start + size_of(needle);
                return true;
            }
        }
        return false;
    }
    bool find_all(const std::string& needle) {
        bool found = false;
        for (long long n = 1; n <= total(); ++n) {
            const std::string& t = lines[static_cast<std::size_t>(n - 1)];
            for (std::size_t p = 0; (p = t.find(needle, p)) != std::string::npos; p += needle.size()) {
                found = true;
                line = n;
                column = static_cast<long long>(p + needle.size());
                match_start = (n == 1 ? 0 : bytes_to(n - 1)) + static_cast<long long>(p) + 1;
                match_end = match_start + size_of(needle);
            }
        }
        return found;
    }
    // replace "s" with "r" occurrence count, neither text holding a newline.
    bool replace(const std::string& s, const std::string& r, long long count) {
        // A cursor past the last line fails at once.
        if (line < 1 || line > total()) return false;
        // Lines scanned without a match and without a newline. They get a newline only if some
        // replacement happened.
        std::vector<std::size_t> owed;
        bool replaced = false;
        for (long long n = line; n <= total(); ++n) {
            std::string& t = lines[static_cast<std::size_t>(n - 1)];
            std::size_t pos = n == line ? std::min(static_cast<std::size_t>(column), t.size()) : 0;
            if (t.find(s, pos) == std::string::npos) {
                if (!ends_nl(t)) owed.push_back(static_cast<std::size_t>(n - 1));
                continue;
            }
            std::string out = t.substr(0, pos);
            // Each replacement moves the cursor to just after the inserted text. "ab ab" at column
            // 0 with "ab"→"Q", count 2, gives "Q Q" with the column at 3.
            for (std::size_t at; count > 0 && (at = t.find(s, pos)) != std::string::npos;) {
                out += t.substr(pos, at - pos) + r;
                pos = at + s.size();
                line = n;
                column = size_of(out);
                replaced = true;
                --count;
            }
            out += t.substr(pos);
            // A line that had a replacement always ends up with a newline.
            if (!ends_nl(out)) out.push_back('\n');
            t = out;
            // Lines after the last needed replacement are left untouched and are not added to
            // owed.
            if (count == 0) break;
        }
        if (replaced)
            for (std::size_t i : owed) lines[i].push_back('\n');
        return replaced;
    }
    // A replace whose search text or replacement holds a newline, forward, one occurrence.
    bool replace_lines(const std::string& s, const std::string& r) {
        // Every piece but the last must match a whole line; the first piece's match may begin
        // anywhere from the cursor. The last piece must be a prefix of its line. Because
        // split_pieces drops trailing empties, "cd\n" searches for plain "cd".
        const std::vector<std::string> pieces = split_pieces(s);
        const std::size_t k = pieces.size();
        for (long long n = std::max(line, 1LL); n <= total(); ++n) {
            const std::string& t = lines[static_cast<std::size_t>(n - 1)];
            const std::size_t from = n == line ? std::min(static_cast<std::size_t>(column), t.size()) : 0;
            const std::size_t at = t.find(k == 1 ? pieces[0] : pieces[0] + "\n", from);
            if (at == std::string::npos) continue;
            bool all = true;
            for (std::size_t j = 1; j < k && all; ++j) {
                const long long m = n + static_cast<long long>(j);
                if (m > total()) {
                    all = false;
                    break;
                }
                const std::string& u = lines[static_cast<std::size_t>(m - 1)];
                // Middle pieces must equal the entire line, newline included.
                all = j + 1 < k ? u == pieces[j] + "\n" : u.compare(0, pieces[j].size(), pieces[j]) == 0;
            }
            if (!all) continue;
            const long long last = n + static_cast<long long>(k) - 1;
            // The bytes of the last matched line that the match consumes.
            const std::size_t end_bytes = k == 1 ? at + pieces[0].size() : pieces[k - 1].size();
            // A replacement with a trailing newline loses it in the split. An empty replacement
            // becomes one empty piece, so the prefix and suffix still join.
            std::vector<std::string> fresh = split_pieces(r);
            if (fresh.empty()) fresh.emplace_back();
            for (std::size_t j = 0; j + 1 < fresh.size(); ++j) fresh[j] += '\n';
            const std::size_t inserted_last = fresh.back().size();
            const std::string prefix = t.substr(0, at);
            const std::string& end_line = lines[static_cast<std::size_t>(last - 1)];
            const std::string suffix = end_line.substr(std::min(end_bytes, end_line.size()));
            fresh.front().insert(0, prefix);
            fresh.back() += suffix;
            lines.erase(lines.begin() + (n - 1), lines.begin() + last);
            lines.insert(lines.begin() + (n - 1), fresh.begin(), fresh.end());
            line = n + static_cast<long long>(fresh.size()) - 1;
            column = fresh.size() == 1 ? size_of(fresh[0]) - size_of(suffix) : static_cast<long long>(inserted_last);
            return true;
        }
        return false;
    }
    void delete_lines(long long first, long long last) {
        // Erases whole lines first..last, with 1-based numbers inclusive.
        lines.erase(lines.begin() + (first - 1), lines.begin() + last);
        // A cursor inside the range moves to the line now numbered first, with its column clamped
        // to that line's length when the line exists.
        if (line >= first && line <= last) {
            line = first;
            if (first <= total() && column > length(first)) column = length(first);
        }
        // A cursor after the range keeps its number, clamped to the past-end place, where the
        // column is 0.
        if (line > total() + 1) line = total() + 1;
        if (line == total() + 1) column = 0;
    }
    // delete from a to b, a valid range of bytes
    void delete_bytes(long long a, long long b) {
        // lookup is used only to find the start line and column; the cursor itself is restored.
        const long long keep_line = line, keep_column = column;
        lookup(a);
        const long long s = line, c = column;
        line = keep_line;
        column = keep_column;
        // This copy keeps the old byte offsets, because the edits below change what bytes_to
        // reports on this.
        const Model old = *this;  // the range names the bytes as they were
        std::string& start = lines[static_cast<std::size_t>(s - 1)];
        // A range ending before the start line's last byte stays inside that line. A line left
        // empty, or holding only "\n", is removed.
        if (b < bytes_to(s)) {
            start.erase(static_cast<std::size_t>(c), static_cast<std::size_t>(b - a + 1));
            if (start.empty() || start == "\n") delete_lines(s, s);
            return;
        }
        long long from = s;
        // A range starting mid-line keeps the bytes before it, and whole-line deletion begins on
        // the next line.
        if (c > 0) {
            start.resize(static_cast<std::size_t>(c));
            from = s + 1;
        }
        long long e = s;
        while (e < total() && old.bytes_to(e) < b) ++e;
        long long to = e - 1;
        // Trims the front of the line holding b. When that is the start line cut at c > 0, the
        // truncation already removed it. With {"ab\n", "cd\n", "d\n"}, deleting 1 to 3 gives e =
        // 1; the line trims to "" and is deleted, leaving {"cd\n", "d\n"}.
        if (!(e == s && c > 0)) {
            std::string& end = lines[static_cast<std::size_t>(e - 1)];
            const long long end_start = e == 1 ? 1 : old.bytes_to(e - 1) + 1;
            end.erase(0, static_cast<std::size_t>(std::clamp<long long>(b - end_start + 1, 0, size_of(end))));
            if (end.empty() || end == "\n") to = e;
        }
        if (from <= to) delete_lines(from, to);
    }
};

// Drives the real commands on run.work_file and reads the shared position variables for comparison
// with the model.
class CommandModelTest : public testing_support::RunTest {
protected:
    void SetUp() override {
        start(ParseType::input);
        run.options.template_file = "deck.tmpl";
        // Keeps the run going after a failed find, word move or column move, so the model's
        // unchanged state is what gets compared.
        run.options.conditions_end_run = false;  // -noreturn: failed commands go on
        // _g_Insert_ is set to 0 before any command; the model's writes follow overwrite mode.
        shared::var_set("_g_Insert_", Value::integer(0));
    }
    // Reads a shared variable such as Match_Start as a whole number.
    long long number(const char* name) { return static_cast<long long>(SVGet(run, name).num()); }
    // The work file's lines joined, so match positions can be checked against the actual bytes.
    std::string file_text() const {
        std::string all;
        for (const std::string& l : lines_of(run.work_file)) all += l;
        return all;
    }
};

// Each program starts from a deck of a few fixed-column lines, with or without its final
// newline. Seeds: FDC_MODEL_SEED (first) and FDC_MODEL_PROGRAMS (how many) to run others.
TEST_F(CommandModelTest, RandomProgramsAgreeWithTheModelAfterEveryCommand) {
    const char* seed_env = std::getenv("FDC_MODEL_SEED");
    const char* count_env = std::getenv("FDC_MODEL_PROGRAMS");
    // strtoul in base 10. Defaults of 3901 and 1500 programs make a failure reproducible by its
    // seed.
    const unsigned first_seed = seed_env ? static_cast<unsigned>(std::strtoul(seed_env, nullptr, 10)) : 3901;
    const unsigned programs = count_env ? static_cast<unsigned>(std::strtoul(count_env, nullptr, 10)) : 1500;
    const char* const deck_lines[] = {"  a1 xyz\tfoo\n", "ab cd\n", "\n", "  10  2.5 ab\n", "cd cd\n", "d\n"};
    // "q" is in no deck line, text or line text, so finds and replaces of it always fail.
    const char* const needles[] = {"a", "b", "d", "cd", "ab", "1", "z", "q"};
    // Index 0, the empty text, is used only by range writes and replacements; a write at the
    // cursor skips it.
    const char* const texts[] = {"", "Q", "XY", "xyz", "a b", "cdcd"};
    const char* const line_texts[] = {"b\nc", "d\nab", "1\n2", "x\n\ny", "cd\n", "a\n", "\nd"};
    for (unsigned seed = first_seed; seed < first_seed + programs; ++seed) {
        std::mt19937 random(seed);
        // Draws from [0, n), with n below 1 treated as 1 so the result is 0.
        auto pick = [&](long long n) { return static_cast<long long>(random() % static_cast<unsigned>(std::max(n, 1LL))); };
        std::string deck;
        // Decks have one to five lines.
        for (long long i = 1 + pick(5); i > 0; --i) deck += deck_lines[pick(std::size(deck_lines))];
        if (random() % 2) deck.pop_back();  // no final newline
        load(deck);
        shared::var_set("Match_Start", Value::integer(0));
        shared::var_set("Match_End", Value::integer(0));
        Model m;
        // The model starts from the lines the loader produced, not from the deck string.
        m.lines = lines_of(run.work_file);
        std::string program;
        for (int step = 0; step < 24; ++step) {
            // The file size before the command, used to keep byte ranges inside the file.
            const long long fe = m.file_end();
            std::string what;
            bool matched = false;
            const Lines before = m.lines;
            // Each case either sends one command to both sides or breaks with what empty, which
            // skips the step.
            switch (random() % 16) {
                case 0: {  // a range write
                    if (fe < 2) break;
                    const long long a = 1 + pick(fe - 1);
                    // b lies in [a + 1, a + min(fe - a, 6)], so it never passes fe. With fe = 10
                    // and a = 9, b is 10.
                    const long long b = a + 1 + pick(std::min(fe - a, 6LL));
                    const std::string data = texts[pick(std::size(texts))];
                    what = "write \"" + data + "\" from " + std::to_string(a) + " to " + std::to_string(b);
                    writeString(run, data, "from " + std::to_string(a) + " to " + std::to_string(b));
                    m.range_write(data, a, b);
                    break;
                }
                case 1: {
                    const std::string data = texts[1 + pick(std::size(texts) - 1)];
                    what = "write \"" + data + "\"";
                    writeString(run, data, "");
                    m.write(data);
                    break;
                }
                case 2:
                    what = "write Newline";
                    writeKeyword(run, "Newline");
                    m.write_newline();
                    break;
                case 3:
                case 4: {  // line moves, past the end too
                    const int form = static_cast<int>(random() % 3);
                    // A backward count is drawn from [1, line - 1] so the line stays at least 1.
                    // Other counts reach total() + 3 to exercise moves past the end.
                    const long long n = form == 2 ? 1 + pick(std::max(m.line - 1, 1LL)) : 1 + pick(m.total() + 3);
                    if (form == 2 && m.line <= 1) break;
                    const char sign = form == 0 ? 0 : form == 1 ? '+' : '-';
                    what = std::string("moveto line ") + (sign ? std::string(1, sign) : "") + std::to_string(n);
                    // substr(12) drops "moveto line ", leaving the argument.
                    movetoLine(run, what.substr(12));
                    m.moveto_line(n, sign);
                    break;
                }
                case 5: {  // column moves, padding and failing ones
                    const int form = static_cast<int>(random() % 3);
                    // Counts from 0 to 13, so backward moves can fail and forward ones can pad.
                    const long long n = pick(14);
                    const char sign = form == 0 ? 0 : form == 1 ? '+' : '-';
                    what = std::string("moveto column ") + (sign ? std::string(1, sign) : "") + std::to_string(n);
                    movetoColumn(run, what.substr(14));
                    m.moveto_column(n, sign);
                    break;
                }
                case 6: {  // word moves, forward; failing ones keep the cursor
                    const bool absolute = random() % 2;
                    const long long n = 1 + pick(8);
                    what = std::string("moveto word ") + (absolute ? "" : "+") + std::to_string(n);
                    movetoWord(run, what.substr(12));
                    m.moveto_word(n, absolute);
                    break;
                }
                case 7: {
                    switch (random() % 4) {
                        case 0:
                            what = "moveto $File_End";
                            movetoFileEnd(run);
                            m.line = m.total() + 1;
                            m.column = 0;
                            break;
                        case 1:
                            what = "moveto $Line_End";
                            movetoLineEnd(run);
                            m.column = m.length(m.line);
                            break;
                        case 2:
                            what = "moveto $Line_Start";
                            movetoLineStart(run);
                            m.column = 0;
                            break;
                        default: {
                            if (fe < 1) break;
                            const long long p = 1 + pick(fe);
                            what = "moveto " + std::to_string(p);
                            movetoAbsolute(run, std::to_string(p));
                            m.lookup(p);
                        }
                    }
                    break;
                }
                case 8:
                    // Match_Start may be stale after edits, so it is used only while it still
                    // names a byte of the file.
                    if (m.match_start < 1 || m.match_start > fe) break;
                    what = "moveto $Match_Start";
                    movetoAbsolute(run, "$Match_Start");
                    m.lookup(m.match_start);
                    break;
                case 9:
                case 10: {
                    const std::string needle = needles[pick(std::size(needles))];
                    const int form = static_cast<int>(random() % 4);
                    if (form == 3) {
                        what = "find \"" + needle + "\" occurrence all";
                        Find(run, "\"" + needle + "\" occurrence all");
                        matched = m.find_all(needle);
                    } else {
                        // Form 0 always asks for the first occurrence; forms 1 and 2 ask for the
                        // first to the third.
                        const long long k = form == 0 ? 1 : 1 + pick(3);
                        what = "find \"" + needle + "\" occurrence " + std::to_string(k);
                        Find(run, "\"" + needle + "\" occurrence " + std::to_string(k));
                        matched = m.find(needle, k);
                    }
                    break;
                }
                case 11:
                case 12: {
                    const std::string s = needles[pick(std::size(needles))];
                    const std::string r = texts[pick(std::size(texts))];
                    const long long k = 1 + pick(3);
                    what = "replace \"" + s + "\" with \"" + r + "\" occurrence " + std::to_string(k);
                    Replace(run, "\"" + s + "\"", "\"" + r + "\"", "", "occurrence " + std::to_string(k));
                    m.replace(s, r, k);
                    break;
                }
                case 13: {  // texts with newlines
                    // Half the time the search text has newlines; otherwise a one-line needle is
                    // replaced by text with newlines.
                    const bool search_lines = random() % 2;
                    const std::string s = search_lines ? line_texts[pick(std::size(line_texts))]
                                                       : needles[pick(std::size(needles))];
                    const std::string r = line_texts[pick(std::size(line_texts))];
                    // A search text starting with a newline would give an empty first piece, so it
                    // is skipped.
                    if (s.front() == '\n') break;
                    // The texts reach the command through the shared variables s and r, named as
                    // $s and $r.
                    shared::var_set("s", Value::text(s));
                    shared::var_set("r", Value::text(r));
                    what = "replace $s with $r (s=" + s + ", r=" + r + ")";
                    Replace(run, "$s", "$r", "", "");
                    m.replace_lines(s, r);
                    break;
                }
                case 14: {
                    if (fe < 1) break;
                    const long long a = 1 + pick(fe);
                    // b lies in [a, a + min(fe - a + 1, 12) - 1], which never passes fe.
                    const long long b = a + pick(std::min(fe - a + 1, 12LL));
                    what = "delete from " + std::to_string(a) + " to " + std::to_string(b);
                    Delete(run, what.substr(7));
                    m.delete_bytes(a, b);
                    break;
                }
                case 15: {
                    if (m.total() < 1) break;
                    const long long n = 1 + pick(m.total());
                    what = "delete line " + std::to_string(n);
                    Delete(run, what.substr(7));
                    m.delete_lines(n, n);
                    break;
                }
            }
            // Skipped steps are not added to the program text or checked.
            if (what.empty()) continue;
            program += what + "\n";
            run.work_file.settle();
            // The message holds everything needed to replay a failure: the seed, the deck, the
            // program so far and the lines before the last command.
            std::string where = "seed " + std::to_string(seed) + ", deck:\n" + deck + "\nprogram:\n" + program + "lines before the last command:";
            for (const std::string& l : before) where += " [" + l + "]";
            ASSERT_EQ(lines_of(run.work_file), m.lines) << where;
            ASSERT_EQ(run.work_file.total_lines(), m.total()) << where;
            ASSERT_EQ(run.work_file.cursor_line(), m.line) << where;
            ASSERT_EQ(run.work_file.cursor_column(), m.column) << where;
            ASSERT_EQ(number("Match_Start"), m.match_start) << where;
            ASSERT_EQ(number("Match_End"), m.match_end) << where;
            // matched is set only by finds, whose what reads find "needle" ..., so the needle lies
            // between offset 6 and the next quote.
            if (matched) {
                const std::string needle = what.substr(6, what.find('"', 6) - 6);
                ASSERT_EQ(file_text().substr(static_cast<std::size_t>(m.match_start - 1), needle.size()), needle) << where;
            }
            // Reading a position rebuilds the table: half the time the next command runs
            // on the table the commands before left.
            if (random() % 2) continue;
            // File_End is compared with the model's total byte count.
            ASSERT_EQ(number("File_End"), m.file_end()) << where;
            ASSERT_EQ(number("Line_Start"), m.line_start()) << where;
            // Line_End is the position of the cursor line's last byte, its newline included.
            ASSERT_EQ(number("Line_End"), m.line_start() + m.length(m.line) - 1) << where;
            // Current_Position is the line start plus the 0-based column.
            ASSERT_EQ(number("Current_Position"), m.line_start() + m.column) << where;
            // The positions name the file: a line start is a byte of it or the place after it.
            ASSERT_LE(m.line_start(), m.file_end() + 1) << where;
        }
    }
}

}  // namespace
}  // namespace fdc
