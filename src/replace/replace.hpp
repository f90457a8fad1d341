// The replace commands on the working file: single-line forms (forward, backward, all,
// word) and the multi-line forms used when a search text or replacement holds a newline.
#pragma once

#include <string>
#include <string_view>

namespace fdc {

struct Run;
class WorkFile;

// The FDC `replace X with Y [as F] [ignore] [backward] [occurrence ...]` command.
// Arguments as passed by the dispatcher (unresolved); reports 131/198 itself.
void Replace(Run& run, std::string_view replaceThis, std::string_view replaceWithThat,
             std::string_view replaceFormat, std::string_view options);

// `replaceNum` is a count or a range written "A B"; `ignore` folds ASCII letters.
// Results: 1 when at least one occurrence was replaced, else 0.
int ReplaceForward(Run& run, std::string_view string, std::string_view replaceWith,
                   std::string_view replaceNum, bool ignore);
int ReplaceBackward(Run& run, std::string_view string, std::string_view replaceWith,
                    std::string_view replaceNum, bool ignore);
int ReplaceAll(Run& run, std::string_view find, std::string_view replace, bool ignoreSwitch,
               bool backward);

// The FDC `replace word with Y [as F] [backward]` command; 1 when a word was replaced.
int ReplaceWord(Run& run, std::string_view replaceWord, std::string_view replaceFormat,
                std::string_view option);

// Multi-line forms. Forward: the count replaced, 0 when an occurrence was missing.
int MultipleLinesForward(Run& run, std::string_view string, std::string_view replaceWith,
                         std::string_view replaceNum, bool ignore, long long numLines);
// 1 when the lines were located and edited, else 0.
int MultipleLinesBack(Run& run, std::string_view string, std::string_view replaceWith,
                      std::string_view replaceNum, bool ignore, long long numLines);
// 1 when found from the cursor (cursor on the first byte, span end stored), else 0.
int MultipleLinesFind(WorkFile& work, std::string_view string, bool ignore);
// Replaces the span found by MultipleLinesFind.
void MultipleLinesReplace(Run& run, std::string_view replacement);

}  // namespace fdc
