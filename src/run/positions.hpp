// Position values of the working file and the byte-table upkeep shared by every command.
#pragma once

namespace fdc {

struct Run;
class WorkFile;

struct PositionValues {
    long long line_start = 0;
    long long line_end = 0;
    long long current_position = 0;
    long long file_end = 0;
};

// Byte-table rebuilds of an input parse with and without a template: the running totals up
// to the line count, or up to the line array's size (at least one element either way).
void computePosition(WorkFile& wf);
void computePositionNoTemp(WorkFile& wf);

// The rebuild that every read of a position value makes first: an input parse recounts the
// byte table (with or without a template), an output parse keeps it.
void rebuild_for_reads(Run& run);

// Rebuilds the byte table as the parse type asks (input parse with or without a template;
// an output parse rebuilds nothing), then applies the position formulas to the cursor.
PositionValues position_values(Run& run);

}  // namespace fdc
