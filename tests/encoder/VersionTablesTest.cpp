// The constant tables: rows checked against ISO/IEC 18004 (Table 9, Annex E), the rules that every row
// must obey, and GF(256) with its generator polynomials recomputed from their definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "QrEncoder.h"
#include "VersionTables.h"

namespace {

// Compares the encoder's constant tables with three independent kinds of evidence. Literal rows
// for seven versions pin exact values, loops over versions 1 to 40 test sums and ordering that a
// mistyped number would break, and gfMultiply rebuilds the field and the generators without
// reading GfExp or GfLog. The tests share only constant data, so they can run in any order.
struct Group {
    int count, codewords, data;
};
// The arrays of four are indexed by error correction level in the order of LevelLetters, from the
// largest data capacity to the smallest: version 1 holds 19, 16, 13 and 9.
struct ExpectedRow {
    int version;
    int total;
    int data[4];
    // Centre coordinates without the leading 6, which the table leaves out too; the length doubles
    // as the expected alignmentCount.
    std::vector<int> alignment;
    Group g1[4];
    // An empty initialiser, as for versions 1 and 2, zeroes all four entries, which is what the
    // table must hold where there is no second group.
    Group g2[4];
};

// Rows as printed in ISO/IEC 18004, Table 9 and Annex E.
const ExpectedRow ExpectedRows[] = {
    {1, 26, {19, 16, 13, 9}, {}, {{1, 26, 19}, {1, 26, 16}, {1, 26, 13}, {1, 26, 9}}, {}},
    {2, 44, {34, 28, 22, 16}, {18}, {{1, 44, 34}, {1, 44, 28}, {1, 44, 22}, {1, 44, 16}}, {}},
    {5,
     134,
     {108, 86, 62, 46},
     {30},
     {{1, 134, 108}, {2, 67, 43}, {2, 33, 15}, {2, 33, 11}},
     {{0, 0, 0}, {0, 0, 0}, {2, 34, 16}, {2, 34, 12}}},
    {7,
     196,
     {156, 124, 88, 66},
     {22, 38},
     {{2, 98, 78}, {4, 49, 31}, {2, 32, 14}, {4, 39, 13}},
     {{0, 0, 0}, {0, 0, 0}, {4, 33, 15}, {1, 40, 14}}},
    {10,
     346,
     {274, 216, 154, 122},
     {28, 50},
     {{2, 86, 68}, {4, 69, 43}, {6, 43, 19}, {6, 43, 15}},
     {{2, 87, 69}, {1, 70, 44}, {2, 44, 20}, {2, 44, 16}}},
    {21,
     1156,
     {932, 714, 512, 406},
     {28, 50, 72, 94},
     {{4, 144, 116}, {17, 68, 42}, {17, 50, 22}, {19, 46, 16}},
     {{4, 145, 117}, {0, 0, 0}, {6, 51, 23}, {6, 47, 17}}},
    {40,
     3706,
     {2956, 2334, 1666, 1276},
     {30, 58, 86, 114, 142, 170},
     {{19, 148, 118}, {18, 75, 47}, {34, 54, 24}, {20, 45, 15}},
     {{6, 149, 119}, {31, 76, 48}, {34, 55, 25}, {61, 46, 16}}},
};

TEST(VersionTablesTest, RowsMatchTheStandard) {
    for (const ExpectedRow& e : ExpectedRows) {
        SCOPED_TRACE("version " + std::to_string(e.version));
        const VersionRow& row = VersionTable[e.version];
        EXPECT_EQ(row.versionNumber, e.version);
        EXPECT_EQ(row.totalCodewords, e.total);
        // ASSERT, because the loop below reads e.alignment[i] for i below row.alignmentCount, and
        // a count that is too large would run past the vector.
        ASSERT_EQ(row.alignmentCount, static_cast<int>(e.alignment.size()));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(row.alignmentPositions[i], i < row.alignmentCount ? e.alignment[i] : 0) << "slot " << i;
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(std::string("level ") + LevelLetters[level]);
            EXPECT_EQ(row.dataCapacity[level], e.data[level]);
            EXPECT_EQ(row.blocks1[level].blockCount, e.g1[level].count);
            EXPECT_EQ(row.blocks1[level].blockCodewords, e.g1[level].codewords);
            EXPECT_EQ(row.blocks1[level].blockDataCodewords, e.g1[level].data);
            EXPECT_EQ(row.blocks2[level].blockCount, e.g2[level].count);
            EXPECT_EQ(row.blocks2[level].blockCodewords, e.g2[level].codewords);
            EXPECT_EQ(row.blocks2[level].blockDataCodewords, e.g2[level].data);
        }
    }
}

