// Caps on what one small input may ask of a run: each lies far above any real file, and a
// request beyond one ends the run with a status instead of hours of work or memory.
#pragma once

namespace fdc {

// The furthest column the cursor may hold; counts and positions saturate at the same value
// (2^62), so a column plus a count never wraps.
constexpr long long kMaxCursorColumn = 4611686018427387904LL;

// Lines one move may add past the end of the file, and the blanks a move or a write may add
// past the end of a line (input parse); the messages call it the column reached from an
// empty line.
constexpr long long kMaxPadLines = 100'000;
constexpr long long kMaxPadColumn = 1'000'000;

// Cells of one array, all dimensions multiplied.
constexpr long long kMaxArrayCells = 1'000'000;

// Bytes one format may produce.
constexpr long long kMaxFormatBytes = 4'194'304;

// Nested calls of FDC subroutines.
constexpr long long kMaxCallDepth = 1000;

// Brackets and calls nested in one FDC line: the translator recurses once for each, and a
// sanitizer build must hold that on an 8 MiB stack with room to spare.
constexpr long long kMaxNesting = 256;

}  // namespace fdc
