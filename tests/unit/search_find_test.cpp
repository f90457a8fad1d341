// The find command: forward, backward, ignore, occurrence N, A..B and all, the match
// variables after each, and the failures (131 with the remaining count, range and count errors).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/find.hpp"
#include "search/literal.hpp"
#include "search/text_scan.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "variables/arrays.hpp"
#include "search_test_fixture.hpp"

namespace fdc {
namespace {

using FindTest = testing_support::SearchTest;

// Short and long texts take different searches: both give the first occurrence at or after
// the start, across the length where they change over.
TEST(LiteralSearchTest, FirstOccurrenceWhateverTheLength) {
    for (std::size_t length : {0u, 1u, 255u, 256u, 257u, 600u}) {
        for (std::size_t at : {std::size_t{0}, length / 2, length > 3 ? length - 3 : 0}) {
            std::string text(length, 'a');
            if (at + 3 <= length) text.replace(at, 3, "xyz");
            for (std::size_t from : {std::size_t{0}, at, at + 1, length, length + 1}) {
                const std::size_t expected = from > length ? std::string::npos : text.find("xyz", from);
                EXPECT_EQ(find_literal(text, "xyz", from, false), expected) << length << " " << at << " " << from;
                EXPECT_EQ(find_literal(text, "XyZ", from, true), expected) << length << " " << at << " " << from;
            }
        }
    }
}

// The quoted search text is read without the pattern it stands for: both take the same
// part, for the usual forms and for texts made of the bytes that matter to it.
TEST(SearchTextTest, LeadingQuotedAsThePattern) {
    static const Pattern quoted(R"(^\s*(".+"))");
    auto check = [](const std::string& text) {
        const std::optional<std::string_view> fast = leading_quoted(text);
        const Match m = quoted.match(text);
        ASSERT_EQ(fast.has_value(), static_cast<bool>(m)) << "[" << text << "]";
        if (!fast) return;
        EXPECT_EQ(*fast, m.group(1)) << "[" << text << "]";
        EXPECT_EQ(static_cast<std::size_t>(fast->data() - text.data()) + fast->size(), m.end()) << "[" << text << "]";
    };
    for (const char* text : {"\"Max residual =\"", "  \"a\" ignore", "\"a\" \"b\" backward", "\"\"", "\"\"\"",
                             "\"", "", "x\"a\"", "\t\v\f\r\n\"ab\"", "\"a\nb\"", "\"ab\"\n\"cd\"", "\"a\"\nx",
                             "\"\"\nx\"", " \xa0\"a\"", "\"\xe9\xe9\"\xe9", "$v \"a\""})
        check(text);
    std::mt19937 random(7);
    const char bytes[] = {'"', '"', 'a', ' ', '\n', '\t', '\r', '\\', '\xa0'};
    for (int i = 0; i < 4000; ++i) {
        std::string text(random() % 9, ' ');
        for (char& c : text) c = bytes[random() % sizeof bytes];
        check(text);
    }
}

// A plain search of the texts with their ASCII letters folded to lower case.
std::size_t folded_find(std::string text, std::string needle, std::size_t from) {
    auto lower = [](std::string& t) {
        for (char& c : t) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    lower(text);
    lower(needle);
    return text.find(needle, from);
}

// Long texts are searched by the needle's least common byte: near misses on that byte, a
// byte that turns out common in the text (the search changes method midway), and matches at
// the very start and end all give what a plain search gives, with and without the case of
// the letters.
TEST(LiteralSearchTest, LongTextsWhateverTheBytesFrequencies) {
    struct Case {
        std::string text;
        std::string needle;
    };
    std::string near_misses;
    for (int i = 0; i < 300; ++i) near_misses += "Max residual - ";
    std::string crowded(5000, 'z');
    const std::vector<Case> cases = {
        {near_misses + "Max residual = 1e-3\n", "Max residual ="},
        {near_misses, "Max residual ="},
        {crowded + "xyz" + crowded, "xyz"},
        {crowded + "yz", "xyz"},
        {"xyz" + crowded, "xyz"},
        {crowded + "xyz", "xyz"},
        {crowded, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
        {std::string(300, ' ') + "Q", "Q"},
        {std::string(300, ' '), std::string(400, ' ')},
        {std::string(400, 'a') + std::string("\0\0b", 3), std::string("\0b", 2)},
    };
    for (const Case& c : cases) {
        for (std::size_t from : {std::size_t{0}, std::size_t{1}, c.text.size() / 2, c.text.size() - 3,
                                 c.text.size()}) {
            std::size_t expected = c.text.find(c.needle, from);
            EXPECT_EQ(find_literal(c.text, c.needle, from, false), expected) << c.needle << " " << from;
            const LiteralSearcher searcher(c.needle, false);
            EXPECT_EQ(searcher.find(c.text, from), expected) << c.needle << " " << from;
            const std::size_t folded = folded_find(c.text, c.needle, from);
            EXPECT_EQ(find_literal(c.text, c.needle, from, true), folded) << c.needle << " " << from;
            EXPECT_EQ(LiteralSearcher(c.needle, true).find(c.text, from), folded) << c.needle << " " << from;
        }
        const LiteralSearcher searcher(c.needle, false);
        long long expected_count = 0;
        for (std::size_t p = c.text.find(c.needle); p != std::string::npos; p = c.text.find(c.needle, p + c.needle.size())) {
            ++expected_count;
        }
        EXPECT_EQ(searcher.count(c.text), expected_count) << c.needle;
    }
}

// Searches that ignore the case of the letters, on long random texts of few bytes so that
// matches and near misses are many: each gives the first occurrence a folded plain search
// gives, whichever byte of the needle it looks for first.
TEST(LiteralSearchTest, FoldedSearchesOfLongTextsMatchAPlainOne) {
    std::mt19937 random(11);
    const std::string bytes = "aAbBzZ1-\n ";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 3000, ' ');
        // Mostly one byte, so that the rare byte of a needle can turn out common.
        const char filler = bytes[random() % bytes.size()];
        for (char& c : text) c = random() % 4 == 0 ? bytes[random() % bytes.size()] : filler;
        std::string needle(1 + random() % 6, ' ');
        for (char& c : needle) c = bytes[random() % bytes.size()];
        const std::size_t from = text.empty() ? 0 : random() % (text.size() + 2);
        const std::size_t expected = folded_find(text, needle, from);
        ASSERT_EQ(find_literal(text, needle, from, true), expected) << "round " << round;
        ASSERT_EQ(LiteralSearcher(needle, true).find(text, from), expected) << "round " << round;
    }
}

// Byte table: 6, 16, 22, 30, 38.
constexpr std::string_view kFile =
    "abc b\n"
    "Total 1 x\n"
    "aaaaa\n"
    "ABC aBc\n"
    "Total 2\n";

TEST_F(FindTest, ForwardFromTheCursorSetsCursorAndMatchVariables) {
    load("abc\n");
    Find(run, "\"b\"");
    expect_cursor(1, 2);
    expect_match(2, 3);

    load("abcdefghi\nabc\n", 2, 1);
    Find(run, "\"b\"");
    expect_cursor(2, 2);
    expect_match(12, 13);
    EXPECT_EQ(number("Current_Position"), 13) << "Current_Position after a find is Match_End";

    load(kFile);
    Find(run, "\"b\"");
    Find(run, "\"b\"");
    expect_cursor(1, 5, "the second find goes on from the first");
    expect_match(5, 6);
    Find(run, "\"x\"");
    expect_cursor(2, 9);
    expect_match(15, 16);
}

TEST_F(FindTest, OccurrenceUnderAndAcrossTheCursor) {
    load(kFile, 2, 0);
    Find(run, "\"Total\"");
    expect_cursor(2, 5, "the occurrence under the cursor is found");
    load(kFile, 2, 1);
    Find(run, "\"Total\"");
    expect_cursor(5, 5, "one that starts before the cursor is not");
    expect_match(31, 36);
}

// Files far larger than one search stretch, and edited lines that break the stretches: the
// occurrences and positions are those of a search line by line.
TEST_F(FindTest, ForwardSearchesOfLargeAndEditedFilesFindEveryOccurrence) {
    std::string text;
    for (int i = 1; i <= 6000; ++i) text += "line " + std::to_string(i) + (i % 1000 == 0 ? " mark\n" : " plain text here\n");
    load(text);
    run.work_file.set_line(2998, "edited mark line\n");  // line 2999
    const struct {
        long long line, column;
    } hits[] = {{1000, 14}, {2000, 14}, {2999, 11}, {3000, 14}, {4000, 14}};
    for (const auto& h : hits) {
        Find(run, "\"mark\"");
        expect_cursor(h.line, h.column);
        const long long start = run.work_file.table_at(h.line - 1) + h.column - 4 + 1;
        expect_match(start, start + 4);
    }
    load(text, 1, 0);
    Find(run, "\"mark\" occurrence 6");
    expect_cursor(6000, 14);

    load("ab\nxy\n", 1, 5);  // a cursor past its line's end: the search goes on at the next
    Find(run, "\"x\"");
    expect_cursor(2, 1);
}

TEST_F(FindTest, OccurrencesDoNotOverlap) {
    load(kFile, 3, 0);
    Find(run, "\"aa\" occurrence 2");
    expect_cursor(3, 4);
    expect_match(19, 21);
    load(kFile, 3, 0);
    EXPECT_EQ(end_status([&] { ForwardFind(run, "aa", false, 3); }), 131) << "aaaaa holds aa twice";
}

TEST_F(FindTest, IgnoreCaseAndTheOptionWords) {
    load(kFile, 2, 0);
    Find(run, "\"aBC\" ignore");
    expect_cursor(4, 3);
    Find(run, "ignore \"ABC\"");
    expect_cursor(4, 7, "ignore may stand before the text");
    load(kFile, 2, 0);
    Find(run, "\"aBc\"");
    expect_cursor(4, 7, "without ignore the case must match");

    load("this is ignore this\n");
    Find(run, "\"ignore this\"");
    expect_cursor(1, 19);
    expect_match(15, 20);
    EXPECT_EQ(number("Match_End") - number("Match_Start"), 5) << "the word ignore was taken out";

    load(kFile);
    Find(run, "\"x\" occurence 2");
    expect_cursor(2, 9, "a misspelt option is ignored");
}

TEST_F(FindTest, OccurrenceCountsRangesAndVariables) {
    load(kFile);
    SVSet(run, "n", Value::text("2"));
    Find(run, "\"Total\" occurrence $n");
    expect_cursor(5, 5);

    load("x x x x x\n");
    Find(run, "\"x\" occurrence 3..3");
    expect_cursor(1, 5);
    expect_match(5, 6);
    load("x x x x x\n");
    Find(run, "\"x\" occurrence 2..4");
    expect_cursor(1, 7);
    expect_match(7, 8);
    SVSet(run, "a", Value::integer(1));
    SVSet(run, "b", Value::integer(2));
    load("x x x x x\n");
    Find(run, "\"x\" occurrence $a .. $b");
    expect_cursor(1, 3);
}

TEST_F(FindTest, RangeAndCountErrorsEndTheRun) {
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"\"x\" occurrence 5..2", 198, "Syntax_Error: \nFind range error (end=2, start=5)\n"},
        {"\"x\" occurrence 3..", 198, "Syntax_Error: \nFind range error (no end, start=3)\n"},
        {"\"x\" occurrence 0", 211,
         "Not_An_Integer:\n Argument supplied must be an integer\n command = find \"x\" occurrence "
         "0,\n argument = 0,\n value = 0\n"},
        {"\"x\" occurrence 2.5", 211, nullptr},
        {"\"x\" occurrence -1", 211, nullptr},
        {"\"x\" occurrence 0..2", 211, nullptr},
        // An end below the start is a range error, also when it is no count of its own.
        {"\"x\" occurrence 1..0", 198, "Syntax_Error: \nFind range error (end=0, start=1)\n"},
        {"\"x\" occurrence 3..-1", 198, "Syntax_Error: \nFind range error (end=-1, start=3)\n"},
        {"\"x\" occurrence 2..2.5", 211, nullptr},
    };
    for (bool ends_run : {true, false}) {
        for (const Case& c : cases) {
            load("x x x\n", 1, 2);
            run.options.conditions_end_run = ends_run;
            EXPECT_EQ(end_status([&] { Find(run, c.args); }), c.status) << c.args;
            if (c.message) {
                EXPECT_EQ(last_message(), c.message) << c.args;
            }
            expect_cursor(1, 2, c.args);
        }
    }
}

