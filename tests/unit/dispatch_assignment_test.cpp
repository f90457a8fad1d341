// The assignment translator: texts of every storage class in translate mode, values stored in
// execute mode, the reserved-name refusal, and data that must never run as code.
#include <filesystem>
#include <functional>

#include "base/statement_parser.hpp"
#include "dispatch/assignment.hpp"
#include "dispatch_fixture.hpp"
#include "variables/arrays.hpp"

namespace fdc::dispatch_test {
namespace {

class DispatchAssignmentTest : public DispatchTest {
protected:
    std::string translate(std::string_view left, std::string_view right) {
        return FoundAssignment(run, left, right, false).value_or("<none>");
    }
    std::string store(std::string_view left, std::string_view right) {
        FoundAssignment(run, left, right, true);
        return shared::var_get(left).str();
    }
};

TEST_F(DispatchAssignmentTest, TranslateTextOfEachClass) {
    shared::var_set("i", Value::integer(2));
    struct Case {
        const char* left;
        const char* right;
        const char* text;
    };
    const Case cases[] = {
        {"x", "5", "&SVSet ('$x', 5);"},
        {" $x ", " 5 ", "&SVSet ('$x', 5);"},
        {"x", "\"\"", "&SVSet ('$x', '');"},
        {"x", "\"  \"", "&SVSet ('$x', '');"},
        {"b", "1e5", "&SVSet ('$b', 1e5);"},
        {"x", "abc", "&SVSet ('$x', abc);"},
        {"x", "\"recall\"", "&SVSet ('$x', \"recall\");"},
        {"x", "\"a\" . \"b\"", "&SVSet ('$x', \"a\" . \"b\");"},
        {"x", "$a . \"b\"", "&SVSet ('$x', &SVGet('a') . \"b\");"},
        {"x", "WordCount(3)", "&SVSet ('$x',&wordCount('3'));"},
        {"x", "QueryWords()", "&SVSet ('$x',&QueryFunction('QueryWords'));"},
        {"x", "QueryBlank($y)", "&SVSet ('$x',&QueryFunction('QueryBlank($y)'));"},
        {"a[1]", "$x + 1", "&ArraySet ('a[1]', (grep { defined && length } scalar(&SVGet('x') + 1))[0] // 0);"},
        {"x", "$a + 1", "&SVSet('x', &SVGet('a') + 1, 0, 1);"},
        {"x", "2 * 3", "&SVSet('x', &EvalCheck('2 * 3'),0,1);"},
        {"x", "'a' x 3", "&SVSet('x', &EvalCheck('\\'a\\' x 3'),0,1);"},
        {"x", "2 * max(1 2 3)", "&SVSet('x', &EvalCheck('2 * &max(1,2,3)'),0,1);"},
        {"x", "max($a $b)", "&SVSet('x', &EvalCheck('&max(\\'$a\\',\\'$b\\')'),0,1);"},
        {"x", "sqrt(4) + round( 2.5 )", "&SVSet('x', &EvalCheck('sqrt(4) + &round(2.5)'),0,1);"},
        {"x", "atan2(1 2)", "&SVSet('x', &EvalCheck('atan2(1,2)'),0,1);"},
        {"y", "call f(2)", "&SVSet('y', &EvalCheck('&f(2)'),0,1);"},
        {"y", "call &f(2)", "&SVSet('y', &EvalCheck('&f(2)'),0,1);"},
        {"x", "$Current_Position + 1", "&SVSet('x', \n&SVGet('Current_Position') + 1, 0, 1);"},
        {"x", "a[$i] + 1", "&SVSet('x', &ArrayGet('a[$i]') + 1, 0, 1);"},
        {"x", "a[$j][2] + 1", "&SVSet('x', &ArrayGet('a[$j][2]') + 1, 0, 1);"},
        {"x", "$_g_TimeIt_", "&SVSet('x', &SVGet('_g_TimeIt_'), 0, 1);"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.left, c.right), c.text) << c.left << " = " << c.right;
    }
}

// An assignment read on the tokens of its line gives what its two texts give alone, in each
// class, with "call" words, and after a statement or inside a one-line block.
TEST_F(DispatchAssignmentTest, ReadOnTheLineTokensAsItsTexts) {
    const char* const lines[] = {
        "x = 5",
        "x =  \"  \" ",
        "x = \"a\" . \"b\"",
        "x = $a . \"b\"",
        "x = 2 . 5 . abc",
        "x = WordCount( $y )",
        "x = (QueryBlank($y))",
        "a[1] = $x + 1",
        "a[$i][2] = \"t\"",
        "y = call f(2) + call &g(1)",
        "y = &call f(2)",
        "m = [1, 2, 3]",
        "n = 0; if ($n < 3) {w = 2 * WordCount(1)}",
        "x = sin(floor(WordCount(2)))",
    };
    for (const char* text : lines) {
        const LexedLine line(text);
        std::vector<Statement> all = parse_statements(line);
        for (std::size_t k = 0; k < all.size(); ++k) {
            for (const Statement& b : all[k].body) all.push_back(b);
        }
        std::size_t seen = 0;
        for (const Statement& s : all) {
            if (s.kind != Statement::Kind::Assignment) continue;
            ++seen;
            const std::string left(line.span(s.target.first, s.target.last));
            const std::string right(line.span(s.right.first, s.right.last));
            EXPECT_EQ(FoundAssignment(run, line, s.target, s.right, false).value_or("<none>"), translate(left, right))
                << text;
        }
        EXPECT_GT(seen, 0u) << text;
    }
}

// The target as the store names it: an element with white space before its "[" and text
// after its last "]", an empty subscript, a name with "::", an array named q.
TEST_F(DispatchAssignmentTest, TargetsAsWritten) {
    struct Case {
        const char* left;
        const char* right;
        const char* text;
    };
    const Case cases[] = {
        {"a [1]", "5", "&SVSet ('a[1]', 5);"},
        {"a[1]x", "5", "&SVSet ('a[1]', 5);"},
        {"a[]", "5", "&SVSet ('$a', 5);"},
        {" $a::b", "5", "&SVSet ('$a', 5);"},
        {"1.5", "5", "&SVSet ('$1', 5);"},
        // An array named q: its element is no quoted form.
        {"q[1]", "5", "&SVSet ('q[1]', 5);"},
        {"q[ 1 ]", "$x + 1", "&ArraySet ('q[ 1 ]', (grep { defined && length } scalar(&SVGet('x') + 1))[0] // 0);"},
        // An element is stored as one only with its "[" right after the name.
        {"a[ 1 ]", "$x + 1", "&ArraySet ('a[ 1 ]', (grep { defined && length } scalar(&SVGet('x') + 1))[0] // 0);"},
        {"a [1]", "$x + 1", "&SVSet('a [1]', &SVGet('x') + 1, 0, 1);"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.left, c.right), c.text) << c.left;
        // The same target on the tokens of its line.
        const std::string text = std::string(c.left) + " = " + c.right;
        const LexedLine line(text);
        std::size_t sign = 0;
        while (line.view(sign) != "=") ++sign;
        EXPECT_EQ(FoundAssignment(run, line, {0, sign}, {sign + 1, line.size()}, false).value_or("<none>"), c.text)
            << c.left;
    }
}

