// The query functions (QueryEndOfFile, QueryBlank, ...): questions about the working file
// at the cursor, or at a position given as argument, that leave the cursor where it was.
#pragma once

#include <string_view>

#include "embed/value.hpp"

namespace fdc {

struct Run;

// `queryFunc` is the name alone or "Name(argument)". Returns a number, or undefined when
// the name is none of the queries.
Value QueryFunction(Run& run, std::string_view queryFunc);

}  // namespace fdc