TEST_F(FindTest, NotFoundReportsTheRemainingCount) {
    load(kFile, 1, 0);
    Find(run, "\"b\"");
    EXPECT_EQ(end_status([&] { Find(run, "\"x\" occurrence 3"); }), 131);
    EXPECT_EQ(last_message(), "Match_Fail:\n Find failed to locate 2 occurrence(s) of\n string=\"x\"\n");
    expect_cursor(1, 2, "the cursor goes back");
    EXPECT_EQ(number("Match_Start"), 2);
    EXPECT_EQ(number("Match_End"), 3);
}

// A count past the largest integer is not cut down: what is left of it is the count less the
// occurrences found, as Perl's arithmetic gives it (exact up to 2**64 - 1).
TEST_F(FindTest, NotFoundCountsPastTheLargestIntegers) {
    struct Case {
        long long line;
        const char* args;
        const char* left;
    };
    const Case cases[] = {
        {1, "\"Total\" occurrence 99999999999999999999", "1e+20"},
        {1, "\"Total\" occurrence 18446744073709551615", "18446744073709551613"},
        {1, "\"Total\" occurrence 18446744073709551616", "1.84467440737096e+19"},
        {1, "\"Total\" occurrence 9223372036854775808", "9223372036854775806"},
        {5, "\"Total\" backward occurrence 9223372036854775808", "9223372036854775806"},
        {1, "\"Total\" occurrence 1..18446744073709551615", "18446744073709551613"},
    };
    for (const Case& c : cases) {
        load(kFile, c.line, 0);
        run.outcome.ending = false;
        EXPECT_EQ(end_status([&] { Find(run, c.args); }), 131) << c.args;
        EXPECT_EQ(last_message(), std::string("Match_Fail:\n Find failed to locate ") + c.left +
                                      " occurrence(s) of\n string=\"Total\"\n")
            << c.args;
    }
}

