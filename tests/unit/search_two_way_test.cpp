// The linear-time search against a search at each place, on texts of few letters in both
// cases where needles are periodic, nearly periodic or not, forward from every start and
// backward from every end; and the literal searcher that uses it on near misses.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/literal.hpp"
#include "search/two_way.hpp"

namespace fdc {
namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_at(std::string_view text, std::size_t at, std::string_view needle, bool fold) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (fold ? folded(text[at + i]) != folded(needle[i]) : text[at + i] != needle[i]) return false;
    }
    return true;
}

std::size_t first_at(std::string_view text, std::string_view needle, std::size_t from, bool fold) {
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
        if (same_at(text, at, needle, fold)) return at;
    }
    return std::string_view::npos;
}

std::size_t last_ending_by(std::string_view text, std::string_view needle, std::size_t end, bool fold) {
    for (std::size_t at = end + 1; at-- > 0;) {
        if (at + needle.size() <= end && same_at(text, at, needle, fold)) return at;
    }
    return std::string_view::npos;
}

std::string drawn(std::mt19937& random, std::size_t length, const std::string& letters) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += letters[random() % letters.size()];
    return s;
}

TEST(TwoWaySearch, FindsWhatASearchAtEachPlaceFinds) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const std::string letters = round % 3 == 0 ? "aA" : round % 3 == 1 ? "abAB" : "abc";
        const std::string unit = drawn(random, 1 + random() % 4, letters);
        std::string needle;
        // Periodic needles, with a byte changed now and then.
        while (needle.size() < 1 + random() % 12) needle += unit;
        if (random() % 2) needle[random() % needle.size()] = letters[random() % letters.size()];
        std::string text;
        while (text.size() < random() % 60) text += random() % 3 ? needle.substr(0, random() % (needle.size() + 1)) : unit;
        text += drawn(random, random() % 6, letters);
        for (const bool fold : {false, true}) {
            const TwoWaySearch forward(needle, fold);
            const TwoWaySearch backward(needle, fold, TwoWaySearch::Direction::backward);
            for (std::size_t from = 0; from <= text.size(); ++from) {
                ASSERT_EQ(forward.find(text, from), first_at(text, needle, from, fold))
                    << "'" << needle << "' in '" << text << "' from " << from << " fold " << fold;
                ASSERT_EQ(backward.find(text, from), last_ending_by(text, needle, text.size() - from, fold))
                    << "'" << needle << "' in '" << text << "' back from " << from << " fold " << fold;
            }
        }
    }
    EXPECT_EQ(TwoWaySearch("", true).find("abc"), std::string_view::npos);
    EXPECT_EQ(TwoWaySearch("a", false).find("abc", 4), std::string_view::npos);
}

// Near misses on long texts: a needle of one letter repeated and texts of lines one letter
// short of it, in either case, forward, counted and from the right; short needles and short
// texts take the other paths.
TEST(LiteralSearcher, NearMissesAreFoundCountedAndFoundFromTheRight) {
    const std::string miss = std::string(999, 'a') + "b\n";
    std::string text;
    for (int i = 0; i < 40; ++i) text += miss;
    const std::string hit = std::string(500, 'A') + std::string(500, 'a') + "\n";
    const std::size_t at = text.size();
    text += hit + miss + hit;
    const std::string needle(1000, 'a');
    for (const bool ignore : {false, true}) {
        const LiteralSearcher searcher(needle, ignore);
        const std::size_t first = ignore ? at : std::string_view::npos;
        EXPECT_EQ(searcher.find(text), first) << ignore;
        EXPECT_EQ(find_literal(text, needle, 0, ignore), first) << ignore;
        EXPECT_EQ(searcher.count(text), ignore ? 2 : 0) << ignore;
        EXPECT_EQ(searcher.find_kth_from_right(text, 1), ignore ? text.size() - hit.size() : std::string_view::npos);
        EXPECT_EQ(searcher.find_kth_from_right(text, 2), first) << ignore;
        EXPECT_EQ(searcher.find_kth_from_right(text, 3), std::string_view::npos) << ignore;
    }
    const struct {
        const char* text;
        const char* needle;
        bool ignore;
        std::size_t first;
        long long count;
        std::size_t second_from_right;
    } cases[] = {
        {"aXaXaxa", "axa", true, 0, 2, 0},      {"aXaXaxa", "axa", false, 4, 1, std::string_view::npos},
        {"abcabcABC", "ABC", true, 0, 3, 3},    {"xxxxxxxxxxyyyyyyyyyy", "XXXXXXXXXY", true, 1, 1, std::string_view::npos},
        {"aaaa", "aa", false, 0, 2, 0},
    };
    for (const auto& c : cases) {
        const LiteralSearcher searcher(c.needle, c.ignore);
        EXPECT_EQ(searcher.find(c.text), c.first) << c.text << " " << c.needle;
        EXPECT_EQ(searcher.count(c.text), c.count) << c.text << " " << c.needle;
        EXPECT_EQ(searcher.find_kth_from_right(c.text, 2), c.second_from_right) << c.text << " " << c.needle;
    }
}

}  // namespace
}  // namespace fdc