TEST(VersionTablesTest, RowZeroIsEmpty) {
    // Row 0 is a filler that lets VersionTable be indexed by the version number itself.
    const VersionRow& row = VersionTable[0];
    EXPECT_EQ(row.versionNumber, 0);
    EXPECT_EQ(row.totalCodewords, 0);
    EXPECT_EQ(row.alignmentCount, 0);
}

// The rules that the version choice and the interleaving rely on, for every version and level.
TEST(VersionTablesTest, BlockGroupsAddUpForEveryVersionAndLevel) {
    // Versions from 10 on whose level has a single block size (ISO/IEC 18004, Table 9).
    const std::set<std::pair<int, int>> singleSize = {{11, 0}, {13, 0}, {21, 1}, {22, 1}, {22, 3}, {32, 0}};
    int largestBlock = 0, mostBlocks = 0, largestTotal = 0, largestData = 0;
    for (int v = 1; v <= 40; ++v) {
        const VersionRow& row = VersionTable[v];
        EXPECT_EQ(row.versionNumber, v);
        largestTotal = std::max(largestTotal, row.totalCodewords);
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("version " + std::to_string(v) + " level " + LevelLetters[level]);
            const BlockSpec& b1 = row.blocks1[level];
            const BlockSpec& b2 = row.blocks2[level];
            ASSERT_GE(b1.blockCount, 1);
            // Both groups must share this number, so one generator serves all blocks of a level:
            // version 5 at level 2 has 33 - 15 = 18 and 34 - 16 = 18.
            const int ecc = b1.blockCodewords - b1.blockDataCodewords;
            EXPECT_NE(generatorLogsFor(ecc), nullptr) << "no generator for " << ecc << " codewords";
            if (b2.blockCount == 0) {
                EXPECT_EQ(b2.blockCodewords, 0);
                EXPECT_EQ(b2.blockDataCodewords, 0);
            } else {
                EXPECT_EQ(b2.blockDataCodewords, b1.blockDataCodewords + 1);
                EXPECT_EQ(b2.blockCodewords - b2.blockDataCodewords, ecc);
            }
            // Version 5 at level 2: 2 * 33 + 2 * 34 = 134 codewords in total, of which 2 * 15 + 2
            // * 16 = 62 carry data.
            EXPECT_EQ(b1.blockCount * b1.blockCodewords + b2.blockCount * b2.blockCodewords, row.totalCodewords);
            EXPECT_EQ(b1.blockCount * b1.blockDataCodewords + b2.blockCount * b2.blockDataCodewords,
                      row.dataCapacity[level]);
            if (v >= 10) {
                // Comparing the two conditions catches a missing second group as well as an
                // unexpected one. Lower versions are skipped because the set doesn't list them.
                EXPECT_EQ(b2.blockCount == 0, singleSize.count({v, level}) == 1);
            }
            if (level > 0) {
                EXPECT_LT(row.dataCapacity[level], row.dataCapacity[level - 1]);
            }
            if (v > 1) {
                // Strict growth means that the first version with enough room is also the
                // smallest. Version 1 is skipped because the row before it is the filler.
                EXPECT_GT(row.dataCapacity[level], VersionTable[v - 1].dataCapacity[level]);
            }
            largestBlock = std::max({largestBlock, b1.blockCodewords, b2.blockCodewords});
            mostBlocks = std::max(mostBlocks, b1.blockCount + b2.blockCount);
            largestData = std::max(largestData, row.dataCapacity[level]);
        }
    }
    // These bound the fixed buffers of the encoder record.
    EXPECT_EQ(largestBlock, MAX_BLOCK_CODEWORDS);
    // Reached by version 40 at level 3 with 20 + 61 blocks. The limits are tested for equality, so
    // a constant that is larger than needed fails too.
    EXPECT_EQ(mostBlocks, 81);
    EXPECT_EQ(largestTotal, MAX_CODEWORDS);
    EXPECT_EQ(largestData, MAX_DATA_CODEWORDS);
}

TEST(VersionTablesTest, AlignmentCoordinatesForEveryVersion) {
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        const VersionRow& row = VersionTable[v];
        // From version 2 on this equals v / 7 + 1 in whole numbers: 6 gives 1, 7 gives 2, 40 gives
        // 6.
        const int expectedCount = v == 1 ? 0 : v <= 6 ? 1 : v <= 13 ? 2 : v <= 20 ? 3 : v <= 27 ? 4 : v <= 34 ? 5 : 6;
        ASSERT_EQ(row.alignmentCount, expectedCount);
        if (expectedCount == 0)
            continue;
        // The last centre lies as far from the right edge as 6 from the left; the coordinates are even
        // and, after 6, equally spaced.
        EXPECT_EQ(row.alignmentPositions[expectedCount - 1], 4 * v + 17 - 7);
        for (int i = 0; i < expectedCount; ++i)
            EXPECT_EQ(row.alignmentPositions[i] % 2, 0);
        EXPECT_GT(row.alignmentPositions[0], 6 + 4);
        // Starts at the second gap, since the step from 6 to the first stored centre may differ:
        // version 40 goes 6, 30, 58, a step of 24 and then 28.
        for (int i = 2; i < expectedCount; ++i)
            EXPECT_EQ(row.alignmentPositions[i] - row.alignmentPositions[i - 1],
                      row.alignmentPositions[1] - row.alignmentPositions[0]);
        for (int i = expectedCount; i < 6; ++i)
            EXPECT_EQ(row.alignmentPositions[i], 0);
    }
}

