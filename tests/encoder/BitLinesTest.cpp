// The symbol as bit lines: the per-version layout and the codeword placement on it against the
// module-by-module steps, the turn from columns to rows, and the final write of the byte matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BitLines.h"
#include "QrEncoder.h"
#include "TestSupport.h"
#include "VersionLayout.h"

namespace {

using testsupport::newEncoder;

bool bitOf(const BitLine& line, int i) {
    return (line.w[i / 64] >> (i % 64)) & 1;
}

// Columns of n random bits, every bit from n on 0.
std::vector<BitLine> randomColumns(int n, std::mt19937_64& rng) {
    std::vector<BitLine> columns(MAX_MODULES, BitLine{});
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (rng() & 1)
                setLineBit(columns[x], y);
    return columns;
}

// The function lines and the placed codewords of every version equal what PlaceFunctionPatterns and
// PlaceCodewords leave in the byte matrix. The codeword bytes past the version's count are set, so that
// the remainder modules show whether the placement reads past the last codeword.
TEST(VersionLayoutTest, LinesMatchTheModuleStepsAtEveryVersion) {
    auto enc = newEncoder();
    std::mt19937 rng(18004);
    std::vector<BitLine> data(MAX_MODULES);
    for (int version = 1; version <= 40; ++version) {
        const int n = 4 * version + 17;
        enc->version = version;
        enc->moduleCount = n;
        enc->codewordCount = VersionTable[version].totalCodewords;
        const VersionLayout& layout = versionLayout(*enc);
        ASSERT_EQ(layout.moduleCount, n);

        std::memset(enc->codewords, 0xFF, sizeof enc->codewords);
        for (int i = 0; i < enc->codewordCount; ++i)
            enc->codewords[i] = static_cast<std::uint8_t>(rng());
        placeCodewordLines(layout, enc->codewords, enc->codewordCount, data.data());
        std::memset(enc->modules, 0, sizeof enc->modules);
        enc->PlaceFunctionPatterns();
        enc->PlaceCodewords();

        int mismatches = 0;
        std::string first;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < 64 * LINE_WORDS; ++y) {
                const std::uint8_t m = y < n ? enc->modules[x][y] : 0;
                const bool expected[3] = {m == MODULE_DATA_DARK, (m & MODULE_FUNCTION_DARK) != 0,
                                          y < n && (m & MODULE_FUNCTION) == 0};
                const bool actual[3] = {bitOf(data[x], y), bitOf(layout.functionDark[x], y),
                                        bitOf(layout.dataArea[x], y)};
                for (int k = 0; k < 3; ++k)
                    if (expected[k] != actual[k] && mismatches++ == 0)
                        first = std::string(k == 0   ? "data"
                                            : k == 1 ? "function dark"
                                                     : "data area") +
                                " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_EQ(mismatches, 0) << "version " << version << ", first: " << first;
    }
}

// Sizes on both sides of each block of the transpose (32, 64, 128) and of each slice word (63, 126).
TEST(BitLinesTest, TransposeAndExpandAtEverySizeBoundary) {
    std::mt19937_64 rng(7);
    auto enc = newEncoder();
    for (const int n : {1, 21, 31, 32, 33, 63, 64, 65, 125, 127, 128, 129, 177}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::vector<BitLine> columns = randomColumns(n, rng);
        std::vector<BitLine> rows(MAX_MODULES, BitLine{{~0ULL, ~0ULL, ~0ULL}});
        transposeLines(columns.data(), n, rows.data());
        int wrongBits = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < 64 * LINE_WORDS; ++x)
                wrongBits += bitOf(rows[y], x) != (x < n && bitOf(columns[x], y));
        EXPECT_EQ(wrongBits, 0);

        std::memset(enc->modules, 0xA5, sizeof enc->modules);
        expandColumns(columns.data(), n, enc->modules);
        int wrongBytes = 0;
        for (int x = 0; x < MAX_MODULES; ++x)
            for (int y = 0; y < MAX_MODULES; ++y)
                wrongBytes += enc->modules[x][y] != ((x < n && y < n && bitOf(columns[x], y)) ? 1 : 0);
        EXPECT_EQ(wrongBytes, 0);
    }
}

} // namespace
