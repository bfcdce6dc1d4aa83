// EncodeText as a whole: version choice, terminator and padding, capacities, rejected arguments and the
// final form of the matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QrEncoder.h"
#include "TestSupport.h"

namespace {

using testsupport::bytes;
using testsupport::newEncoder;
using testsupport::segmentsOf;
using testsupport::streamBits;

std::vector<int> codewordsOf(const CQrEncoder& enc) {
    return std::vector<int>(enc.codewords, enc.codewords + enc.codewordCount);
}

std::string repeated(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

// Every byte of the used square is 0 or 1, every other byte 0.
void expectFinalMatrix(const CQrEncoder& enc) {
    for (int x = 0; x < MAX_MODULES; ++x)
        for (int y = 0; y < MAX_MODULES; ++y) {
            const bool inside = x < enc.moduleCount && y < enc.moduleCount;
            ASSERT_LE(enc.modules[x][y], inside ? 1 : 0) << "module (" << x << ", " << y << ")";
        }
    EXPECT_EQ(enc.modules[8][enc.moduleCount - 8], 1) << "dark module";
}

TEST(EncoderTest, HelloWorldAtLevelM) {
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText("HELLO WORLD", 0, 1));
    EXPECT_EQ(enc->version, 1);
    EXPECT_EQ(enc->moduleCount, 21);
    EXPECT_EQ(enc->level, 1);
    EXPECT_EQ(segmentsOf(*enc), "A11");
    EXPECT_EQ(codewordsOf(*enc), (std::vector<int>{32, 91,  11, 120, 209, 114, 220, 77,  67,  64,  236, 17, 236,
                                                   17, 236, 17, 196, 35,  39,  119, 235, 215, 231, 226, 93, 23}));
    expectFinalMatrix(*enc);
}

TEST(EncoderTest, DigitsAtLevelM) {
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText("01234567", 0, 1));
    EXPECT_EQ(enc->version, 1);
    EXPECT_EQ(segmentsOf(*enc), "N8");
    EXPECT_EQ(codewordsOf(*enc), (std::vector<int>{16, 32,  12, 86,  97, 128, 236, 17,  236, 17,  236, 17, 236,
                                                   17, 236, 17, 165, 36, 212, 193, 237, 54,  199, 135, 44, 85}));
    expectFinalMatrix(*enc);
}

// The terminator is not counted when the version is chosen: a stream 1 to 3 bits short of the capacity
// gets a shortened terminator, a full one none, and neither gets pad codewords.
TEST(EncoderTest, TerminatorShortenedAtTheCapacity) {
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(std::string(41, '7').c_str(), 0, 0));
    EXPECT_EQ(enc->version, 1);
    EXPECT_EQ(enc->bitCount, 8 * 19); // 151 bits of stream and one terminator bit
    EXPECT_EQ(streamBits(*enc, 152).substr(144), "1001101"
                                                 "0"); // the final "77", then the terminator

    ASSERT_TRUE(enc->EncodeText(std::string(42, '7').c_str(), 0, 0));
    EXPECT_EQ(enc->version, 2);

    // 7089 digits fill version 40-L to the last bit: no terminator at all.
    ASSERT_TRUE(enc->EncodeText(std::string(7089, '7').c_str(), 0, 0));
    EXPECT_EQ(enc->version, 40);
    EXPECT_EQ(enc->bitCount, MAX_DATA_BITS);

    // 2953 bytes leave exactly four bits: a full terminator and no pad codeword.
    ASSERT_TRUE(enc->EncodeText(std::string(2953, 'q').c_str(), 0, 0));
    EXPECT_EQ(enc->version, 40);
    EXPECT_EQ(enc->bitCount, MAX_DATA_BITS);
    EXPECT_EQ(enc->dataCodewords[MAX_DATA_CODEWORDS - 1], ('q' & 0x0F) << 4);
}

TEST(EncoderTest, PadCodewordsAlternateAfterTheTerminator) {
    auto enc = newEncoder();
    // HELLO WORLD makes 74 bits; the terminator completes 10 bytes, then 236, 17, 236, ... up to 86.
    ASSERT_TRUE(enc->EncodeText("HELLO WORLD", 5, 1));
    EXPECT_EQ(enc->version, 5);
    EXPECT_EQ(enc->moduleCount, 37);
    EXPECT_EQ(enc->codewordCount, 134);
    const std::vector<int> stream = {32, 91, 11, 120, 209, 114, 220, 77, 67, 64};
    for (int i = 0; i < 86; ++i)
        ASSERT_EQ(enc->dataCodewords[i], i < 10 ? stream[i] : (i % 2 == 0 ? 236 : 17)) << "data codeword " << i;
    expectFinalMatrix(*enc);
}

struct ChoiceCase {
    const char* name;
    std::string text;
    int requestedVersion;
    int level;
    int expectedVersion; // 0: EncodeText fails
};

std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) {
    return os << c.name;
}

class VersionChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(VersionChoiceTest, ChoosesTheSmallestVersionThatHoldsTheText) {
    const ChoiceCase& c = GetParam();
    auto enc = newEncoder();
    const bool ok = enc->EncodeText(c.text.c_str(), c.requestedVersion, c.level);
    if (c.expectedVersion == 0) {
        EXPECT_FALSE(ok);
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(enc->version, c.expectedVersion);
    EXPECT_EQ(enc->moduleCount, 4 * c.expectedVersion + 17);
    EXPECT_EQ(enc->level, c.level);
    EXPECT_GE(enc->maskPattern, 0);
    EXPECT_LE(enc->maskPattern, 7);
    EXPECT_EQ(enc->codewordCount, VersionTable[c.expectedVersion].totalCodewords);
    expectFinalMatrix(*enc);
}

// clang-format off
const ChoiceCase ChoiceCases[] = {
    {"HELLO WORLD at H", "HELLO WORLD", 0, 3, 2},
    {"requested version above the need", "HELLO WORLD", 5, 1, 5},
    {"requested version 40", "A", 40, 3, 40},
    {"requested version too small", std::string(260, 'q'), 9, 1, 12},
    {"negative request is automatic", "HELLO WORLD", -1, 1, 1},
    {"2953 bytes at L", std::string(2953, 'q'), 0, 0, 40},
    {"2954 bytes at L", std::string(2954, 'q'), 0, 0, 0},
    {"2953 bytes at H", std::string(2953, 'q'), 0, 3, 0},
    {"7089 digits at L", std::string(7089, '5'), 0, 0, 40},
    {"7090 digits at L", std::string(7090, '5'), 0, 0, 0},
    {"4296 alphanumerics at L", repeated("AB:", 1432), 0, 0, 40},
    {"4297 alphanumerics at L", repeated("AB:", 1432) + "Z", 0, 0, 0},
    {"1817 Kanji at L", repeated(bytes({0x88, 0x9F}), 1817), 0, 0, 40},
    {"1818 Kanji at L", repeated(bytes({0x88, 0x9F}), 1818), 0, 0, 0},
    {"empty text", "", 0, 1, 0},
    {"empty text with a version", "", 3, 1, 0},
    {"level below L", "HELLO", 0, -1, 0},
    {"level above H", "HELLO", 0, 4, 0},
    {"version above 40", "HELLO", 41, 1, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, VersionChoiceTest, ::testing::ValuesIn(ChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) {
                             return testsupport::caseName(info.param.name);
                         });

// A requested version is a lower bound; the count widths follow the version finally used.
TEST(EncoderTest, CountWidthsFollowTheVersionUsed) {
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(std::string(260, 'q').c_str(), 9, 1));
    EXPECT_EQ(enc->version, 12);
    EXPECT_EQ(streamBits(*enc, 20), "0100"
                                    "0000000100000100"); // 16-bit count of versions 10-26

    ASSERT_TRUE(enc->EncodeText("01234567", 27, 1));
    EXPECT_EQ(enc->version, 27);
    EXPECT_EQ(streamBits(*enc, 18), "0001"
                                    "00000000001000"); // 14-bit count of versions 27-40
}

TEST(EncoderTest, NegativeRequestGivesTheSameSymbolAsAutomatic) {
    auto automatic = newEncoder();
    auto negative = newEncoder();
    ASSERT_TRUE(automatic->EncodeText("hello,Orvelle!", 0, 2));
    ASSERT_TRUE(negative->EncodeText("hello,Orvelle!", -1, 2));
    EXPECT_EQ(negative->version, automatic->version);
    EXPECT_EQ(negative->maskPattern, automatic->maskPattern);
    EXPECT_EQ(std::memcmp(negative->modules, automatic->modules, sizeof automatic->modules), 0);
}

// A fresh heap object is not initialised, and one object may encode again and again.
TEST(EncoderTest, IndependentOfLeftoverState) {
    auto clean = newEncoder();
    ASSERT_TRUE(clean->EncodeText("Tessara 1.0", 0, 1));

    // Garbage in a fresh object, at a small and at the largest size.
    for (const int version : {0, 40}) {
        auto zeroed = newEncoder();
        ASSERT_TRUE(zeroed->EncodeText("Tessara 1.0", version, 1));
        std::unique_ptr<CQrEncoder> dirty(new CQrEncoder);
        std::memset(static_cast<void*>(dirty.get()), 0xA5, sizeof(CQrEncoder));
        ASSERT_TRUE(dirty->EncodeText("Tessara 1.0", version, 1));
        EXPECT_EQ(dirty->version, zeroed->version);
        EXPECT_EQ(dirty->maskPattern, zeroed->maskPattern);
        EXPECT_EQ(codewordsOf(*dirty), codewordsOf(*zeroed));
        EXPECT_EQ(std::memcmp(dirty->modules, zeroed->modules, sizeof zeroed->modules), 0) << "version " << version;
    }

    // From the largest symbol back to the smallest: nothing of the old matrix remains.
    auto reused = newEncoder();
    ASSERT_TRUE(reused->EncodeText(std::string(2000, 'x').c_str(), 40, 0));
    ASSERT_TRUE(reused->EncodeText("Tessara 1.0", 0, 1));
    EXPECT_EQ(reused->version, clean->version);
    EXPECT_EQ(codewordsOf(*reused), codewordsOf(*clean));
    EXPECT_EQ(std::memcmp(reused->modules, clean->modules, sizeof clean->modules), 0);
    expectFinalMatrix(*reused);
}

TEST(EncoderTest, KanjiClassificationFollowsTheChosenMode) {
    const std::string nihon = bytes({0x93, 0xFA, 0x96, 0x7B}); // Shift-JIS for 日本
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(nihon.c_str(), 0, 1));
    EXPECT_EQ(enc->kanjiMode, KanjiMode::ShiftJis);
    EXPECT_EQ(segmentsOf(*enc), "K4");
    ASSERT_TRUE(enc->EncodeText(nihon.c_str(), 0, 1, KanjiMode::Off));
    EXPECT_EQ(enc->kanjiMode, KanjiMode::Off);
    EXPECT_EQ(segmentsOf(*enc), "B4");
    ASSERT_TRUE(enc->EncodeText(nihon.c_str(), 0, 1, KanjiMode::ShiftJis));
    EXPECT_EQ(segmentsOf(*enc), "K4");
}

} // namespace
