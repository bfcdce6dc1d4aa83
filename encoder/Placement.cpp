// Codeword placement, data masking and format information (ISO/IEC 18004, 7.7, 7.8.2 and 7.9).
// The mask itself is chosen in MaskScorer.cpp.
#include <cstring>

#include "BitLines.h"
#include "CodewordPlacement.h"
#include "MaskAndFormat.h"
#include "MaskScorer.h"
#include "QrEncoder.h"
#include "VersionLayout.h"

namespace {

// Mask conditions as column lines: lines[mask][x % 12] bit y is the condition at column x, row y.
// The conditions repeat every 6 columns and every 12 rows.
struct MaskLineTable {
    BitLine lines[8][12];
};

constexpr MaskLineTable buildMaskLines() {
    MaskLineTable table{};
    for (int mask = 0; mask < 8; ++mask)
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 64 * LINE_WORDS; ++y)
                if (maskCondition(mask, x, y))
                    table.lines[mask][x].w[y / 64] |= std::uint64_t{1} << (y % 64);
    return table;
}
constexpr MaskLineTable MaskLines = buildMaskLines();

// The conditions repeat every 6 columns and every 12 rows; one column of condition bytes (0 or 1)
// per mask and column residue.
struct MaskColumnTable {
    std::uint8_t pattern[8][6][MAX_MODULES];
};

constexpr MaskColumnTable buildMaskColumns() {
    MaskColumnTable table{};
    for (int mask = 0; mask < 8; ++mask)
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < MAX_MODULES; ++y)
                table.pattern[mask][x][y] = maskCondition(mask, x, y) ? 1 : 0;
    return table;
}
constexpr MaskColumnTable MaskColumns = buildMaskColumns();

} // namespace

// The steps below on bit lines instead of module bytes: the function patterns and the codeword path
// of the version come ready as lines, the codewords go into lines a run of rows at a time, the masks
// are scored on them, and the byte matrix is written once, all of it, at the end.
void CQrEncoder::BuildMatrix() {
    const int n = moduleCount;
    const VersionLayout& layout = versionLayout(*this);

    BitLine dataColumns[MAX_MODULES];
    BitLine dataRows[MAX_MODULES];
    placeCodewordLines(layout, codewords, codewordCount, dataColumns);
    transposeLines(dataColumns, n, dataRows);
    DataSlices data;
    sliceLines(dataColumns, n, data.byColumn);
    sliceLines(dataRows, n, data.byRow);
    maskPattern = chooseMaskPattern(layout, level, data);

    // The finished symbol's columns take the place of the data rows, which are done with.
    BitLine* symbol = dataRows;
    const BitLine* mask = MaskLines.lines[maskPattern];
    for (int x = 0, c = 0; x < n; ++x) {
        for (int k = 0; k < LINE_WORDS; ++k)
            symbol[x].w[k] =
                layout.functionDark[x].w[k] | ((dataColumns[x].w[k] ^ mask[c].w[k]) & layout.dataArea[x].w[k]);
        if (++c == 12)
            c = 0;
    }
    forEachFormatModule(level, maskPattern, n, [symbol](int x, int y, bool dark) {
        if (dark)
            setLineBit(symbol[x], y);
    });
    expandColumns(symbol, n, modules);
}

void CQrEncoder::PlaceCodewords() {
    forEachCodewordModule(
        moduleCount, 8 * codewordCount, [this](int x, int y) { return (modules[x][y] & MODULE_FUNCTION) != 0; },
        [this](int x, int y, int bit) {
            modules[x][y] = ((codewords[bit >> 3] >> (7 - (bit & 7))) & 1) ? MODULE_DATA_DARK : 0;
        });
}

void CQrEncoder::ApplyMask(int mask) {
    // Eight module bytes at a time: for data bytes (no MODULE_FUNCTION) bit 0 becomes bit 1 XOR
    // the mask condition; function bytes never have bit 0 set and keep their value.
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    const int n = moduleCount;
    for (int x = 0; x < n; ++x) {
        const std::uint8_t* condition = MaskColumns.pattern[mask][x % 6];
        std::uint8_t* column = modules[x];
        // Rows past n - 1 hold 0 and get no condition bit, so whole chunks may cover them; only
        // where eight bytes would reach past the matrix is the rest done byte by byte.
        int y = 0;
        for (; y < n && y + 8 <= MAX_MODULES; y += 8) {
            std::uint64_t m;
            std::uint64_t c;
            std::memcpy(&m, column + y, 8);
            std::memcpy(&c, condition + y, 8);
            if (n - y < 8)
                c &= (std::uint64_t{1} << (8 * (n - y))) - 1;
            m = (m & ~Ones) | (((m >> 1) ^ c) & ~(m >> 5) & Ones);
            std::memcpy(column + y, &m, 8);
        }
        for (; y < n; ++y) {
            const unsigned m = column[y];
            column[y] = static_cast<std::uint8_t>((m & ~1u) | (((m >> 1) ^ condition[y]) & ~(m >> 5) & 1u));
        }
    }
}

void CQrEncoder::PlaceFormatInfo(int mask) {
    forEachFormatModule(level, mask, moduleCount, [this](int x, int y, bool dark) {
        modules[x][y] = dark ? MODULE_FUNCTION | MODULE_FUNCTION_DARK : MODULE_FUNCTION;
    });
}
