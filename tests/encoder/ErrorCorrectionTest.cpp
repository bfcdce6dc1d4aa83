// Reed-Solomon codewords and block interleaving. The error correction is checked by its defining
// property: a block followed by its codewords is a multiple of the generator polynomial, so it vanishes
// at alpha^0 .. alpha^(n-1).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "QrEncoder.h"
#include "TestSupport.h"

namespace {

using testsupport::newEncoder;

int gfMultiply(int a, int b) {
    int product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1)
            product ^= a;
        a <<= 1;
        if (a & 0x100)
            a ^= 0x11D;
    }
    return product;
}

// True when the codeword polynomial (first byte = highest power) has the roots alpha^0 .. alpha^(n-1).
bool isCodeword(const std::vector<int>& poly, int n) {
    for (int i = 0, root = 1; i < n; ++i, root = gfMultiply(root, 2)) {
        int value = 0;
        for (int c : poly)
            value = gfMultiply(value, root) ^ c;
        if (value != 0)
            return false;
    }
    return true;
}

// Runs ComputeEcc on `data` followed by n zeros and returns the n error correction codewords.
std::vector<int> eccOf(const std::vector<int>& data, int n) {
    std::vector<std::uint8_t> work(data.size() + n, 0);
    for (size_t i = 0; i < data.size(); ++i)
        work[i] = static_cast<std::uint8_t>(data[i]);
    CQrEncoder::ComputeEcc(static_cast<int>(data.size()), n, work.data());
    for (size_t i = n; i < work.size(); ++i)
        EXPECT_EQ(work[i], 0) << "work byte " << i << " not cleared";
    return std::vector<int>(work.begin(), work.begin() + n);
}

TEST(ErrorCorrectionTest, DigitsAtVersion1M) {
    const std::vector<int> data = {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17};
    EXPECT_EQ(eccOf(data, 10), (std::vector<int>{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));
}

TEST(ErrorCorrectionTest, AllZeroBlockHasZeroCodewords) {
    for (int n : {7, 30}) {
        const std::vector<int> zeros(153 - n, 0);
        EXPECT_EQ(eccOf(zeros, n), std::vector<int>(n, 0)) << "n = " << n;
    }
}

TEST(ErrorCorrectionTest, EveryGeneratorGivesCodewords) {
    std::mt19937 rng(18004);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n : {7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30}) {
        for (int k : {1, 2, 15, 16, 47, 153 - n}) {
            std::vector<int> data(k);
            for (int& d : data)
                d = byte(rng);
            data[0] = k % 3 == 0 ? 0 : data[0]; // a leading zero takes the other branch of the division
            std::vector<int> block = data;
            const std::vector<int> ecc = eccOf(data, n);
            block.insert(block.end(), ecc.begin(), ecc.end());
            EXPECT_TRUE(isCodeword(block, n)) << "n = " << n << ", k = " << k;
        }
    }
}

// Version 5-Q: blocks of 15, 15, 16 and 16 data codewords, 18 error correction codewords each.
TEST(ErrorCorrectionTest, InterleavingOfVersion5Q) {
    auto enc = newEncoder();
    enc->version = 5;
    enc->level = 2;
    for (int i = 0; i < 62; ++i)
        enc->dataCodewords[i] = static_cast<std::uint8_t>(100 + i);
    enc->codewordCount = 134;
    std::memset(enc->codewords, 0, sizeof enc->codewords);
    enc->InterleaveCodewords();

    const int blockStart[4] = {0, 15, 30, 46};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(enc->codewords[b], 100 + blockStart[b]) << "codeword 0 of block " << b;
        EXPECT_EQ(enc->codewords[56 + b], 100 + blockStart[b] + 14) << "codeword 14 of block " << b;
    }
    EXPECT_EQ(enc->codewords[60], 100 + 45); // 16th codeword of block 2
    EXPECT_EQ(enc->codewords[61], 100 + 61); // 16th codeword of block 3
    for (int b = 0; b < 4; ++b) {
        const int length = b < 2 ? 15 : 16;
        std::vector<int> block(enc->dataCodewords + blockStart[b], enc->dataCodewords + blockStart[b] + length);
        for (int t = 0; t < 18; ++t)
            block.push_back(enc->codewords[62 + 4 * t + b]);
        EXPECT_TRUE(isCodeword(block, 18)) << "block " << b;
    }
}

// For every version and level: read the sequence back round-robin, block by block, and check that each
// block carries its own slice of the data and a valid set of error correction codewords.
TEST(ErrorCorrectionTest, InterleavingOfEveryVersionAndLevel) {
    std::mt19937 rng(40);
    std::uniform_int_distribution<int> byte(0, 255);
    auto enc = newEncoder();
    for (int v = 1; v <= 40; ++v)
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("version " + std::to_string(v) + " level " + LevelLetters[level]);
            const VersionRow& row = VersionTable[v];
            const BlockSpec& g1 = row.blocks1[level];
            const BlockSpec& g2 = row.blocks2[level];
            const int dataCount = row.dataCapacity[level];
            enc->version = v;
            enc->level = level;
            for (int i = 0; i < dataCount; ++i)
                enc->dataCodewords[i] = static_cast<std::uint8_t>(byte(rng));
            enc->codewordCount = row.totalCodewords;
            std::memset(enc->codewords, 0, sizeof enc->codewords);
            enc->InterleaveCodewords();

            std::vector<int> lengths(g1.blockCount, g1.blockDataCodewords);
            lengths.insert(lengths.end(), g2.blockCount, g2.blockDataCodewords);
            const int blocks = static_cast<int>(lengths.size());
            const int ecc = g1.blockCodewords - g1.blockDataCodewords;
            std::vector<std::vector<int>> read(blocks);
            int next = 0;
            for (int t = 0; t < g1.blockDataCodewords + 1; ++t)
                for (int b = 0; b < blocks; ++b)
                    if (t < lengths[b])
                        read[b].push_back(enc->codewords[next++]);
            ASSERT_EQ(next, dataCount);
            for (int t = 0; t < ecc; ++t)
                for (int b = 0; b < blocks; ++b)
                    read[b].push_back(enc->codewords[next++]);
            ASSERT_EQ(next, row.totalCodewords);

            int start = 0;
            for (int b = 0; b < blocks; ++b) {
                const std::vector<int> data(enc->dataCodewords + start, enc->dataCodewords + start + lengths[b]);
                ASSERT_EQ(std::vector<int>(read[b].begin(), read[b].begin() + lengths[b]), data) << "block " << b;
                ASSERT_TRUE(isCodeword(read[b], ecc)) << "block " << b;
                start += lengths[b];
            }
            if (v == 40 && level == 3) {
                EXPECT_EQ(blocks, 81);
                EXPECT_EQ(ecc, 30);
                EXPECT_EQ(row.totalCodewords - dataCount, 2430);
            }
        }
}

} // namespace
