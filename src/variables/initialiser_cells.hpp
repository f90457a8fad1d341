// How many cells an array initialiser's list builds at least, read from its text before the
// interpreter builds it, so that a short line cannot ask for a list of gigabytes.
#pragma once

#include <string_view>

namespace fdc {

// A lower bound of the values the Perl list text `list` ("[...]", or its inside) gives:
// numbers and quoted texts count one each, a range of two number literals ("1..1e8") its
// length, a repetition of a list by a number literal ("(0) x 1e8") the list's bound times the
// count; anything else (a variable, a call, a string range) counts nothing.
double initialiser_cells_at_least(std::string_view list);

}  // namespace fdc
