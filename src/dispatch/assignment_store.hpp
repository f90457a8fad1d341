// Inside the assignment translator: the six ways of storing a rewritten right side.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fdc {

struct Run;

struct RewrittenAssignment {
    std::string name;     // as written, without "$": x or a[1][2]
    std::string target;   // "$x", or a[1][2] with nothing between name and subscripts
    std::string right;    // the right side, rewritten
    bool reads = false;   // it reads variables, elements or calls: glued texts are evaluated
    bool uses_accessor = false;  // it reads through SVGet or ArrayGet
    bool uses_table = false;     // it names a table entry itself
};

// True when the right side is a call of a query function, which is stored by its own rule.
bool is_query_call(std::string_view right);
// True when the right side holds a call of WordCount, which is stored by its own rule.
bool is_word_count(std::string_view right);

// True when the right side is quoted texts, numbers and words only, joined by ".": such a
// side is glued as written, never evaluated.
bool glues_as_written(std::string_view right);

// Stores the value (execute mode) or returns the Perl text that stores it.
std::optional<std::string> store_assignment(Run& run, const RewrittenAssignment& a, bool execute);

}  // namespace fdc