TEST_F(FindTest, NotFoundUnderNoReturnGoesOn) {
    load(kFile);
    run.options.conditions_end_run = false;
    Find(run, "\"b\"");
    EXPECT_EQ(end_status([&] { Find(run, "\"Total\" occurrence 3"); }), -1);
    EXPECT_EQ(number("Match_Fail"), 131);
    EXPECT_EQ(number("Match_Start"), 2);
    EXPECT_EQ(number("Match_End"), 3);
    expect_cursor(1, 2);
    EXPECT_TRUE(run.outcome.exit_statuses.empty());
    Find(run, "\"Total\"");
    EXPECT_EQ(number("Match_Fail"), 0) << "a successful find clears it";
}

TEST_F(FindTest, EmptySearchTextsFail) {
    for (const char* args : {"\"\"", "abc", "$empty", "  "}) {
        load(kFile);
        SVSet(run, "empty", Value::text(""));
        run.options.conditions_end_run = false;
        EXPECT_EQ(end_status([&] { Find(run, args); }), -1) << args;
        EXPECT_EQ(number("Match_Fail"), 131) << args;
        expect_cursor(1, 0, args);
    }
    load(kFile);
    run.options.conditions_end_run = true;
    EXPECT_EQ(end_status([&] { Find(run, "\"\""); }), 131);
    EXPECT_EQ(last_message(), "Match_Fail:\n Find failed to locate 1 occurrence(s) of\n string=\"\"\n");
}

