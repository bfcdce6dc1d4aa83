// Function patterns of every version: finders with separators, timing, alignment patterns, the
// reserved format area and the version information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QrEncoder.h"
#include "TestSupport.h"

namespace {

using testsupport::newEncoder;

constexpr std::uint8_t Light = MODULE_FUNCTION;
constexpr std::uint8_t Dark = MODULE_FUNCTION | MODULE_FUNCTION_DARK;

class FunctionPatternsTest : public ::testing::Test {
protected:
    void build(int version) {
        enc->version = version;
        enc->moduleCount = 4 * version + 17;
        std::memset(enc->modules, 0, sizeof enc->modules);
        enc->PlaceFunctionPatterns();
    }
    int n() const { return enc->moduleCount; }
    std::uint8_t at(int x, int y) const { return enc->modules[x][y]; }

    // Centres of all 5 x 5 function areas shaped like an alignment pattern.
    std::set<std::pair<int, int>> alignmentCentres() const {
        std::set<std::pair<int, int>> centres;
        for (int cx = 2; cx < n() - 2; ++cx)
            for (int cy = 2; cy < n() - 2; ++cy) {
                bool match = true;
                for (int dx = -2; dx <= 2 && match; ++dx)
                    for (int dy = -2; dy <= 2 && match; ++dy) {
                        const int ring = std::max(std::abs(dx), std::abs(dy));
                        match = at(cx + dx, cy + dy) == (ring == 1 ? Light : Dark);
                    }
                if (match)
                    centres.insert({cx, cy});
            }
        return centres;
    }

    // The 18-bit version word of the block above the bottom-left finder and of the one left of the
    // top-right finder; bit k at (k div 3, n - 11 + k mod 3) and its transpose.
    std::pair<int, int> versionWords() const {
        int bottomLeft = 0, topRight = 0;
        for (int k = 17; k >= 0; --k) {
            bottomLeft = bottomLeft << 1 | (at(k / 3, n() - 11 + k % 3) == Dark);
            topRight = topRight << 1 | (at(n() - 11 + k % 3, k / 3) == Dark);
        }
        return {bottomLeft, topRight};
    }

    std::unique_ptr<CQrEncoder> enc = newEncoder();
};

// The data modules left over hold the codewords of the version and its remainder bits
// (ISO/IEC 18004, Table 1).
TEST_F(FunctionPatternsTest, DataModulesOfEveryVersion) {
    const std::pair<int, int> known[] = {{1, 208}, {2, 359}, {7, 1568}, {40, 29648}};
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        build(v);
        int data = 0;
        for (int x = 0; x < MAX_MODULES; ++x)
            for (int y = 0; y < MAX_MODULES; ++y) {
                const std::uint8_t m = enc->modules[x][y];
                if (x >= n() || y >= n())
                    ASSERT_EQ(m, 0) << "outside the square at (" << x << ", " << y << ")";
                else if (m == 0)
                    ++data;
                else
                    ASSERT_TRUE(m == Light || m == Dark) << "value " << int(m) << " at (" << x << ", " << y << ")";
            }
        const int remainderBits = v == 1 ? 0 : v <= 6 ? 7 : v <= 13 ? 0 : v <= 20 ? 3 : v <= 27 ? 4 : v <= 34 ? 3 : 0;
        EXPECT_EQ(data, 8 * VersionTable[v].totalCodewords + remainderBits);
        for (const auto& [version, count] : known)
            if (version == v) {
                EXPECT_EQ(data, count);
            }
    }
}

TEST_F(FunctionPatternsTest, FindersSeparatorsAndFormatArea) {
    for (int v : {1, 7, 40}) {
        SCOPED_TRACE("version " + std::to_string(v));
        build(v);
        // Finder centres at distance 3 from their corner; dark rings at distances 0, 1 and 3, light at 2,
        // the separator at 4.
        const std::pair<int, int> centres[] = {{3, 3}, {n() - 4, 3}, {3, n() - 4}};
        for (const auto& [cx, cy] : centres)
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy) {
                    const int x = cx + dx, y = cy + dy;
                    if (x < 0 || y < 0 || x >= n() || y >= n())
                        continue;
                    const int ring = std::max(std::abs(dx), std::abs(dy));
                    ASSERT_EQ(at(x, y), ring == 2 || ring == 4 ? Light : Dark) << "(" << x << ", " << y << ")";
                }
        // Reserved and still light: the format area beside the finders, the dark module's place included.
        for (int i = 0; i <= 8; ++i) {
            if (i == 6)
                continue;
            EXPECT_EQ(at(8, i), Light) << "(8, " << i << ")";
            EXPECT_EQ(at(i, 8), Light) << "(" << i << ", 8)";
        }
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(at(8, n() - 8 + i), Light) << "(8, n - " << 8 - i << ")";
            EXPECT_EQ(at(n() - 8 + i, 8), Light) << "(n - " << 8 - i << ", 8)";
        }
    }
}

