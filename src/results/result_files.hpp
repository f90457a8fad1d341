// The tab folding of the input file written at the end of a run: the one helper of
// result_files.cpp that the tests call directly.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

// Turns runs of blanks back into tabs with tab stops every 8 columns, as the interpreter
// library's unexpand does; the inverse of the tab expansion on load.
std::string unexpand_tabs(std::string_view text);

}  // namespace fdc
