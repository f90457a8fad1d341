// Position values of the working file and the byte-table upkeep shared by every command.
#pragma once

namespace fdc {

struct Run;

struct PositionValues {
    long long line_start = 0;
    long long line_end = 0;
    long long current_position = 0;
    long long file_end = 0;
};

// Rebuilds the byte table as the parse type asks (input parse with or without a template;
// an output parse rebuilds nothing), then applies the position formulas to the cursor.
PositionValues position_values(Run& run);

}  // namespace fdc