// A lone WordCount or query call is capped as its whole right side: the brackets around
// its argument and around the call count, whichever entry reads it.
TEST_F(DispatchAssignmentTest, LoneCallsCappedAsTheWholeRightSide) {
    // The status that an assignment ends a run of its own with, or -1.
    auto ends = [&](const std::function<void(fdc::Run&)>& assign) {
        fdc::Run fresh;
        connect_run(fresh);
        set_current_run(&fresh);
        fresh.result_writers = ResultWriters{};
        const int status = end_status([&] { assign(fresh); });
        set_current_run(&run);
        return status;
    };
    auto nested = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
    // 257 levels in all, 256 inside the call's own parentheses.
    for (const std::string& right : {"WordCount(" + nested(256) + ")", "(QueryBlank(" + nested(255) + "))"}) {
        const std::string text = "x = " + right;
        const LexedLine line(text);
        EXPECT_EQ(ends([&](fdc::Run& r) { FoundAssignment(r, "x", right, false); }), 198) << right.substr(0, 12);
        EXPECT_EQ(ends([&](fdc::Run& r) { FoundAssignment(r, line, {0, 1}, {3, line.size()}, false); }), 198);
    }
    EXPECT_EQ(ends([&](fdc::Run& r) { FoundAssignment(r, "x", "WordCount(" + nested(255) + ")", false); }), -1);
}