TEST_F(FunctionPatternsTest, TimingPatternsRunDarkToDark) {
    build(1);
    const std::uint8_t expected[5] = {Dark, Light, Dark, Light, Dark};
    for (int j = 8; j <= 12; ++j) {
        EXPECT_EQ(at(j, 6), expected[j - 8]) << "row 6, column " << j;
        EXPECT_EQ(at(6, j), expected[j - 8]) << "column 6, row " << j;
    }
    for (int v : {2, 7, 40}) {
        build(v);
        for (int j = 8; j <= n() - 9; ++j) {
            ASSERT_EQ(at(j, 6), j % 2 == 0 ? Dark : Light) << "version " << v << ", row 6, column " << j;
            ASSERT_EQ(at(6, j), j % 2 == 0 ? Dark : Light) << "version " << v << ", column 6, row " << j;
        }
    }
}

// Alignment patterns stand on every pair of coordinates {6, positions...} except the three finder
// corners (ISO/IEC 18004, 6.3.6).
TEST_F(FunctionPatternsTest, AlignmentPatternsOfEveryVersion) {
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        build(v);
        const VersionRow& row = VersionTable[v];
        std::set<std::pair<int, int>> expected;
        if (row.alignmentCount > 0) {
            std::vector<int> coordinates = {6};
            coordinates.insert(coordinates.end(), row.alignmentPositions, row.alignmentPositions + row.alignmentCount);
            const int last = n() - 7;
            for (int x : coordinates)
                for (int y : coordinates)
                    if (!(x == 6 && y == 6) && !(x == last && y == 6) && !(x == 6 && y == last))
                        expected.insert({x, y});
        }
        EXPECT_EQ(alignmentCentres(), expected);
        const size_t count = v == 1 ? 0 : v <= 6 ? 1 : v <= 13 ? 6 : v <= 20 ? 13 : v <= 27 ? 22 : v <= 34 ? 33 : 46;
        EXPECT_EQ(expected.size(), count);
    }
    build(2);
    EXPECT_EQ(alignmentCentres(), (std::set<std::pair<int, int>>{{18, 18}}));
    build(7);
    EXPECT_EQ(alignmentCentres(),
              (std::set<std::pair<int, int>>{{22, 6}, {6, 22}, {22, 22}, {22, 38}, {38, 22}, {38, 38}}));
}

TEST_F(FunctionPatternsTest, VersionInformation) {
    const std::pair<int, int> known[] = {{7, 0x07C94}, {8, 0x085BC}, {40, 0x28C69}};
    for (const auto& [v, word] : known) {
        build(v);
        EXPECT_EQ(versionWords(), std::make_pair(word, word)) << "version " << v;
    }
    build(7);
    EXPECT_EQ(at(0, 34), Light); // bit 0
    EXPECT_EQ(at(34, 0), Light);
    EXPECT_EQ(at(0, 36), Dark); // bit 2
    EXPECT_EQ(at(36, 0), Dark);
    EXPECT_EQ(at(5, 36), Light); // bit 17
    EXPECT_EQ(at(36, 5), Light);

    // Every version from 7 on: the version number and a BCH (18, 6) remainder, the word a multiple of
    // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1.
    for (int v = 7; v <= 40; ++v) {
        build(v);
        const auto [bottomLeft, topRight] = versionWords();
        EXPECT_EQ(bottomLeft, topRight) << "version " << v;
        EXPECT_EQ(bottomLeft >> 12, v);
        int remainder = bottomLeft;
        for (int b = 17; b >= 12; --b)
            if (remainder & (1 << b))
                remainder ^= 0x1F25 << (b - 12);
        EXPECT_EQ(remainder, 0) << "version " << v;
    }
    // Up to version 6 the version areas stay data modules.
    for (int v = 1; v <= 6; ++v) {
        build(v);
        for (int a = 0; a < 6; ++a)
            for (int b = n() - 11; b <= n() - 9; ++b) {
                ASSERT_EQ(at(a, b), 0) << "version " << v;
                ASSERT_EQ(at(b, a), 0) << "version " << v;
            }
    }
}

TEST_F(FunctionPatternsTest, SinglePatternsOnAnEmptyMatrix) {
    enc->version = 7;
    enc->moduleCount = 45;
    std::memset(enc->modules, 0, sizeof enc->modules);
    enc->PlaceFinderPattern(10, 20);
    enc->PlaceAlignmentPattern(30, 30);
    for (int dx = 0; dx < 7; ++dx)
        for (int dy = 0; dy < 7; ++dy) {
            const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
            EXPECT_EQ(at(10 + dx, 20 + dy), ring == 2 ? Light : Dark);
        }
    EXPECT_EQ(alignmentCentres(), (std::set<std::pair<int, int>>{{30, 30}}));
    // No pattern goes where the centre is already taken, even when its centre is a light module.
    std::uint8_t before[MAX_MODULES][MAX_MODULES];
    std::memcpy(before, enc->modules, sizeof before);
    enc->PlaceAlignmentPattern(12, 21);
    enc->PlaceAlignmentPattern(31, 30);
    EXPECT_EQ(std::memcmp(before, enc->modules, sizeof before), 0);
    int written = 0;
    for (int x = 0; x < MAX_MODULES; ++x)
        for (int y = 0; y < MAX_MODULES; ++y)
            written += at(x, y) != 0;
    EXPECT_EQ(written, 49 + 25);
}

} // namespace
