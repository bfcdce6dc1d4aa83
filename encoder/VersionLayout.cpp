// The per-version layout of function patterns and codeword path, and the codeword placement on it.
#include "VersionLayout.h"

#include <cstring>
#include <mutex>

namespace {

// Walks the strips as forEachCodewordModule does and cuts them into runs of rows with the same data
// modules, at most 32 rows each.
void buildRuns(VersionLayout& layout, const std::uint8_t (*modules)[MAX_MODULES], int n) {
    auto dataKind = [modules](int right, int y) {
        return static_cast<std::uint8_t>(((modules[right][y] & MODULE_FUNCTION) ? 0 : RUN_RIGHT) |
                                         ((modules[right - 1][y] & MODULE_FUNCTION) ? 0 : RUN_LEFT));
    };
    int bit = 0;
    int count = 0;
    bool upwards = true;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        for (int i = 0; i < n;) {
            const int y = upwards ? n - 1 - i : i;
            const std::uint8_t kind = dataKind(right, y);
            if (kind == 0) {
                ++i;
                continue;
            }
            int rows = 1;
            while (rows < 32 && i + rows < n && dataKind(right, upwards ? y - rows : y + rows) == kind)
                ++rows;
            PlacementRun& run = layout.runs[count++];
            run.firstBit = static_cast<std::uint16_t>(bit);
            run.x = static_cast<std::uint8_t>(right);
            run.kind = static_cast<std::uint8_t>(kind | (upwards ? 0 : RUN_DOWNWARD));
            if (upwards) {
                run.base = static_cast<std::int16_t>(y - 31);
                run.rowMask = ~0u << (32 - rows);
            } else {
                run.base = static_cast<std::int16_t>(y);
                run.rowMask = rows == 32 ? ~0u : (1u << rows) - 1u;
            }
            bit += rows * (kind == (RUN_RIGHT | RUN_LEFT) ? 2 : 1);
            i += rows;
        }
        upwards = !upwards;
    }
    layout.runCount = count;
}

void buildLayout(VersionLayout& layout, CQrEncoder& encoder) {
    const int n = encoder.moduleCount;
    std::memset(encoder.modules, 0, sizeof encoder.modules);
    encoder.PlaceFunctionPatterns();
    layout.moduleCount = n;
    packColumns(encoder.modules, n, MODULE_FUNCTION_DARK, false, layout.functionDark);
    packColumns(encoder.modules, n, MODULE_FUNCTION, true, layout.dataArea);
    BitLine rows[MAX_MODULES];
    sliceLines(layout.functionDark, n, layout.functionDarkByColumn);
    transposeLines(layout.functionDark, n, rows);
    sliceLines(rows, n, layout.functionDarkByRow);
    sliceLines(layout.dataArea, n, layout.dataAreaByColumn);
    transposeLines(layout.dataArea, n, rows);
    sliceLines(rows, n, layout.dataAreaByRow);
    buildRuns(layout, encoder.modules, n);
}

inline std::uint64_t byteSwap(std::uint64_t v) {
#if defined(__GNUC__)
    return __builtin_bswap64(v);
#else
    v = ((v >> 8) & 0x00FF00FF00FF00FFULL) | ((v & 0x00FF00FF00FF00FFULL) << 8);
    v = ((v >> 16) & 0x0000FFFF0000FFFFULL) | ((v & 0x0000FFFF0000FFFFULL) << 16);
    return (v >> 32) | (v << 32);
#endif
}

// Bit i of the result is bit 63 - i of v.
inline std::uint64_t reverseBits(std::uint64_t v) {
    v = ((v >> 1) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1);
    v = ((v >> 2) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return byteSwap(v);
}

// The even bits of v in the low half, in order, the odd bits in the high half.
inline std::uint64_t unshuffle(std::uint64_t v) {
    std::uint64_t t = (v ^ (v >> 1)) & 0x2222222222222222ULL;
    v ^= t ^ (t << 1);
    t = (v ^ (v >> 2)) & 0x0C0C0C0C0C0C0C0CULL;
    v ^= t ^ (t << 2);
    t = (v ^ (v >> 4)) & 0x00F000F000F000F0ULL;
    v ^= t ^ (t << 4);
    t = (v ^ (v >> 8)) & 0x0000FF000000FF00ULL;
    v ^= t ^ (t << 8);
    t = (v ^ (v >> 16)) & 0x00000000FFFF0000ULL;
    v ^= t ^ (t << 16);
    return v;
}

// Codeword bits position .. position + 63, the first in bit 63; bits past the last codeword are 0.
inline std::uint64_t streamWord(const std::uint8_t* codewords, int count, int position) {
    const int i = position >> 3;
    const int shift = position & 7;
    std::uint64_t v = 0;
    unsigned next = 0;
    if (i + 9 <= count) {
        std::memcpy(&v, codewords + i, 8);
        v = byteSwap(v);
        next = codewords[i + 8];
    } else {
        for (int k = 0; k < 8; ++k)
            v = (v << 8) | (i + k < count ? codewords[i + k] : 0u);
        next = i + 8 < count ? codewords[i + 8] : 0u;
    }
    return shift == 0 ? v : (v << shift) | (next >> (8 - shift));
}

// ORs the 32-bit value v into the line with its bit 0 on position base.
inline void orAt(BitLine& line, std::uint32_t v, int base) {
    std::uint64_t value = v;
    if (base < 0) {
        value >>= -base;
        base = 0;
    }
    const int word = base >> 6;
    const int shift = base & 63;
    line.w[word] |= value << shift;
    if (shift > 32 && word + 1 < LINE_WORDS)
        line.w[word + 1] |= value >> (64 - shift);
}

} // namespace

const VersionLayout& versionLayout(CQrEncoder& encoder) {
    // Zero-initialised storage, each entry filled exactly once.
    static VersionLayout layouts[41];
    static std::once_flag built[41];
    const int version = encoder.version;
    std::call_once(built[version], [&encoder, version] { buildLayout(layouts[version], encoder); });
    return layouts[version];
}

void placeCodewordLines(const VersionLayout& layout, const std::uint8_t* codewords, int count, BitLine* columns) {
    const int n = layout.moduleCount;
    for (int x = 0; x < n; ++x)
        columns[x] = BitLine{};
    const int totalBits = 8 * count;
    for (int r = 0; r < layout.runCount; ++r) {
        const PlacementRun& run = layout.runs[r];
        if (run.firstBit >= totalBits)
            break;
        std::uint64_t bits = streamWord(codewords, count, run.firstBit);
        // Bit 31 - j of the right and left values: the bits that go to the run's row j.
        const bool both = (run.kind & (RUN_RIGHT | RUN_LEFT)) == (RUN_RIGHT | RUN_LEFT);
        bits = both ? unshuffle(bits) : (bits >> 32) | (bits & 0xFFFFFFFF00000000ULL);
        std::uint32_t right = static_cast<std::uint32_t>(bits >> 32);
        std::uint32_t left = static_cast<std::uint32_t>(bits);
        if (run.kind & RUN_DOWNWARD) {
            // From the top down, row j lies j below the first: bit j.
            const std::uint64_t reversed = reverseBits(bits);
            right = static_cast<std::uint32_t>(reversed);
            left = static_cast<std::uint32_t>(reversed >> 32);
        }
        if (run.kind & RUN_RIGHT)
            orAt(columns[run.x], right & run.rowMask, run.base);
        if (run.kind & RUN_LEFT)
            orAt(columns[run.x - 1], left & run.rowMask, run.base);
    }
}
