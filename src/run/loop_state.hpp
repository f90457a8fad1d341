// The state of the FDC loop: where it is, what it holds for messages, and what the
// translation of blocks has defined.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fdc {

struct LoopState {
    long long line_number = 0;               // the FDC line being run
    std::string held_line;                   // that line, for an evaluation error
    std::string held_loop_text;              // a loop's text, preferred while set
    bool syntax_valid = true;                // cleared by an unrecognised FDC form
    std::optional<std::string> warning_found;  // the last warning captured from Perl
    bool warnings_enabled = false;           // Perl's warning switch as it was at start-up
    long long loops_translated = 0;          // numbers each loop's labels
    std::vector<std::string> defined_subroutines;
    // While a subroutine with `global FROM TO` lines is translated: its reads of FROM through
    // SVGet read TO.
    std::vector<std::pair<std::string, std::string>> global_reads;
};

}  // namespace fdc
