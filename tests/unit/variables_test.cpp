// The literal-or-name rule, storing, built-ins and remember.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"
#include "moves/load.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

class VariablesTest : public testing_support::RunTest {
protected:
    void SetUp() override {
        start(fdc::ParseType::none);
        shared::var_set("x", Value::text("ex"));
        shared::var_set("e2", Value::text("name e2"));
        shared::var_set("E", Value::text("name E"));
    }
    std::string stored(std::string_view name) { return shared::var_get(name).str(); }
};

TEST_F(VariablesTest, LiteralOrName) {
    struct Case { const char* arg; const char* result; };
    const Case cases[] = {
        {"12", "12"},           {"-3.5e2", "-3.5e2"},   {"1.2.3", "1.2.3"},     {"", ""},
        {"   ", "   "},        {"e2", "name e2"},      {"E", "name E"},        {"a b", "a b"},
        {"\"word\"", "word"},   {"say \"hi\" now", "say \"hi\" now"},           {"%6.2f", "%6.2f"},
        {"x", "ex"},            {"$x", "ex"},           {"  x  ", "ex"},        {"$main::_g_FdcVars{x}", "ex"},
        {"$5", "5"},            {"12-34", "12-34"},     {".5", ".5"},           {"+", "+"},
    };
    for (const Case& c : cases) EXPECT_EQ(SVGetText(run, c.arg), c.result) << "[" << c.arg << "]";
}

// The literal test against the patterns it is written from, over texts of the bytes they
// look at: a name-like exponent is never literal; numbers, quoted texts, formats, blanks
// and two words are.
TEST(LiteralRule, FollowsThePatterns) {
    const Pattern name_like_exponent("^[eE][0-9]*$");
    const Pattern number_like("^\\s*[-+]?[0-9]*\\.?[0-9]*\\.?([eE]?[-+]?[0-9]*)?\\s*$");
    const Pattern quoted("\".*\"");
    const Pattern format("%.+");
    const Pattern blank("^\\s*$");
    const Pattern two_words("\\S+\\s\\S+");
    auto by_patterns = [&](std::string_view t) {
        if (name_like_exponent.test(t)) return false;
        return number_like.test(t) || quoted.test(t) || format.test(t) || blank.test(t) || two_words.test(t);
    };
    std::vector<std::string> texts = {"e", "E12", "e12\n", "e1\n\n", "\"\n\"", "\"a\"", "%\n", "%\nx",
                                      " \t", "a b", "a\n\nb", "x", "$x", "1.5", "1e5 ", "-", "\n"};
    std::mt19937 rng(11);
    const std::string alphabet = "eE1.+- \t\n\"%x$";
    for (int i = 0; i < 50000; ++i) {
        std::string t;
        for (int n = static_cast<int>(rng() % 7); n > 0; --n) t += alphabet[rng() % alphabet.size()];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        ASSERT_EQ(reads_as_literal(t), by_patterns(t)) << "[" << t << "]";
    }
}

TEST_F(VariablesTest, UnknownNames) {
    EXPECT_FALSE(SVGet(run, "nosuch", 0).defined());
    EXPECT_EQ(SVGetText(run, "Undefined_Variable"), "0");

    run.options.conditions_end_run = false;
    EXPECT_FALSE(SVGet(run, "a  b").defined());
    EXPECT_EQ(SVGetText(run, "Undefined_Variable"), "130");
    EXPECT_EQ(shared::error_count(), 0u);

    run.options.conditions_end_run = true;
    try {
        SVGet(run, "$nosuch");
        FAIL();
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.status, 130);
    }
    EXPECT_EQ(shared::error_messages().back(), "Undefined_Variable: $nosuch\n");
}

TEST_F(VariablesTest, NameValueFallbackAndQuotesRemovedFromValues) {
    run.name_values.entries_read.set("fromfile", "raw \"text\"");
    EXPECT_EQ(SVGetText(run, "fromfile"), "raw text");
    shared::var_set("arrtext", Value::text("ARRAY(1)"));
    EXPECT_EQ(SVGetText(run, "arrtext"), "ARRAY(1)") << "a plain text that looks like a reference stays data";
}

// One table entry of each kind a read must tell apart: texts, numbers (cached ones too),
// UTF-8, empty, undefined, references, v-strings and names that read as literals.
void store_entry_kinds() {
    eval_text(R"(
        my $h = \%main::_g_FdcVars;
        $h->{pt} = "plain"; $h->{qt} = "say \"hi\""; $h->{iv} = 42; $h->{nv} = 0.1 + 0.2;
        $h->{sn} = "12.5"; { no warnings; my $n = $h->{sn} + 0; }
        $h->{u8} = "caf\x{e9}\x{263a}"; $h->{l1} = "caf\x{e9}"; utf8::upgrade($h->{l1});
        $h->{em} = ""; $h->{un} = undef; $h->{rf} = \"referent"; $h->{vs} = v1.2.3;
        $h->{dv} = do { my $d = "7 text"; { no warnings; my $n = $d + 0; } $d };
        $h->{"%5.1f"} = "format named"; $h->{" sp "} = "spaced";
        1)");
}

