// Internal to the encoder: what every symbol of one version shares, as bit lines. The function
// patterns (without format information, which depends on level and mask) and the path of the
// codeword bits are worked out once per version, the first time a symbol of that version is built,
// and then read by every thread.
#pragma once

#include <cstdint>

#include "BitLines.h"
#include "QrEncoder.h"

// A stretch of the codeword path (ISO/IEC 18004, 7.7.3) inside one two-module strip: up to 32
// neighbouring rows with the same data modules in both columns, so at most 64 bits. Its bits, from
// codeword bit firstBit on, give each of its data columns a 32-bit value whose bit k lands on row
// base + k; rowMask keeps the bits of the run's own rows.
struct PlacementRun {
    std::uint16_t firstBit; // index of the run's first codeword bit
    std::int16_t base;      // row of bit 0 of the 32-bit column values (may be negative)
    std::uint32_t rowMask;  // bits of the 32-bit column values that are the run's rows
    std::uint8_t x;         // the strip's right column
    std::uint8_t kind;      // RUN_* flags
};
inline constexpr std::uint8_t RUN_RIGHT = 1;    // the right column holds data
inline constexpr std::uint8_t RUN_LEFT = 2;     // the left column (x - 1) holds data
inline constexpr std::uint8_t RUN_DOWNWARD = 4; // the strip runs from top to bottom

// Runs a version may need: every strip breaks at each function row it meets and every 32 rows.
// Version 40 needs the most, 669.
inline constexpr int MAX_PLACEMENT_RUNS = 800;

struct VersionLayout {
    int moduleCount;
    // Function modules as columns (bit y of [x]): dark ones, and the complement of all of them (the
    // modules that codewords and masks reach). Format areas count as light function modules.
    BitLine functionDark[MAX_MODULES];
    BitLine dataArea[MAX_MODULES];
    // The same cut into slices, by columns (line x, position y) and by rows (line y, position x).
    SlicedLines functionDarkByColumn, dataAreaByColumn;
    SlicedLines functionDarkByRow, dataAreaByRow;
    // The codeword path, in bit order; it covers every data module, the remainder modules included.
    int runCount;
    PlacementRun runs[MAX_PLACEMENT_RUNS];
};

// The layout of encoder.version (1 to 40; moduleCount must match). Built on first use, safely when
// several threads ask at once; building it uses encoder.modules as scratch, so their content is
// undefined afterwards. The reference stays valid for the life of the program.
const VersionLayout& versionLayout(CQrEncoder& encoder);

// Places codewords[0 .. count-1] (count = the version's total codewords), most significant bit first,
// along the path of `layout`: columns[x] bit y is set where the codeword bit on module (x, y) is 1.
// The result equals the MODULE_DATA_DARK modules that PlaceCodewords leaves; all else is 0.
void placeCodewordLines(const VersionLayout& layout, const std::uint8_t* codewords, int count, BitLine* columns);
