// The reserved-names table: 11 assignable status and match names, 129 names that are not.
#include "run/reserved_names.hpp"

#include "run/run.hpp"

namespace fdc {
namespace {

// Status names and the match positions: FDC text and name/value files may assign them.
constexpr const char* assignable[] = {
    "End_of_File",      "Execute_Failure", "File_Creation_Failure", "File_Does_Not_Exist",
    "Format_Mismatch",  "Invalid_Position", "Match_End",            "Match_Fail",
    "Match_Start",      "Syntax_Error",    "Undefined_Variable",
};

// Constants, keywords, query and function names: build_reserved_names gives each flag 0, so
// is_unassignable returns true for every one of them.
constexpr const char* fixed[] = {
    // constants and positions
    "Tab", "Space", "Newline", "SingleQuote", "DoubleQuote", "pi", "File_Start", "File_End",
    "Line_Start", "Line_End", "Current_Position", "Perl",
    // keywords
    "all", "and", "as", "at", "backward", "benchmark", "by", "call", "column", "custom", "delete",
    "delimiter", "else", "elseif", "elsif", "eq", "fastmode", "find", "for", "format", "from",
    "global", "ge", "gt", "if", "ignore", "insert", "include", "le", "line", "lines", "lt",
    "moveto", "ne", "noreturn", "not", "occurrence", "or", "overwrite", "positiondata",
    "preferences", "provide", "read", "remember", "replace", "require", "return", "set", "stop",
    "sub", "subroutine", "syntax", "tabs", "to", "wc", "while", "with", "word", "write",
    // query functions
    "QueryEndOfFile", "QueryBlank", "QueryColumns", "QueryWords", "QueryIntegers", "QueryReals",
    "QueryPosition", "QueryFind",
    // functions
    "min", "max", "sum", "sin", "cos", "atan2", "exp", "log", "abs", "hex", "int", "oct", "sqrt",
    "rand", "srand", "log10", "hypot", "fmod", "pow", "double", "round", "random", "remainder",
    "srandom", "tan", "sec", "csc", "cot", "asin", "acos", "atan", "asec", "acsc", "acot", "sinh",
    "cosh", "tanh", "sech", "csch", "coth", "asinh", "acosh", "atanh", "asech", "acsch", "acoth",
    "ceil", "floor", "trunc", "truncate",
};

// These counts hold the table at 11 + 129 = 140 names, the total the header states, so adding or
// dropping a name breaks the build until both agree.
static_assert(std::size(assignable) == 11);
static_assert(std::size(fixed) == 129);

}  // namespace

void build_reserved_names(ReservedNames& names) {
    // Emptied first so that a second build leaves no entry from an earlier table.
    names.clear();
    for (const char* name : fixed) names[name] = 0;
    // Written after the fixed names, so if a name were in both lists it would end with flag 1.
    for (const char* name : assignable) names[name] = 1;
}

bool is_unassignable(const ReservedNames& names, const std::string& name) {
    auto it = names.find(name);
    // A name not in the table returns false, as a flag-1 name does: "x" and "Match_Start" may both
    // be assigned. The lookup is case-sensitive, so "PI" is not found and returns false, while
    // "pi" returns true.
    return it != names.end() && it->second == 0;
}

}  // namespace fdc
