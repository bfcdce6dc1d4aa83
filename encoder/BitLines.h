// Internal to the encoder: a symbol as bit lines, the form in which BuildMatrix places, masks and
// scores it before writing the byte matrix once at the end.
#pragma once

#include <cstdint>

#include "QrEncoder.h"

// One row or column of up to 192 modules: module i is bit i % 64 of w[i / 64]. Bits past the
// symbol's edge are 0.
inline constexpr int LINE_WORDS = 3;
struct BitLine {
    std::uint64_t w[LINE_WORDS];
};

inline void setLineBit(BitLine& line, int i) {
    line.w[i >> 6] |= std::uint64_t{1} << (i & 63);
}

// One flag of the n x n square of modules[x][y] as n column lines (bit y of columns[x]): set where
// modules[x][y] & flags is non-zero, or where it is zero when `invert`. Bits past n are 0.
void packColumns(const std::uint8_t (*modules)[MAX_MODULES], int n, std::uint8_t flags, bool invert, BitLine* columns);

// rows[y] bit x = columns[x] bit y, for x and y below n (n 1 to MAX_MODULES); bits past n are 0.
void transposeLines(const BitLine* columns, int n, BitLine* rows);

// Writes the whole of modules: column x < n as its n module bytes (1 dark, 0 light) from bit y of
// columns[x], then zeros to the end of the column; every column from n on all zeros.
void expandColumns(const BitLine* columns, int n, std::uint8_t (*modules)[MAX_MODULES]);

// Lines cut into words of 64 positions that overlap by one: word b of line i holds positions
// 63 b to 63 b + 63 at bits 0 to 63, so that a rule comparing a position with the next one finds both
// in one word. word[b][SLICE_BEFORE + i] belongs to line i; SLICE_BEFORE lines before the first and
// SLICE_AFTER after the last are all 0, so that the rules may look past the symbol's edge, where
// modules count as light.
inline constexpr int SLICE_STRIDE = 63;
inline constexpr int SLICE_BEFORE = 4;
inline constexpr int SLICE_AFTER = 11;
inline constexpr int SLICE_LINES = SLICE_BEFORE + MAX_MODULES + SLICE_AFTER;
struct SlicedLines {
    std::uint64_t word[LINE_WORDS][SLICE_LINES];
};

// The n lines cut into slices; the padding lines are zeroed.
void sliceLines(const BitLine* lines, int n, SlicedLines& sliced);
// Sets position `position` of line `line` in every word that holds it.
inline void setSlicedBit(SlicedLines& sliced, int line, int position) {
    const int b = position / SLICE_STRIDE;
    const int k = position - SLICE_STRIDE * b;
    sliced.word[b][SLICE_BEFORE + line] |= std::uint64_t{1} << k;
    if (k == 0 && b > 0)
        sliced.word[b - 1][SLICE_BEFORE + line] |= std::uint64_t{1} << 63;
}
// Words of 63 new positions needed for lines of n positions.
inline int sliceWordsFor(int n) {
    return (n + SLICE_STRIDE - 1) / SLICE_STRIDE;
}
