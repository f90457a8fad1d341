// The find command: literal search of the working file from the cursor, forward, backward
// or over the whole file, setting the cursor and Match_Start, Match_End, Match_Fail.
#pragma once

#include <string_view>

namespace fdc {

struct Run;

// The FDC `find` command: the search text as written, a blank, and the option text.
void Find(Run& run, std::string_view findArgs);

// The `total`-th occurrence from the cursor on. Returns the count when found, 0 when not
// (status 131 reported, cursor restored). A count below 1 reports 211 and returns 0.
// `showDebug` 0 sends no change report. `total_text`, when given, is the count as resolved:
// a failure reports what is left of it, also where `total` saturated.
long long ForwardFind(Run& run, std::string_view findWord, bool ignoreSwitch, long long total,
                      int showDebug = 1, std::string_view total_text = {});

// The `total`-th occurrence before the cursor (the cursor's line up to the byte under it).
// Returns 1 when found, 0 when not (status 131 reported, cursor restored).
int BackwardFind(Run& run, std::string_view findWord, bool ignoreSwitch, long long total,
                 int showDebug = 1, std::string_view total_text = {});

// Every occurrence in the file; the cursor ends after the last one, or with `backward` on
// the first one.
void FindAll(Run& run, std::string_view find, bool ignore, bool backward);

}  // namespace fdc
