// Array variables: declarations, element references and their checks, flattening, the text
// form and arrays read from name/value lines.
#include <gtest/gtest.h>

#include <functional>

#include "app/program.hpp"
#include "embed/errors.hpp"
#include "embed/eval_guard.hpp"
#include "embed/shared_vars.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/arrays.hpp"
#include "variables/initialiser_cells.hpp"
#include "variables/variables.hpp"

#include "run_fixture.hpp"

namespace fdc {
namespace {

class ArraysTest : public testing_support::RunTest {
protected:
    void SetUp() override { start(fdc::ParseType::none); }
    // Reads with a last argument of 0, which gives an unset cell's placeholder or an undefined
    // value rather than ending the run; a last argument of 1 ends the run with 198 on an unset
    // cell.
    std::string get(std::string_view ref) { return ArrayGet(run, ref, 0).str(); }
};

// Declaring "[3][4]" stores only one Perl cell, the placeholder at [0][0], as the scalar count of
// 1 shows; yet the flattened read gives all 3 × 4 = 12 cells, and every one reads 0, the
// placeholder included.
TEST_F(ArraysTest, DeclarationGivesSizesPlaceholderAndZeros) {
    ArrayDeclare(run, "a", "[3][4]");
    EXPECT_EQ(run.arrays.sizes["a"], "3,4");
    EXPECT_EQ(run.arrays.dimensions["a"], 2);
    EXPECT_EQ(eval_text("$main::_g_FdcVars{a}[0][0]").str(), "fdcDefault");
    EXPECT_EQ(eval_text("scalar @{$main::_g_FdcVars{a}}").str(), "1");
    EXPECT_EQ(get("a"), "0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(SVGetText(run, "a[0][0]"), "fdcDefault");

    // The size text is evaluated, so "[$n]" with n set to 2 records sizes "2".
    SVSet(run, "n", Value::integer(2));
    ArrayDeclare(run, "b", "[$n]");
    EXPECT_EQ(run.arrays.sizes["b"], "2");

    ArrayDeclare(run, "c", "[2][3][4]");
    EXPECT_EQ(eval_text("$main::_g_FdcVars{c}[0][0][0]").str(), "fdcDefault");
    // The reference c[1] flattens its 3 × 4 slice, which gives 12 zeros.
    EXPECT_EQ(get("c[1]"), std::string("0,0,0,0,0,0,0,0,0,0,0,0"));
}

TEST_F(ArraysTest, InitialisersAndRedeclarations) {
    // With the last argument true, the brackets hold an initialiser list, so sizes come from the
    // built list: three items give "3".
    ArrayDeclare(run, "a", "[1,2,3]", true);
    EXPECT_EQ(run.arrays.sizes["a"], "3");
    EXPECT_EQ(run.arrays.dimensions["a"], 1);
    EXPECT_EQ(get("a"), "1,2,3");

    // A nested initialiser is flattened into one dimension: four leaf values give sizes "4" and
    // dimensions 1.
    ArrayDeclare(run, "n", "[[1,2],[3,4]]", true);
    EXPECT_EQ(run.arrays.sizes["n"], "4");
    EXPECT_EQ(get("n"), "1,2,3,4");

    // A redeclaration changes the sizes and keeps the cells.
    ArrayDeclare(run, "a", "[5]");
    // Growing from three cells to [5] keeps 1,2,3 and reads the two new cells as 0.
    EXPECT_EQ(get("a"), "1,2,3,0,0");
    // An initialiser redeclaration replaces the cells as well as the sizes, so 1,2,3 becomes 1,2.
    ArrayDeclare(run, "a", "[7,8]", true);
    EXPECT_EQ(run.arrays.sizes["a"], "2");
    EXPECT_EQ(get("a"), "1,2");
}

// An initialiser's array is as large as the list it builds, not as its commas say.
TEST_F(ArraysTest, InitialisersTakeTheSizeOfTheirList) {
    // Each case gives the list text, the sizes it should record and its flattened cells.
    struct Case { const char* list; const char* sizes; const char* cells; };
    const Case cases[] = {
        {"[1..3]", "3", "1,2,3"},
        {"[(1,2) x 3]", "6", "1,2,1,2,1,2"},
        {"[0, (7) x 2, -1..1]", "6", "0,7,7,-1,0,1"},
        {"[0 x 3]", "1", "000"},  // a text repeated: one cell
        {"[\"a,b\"]", "1", "a,b"},
        {"[]", "0", ""},
    };
    for (const Case& c : cases) {
        // The variable and its recorded sizes are dropped before each case, so no case starts on
        // an earlier case's cells.
        shared::var_delete("v");
        run.arrays.sizes.erase("v");
        ArrayDeclare(run, "v", c.list, true);
        EXPECT_EQ(run.arrays.sizes["v"], c.sizes) << c.list;
        EXPECT_EQ(run.arrays.dimensions["v"], 1) << c.list;
        EXPECT_EQ(get("v"), c.cells) << c.list;
    }
}

// A list past the cell cap ends the run with the cap's message and records nothing: before
// the list is built where its text shows its size (no time, no memory), else once built.
TEST_F(ArraysTest, InitialisersPastTheCellCapAreRefused) {
    // n is 1000001, one past the cap of 1000000 cells named in the message.
    SVSet(run, "n", Value::integer(1000001));
    // Each list exceeds the cap. (0) x 1000 repeated 1001 times is 1001000 cells, and a 0 plus
    // 1000000 ones is 1000001. The last list takes its count from n, so its size is known only
    // once built.
    const char* lists[] = {
        "[(0) x 100000000]", "[1..100000000]", "[((0) x 1000) x 1001]", "[0, (1) x 1_000_000]",
        "[(0) x 1e9, $main::_g_FdcVars{n}]", "[(0) x $main::_g_FdcVars{n}]",
    };
    for (const char* list : lists) {
        // Each list runs on a fresh Run, connected and made current, with errors cleared. A
        // refusal is then checked against an empty record, and last_message belongs to this list
        // alone.
        fdc::Run fresh;
        connect_run(fresh);
        set_current_run(&fresh);
        shared::errors_clear();
        EXPECT_EQ(end_status([&] { ArrayDeclare(fresh, "big", list, true); }), 198) << list;
        EXPECT_EQ(last_message(), "Syntax_Error: \narray big = " + std::string(list) +
                                      " would hold more than 1000000 cells\n");
        // The refusal leaves no trace: no sizes, no dimensions, no shared variable.
        EXPECT_FALSE(fresh.arrays.sizes.contains("big")) << list;
        EXPECT_FALSE(fresh.arrays.dimensions.contains("big")) << list;
        EXPECT_FALSE(shared::var_exists("big")) << list;
    }
    fdc::Run fresh;
    connect_run(fresh);
    set_current_run(&fresh);
    // The list is 16 + 100 + 1 = 117 characters, so the message quotes only its first 64 and then
    // "...".
    const std::string long_list = "[(0) x 2000000, " + std::string(100, '1') + "]";
    EXPECT_EQ(end_status([&] { ArrayDeclare(fresh, "big", long_list, true); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \narray big = " + long_list.substr(0, 64) +
                                  "... would hold more than 1000000 cells\n");
}

// The bound read from the text never counts more than the list holds.
TEST(InitialiserCells, ALowerBoundReadFromTheText) {
    // The bound comes back as a double. Worked examples: "(1, 2) x 0x10" is 2 × 16 = 32 cells,
    // "010" is octal 8, and "1.7..3.2" counts 1,2,3. A range running down, a negative repeat, a
    // letter range, a call or a name all count 0.
    struct Case { const char* list; double cells; };
    const Case cases[] = {
        {"[1,2,3]", 3},          {"[]", 0},
        {"[1..10]", 10},         {"[-2...2]", 5},
        {"[1.7..3.2]", 3},       {"[5..1]", 0},
        {"[(0) x 5]", 5},        {"[(0)x5]", 5},
        {"[(1, 2) x 0x10]", 32}, {"[(0) x 010]", 8},  // octal, as Perl reads it
        {"[(0) x 0b101]", 5},    {"[(0) x -3]", 0},
        {"[((0) x 10) x 10]", 100},
        {"[0 x 5]", 0},          // a text repeated, not a list: a bound of nothing
        {"['a'..'zz']", 0},      {"[f(1), $x]", 0},
        {"[\"x, y\", '(, [']", 2},
        {"[((0) x 5)[0]]", 0},   // a slice: only its parts would say
        {"[(0) x 5", 0},         // unbalanced: nothing known
    };
    // Quoted commas are not counted, so "x, y" and '(, [' make a bound of 2.
    for (const Case& c : cases) EXPECT_EQ(initialiser_cells_at_least(c.list), c.cells) << c.list;
}

// A value read from a file or stored by a command is data, whatever its text: only a
// declared cell never stored is unset. SVGet still shows that cell's placeholder text.
TEST_F(ArraysTest, ThePlaceholderWordIsDataWhenStored) {
    ArrayDeclare(run, "a", "[3]");
    // A stored text equal to the placeholder word, with or without quotes, reads back under the
    // strict argument 1 as data.
    ArraySet(run, "a[0]", Value::text("fdcDefault"));
    ArraySet(run, "a[1]", Value::text("'fdcDefault'"));
    EXPECT_EQ(ArrayGet(run, "a[0]", 1).str(), "fdcDefault");
    EXPECT_EQ(ArrayGet(run, "a[1]", 1).str(), "'fdcDefault'");
    EXPECT_EQ(get("a"), "fdcDefault,'fdcDefault',0");
    // The debug form is "{ { dim sizes } { cells } }"; the never-stored a[2] shows as 0.
    EXPECT_EQ(ArrayDebug(run, "a"), "{ { dim 3} { fdcDefault 'fdcDefault' 0 } }");

    // A name/value line that stores the placeholder word also makes it data.
    ArrayNV(run, "m", "2", "fdcDefault 5");
    EXPECT_EQ(get("m"), "fdcDefault,5");
    EXPECT_EQ(ArrayGet(run, "m[0]", 1).str(), "fdcDefault");

    // Perl code that copies a placeholder keeps it one; a text it writes is data.
    ArrayDeclare(run, "b", "[2][2]");
    ArrayDeclare(run, "c", "[2]");
    // Copying the unset b[0][0] carries the placeholder, which flattens to 0. The quoted word
    // written by the Perl code stays data.
    eval_text("$main::_g_FdcVars{c} = [ $main::_g_FdcVars{b}[0][0], 'fdcDefault' ]");
    EXPECT_EQ(get("c"), "0,fdcDefault");
    EXPECT_EQ(SVGetText(run, "b[0][0]"), "fdcDefault");
    // b[0][0] was never stored, so the strict read ends with 198 even though SVGetText shows its
    // placeholder text.
    EXPECT_EQ(end_status([&] { ArrayGet(run, "b[0][0]", 1); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \narray b has been declared,\nbut element [0][0] hasn't been defined.\n");
}

TEST_F(ArraysTest, BracketAndInitialiserFailures) {
    // "[3][4" has two left brackets and one right bracket. The run ends with 210 before any sizes
    // are recorded.
    EXPECT_EQ(end_status([&] { ArrayDeclare(run, "a", "[3][4"); }), 210);
    EXPECT_NE(last_message().find("number of left brackets = 2,  number of right brackets = 1"), std::string::npos);
    EXPECT_FALSE(run.arrays.sizes.contains("a"));

    // With conditions not ending the run, the bad initialiser only records its message, which
    // starts with the line. The variable then exists undefined, and sizes "4" are still recorded.
    run.options.conditions_end_run = false;
    shared::errors_clear();
    ArrayDeclare(run, "bad", "[1,,,(]", true);
    EXPECT_EQ(last_message().rfind("Syntax_Error: \nline: [1,,,(]\n", 0), 0u) << last_message();
    EXPECT_TRUE(shared::var_exists("bad"));
    EXPECT_FALSE(shared::var_defined("bad"));
    EXPECT_EQ(run.arrays.sizes["bad"], "4");
}

TEST_F(ArraysTest, ElementsAreStoredAndReadThroughEveryReferenceForm) {
    ArrayDeclare(run, "a", "[2][3]");
    // Cell i goes to row i / 3 and column i % 3; for i = 4 that is a[1][1] = 5. The flattened read
    // is therefore row-major 1..6.
    for (int i = 0; i < 6; ++i) {
        ArraySet(run, "a[" + std::to_string(i / 3) + "][" + std::to_string(i % 3) + "]", Value::integer(i + 1));
    }
    EXPECT_EQ(get("a"), "1,2,3,4,5,6");
    EXPECT_EQ(ArrayDebug(run, "a"), "{ { dim 2 3} { 1 2 3 4 5 6 } }");
    SVSet(run, "i", Value::integer(1));
    EXPECT_EQ(get("a[1]"), "4,5,6");
    // The index forms all reach row 1: a "$" name, the table form, a call to &SVGet, and 1.7,
    // which truncates to 1.
    EXPECT_EQ(get("$a[$i]"), "4,5,6");
    EXPECT_EQ(get("$main::_g_FdcVars{a}[$main::_g_FdcVars{i}][2]"), "6");
    EXPECT_EQ(get("a[&SVGet(\"i\")][0]"), "4");
    EXPECT_EQ(get("a[1.7][1]"), "5") << "a fraction addresses its integer part";

    // formatArray resolves the reference with i = 1 to the plain name a[1][2] and its integer
    // indices.
    auto element = formatArray(run, "$a[$i][2]");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->element_name, "a[1][2]");
    EXPECT_EQ(element->indices, (std::vector<long long>{1, 2}));

    // Numbers stay numbers, texts stay as written, a padded number becomes the number.
    ArraySet(run, "a[0][0]", Value::text("  12.50 "));
    ArraySet(run, "a[0][1]", Value::text("abc def"));
    ArraySet(run, "a[0][2]", Value::text("\"quoted\""));
    EXPECT_EQ(get("a[0][0]"), "12.5");
    EXPECT_EQ(get("a[0][1]"), "abc def");
    EXPECT_EQ(get("a[0][2]"), "quoted");
}

// a has cells 0..2. Index 3 and index -1 exceed the bound (218), two indices on one dimension is
// an index error (214), and an undeclared name is undefined (130).
TEST_F(ArraysTest, ReferenceChecks) {
    ArrayDeclare(run, "a", "[3]");
    struct Case { const char* ref; int status; const char* text; };
    const Case cases[] = {
        {"a[3]", 218,
         "Array_Bound_Exceeded\n Exceeded the bounds of array 'a[3]'\n which was defined as having a dimension of 3\n "
         "but you tried to access element 3\n"},
        {"a[-1]", 218,
         "Array_Bound_Exceeded\n Exceeded the bounds of array 'a[3]'\n which was defined as having a dimension of 3\n "
         "but you tried to access element -1\n"},
        {"a[1][2]", 214, "Array_Index_Error\n Array defined having 1 dimension(s).\n FDC: a\n"},
        {"x[0]", 214, "Array_Index_Error\n Array defined having  dimension(s).\n FDC: x\n"},
        {"nosuch[0]", 130, "Undefined_Variable: $nosuch\n"},
    };
    // x is a scalar with no recorded dimensions, which is why its message has an empty count.
    SVSet(run, "x", Value::integer(5));
    for (const Case& c : cases) {
        // Each reference runs on a fresh Run given copies of the sizes and dimensions, so one
        // failure cannot change the state the next case reads.
        fdc::Run fresh;
        connect_run(fresh);
        fresh.arrays.sizes = run.arrays.sizes;
        fresh.arrays.dimensions = run.arrays.dimensions;
        set_current_run(&fresh);
        shared::errors_clear();
        EXPECT_EQ(end_status([&] { ArrayGet(fresh, c.ref, 1); }), c.status) << c.ref;
        EXPECT_EQ(last_message(), c.text) << c.ref;
    }
}

TEST_F(ArraysTest, UnsetElementsAndUndeclaredArrays) {
    ArrayDeclare(run, "a", "[3]");
    // Only [0] holds the placeholder. a[1] was never created, so the lenient read is undefined and
    // the strict read ends with 198.
    EXPECT_EQ(get("a[0]"), "fdcDefault");
    EXPECT_FALSE(ArrayGet(run, "a[1]", 0).defined());
    EXPECT_EQ(end_status([&] { ArrayGet(run, "$main::_g_FdcVars{a}[1]", 1); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \narray a has been declared,\nbut element [1] hasn't been defined.\n");

    fdc::Run other;
    connect_run(other);
    set_current_run(&other);
    // b is declared in neither this run nor the shared table, so storing into it ends with 198.
    EXPECT_EQ(end_status([&] { ArraySet(other, "b[0]", Value::integer(1)); }), 198);
    EXPECT_EQ(last_message(), "Syntax_Error: \nerror setting array value for b[0] - array not declared\n");
}

TEST_F(ArraysTest, NameValueLinesBuildArrays) {
    // The sizes " 2 3" are recorded as "2,3". The four values fill row 0 and one cell of row 1,
    // and the flattened read pads the two missing cells with 0.
    ArrayNV(run, "m", " 2 3", "1 2 3 4");
    EXPECT_EQ(run.arrays.sizes["m"], "2,3");
    EXPECT_EQ(eval_text("scalar @{$main::_g_FdcVars{m}[1]}").str(), "1");
    EXPECT_EQ(get("m"), "1,2,3,4,0,0");

    // 1.50 becomes 1.5 and 1e3 becomes 1000, while x stays text. The fourth value, 9, lies past
    // size 3 but is still stored at v[3].
    ArrayNV(run, "v", " 3", "1.50 1e3 x 9");
    EXPECT_EQ(get("v"), "1.5,1000,x");
    EXPECT_EQ(eval_text("$main::_g_FdcVars{v}[3]").str(), "9") << "values beyond the size are kept";
    EXPECT_EQ(eval_text("join('', 'a', $\", 'b')").str(), "a b") << "the list separator stays one blank";

    // The 2 × 2 × 2 array takes 8 of the 9 values. t[1] flattens cells 5..8 and t[1][0] flattens
    // 5,6.
    ArrayNV(run, "t", "2 2 2", "1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(get("t[1]"), "5,6,7,8");
    EXPECT_EQ(get("t[1][0]"), "5,6");
    EXPECT_EQ(ArrayDebug(run, "t"), "{ { dim 2 2 2} { 1 2 3 4 5 6 7 8 } }");

    // A lone sign or exponent letter is no number: it stays text.
    ArrayNV(run, "s", "3", "- e 1.5.2");
    EXPECT_EQ(get("s"), "-,e,1.5.2");

    // With empty sizes, ArrayNV records "" and leaves the existing shared value 4 as it was.
    shared::var_set("keep", Value::integer(4));
    ArrayNV(run, "keep", "", "1 2");
    EXPECT_EQ(run.arrays.sizes["keep"], "");
    EXPECT_EQ(shared::var_get("keep").str(), "4");
}

TEST_F(ArraysTest, TextFormForRowsAndMissingValues) {
    ArrayNV(run, "a", "2 3", "1 2 3 4 5 6");
    // Given a value and 1, the whole array's form takes its cells from the value "4,5,6" and its
    // dims from a's sizes. For the row reference, the value comes back as it is.
    EXPECT_EQ(ArrayDebug(run, "a", Value::text("4,5,6"), 1), "{ { dim 2 3} { 4 5 6 } }");
    EXPECT_EQ(ArrayDebug(run, "a[1]", Value::text("4,5,6"), 1), "4,5,6");
    // b shares a's data but has no sizes recorded under its name, so it flattens to nothing and
    // its debug form is empty.
    shared::var_set("b", shared::var_get("a"));
    EXPECT_FALSE(get("b").size()) << "a copied reference carries no sizes";
    EXPECT_EQ(ArrayDebug(run, "b"), "{ { dim } {   } }");
}

TEST_F(ArraysTest, EvaluatedTextCallsTheOperations) {
    ArrayDeclare(run, "a", "[2]");
    // The operations are callable from evaluated Perl as &ArraySet, &ArrayGet and &ArrayDebug; the
    // unset a[0] shows as 0.
    eval_text("&ArraySet('$main::_g_FdcVars{a}[1]', 7)");
    EXPECT_EQ(eval_text("&ArrayGet('a[1]')").str(), "7");
    EXPECT_EQ(eval_text("&ArrayDebug('a')").str(), "{ { dim 2} { 0 7 } }");
}

}  // namespace
}  // namespace fdc
