// The FDC variable table: the literal-or-name rule (SVGet), storing (SVSet), the built-in
// and position variables, and `remember`.
#pragma once

#include <string>
#include <string_view>

#include "embed/value.hpp"

namespace fdc {

struct Run;

// Resolves an argument text: a literal comes back as written, a name as its value.
// mustExist 1: an unknown name reports 130; any other value: undefined without a report.
Value SVGet(Run& run, std::string_view name, int mustExist = 1);
// The literal half of that rule: a number, a quoted text, a format, blanks or two words.
bool reads_as_literal(std::string_view text);
// SVGet(...).str(), for commands that want the text.
std::string SVGetText(Run& run, std::string_view name, int mustExist = 1);
// SVGet, making a literal or a name holding a bare text into a new text value without
// copying the table's entry first.
Value SVGetFresh(Run& run, std::string_view name, int mustExist = 1);

// The name SVSet stores a plain (element-less) name under: a table reference
// "$main::_g_FdcVars{word}" gives its word, and every "$" goes.
std::string name_stored_under(std::string_view name);

// Stores a value; names with "[" are array elements. Drops double quotes; a lone quote
// becomes its quote marker ("$DoubleQuote", "$SingleQuote").
void SVSet(Run& run, std::string_view name, const Value& value);
// The same for a temporary: its scalar is stored rather than a copy of it.
void SVSet(Run& run, std::string_view name, Value&& value);

// Loads the 24 built-in variables.
void SVInit();

// Refreshes the position variables in the table.
void SVDef(Run& run);

// The FDC `remember` command.
void Remember(Run& run, std::string_view name);

// Computes the position variables from the working file and stores them in the table.
void refresh_position_variables(Run& run);

}  // namespace fdc
