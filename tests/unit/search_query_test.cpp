// The query functions on a small file, at the cursor and at a position argument (after which
// the cursor is back where it was), and QueryFind with the interpreter's own patterns.
#include <gtest/gtest.h>

#include "search/query.hpp"
#include "search_test_fixture.hpp"

namespace fdc {
namespace {

// Byte table: 5, 23, 27, 38, 49.
constexpr std::string_view kFile =
    "head\n"
    "val 12 -7 3.5 x 4\n"
    "   \n"
    "ab12 1.5 7\n"
    "Total 2005\n";

class QueryTest : public testing_support::SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        load(kFile);
    }
    std::string query(std::string_view q) { return QueryFunction(run, q).str(); }
    void expect_queries(long long line, long long column,
                        std::initializer_list<std::pair<const char*, const char*>> cases) {
        // The cursor is set again before every query, so each result is independent of the one
        // before. Checking the cursor after each query is how a query that moves the cursor for
        // its position argument is shown to put it back.
        for (const auto& [q, want] : cases) {
            cursor(line, column);
            EXPECT_EQ(query(q), want) << q << " at " << line << "," << column;
            expect_cursor(line, column, q);
        }
    }
};

TEST_F(QueryTest, CursorQueries) {
    expect_queries(2, 3, {{"QueryWords", "5"}, {"QueryIntegers", "2"}, {"QueryReals", "3"},
                          {"QueryColumns", "14"}, {"QueryBlank", "0"}, {"QueryWords()", "5"}});
    expect_queries(4, 0, {{"QueryIntegers", "1"}, {"QueryReals", "0"}, {"QueryWords", "3"}});
    expect_queries(4, 4, {{"QueryIntegers", "0"}, {"QueryReals", "2"}});
    expect_queries(3, 0, {{"QueryBlank", "1"}, {"QueryWords", "0"}, {"QueryColumns", "3"}});
    expect_queries(3, 4, {{"QueryBlank", "0"}, {"QueryColumns", "0"}});
    expect_queries(3, 9, {{"QueryBlank", "1"}, {"QueryColumns", "3"}});
    expect_queries(6, 0, {{"QueryBlank", "0"}, {"QueryWords", "0"}});
}

TEST_F(QueryTest, PositionArgumentMovesQuietlyAndComesBack) {
    SVSet(run, "p", Value::integer(6));
    expect_queries(1, 2, {{"QueryWords(6)", "6"},
                          {"QueryWords($p)", "6"},
                          {"QueryWords( $main::_g_FdcVars{p} )", "6"},
                          {"QueryBlank(24)", "1"},
                          {"QueryColumns(10)", "13"},
                          {"QueryIntegers(10)", "2"},
                          {"QueryReals(33)", "2"},
                          {"QueryWords(99999)", "1"},
                          {"QueryWords(-5)", "1"},
                          {"QueryWords(2.5)", "1"},
                          {"QueryWords(0)", "1"}});
}

TEST_F(QueryTest, EndOfFile) {
    expect_queries(5, 10, {{"QueryEndOfFile", "1"}, {"QueryEndOfFile(49)", "1"},
                           {"QueryEndOfFile(50)", "-1"}, {"QueryEndOfFile(3)", "0"}});
    expect_queries(6, 0, {{"QueryEndOfFile()", "1"}});
    expect_queries(5, 9, {{"QueryEndOfFile", "0"}});
    expect_queries(1, 0, {{"QueryEndOfFile", "0"}});
}

TEST_F(QueryTest, Position) {
    SVSet(run, "ms", Value::integer(10));
    SVSet(run, "far", Value::integer(30));
    expect_queries(2, 0, {{"QueryPosition", "1"},
                          {"QueryPosition()", "1"},
                          {"QueryPosition($main::_g_FdcVars{ms})", "1"},
                          {"QueryPosition($main::_g_FdcVars{far})", "0"},
                          {"QueryPosition(3+3)", "1"},
                          {"QueryPosition(5)", "0"},
                          {"QueryPosition(die 'x')", "1"},
                          {"QueryPosition(undef)", "1"}});
}

TEST_F(QueryTest, FindWithPatterns) {
    SVSet(run, "w", Value::text("To.al"));
    SVSet(run, "n", Value::integer(5));
    SVSet(run, "five", Value::text("$n"));
    expect_queries(5, 0, {{"QueryFind(2005)", "1"},
                          {"QueryFind(Total,5)", "1"},
                          {"QueryFind(Total,2)", "0"},
                          {"QueryFind(Total,99)", "0"},
                          {"QueryFind($w,$n)", "1"},
                          {"QueryFind($w,five)", "1"},
                          {"QueryFind(^T.*5$)", "1"},
                          {"QueryFind(total)", "0"},
                          {"QueryFind($w)", "1"},
                          {"QueryFind()", "0"}});
    // From column 8 only "05" is left of "Total 2005", so the full "2005" is not found.
    expect_queries(5, 8, {{"QueryFind(2005)", "0"}, {"QueryFind(05)", "1"}});
    expect_queries(1, 0, {{"QueryFind(h.a)", "1"}, {"QueryFind(h\\.a)", "0"},
                          {"QueryFind(val,2)", "1"}, {"QueryFind(head,)", "0"}});
}

// A pattern that holds a code block ends the run with 198, and the flag it would set stays 0.
TEST_F(QueryTest, PatternsAreDataNotCode) {
    shared::var_set("flag", Value::integer(0));
    cursor(1, 0);
    EXPECT_EQ(end_status([&] { query("QueryFind((?{ $main::_g_FdcVars{flag} = 1 })h)"); }), 198);
    EXPECT_EQ(text("flag"), "0");
}

TEST_F(QueryTest, InvalidPatternReports198) {
    cursor(1, 0);
    EXPECT_EQ(end_status([&] { query("QueryFind(a[)"); }), 198);
    const std::string message = last_message();
    EXPECT_EQ(message.rfind("Syntax_Error: \nQueryFind(a[): invalid pattern: ", 0), 0u) << message;
    EXPECT_NE(message.find("Unmatched ["), std::string::npos) << message;
}

// A name the query functions don't know gives an undefined value, and the run does not end.
TEST_F(QueryTest, UnknownNameIsUndefined) {
    EXPECT_FALSE(QueryFunction(run, "QueryNothing").defined());
    EXPECT_FALSE(QueryFunction(run, "Words(3)").defined());
}

}  // namespace
}  // namespace fdc
