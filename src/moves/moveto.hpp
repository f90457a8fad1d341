// The moveto commands: by words, lines, columns, to an absolute position and to the four
// position keywords.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fdc {

struct Run;

// Forward moves return the column travelled when `distance_wanted` is set (then no change
// report is sent); otherwise nothing.
std::optional<long long> movetoWord(Run& run, std::string_view argument,
                                    bool distance_wanted = false);
void movetoLine(Run& run, std::string_view argument);
void movetoColumn(Run& run, std::string_view argument);
// Returns 1 after a move; with `quiet` an invalid position returns 0 without a report.
// A missing position counts as 1.
int movetoAbsolute(Run& run, std::optional<std::string_view> position, int quiet = 0);
void movetoFileStart(Run& run);
void movetoFileEnd(Run& run);
void movetoLineStart(Run& run);
void movetoLineEnd(Run& run);

// The direction of a move from its two sign characters: "" absolute, "+" or "-".
std::string evalMove(std::string_view first_sign, std::string_view second_sign);

}  // namespace fdc