TEST_F(FindTest, EmptyWorkingFile) {
    load("");
    run.options.conditions_end_run = false;
    for (const char* args : {"\"x\"", "\"x\" backward", "\"x\" occurrence all"}) {
        SVSet(run, "Match_Fail", Value::integer(0));
        Find(run, args);
        EXPECT_EQ(number("Match_Fail"), 131) << args;
    }
}

TEST_F(FindTest, Backward) {
    load(kFile, 5, 3);
    Find(run, "\"Total\" backward");
    expect_cursor(2, 0);
    expect_match(7, 12);

    load("a b\nx a y\n", 2, 3);
    Find(run, "\"a\" backward");
    expect_cursor(2, 1, "the cursor goes one byte before an occurrence on its own line");
    expect_match(7, 8);
    Find(run, "\"a\" backward");
    expect_cursor(1, 0, "and the next backward find moves on");
    expect_match(1, 2);

    load("a b\nx a y\n", 2, 4);
    Find(run, "\"a\" backward occurrence 2");
    expect_cursor(1, 0);
    expect_match(1, 2);

    load("a b\nab\n", 3, 0);
    Find(run, "\"b\" backward");
    expect_cursor(2, 1, "after the last line the search starts on the last line");
    expect_match(6, 7);

    load("q a q a\n", 1, 0);
    Find(run, "\"a\" backward");
    expect_cursor(1, 6, "column 0 examines the whole line");

    load("aaa\n", 1, 0);
    Find(run, "\"aa\" backward");
    expect_match(2, 4);
}