// SVGetText reads plain texts in place: for every kind of entry it must give SVGet's text
// and leave the entry's flags (and so later numeric or string use of it) as they were.
TEST_F(VariablesTest, TextReadsAgreeWithSVGetAndLeaveEntriesAlone) {
    store_entry_kinds();
    auto flags = [](std::string_view name) {
        return eval_text("require B; B::svref_2object(\\$main::_g_FdcVars{'" + std::string(name) +
                         "'})->FLAGS")
            .str();
    };
    const char* names[] = {"pt", "$pt", "qt", "iv", "$iv", "nv", "sn", "u8", "em", "un", "rf",
                           "vs", "dv", "%5.1f", " sp ", "$main::_g_FdcVars{pt}", "\"pt\"", "missing"};
    for (const char* name : names) {
        std::string_view key(name);
        if (!key.empty() && key.front() == '$' && key.find('{') == std::string_view::npos) key.remove_prefix(1);
        const bool stored = shared::var_exists(key);
        const std::string before = stored ? flags(key) : "";
        const std::string by_text = SVGetText(run, name, 0);
        if (stored) {
            EXPECT_EQ(flags(key), before) << "[" << name << "] changed by the text read";
        }
        EXPECT_EQ(by_text, SVGet(run, name, 0).str()) << "[" << name << "]";
    }
    EXPECT_EQ(SVGetText(run, "qt"), "say hi");
    EXPECT_EQ(SVGetText(run, "%5.1f"), "%5.1f") << "a literal wins over a stored text";
}

// SVGetFresh makes a new text only where that cannot be told from SVGet's copy: the value's
// text, its numbers (cached ones too, which decide whether numeric use warns) and its UTF-8
// flag must come out the same for every kind of entry.
TEST_F(VariablesTest, FreshValuesAgreeWithSVGet) {
    store_entry_kinds();
    auto seen = [](const Value& v) {
        shared::var_delete("seen");
        shared::var_set("seen", v);
        return eval_text("require B; my $f = B::svref_2object(\\$main::_g_FdcVars{seen})->FLAGS;"
                         "join '|', map({ $f & $_ ? 1 : 0 } B::SVf_IOK(), B::SVf_NOK(), B::SVf_POK(),"
                         "B::SVp_IOK(), B::SVp_NOK(), B::SVf_ROK(), B::SVf_UTF8()),"
                         "defined $main::_g_FdcVars{seen} ? \"[$main::_g_FdcVars{seen}]\" : 'undef'")
            .str();
    };
    const char* names[] = {"pt", "$pt", "qt", "iv", "$iv", "nv", "sn", "u8", "l1", "em", "un", "rf", "vs", "dv",
                           "%5.1f", " sp ", "$main::_g_FdcVars{pt}", "\"pt\"", "\"%10.4f\"", "12.5", "missing",
                           "Line_End"};
    for (const char* name : names) {
        const std::string fresh = seen(SVGetFresh(run, name, 0));
        EXPECT_EQ(fresh, seen(SVGet(run, name, 0))) << "[" << name << "]";
    }
    EXPECT_EQ(SVGetFresh(run, "qt").str(), "say hi");
    EXPECT_EQ(SVGetFresh(run, "\"%10.4f\"").str(), "%10.4f");
}

// A tied table is read through SVGet alone: each read fetches as often as before.
TEST_F(VariablesTest, TextReadsOfATiedTableFetchAsSVGetDoes) {
    eval_text(R"(
        package CountingTable; require Tie::Hash; our @ISA = ('Tie::StdHash'); our $fetches = 0;
        sub FETCH { ++$fetches; $_[0]->SUPER::FETCH($_[1]) }
        package main; tie %main::_g_FdcVars, 'CountingTable'; $main::_g_FdcVars{t} = "tied text"; 1)");
    EXPECT_EQ(SVGetText(run, "t"), "tied text");
    const std::string by_text = eval_text("$CountingTable::fetches").str();
    eval_text("$CountingTable::fetches = 0");
    EXPECT_EQ(SVGet(run, "t").str(), "tied text");
    EXPECT_EQ(eval_text("$CountingTable::fetches").str(), by_text);
    eval_text("untie %main::_g_FdcVars; 1");
}

TEST_F(VariablesTest, StoringKeepsNumbersAndTexts) {
    SVSet(run, "q", Value::text("\""));
    EXPECT_EQ(shared::var_get("q").str(), "$DoubleQuote");
    SVSet(run, "q", Value::text("'\n"));
    EXPECT_EQ(shared::var_get("q").str(), "$SingleQuote");
    SVSet(run, "q", Value::text("a\"b"));
    EXPECT_EQ(shared::var_get("q").str(), "ab");
    SVSet(run, "$main::_g_FdcVars{x}", Value::integer(5));
    EXPECT_EQ(shared::var_get("x").str(), "5");
    SVSet(run, "t", Value::text("12.50"));
    EXPECT_EQ(SVGetText(run, "t"), "12.50");
    SVSet(run, "n", Value::number(0.1 + 0.2));
    EXPECT_EQ(SVGetText(run, "n"), "0.3");
    EXPECT_TRUE(SVGet(run, "n").is_number());
}