TEST(VersionTablesTest, CountIndicatorWidths) {
    const int expected[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
    for (int mode = 0; mode < 4; ++mode)
        for (int cls = 0; cls < 3; ++cls)
            EXPECT_EQ(CountIndicatorBits[mode][cls], expected[mode][cls]) << "mode " << mode << " class " << cls;
    // Both sides of each class limit are tested, 9 against 10 and 26 against 27, where an
    // off-by-one would show.
    EXPECT_EQ(versionClassOf(1), 0);
    EXPECT_EQ(versionClassOf(9), 0);
    EXPECT_EQ(versionClassOf(10), 1);
    EXPECT_EQ(versionClassOf(26), 1);
    EXPECT_EQ(versionClassOf(27), 2);
    EXPECT_EQ(versionClassOf(40), 2);
}

// GF(256) multiplication by shift and add, modulo x^8 + x^4 + x^3 + x^2 + 1.
int gfMultiply(int a, int b) {
    int product = 0;
    // Each set bit of b adds the current a, which has been doubled once per bit passed. Addition
    // is XOR, and a zero operand gives 0.
    while (b != 0) {
        if (b & 1)
            product ^= a;
        a <<= 1;
        // Bit 8 means the doubled value has left the field; XOR with 0x11D clears that bit and
        // folds the rest back. 0x80 times 2 becomes 0x100, then 0x1D.
        if (a & 0x100)
            a ^= 0x11D;
        b >>= 1;
    }
    return product;
}

TEST(VersionTablesTest, FieldTablesFollowFromThePrimitivePolynomial) {
    int power = 1;
    // The 255 powers are the nonzero elements. GfLog[0] isn't checked, because zero has no
    // logarithm.
    for (int k = 0; k < 255; ++k) {
        ASSERT_EQ(GfExp[k], power) << "alpha^" << k;
        ASSERT_EQ(GfLog[power], k) << "log " << power;
        power = gfMultiply(power, 2);
    }
    EXPECT_EQ(power, 1); // alpha has order 255
    // One entry past the period repeats alpha^0.
    EXPECT_EQ(GfExp[255], 1);
}

TEST(VersionTablesTest, GeneratorPolynomialsAreProductsOfTheirRoots) {
    // A logarithm table of the test's own, so that an error in GfLog can't affect the expected
    // generators.
    int logOf[256] = {};
    for (int k = 0, p = 1; k < 255; ++k, p = gfMultiply(p, 2))
        logOf[p] = k;
    const std::vector<int> used = {7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30};
    for (int n = 0; n <= 31; ++n) {
        const bool isUsed = std::find(used.begin(), used.end(), n) != used.end();
        const std::uint8_t* logs = generatorLogsFor(n);
        if (!isUsed) {
            EXPECT_EQ(logs, nullptr) << "n = " << n;
            continue;
        }
        ASSERT_NE(logs, nullptr) << "n = " << n;
        // g(x) = (x - a^0)(x - a^1)...(x - a^(n-1)), coefficients highest power first; minus is plus.
        std::vector<int> g = {1};
        for (int i = 0, root = 1; i < n; ++i, root = gfMultiply(root, 2)) {
            std::vector<int> next(g.size() + 1, 0);
            for (size_t j = 0; j < g.size(); ++j) {
                // Multiplying by (x + root) leaves g[j] in place for the x part and adds g[j] *
                // root one place lower. For n = 2 the list grows from {1} to {1, 1} to {1, 3, 2}.
                next[j] ^= g[j];
                next[j + 1] ^= gfMultiply(g[j], root);
            }
            g = next;
        }
        // The leading coefficient is 1 and isn't stored, so logs[0] belongs to g[1].
        for (int j = 1; j <= n; ++j)
            EXPECT_EQ(logs[j - 1], logOf[g[j]]) << "n = " << n << ", e(" << j << ")";
    }
    // A literal check on the recomputation as well. The last value is the log of the product of
    // all roots: 0 + 1 + ... + 6 = 21.
    const std::uint8_t* seven = generatorLogsFor(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(std::vector<int>(seven, seven + 7), (std::vector<int>{87, 229, 146, 149, 238, 102, 21}));
}

} // namespace
