// Internal to the encoder: the data mask conditions and the format information modules, shared by
// the placement (ApplyMask, PlaceFormatInfo) and the mask scorer, which lays each candidate's format
// information into its own copy of the symbol.
#pragma once

// Data mask conditions (ISO/IEC 18004, Table 10): true where mask 0 to 7 inverts the module at
// column x, row y (both from 0). Every condition repeats every 6 columns and every 12 rows.
constexpr bool maskCondition(int mask, int x, int y) {
    switch (mask) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (x / 3 + y / 2) % 2 == 0;
    case 5:
        return (x * y) % 2 + (x * y) % 3 == 0;
    case 6:
        return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + (x * y) % 3) % 2 == 0;
    }
}

// Format information of level 0 to 3 (L, M, Q, H) and mask 0 to 7 as a 15-bit word: 2 level bits and
// 3 mask bits, the BCH (15,5) remainder with generator 0x537, XORed with 0x5412 (ISO/IEC 18004, 7.9.1).
constexpr int formatInfoWord(int level, int mask) {
    constexpr int LevelBits[4] = {1, 0, 3, 2}; // L, M, Q, H
    const int data = LevelBits[level] * 8 + mask;
    int value = data << 10;
    for (int b = 14; b >= 10; --b)
        if (value & (1 << b))
            value ^= 0x537 << (b - 10);
    return ((data << 10) | value) ^ 0x5412;
}
static_assert(formatInfoWord(0, 0) == 0x77C4 && formatInfoWord(1, 0) == 0x5412);
static_assert(formatInfoWord(2, 7) == 0x2BED && formatInfoWord(3, 7) == 0x083B);

// Calls f(x, y, dark) for the 30 format information modules of level and mask in a symbol of n
// modules a side, then f(x, y, true) for the dark module (ISO/IEC 18004, 7.9.1 and Figure 25).
template <typename F> void forEachFormatModule(int level, int mask, int n, F&& f) {
    const int word = formatInfoWord(level, mask);
    for (int k = 0; k < 15; ++k) {
        const bool dark = (word >> k) & 1;
        // Beside the top-left finder, skipping the timing modules (8, 6) and (6, 8).
        if (k <= 5)
            f(8, k, dark);
        else if (k == 6)
            f(8, 7, dark);
        else if (k == 7)
            f(8, 8, dark);
        else if (k == 8)
            f(7, 8, dark);
        else
            f(14 - k, 8, dark);
        // Split between the top-right and bottom-left finders.
        if (k <= 7)
            f(n - 1 - k, 8, dark);
        else
            f(8, n - 15 + k, dark);
    }
    f(8, n - 8, true);
}
