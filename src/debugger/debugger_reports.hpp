// The texts the debugger answers with: help, listings, the error and info reports and the
// end-of-session summary.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct FdcLines;
struct ClientLink;
struct Run;
class WorkFile;

std::string debug_help_text();

// Error report; "" (no text at all) when there is no message, a client is connected and
// forceDisplay is false.
std::string ShowErrors(const ClientLink& link, bool showTitle, bool forceDisplay = false);
// Info report: the title (when not empty), the position values and the cursor line.
std::string ShowInfo(Run& run, std::string_view title = "");

// "l": the preprocessed FDC lines numbered, a custom block as one entry.
std::string fdc_listing(const FdcLines& lines);
// "a": the variable table in name order.
std::string variable_listing(Run& run);
// "v": the name/value entries, then the provided names.
std::string name_value_listing(Run& run);
// "m": the working-file lines.
std::string memory_listing(const WorkFile& wf);

// The banner form of a line: generated table references shown as "$" + name.
std::string banner_line(std::string_view shownLine);

// The client's end-of-session summary appended to `message`, with the blanks before the
// record tags removed over the whole message.
std::string with_session_summary(Run& run, std::string message);

// Perl's "%5.5s": at most five characters, right-aligned in five.
std::string pad5(std::string_view text);

}  // namespace fdc