TEST_F(DispatchAssignmentTest, TranslateAddsChangeReportsInDebugMode) {
    run.options.debug_mode = true;
    EXPECT_EQ(translate("x", "5"), "&SVSet ('$x', 5);&ShowDebugData('x 5');");
    EXPECT_EQ(translate("x", "\"\""), "&SVSet ('$x', '');&ShowDebugData('x \"\"');");
    EXPECT_EQ(translate("x", "2 * 3"),
              "&SVSet('x', &EvalCheck('2 * 3'),0,1);&ShowDebugData('x '.&SVGet('x'));");
    EXPECT_EQ(translate("m", "[1, 2]"), "&ShowDebugData('m '.&ArrayDebug('m'));");
}

TEST_F(DispatchAssignmentTest, ArrayInitialiserActsWhileTranslating) {
    EXPECT_EQ(translate("m", "[1, 2, 3]"), "");
    EXPECT_TRUE(run.arrays.sizes.count("m"));
}

TEST_F(DispatchAssignmentTest, ExecuteStoresEachClass) {
    shared::var_set("abc", Value::integer(7));
    EXPECT_EQ(store("b", "1e5"), "1e5");
    EXPECT_EQ(store("x", "abc"), "abc");
    EXPECT_EQ(store("x", "$abc"), "7");
    EXPECT_EQ(store("x", "\" \""), "");
    EXPECT_EQ(store("x", "\"a b\""), "a b");
    EXPECT_EQ(store("x", "5-3"), "2");
    EXPECT_EQ(store("x", "2 * max(1 2 3)"), "6");
    EXPECT_EQ(store("x", "1 + remainder(7, 3)"), "2");
    EXPECT_EQ(store("x", "$abc + max(1, 2)"), "9");
    EXPECT_EQ(store("x", "\"a\" . \"b\""), "ab");
    // Only the concatenation operator goes: decimal points and quoted dots stay.
    EXPECT_EQ(store("x", "1.5 . \"a\""), "1.5a");
    EXPECT_EQ(store("x", "\"a . b\" . \"c\""), "a . bc");
    EXPECT_EQ(store("x", "$abc . \"b\""), "7b");
    // Two operators in a row: the white space between them went with the first.
    EXPECT_EQ(store("x", "\"a\" . . \"b\""), "a. b");
    EXPECT_EQ(store("x", "\"a\" .\r\r. \"b\""), "a. b");
    EXPECT_EQ(store("x", "\"recall\""), "recall");
    FoundAssignment(run, "m", "[1, 2, 3]", true);
    EXPECT_EQ(store("x", "m[1] * 10"), "20");
    FoundAssignment(run, "m[2]", "$abc + 1", true);
    EXPECT_EQ(ArrayGet(run, "m[2]").str(), "8");
}

TEST_F(DispatchAssignmentTest, IncrementAndDecrementAtTopLevel) {
    WhichCommand(run, "n++");
    WhichCommand(run, "n++");
    EXPECT_EQ(shared::var_get("n").str(), "2");
    WhichCommand(run, "$n--");
    EXPECT_EQ(shared::var_get("n").str(), "1");
}

TEST_F(DispatchAssignmentTest, MissingVariableWithoutStops) {
    run.options.conditions_end_run = false;
    EXPECT_EQ(store("x", "$undefined + 1"), "1");
    EXPECT_EQ(shared::var_get("Undefined_Variable").str(), "130");
    shared::var_set("a", Value::integer(3));
    EXPECT_EQ(store("x", "max($undefined, $a)"), "3");
    EXPECT_EQ(store("x", "max($a, $undefined)"), "3");
}

