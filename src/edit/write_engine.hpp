// The insert/overwrite engine behind the write commands: placing data at the cursor or
// over a byte range, with a template (parse) and without one (parseNoTemp).
#pragma once

#include <optional>
#include <string>

namespace fdc {

struct Run;
class WorkFile;

// The byte range of the write option "from A to B": to - from bytes from position from.
struct WriteRange {
    long long from = 0;
    long long to = 0;
};

// More blanks than a write may add (the pad cap): the run ends with 129 naming `what` and
// the cap. False when the blanks are within it.
bool padding_refused(Run& run, long long blanks, const std::string& what);

// Places `data` in a run with a template.
void parse(Run& run, std::string data, const std::optional<WriteRange>& range);
// Places `data` in a run without a template.
void parseNoTemp(Run& run, std::string data, const std::optional<WriteRange>& range);

// `line` with `data` put at the cursor column, inserted or overwritten by the write mode.
// In overwrite mode with a delimiter set of the user's, data as wide as the next word
// replaces that word.
std::string OverwriteWithDelim(const WorkFile& wf, const std::string& line, std::size_t length,
                               const std::string& data);

}  // namespace fdc