TEST_F(FindTest, BackwardNeverFindsNewlines) {
    load("ab\ncd\n", 2, 0);
    run.options.conditions_end_run = false;
    SVSet(run, "nl", Value::text("b\n"));
    Find(run, "$nl backward");
    EXPECT_EQ(number("Match_Fail"), 131);
    Find(run, "$nl");
    EXPECT_EQ(number("Match_Fail"), 131) << "forward starts at the cursor, after the newline";
    cursor(1, 0);
    Find(run, "$nl");
    expect_cursor(1, 3);
    expect_match(2, 4);
}

TEST_F(FindTest, BackwardNotFound) {
    load(kFile, 2, 3);
    EXPECT_EQ(end_status([&] { Find(run, "\"b\" backward occurrence 3"); }), 131);
    EXPECT_EQ(last_message(), "Match_Fail:\n Find failed to locate 1 occurrence(s) of\n string=\"b\"\n");
    expect_cursor(2, 3);
}

TEST_F(FindTest, All) {
    load(kFile, 4, 2);
    Find(run, "\"Total\" occurrence all");
    expect_cursor(5, 5);
    expect_match(31, 36);
    load(kFile, 4, 2);
    Find(run, "\"Total\" backward occurrence all");
    expect_cursor(2, 0, "backward goes onto the first occurrence");
    expect_match(31, 36);
    load(kFile);
    EXPECT_EQ(end_status([&] { Find(run, "\"zzz\" occurrence all"); }), 131);
    EXPECT_EQ(last_message(), "Match_Fail:\n Find failed to locate all occurrence(s) of\n string=\"zzz\"\n");
}