TEST_F(DispatchAssignmentTest, MissingVariableWithStopsEndsTheRun) {
    EXPECT_EQ(end_status([&] { store("x", "$undefined + 1"); }), 130);
    EXPECT_EQ(last_message(), "Undefined_Variable: $undefined\n");
}

TEST_F(DispatchAssignmentTest, ReservedNames) {
    run.options.fdc_file = "t.fdc";
    EXPECT_EQ(end_status([&] { translate("pi", " 3 "); }), 197);
    EXPECT_EQ(last_message(),
              "Reserved_Variable:\n FDC file contains non-modifable reserved variable\n file=t.fdc,\n"
              " line=3\n variable=pi\n");
    run.outcome.ending = false;
    EXPECT_EQ(store("Match_Fail", "0"), "0");
}

// Values that come from files hold text, never code: nothing they say is run.
TEST_F(DispatchAssignmentTest, DataFromFilesStaysData) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "fdc_dispatch_data";
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    fs::remove("pwned");
    const std::string code = "system('touch pwned')";
    shared::var_set("v", Value::text(code));
    FoundAssignment(run, "a", "[1, 2]", true);
    ArraySet(run, "a[0]", Value::text(code));
    ArraySet(run, "a[1]", Value::text("2*3"));

    EXPECT_EQ(store("x", "a[0]"), code);
    EXPECT_EQ(store("x", "a[1] . \"!\""), "2*3!");
    EXPECT_EQ(store("x", "$v"), code);
    run.options.conditions_end_run = false;
    store("x", "max($v, 2)");
    store("x", "sum($v)");
    // The same right sides translated and run as a block would run them.
    eval_text(translate("a[1]", "$v . 1"));
    eval_text(translate("a[1]", "$v"));
    EXPECT_EQ(ArrayGet(run, "a[1]").str(), code);
    eval_text(translate("x", "a[0]"));

    EXPECT_FALSE(fs::exists("pwned"));
    fs::current_path(old);
    fs::remove_all(dir);
}


// Values built to break out of any quoting or marker, in every storing class, at top level
// and in a block: none of them may reach the tripwire, which only code can call.
TEST_F(DispatchAssignmentTest, HostileValuesNeverReachTheEvaluator) {
    eval_text("sub tripwire { $main::tripped = 1; return '' }");
    const std::vector<std::string> hostile = {
        "\x01" "1\x01 @{[tripwire()]}", "\x01" "0\x01", "${\\ tripwire()}", "\" . tripwire() . \"",
        "' . tripwire() . '",  "\\' . tripwire() . '", "tripwire()", "@{[tripwire()]}\x01" "1\x01",
    };
    FoundAssignment(run, "a", "[1, 2]", true);
    const std::vector<std::string> rights = {
        "a[0] + a[1]", "a[0] . a[1]", "a[0] . a[1] . $v", "$v . \" \" . a[1]", "a[0]", "$v",
        "max(a[0], a[1])", "sum($v) + 1", "min($v a[1])", "round(a[0])", "pow(a[1], 2)", "a[0] * 2 . $v",
    };
    run.options.conditions_end_run = false;
    for (const std::string& first : hostile) {
        for (const std::string& second : hostile) {
            ArraySet(run, "a[0]", Value::text(first));
            ArraySet(run, "a[1]", Value::text(second));
            shared::var_set("v", Value::text(second));
            for (const std::string& right : rights) {
                store("x", right);
                eval_text(translate("x", right));
                eval_text(translate("b", right));
            }
        }
    }
    EXPECT_FALSE(eval_text("$main::tripped").truthy());
    // The values themselves arrive whole.
    ArraySet(run, "a[0]", Value::text(hostile[0]));
    ArraySet(run, "a[1]", Value::text(hostile[2]));
    EXPECT_EQ(store("x", "a[0] . a[1]"), hostile[0] + hostile[2]);
}

}  // namespace
}  // namespace fdc::dispatch_test