TEST_F(VariablesTest, BuiltIns) {
    EXPECT_EQ(SVGetText(run, "pi"), "3.14159265358979");
    EXPECT_EQ(SVGetText(run, "Max_Iterations_Limit"), "2000");
    EXPECT_EQ(SVGetText(run, "Tab"), "\t");
    EXPECT_GT(SVGet(run, "_g_TimeIt_").num(), 1.7e9);
    EXPECT_EQ(shared::var_get("_g_TimeIt_").str(), "0.0");
}

TEST_F(VariablesTest, PositionNamesRecomputeAndStoreAllFour) {
    run.options.parse_type = fdc::ParseType::output;
    load_contents(run, "ab\ncde\nfghij\n");
    run.work_file.set_cursor_line(3);
    run.work_file.set_cursor_column(4);
    shared::var_set("Line_Start", Value::integer(-1));
    EXPECT_EQ(SVGetText(run, "$Line_End"), "13");
    // One read refreshes the table entries that evaluated text reads directly.
    EXPECT_EQ(stored("Line_Start"), "8");
    EXPECT_EQ(stored("Current_Position"), "12");
    EXPECT_EQ(stored("File_End"), "13");

    // After the last line the start is the file size itself.
    run.work_file.set_cursor_line(4);
    run.work_file.set_cursor_column(0);
    SVDef(run);
    EXPECT_EQ(stored("Line_Start"), "13");
    EXPECT_EQ(stored("Line_End"), "12");
    EXPECT_EQ(stored("Current_Position"), "13");
}

TEST_F(VariablesTest, ElementReferencesAndArraysThroughTheLiteralOrNameRule) {
    set_current_run(&run);
    ArrayDeclare(run, "a", "[3]");
    ArraySet(run, "a[1]", Value::integer(7));
    SVSet(run, "i", Value::integer(1));
    struct Case { const char* arg; const char* result; };
    const Case cases[] = {
        {"\"see a[1] now\"", "7"},                  // the element test comes before the literal test
        {"$main::_g_FdcVars{a}[$i]", "7"},
        {"a", "0,7,0"},                             // a whole array flattens
        {" a ", "0,7,0"},                           // also when the name is written with blanks
        {"a[0]", "fdcDefault"},                     // the placeholder, without a report
    };
    for (const Case& c : cases) EXPECT_EQ(SVGetText(run, c.arg), c.result) << "[" << c.arg << "]";

    // A copied reference carries no sizes: it reads as undefined, and it is no unknown name.
    shared::var_set("b", shared::var_get("a"));
    EXPECT_FALSE(SVGet(run, "b").defined());
    EXPECT_EQ(stored("Undefined_Variable"), "0");

    // An element name hands the value to the array, which stores a quoted text without its
    // quotes, as a block's assignment does.
    SVSet(run, "$a[2]", Value::text("\"q\""));
    EXPECT_EQ(eval_text("$main::_g_FdcVars{a}[2]").str(), "q");
    EXPECT_EQ(SVGetText(run, "a[2]"), "q");
}

TEST_F(VariablesTest, BuiltInsComeBackOnReinitialisationWhileUserVariablesStay) {
    for (const char* name : {"pi", "Max_Iterations_Limit", "Match_Fail", "Line_Start", "_g_Insert_"}) {
        SVSet(run, name, Value::integer(42));
    }
    SVSet(run, "mine", Value::text("kept"));
    SVSet(run, "undef", Value());
    EXPECT_TRUE(shared::var_exists("undef"));
    EXPECT_FALSE(shared::var_defined("undef"));
    SVInit();
    EXPECT_EQ(stored("pi"), "3.14159265358979");
    EXPECT_EQ(stored("Max_Iterations_Limit"), "2000");
    EXPECT_EQ(stored("Match_Fail"), "0");
    EXPECT_EQ(stored("Line_Start"), "0");
    EXPECT_EQ(stored("_g_Insert_"), "0");
    EXPECT_EQ(stored("mine"), "kept");
    EXPECT_FALSE(shared::var_exists("SingleQuote")) << "reserved, but no entry of the table";
}

TEST_F(VariablesTest, RememberStoresTheCurrentPosition) {
    set_current_run(&run);
    run.options.parse_type = fdc::ParseType::output;
    load_contents(run, "abc\nde\n");
    run.work_file.set_cursor_line(2);
    run.work_file.set_cursor_column(1);
    ArrayDeclare(run, "a", "[2]");
    Remember(run, "  here \t");
    Remember(run, "pi");  // reserved names are not checked here
    Remember(run, "a[1]");
    EXPECT_EQ(stored("here"), "6");
    EXPECT_EQ(stored("pi"), "6");
    EXPECT_EQ(SVGetText(run, "a[1]"), "6");
}

TEST_F(VariablesTest, RememberRefusesReferences) {
    try {
        Remember(run, "$p");
        FAIL();
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.status, 198);
    }
    EXPECT_EQ(shared::error_messages().back(), "Syntax_Error: \ncannot use a variable reference in remember\n");
}

}  // namespace
}  // namespace fdc