// One very long line where one case of the needle's letter is common and the other rare:
// searches that ignore case find, count and place every occurrence as a folded search of
// the whole line does, forward, backward and all of them.
TEST_F(FindTest, IgnoringCaseOnAVeryLongLineFindsWhatAFoldedSearchFinds) {
    std::mt19937 random(5);
    std::string line(2'000'000, '.');
    for (char& c : line) {
        const auto r = random() % 100'000;
        c = r == 0 ? 'Y' : r < 10'000 ? 'y' : r < 30'000 ? 'a' : '.';
    }
    std::string folded = line;
    for (char& c : folded) c = c == 'Y' ? 'y' : c;
    std::vector<std::size_t> at;
    for (std::size_t p = folded.find('y'); p != std::string::npos; p = folded.find('y', p + 1)) at.push_back(p);
    ASSERT_GT(at.size(), 10'000u);
    const LiteralSearcher searcher("Y", true);
    EXPECT_EQ(searcher.count(line), static_cast<long long>(at.size()));
    for (const std::size_t k : {std::size_t{1}, std::size_t{7}, at.size() / 2, at.size()}) {
        EXPECT_EQ(searcher.find_kth_from_right(line, static_cast<long long>(k)), at[at.size() - k]) << k;
        load(line + "\n", 1, 0);
        ForwardFind(run, "Y", true, static_cast<long long>(k));
        expect_cursor(1, static_cast<long long>(at[k - 1]) + 1);
        load(line + "\n", 2, 0);
        BackwardFind(run, "y", true, static_cast<long long>(k));
        expect_cursor(1, static_cast<long long>(at[at.size() - k]));
    }
    std::size_t pairs = 0;
    std::size_t last_pair = 0;
    for (std::size_t p = folded.find("ya"); p != std::string::npos; p = folded.find("ya", p + 2)) {
        ++pairs;
        last_pair = p;
    }
    load(line + "\n", 1, 0);
    Find(run, "\"YA\" ignore occurrence all");
    expect_cursor(1, static_cast<long long>(last_pair) + 2);
    EXPECT_EQ(LiteralSearcher("yA", true).count(line), static_cast<long long>(pairs));
}

TEST_F(FindTest, SearchTextForms) {
    load("say \"hi\" 007 it's\n");
    Find(run, "\"\"hi\"\"");
    expect_cursor(1, 8);
    Find(run, "007");
    expect_cursor(1, 12);
    cursor(1, 0);
    Find(run, "\"it\\'s\"");
    expect_cursor(1, 17);
    SVSet(run, "w", Value::text("hi"));
    cursor(1, 0);
    Find(run, "$main::_g_FdcVars{w}");
    expect_cursor(1, 7);
}

// A quoted argument gives what SVGetText gives: its text without the quotes, or whatever the
// lookup makes of an element, a table reference, a line break or a quoted name of the table.
TEST_F(FindTest, ArgumentTextsAsTheLookupGivesThem) {
    run.options.conditions_end_run = false;  // "\"v" names no variable
    ArrayDeclare(run, "a", "[3]");
    SVSet(run, "a[1]", Value::text("one"));
    SVSet(run, "v", Value::text("vee"));
    eval_text("$main::_g_FdcVars{'\"held\"'} = 'held text'; $main::_g_FdcVars{'\"list\"'} = [1, 2]; 1");
    for (const char* written : {"\"abc\"", "\"\"", "\"a \"b\" c\"", "\"a[1]\"", "\"x\ny\"", "\"x\n\"",
                                "\"$main::_g_FdcVars{v}\"", "\"held\"", "\"%e\"", "$v", "v", "\"v", "12"}) {
        EXPECT_EQ(argument_text(run, written), SVGetText(run, written)) << written;
    }
    EXPECT_EQ(argument_text(run, "\"abc\""), "abc");
    EXPECT_EQ(argument_text(run, "\"list\""), SVGetText(run, "\"list\""));
}

TEST_F(FindTest, DirectCallsValidateTheirCount) {
    load(kFile);
    EXPECT_EQ(end_status([&] { ForwardFind(run, "b", false, 0); }), 211);
    EXPECT_EQ(end_status([&] { BackwardFind(run, "b", false, -2); }), 211);
    EXPECT_EQ(ForwardFind(run, "b", false, 2), 2);
    EXPECT_EQ(BackwardFind(run, "abc", false, 1, 0), 1);
    expect_cursor(1, 0);
}

}  // namespace
}  // namespace fdc
