// Name/value files: the four line kinds and their fixes on reading, lists, provide and
// require, the quoting and number forms on writing, and the input file of an input parse.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "work_file_snapshot.hpp"
#include "app/program.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/pattern.hpp"
#include "embed/shared_vars.hpp"
#include "results/name_value.hpp"
#include "results/result_files.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

namespace fs = std::filesystem;

// Each test works in its own directory under the system temp path, named with the process id. The
// directory is cleared before use and removed in TearDown.
class NvFilesTest : public testing_support::RunTest {
protected:
    fs::path dir;
    void SetUp() override {
        start(fdc::ParseType::none);
        // Three reserved names. Match_Fail carries 1 and may be set from a file, as the end of the
        // bad-lines test shows; pi and moveto, with 0, may not.
        run.reserved_names = {{"pi", 0}, {"moveto", 0}, {"Match_Fail", 1}};
        dir = fs::temp_directory_path() / ("nv_files_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        RunTest::TearDown();
    }

    std::string path(const std::string& name) { return (dir / name).string(); }
    // Writing in binary keeps "\r\n" and other bytes exactly as given; the full path is returned
    // for readNV.
    std::string write_file(const std::string& name, const std::string& content) {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }
    std::string read_file(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(NvFilesTest, ReadsEveryLineKind) {
    // The last line has no final newline and is still read. The line of blanks is skipped.
    readNV(run, write_file("in.nv",
                           "TelmarStatus 0\n"
                           "x 5\n"
                           "s \"hello world\"\n"
                           "   \n"
                           "f .5\n"
                           "g -.25\n"
                           "e1 1.5E+10\n"
                           "e2 1E+10\n"
                           "e3 1.5E10\n"
                           "y {a, b}\n"
                           "q {\"p\", \"q\"}\n"
                           "m {dim 2 3} {1 2 3 4}\n"
                           "w { { dim 3} { 7 8 9 } }\n"
                           "$px 3\n"
                           "crlf 7\r\n"
                           // Any white space around and between the two words.
                           " \t tabbed\t\v 4 \f\n"
                           "inner a\"b\n"
                           "nl \"one<NewLine>two\"\n"
                           // A lone quote is stored as its marker; a table reference names its word.
                           "sq '\n"
                           "dq \"\n"
                           "sqa 'a'\n"
                           "$main::_g_FdcVars{r} 6\n"
                           "last 9"));
    // The stored values show the read-time fixes. ".5" gets a leading 0. 1.5E+10 comes back as
    // 1.5e+10 while 1E+10 and 1.5E10 stay as written. "{a, b}" becomes "a  b" with two blanks. The
    // "$" and the table spelling are stripped from names, "\r" is dropped, "<NewLine>" becomes a
    // newline, and a lone quote becomes its marker name.
    struct Case { const char* name; const char* value; };
    const Case cases[] = {
        {"TelmarStatus", "0"}, {"x", "5"},       {"s", "hello world"}, {"f", "0.5"},
        {"g", "-0.25"},        {"e1", "1.5e+10"}, {"e2", "1E+10"},      {"e3", "1.5E10"},
        {"y", "a  b"},         {"q", "p  q"},     {"px", "3"},          {"crlf", "7"},
        {"nl", "one\ntwo"},    {"last", "9"},     {"tabbed", "4"},      {"inner", "ab"},
        {"sq", "$SingleQuote"}, {"dq", "$DoubleQuote"}, {"sqa", "'a'"},  {"r", "6"},
    };
    for (const Case& c : cases) EXPECT_EQ(var(c.name), c.value) << c.name;
    // The {dim 2 3} array has six cells but only four are given, so the last two read as 0.
    EXPECT_EQ(ArrayGet(run, "m", 0).str(), "1,2,3,4,0,0");
    EXPECT_EQ(ArrayGet(run, "w", 0).str(), "7,8,9");
    // The texts as read, after the number fixes and before the line breaks.
    const Case read[] = {
        {"s", "\"hello world\""}, {"y", "{a, b}"},    {"m", "{dim  2 3} {1 2 3 4}"},
        {"nl", "\"one<NewLine>two\""}, {"inner", "a\"b"}, {"x", "5"},
        {"f", "0.5"},              {"g", "-0.25"},   {"e1", "1.5e+10"}, {"e2", "1E+10"},
        {"$px", "3"},              {"crlf", "7"},
    };
    // entries_read is keyed by the name as written ("$px") and keeps the quotes and "<NewLine>".
    // It also shows the blank doubled inside "{dim  2 3}".
    for (const Case& c : read) EXPECT_EQ(run.name_values.entries_read.find(c.name), c.value) << c.name;
    // Only "y" is checked as a list here; list_variables marks names read as lists.
    EXPECT_EQ(run.name_values.list_variables.count("y"), 1u);
    EXPECT_EQ(shared::error_count(), 0u);
}

TEST_F(NvFilesTest, BadLinesEndTheRunAfterTheLinesBefore) {
    struct Case { const char* content; int status; const char* message; };
    const Case cases[] = {
        {"a 1\nb two words\nc 3\n", 204,
         "Invalid_Name_Value_File:\n Found variable name without a value\n file = F,\n line = 2,\n variable=b two words\n"},
        {"a 1\n\nonlyname\n", 204,
         "Invalid_Name_Value_File:\n Found variable name without a value\n file = F,\n line = 3,\n variable=onlyname\n"},
        {"a 1\nmoveto 3\n", 207,
         "Reserved_Variable_NV:\n name/value file contains non-modifiable reserved variable\n file = F,\n line = 2,\n "
         "variable = moveto\n"},
        // The "$" is dropped when the value is stored, so the name is checked without it.
        {"a 1\n$pi 3\n", 207,
         "Reserved_Variable_NV:\n name/value file contains non-modifiable reserved variable\n file = F,\n line = 2,\n "
         "variable = $pi\n"},
        // Nor does the table's own spelling of a name get past the check, wherever it stands.
        {"a 1\n$main::_g_FdcVars{pi} 7\n", 207,
         "Reserved_Variable_NV:\n name/value file contains non-modifiable reserved variable\n file = F,\n line = 2,\n "
         "variable = $main::_g_FdcVars{pi}\n"},
        {"a 1\n\nx$main::_g_FdcVars{pi}y \"two words\"\n", 207,
         "Reserved_Variable_NV:\n name/value file contains non-modifiable reserved variable\n file = F,\n line = 3,\n "
         "variable = x$main::_g_FdcVars{pi}y\n"},
        {"a 1\n$$main::_g_FdcVars{moveto} 0\n", 207,
         "Reserved_Variable_NV:\n name/value file contains non-modifiable reserved variable\n file = F,\n line = 2,\n "
         "variable = $$main::_g_FdcVars{moveto}\n"},
    };
    for (const Case& c : cases) {
        // A fresh Run per case keeps the variables and errors of one case from reaching the next.
        fdc::Run fresh;
    connect_run(fresh);
        connect_run(fresh);
        fresh.reserved_names = run.reserved_names;
        set_current_run(&fresh);
        shared::vars_clear();
        shared::errors_clear();
        // SVInit gives pi its starting value, which the checks below expect to stay untouched.
        SVInit();
        std::string file = write_file("bad.nv", c.content);
        EXPECT_EQ(end_status([&] { readNV(fresh, file); }), c.status) << c.content;
        std::string want = c.message;
        // The single "F" of "F," in each expected message is replaced by the written file's path.
        want.replace(want.find("F,"), 1, file);
        EXPECT_EQ(last_message(), want);
        // The lines before the bad one are stored ("a" is 1), the lines after it are not ("c" is
        // absent), and a reserved name is never written.
        EXPECT_EQ(var("a"), "1");
        EXPECT_FALSE(shared::var_exists("c"));
        EXPECT_EQ(var("pi"), "3.14159265358979");
        EXPECT_FALSE(shared::var_exists("moveto"));
    }
    // List and array lines named like a reserved word are not tested; Match_Fail may be set.
    shared::vars_clear();
    fdc::Run fresh;
    connect_run(fresh);
    fresh.reserved_names = run.reserved_names;
    set_current_run(&fresh);
    SVInit();
    // pi as a list line and Match_Fail as a scalar are both accepted, and no error ends the run.
    readNV(fresh, write_file("ok.nv", "pi {1 2}\nMatch_Fail 4\n"));
    EXPECT_EQ(var("pi"), "1 2");
    EXPECT_EQ(var("Match_Fail"), "4");
}

// The array lines are read in one pass; they must take exactly what the patterns would.
TEST(NvArrayLines, OnePassTakesWhatThePatternsTake) {
    // The two patterns are the reference. braced_array must agree with them on whether a line
    // matches and on all three groups.
    const Pattern nested(R"(^\s*(\w+)\s+\{\s*\{\s*dim(.+)\s*\}\s*\{(.*)\}\s*\}\s*$)");
    const Pattern flat(R"(^\s*(\w+)\s+\{\s*dim(.+)\s*\}\s*\{(.*)\}\s*$)");
    // Brace pairs appear three times in the alphabet, with the letters of "dim", so random tails
    // often come close to an array line.
    constexpr std::string_view alphabet = " \t\r{}{}{}dimx1,";
    const std::string_view heads[] = {"x ", " x {", "x { { dim", "x {dim", "a1_ {{dim", "x{dim", ""};
    // The fixed seed makes any failing line reproducible.
    std::mt19937 random(7);
    for (int round = 0; round < 40000; ++round) {
        std::string line(heads[random() % std::size(heads)]);
        for (std::size_t n = random() % 14; n > 0; --n) line += alphabet[random() % alphabet.size()];
        for (const bool is_nested : {true, false}) {
            const Match m = (is_nested ? nested : flat).match(line);
            const std::optional<BracedArray> a = braced_array(line, is_nested);
            // ASSERT stops at the first disagreement, since comparing groups only makes sense when
            // both sides match.
            ASSERT_EQ(m.matched(), a.has_value()) << "[" << line << "] nested=" << is_nested;
            if (!a) continue;
            EXPECT_EQ(a->name, m.group(1)) << line;
            EXPECT_EQ(a->sizes, m.group(2)) << line;
            EXPECT_EQ(a->cells, m.group(3)) << line;
        }
    }
}

// A line no pattern can take in bounded work is a line without a value (204), and an array
// the tool wrote of a million cells, a line of megabytes, reads back.
TEST_F(NvFilesTest, LongBraceLinesAreReadOrRefusedQuickly) {
    // The line is "x { { dim " followed by 10000 "}{" pairs. It must be refused as a name without
    // a value, with status 204.
    std::string line = "x { { dim ";
    for (int i = 0; i < 10000; ++i) line += "}{";
    EXPECT_EQ(end_status([&] { readNV(run, write_file("long.nv", "a 1\n" + line + "\n")); }), 204);
    EXPECT_EQ(last_message(), "Invalid_Name_Value_File:\n Found variable name without a value\n file = " +
                                  (dir / "long.nv").string() + ",\n line = 2,\n variable=" + line + "\n");

    std::string cells;
    // A million "1.5" cells, single-blank separated, make a line of about four megabytes; the last
    // index, 999999, must read back.
    for (int i = 0; i < 1000000; ++i) cells += i ? " 1.5" : "1.5";
    shared::errors_clear();
    readNV(run, write_file("big.nv", "big { { dim 1000000} { " + cells + " } }\n"));
    EXPECT_EQ(shared::error_count(), 0u);
    EXPECT_EQ(ArrayGet(run, "big[999999]").str(), "1.5");
}

TEST_F(NvFilesTest, ListsWithQuotesNeedTheirCommas) {
    // Quoted items with no comma between them are a Syntax_Error and "y" is not set. The later
    // lines are still read, and "$z" inside a list is replaced by its value.
    readNV(run, write_file("l.nv", "y {\"a\" \"b\"}\nz 1\nv { $z x }\n"));
    EXPECT_EQ(last_message(), "Syntax_Error: \nMissing comma/parentheses in \"a\" \"b\"\n");
    EXPECT_FALSE(shared::var_exists("y"));
    EXPECT_EQ(var("z"), "1") << "reading goes on";
    EXPECT_EQ(var("v"), " 1 x");
    // The Syntax_Error leaves 198 as the latest exit status.
    EXPECT_EQ(run.outcome.exit_statuses.back(), 198);
}

TEST_F(NvFilesTest, ZeroPad) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {{".5", "0.5"}, {"-.25", "-0.25"}, {"+.5", "+0.5"}, {"|.5", "|0.5"}, {"1.5", "1.5"},
                          {"a.5", "a.5"}, {".5\n", "0.5"},  {"a\nb\nc", "ab\nc"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(ZeroPad(Value::text(c.in)).str(), c.out) << c.in;
    // An undefined value stays undefined and a number stays a number.
    EXPECT_FALSE(ZeroPad(Value()).defined());
    EXPECT_TRUE(ZeroPad(Value::integer(12)).is_number());
}

TEST_F(NvFilesTest, ProvideCollectsNamesOnce) {
    run.options.parse_type = fdc::ParseType::input;
    // In an input parse Provide is a Syntax_Error and collects nothing.
    Provide(run, "a");
    EXPECT_EQ(last_message(), "Syntax_Error: \nProvide command is output parse specific.\n");
    EXPECT_TRUE(run.name_values.provided.empty());

    run.options.parse_type = fdc::ParseType::output;
    ArrayDeclare(run, "arr", "[3]");
    SVSet(run, "k", Value::integer(2));
    // Repeats are kept once in first-seen order. Commas, blanks and tabs all separate names, and
    // "$" and the table spelling are stripped. "arr[i]" is kept as written, while "{arr}[$k]"
    // becomes "arr[2]".
    Provide(run, "a, b, a");
    Provide(run, "$main::_g_FdcVars{c}  $d a");
    Provide(run, "arr[i]");
    Provide(run, "{arr}[$k]");
    Provide(run, "p ,\tq,$main::_g_FdcVars{r}");
    EXPECT_EQ(run.name_values.provided.in_order(),
              (std::vector<std::string>{"a", "b", "c", "d", "arr[i]", "arr[2]", "p", "q", "r"}));
    EXPECT_EQ(run.name_values.provided.size(), 9u);
}

TEST_F(NvFilesTest, RequireNeedsTheNamesOfTheFile) {
    run.options.parse_type = fdc::ParseType::output;
    run.options.conditions_end_run = false;
    // Without io_name_value_file this counts as a simple output parse, and require is refused.
    Require(run, "a");
    EXPECT_EQ(last_message(), "Syntax_Error: \nrequire command not valid for simple output parse\n");

    run.options.io_name_value_file = "io.nv";
    readNV(run, write_file("r.nv", "a 1\narr {dim 2} {1 2}\n"));
    // Names read from the file pass in the string form and in the vector form, with "$", the table
    // spelling, an index, and blanks around a name.
    Require(run, "a, $main::_g_FdcVars{arr}[1]");
    Require(run, std::vector<std::string>{"a", " $arr "});
    // A name that is not in the file ends the run with status 130 and names it with "$".
    EXPECT_EQ(end_status([&] { Require(run, "a zz"); }), 130);
    EXPECT_EQ(last_message(), "Undefined_Variable: $zz : required variable not present in name/value file\n");
}

TEST_F(NvFilesTest, WritesQuotingAndNumberForms) {
    run.options.parse_type = fdc::ParseType::output;
    run.options.name_value_file = path("out.nv");
    SVSet(run, "n", Value::integer(12));
    SVSet(run, "abc", Value::text("abc"));
    SVSet(run, "empty", Value::text(""));
    SVSet(run, "blank", Value::text("a b"));
    SVSet(run, "x1", Value::text("x1"));
    shared::var_set("sum", eval_text("0.1 + 0.2"));
    shared::var_set("third", eval_text("1/3"));
    SVSet(run, "big", Value::integer(12345678901234567LL));
    SVSet(run, "t", Value::text("12.50"));
    shared::var_set("q", Value::text("\"q r\""));
    SVSet(run, "ml", Value::text("l1\nl2\nl3"));
    SVSet(run, "f", Value::text(".5"));
    ListNV(run, "y", "a, b");
    ArrayNV(run, "a", "2 3", "1 2 3 4 5 6");
    SVSet(run, "tab", Value::text("1\t2"));
    SVSet(run, "ff", Value::text("7\f"));
    SVSet(run, "mixed", Value::text("v2x"));
    ListNV(run, "z", ".5");
    // Names the lookup works out itself: a number names itself, a position is worked out.
    shared::var_set("12", Value::text("twelve"));
    shared::var_set("E", Value::text("big"));
    shared::var_set("Line_Start", Value::text("stale"));
    Provide(run, "n abc empty blank x1 sum third big t q ml f y a a[1] nope tab ff mixed z 12 E Line_Start");
    // createNV writes "TelmarStatus" with the given status first, then one line per provided name
    // in order. "abc" is quoted while "x1" and "v2x" are bare. 0.1 + 0.2 and 1/3 appear with 15
    // significant digits, the long integer in full, and "12.50" with its zero. Lists and arrays
    // take brace forms, a[1] writes the second row, "nope" writes nothing, "12" names itself, and
    // Line_Start is worked out rather than taken from the stale value.
    createNV(run, 3);
    EXPECT_EQ(read_file("out.nv"),
              "TelmarStatus 3\n"
              "n 12\n"
              "abc \"abc\"\n"
              "empty \"\"\n"
              "blank \"a b\"\n"
              "x1 x1\n"
              "sum 0.3\n"
              "third 0.333333333333333\n"
              "big 12345678901234567\n"
              "t 12.50\n"
              "q \"q r\"\n"
              "ml \"l1l2<\\NewLine/>l3\"\n"
              "f 0.5\n"
              "y { a  b }\n"
              "a { { dim 2 3} { 1 2 3 4 5 6 } }\n"
              "a { { dim 2 3} { 4 5 6 } }\n"
              "tab \"1\t2\"\n"
              "ff \"7\f\"\n"
              "mixed v2x\n"
              "z { 0.5 }\n"
              "12 12\n"
              "E \"big\"\n"
              "Line_Start 1\n");
}

TEST_F(NvFilesTest, ArraysAndListsReadBackFromAWrittenFile) {
    run.options.parse_type = fdc::ParseType::output;
    run.options.name_value_file = path("round.nv");
    ArrayDeclare(run, "a", "[2][2]");
    ArraySet(run, "a[0][1]", Value::text("7"));
    ArraySet(run, "a[1][1]", Value::text("x"));
    ListNV(run, "l", "p q");
    Provide(run, "a l");
    createNV(run, 0);
    // The unset cells of the 2 by 2 array are written as 0.
    EXPECT_EQ(read_file("round.nv"), "TelmarStatus 0\na { { dim 2 2} { 0 7 0 x } }\nl { p q }\n");

    fdc::Run back;
    connect_run(back);
    set_current_run(&back);
    shared::vars_clear();
    SVInit();
    // The file is read into a new Run, so only what the file holds can come back.
    readNV(back, path("round.nv"));
    EXPECT_EQ(ArrayGet(back, "a", 0).str(), "0,7,0,x");
    EXPECT_EQ(back.arrays.sizes["a"], "2,2");
    EXPECT_EQ(shared::var_get("l").str(), " p q") << "the blank after the brace reads back";
}

// A scalar that begins with "{" is written quoted, so that it reads back as the scalar it was
// and not as a list or an array.
TEST_F(NvFilesTest, BracedScalarsReadBackAsScalars) {
    run.options.parse_type = fdc::ParseType::output;
    run.options.name_value_file = path("braced.nv");
    const std::pair<const char*, const char*> values[] = {
        {"l", "{1}"}, {"a", "{dim2}{3}"}, {"b", "{ { dim 2} { 1 2 } }"}, {"o", "{"}, {"p", "{}"},
    };
    for (const auto& [name, value] : values) SVSet(run, name, Value::text(value));
    Provide(run, "l a b o p");
    // Each scalar starting with "{" is written in quotes, including "{" and "{}".
    createNV(run, 0);
    EXPECT_EQ(read_file("braced.nv"), "TelmarStatus 0\n"
                                      "l \"{1}\"\n"
                                      "a \"{dim2}{3}\"\n"
                                      "b \"{ { dim 2} { 1 2 } }\"\n"
                                      "o \"{\"\n"
                                      "p \"{}\"\n");

    fdc::Run back;
    connect_run(back);
    set_current_run(&back);
    shared::vars_clear();
    SVInit();
    readNV(back, path("braced.nv"));
    for (const auto& [name, value] : values) {
        EXPECT_EQ(shared::var_get(name).str(), value) << name;
        // Read back, none of the names is registered as an array or a list.
        EXPECT_FALSE(back.arrays.dimensions.contains(name)) << name;
        EXPECT_FALSE(back.name_values.list_variables.contains(name)) << name;
    }
}

TEST_F(NvFilesTest, InputFileWithTemplateModeTabsAndSecondNameValueFile) {
    std::string tmpl = write_file("t.tmpl", "x\n");
    ::chmod(tmpl.c_str(), 0444);
    run.options.parse_type = fdc::ParseType::input;
    run.options.template_file = tmpl;
    run.options.input_output_file = path("deck.in");
    run.options.io_name_value_file = path("back.nv");
    // The empty second line is not written to deck.in.
    fdc::set_lines(run.work_file, {"a       b\n", "", "        x  y\n"});
    // With expand_tabs on, each run of blanks that reaches a tab stop is written as a tab: eight
    // blanks become one tab.
    run.work_file.set_expand_tabs(true);
    SVSet(run, "v", Value::integer(1));
    Provide(run, "v");
    // CreateAllFiles writes the input file and the second name/value file together. deck.in gets
    // mode 0644 even though the template was made read-only.
    CreateAllFiles(run, 0);
    EXPECT_EQ(read_file("deck.in"), "a\tb\n\tx  y\n");
    struct stat info {};
    ASSERT_EQ(::stat(path("deck.in").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(read_file("back.nv"), "TelmarStatus 0\nv 1\n");

    // With expand_tabs off, the lines are written exactly as held.
    run.work_file.set_expand_tabs(false);
    CreateAllFiles(run, 0);
    EXPECT_EQ(read_file("deck.in"), "a       b\n        x  y\n");
}

TEST_F(NvFilesTest, UnexpandMatchesTheInterpreterLibrary) {
    // The reference is Perl's Text::Tabs unexpand with tab stops every 8 columns. Each line is
    // compared, including ones with "\r\n", trailing blanks, mixed tabs, or no newline.
    Value library = compile_sub("sub { require Text::Tabs; local $Text::Tabs::tabstop = 8; "
                                "scalar Text::Tabs::unexpand($_[0]) }");
    const char* lines[] = {"",
                           "\n",
                           "a       b\n",
                           "        \n",
                           "       x\n",
                           "x       \n",
                           "abcdefgh  ij      k\n",
                           "a \tb\t\tc   \n",
                           "12345678        9\r\n",
                           "  one  two   three    four     five\n",
                           "trailing                ",
                           "no newline at all"};
    for (const char* line : lines) {
        EXPECT_EQ(unexpand_tabs(line), call_perl(library.get(), {Value::text(line)}).str()) << line;
    }
}

}  // namespace
}  // namespace fdc
