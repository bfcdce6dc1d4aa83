// Mode analysis, segment merging and the data bit stream, run directly through AnalyseSegments.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "QrEncoder.h"
#include "TestSupport.h"

namespace {

using testsupport::bytes;
using testsupport::newEncoder;
using testsupport::segmentsOf;
using testsupport::streamBits;

struct SegmentCase {
    const char* name;
    std::string text;
    int versionClass;
    const char* expected; // segment table as segmentsOf prints it
};

std::ostream& operator<<(std::ostream& os, const SegmentCase& c) {
    return os << c.name << " class " << c.versionClass;
}

class SegmentationTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentationTest, MergesAsTheCostsDecide) {
    const SegmentCase& c = GetParam();
    auto enc = newEncoder();
    enc->kanjiMode = KanjiMode::ShiftJis;
    ASSERT_TRUE(enc->AnalyseSegments(c.text.data(), static_cast<int>(c.text.size()), c.versionClass));
    EXPECT_EQ(segmentsOf(*enc), c.expected);
    // The stream holds exactly the segments of the table.
    int bits = 0;
    for (int i = 0; i < enc->segmentCount; ++i)
        bits += CQrEncoder::SegmentBitLength(enc->segmentModes[i], enc->segmentLengths[i], c.versionClass);
    EXPECT_EQ(enc->bitCount, bits);
    // Planning alone finds the same table and length, and leaves the stream alone.
    auto planned = newEncoder();
    planned->kanjiMode = KanjiMode::ShiftJis;
    EXPECT_EQ(planned->PlanSegments(c.text.data(), static_cast<int>(c.text.size()), c.versionClass), bits);
    EXPECT_EQ(segmentsOf(*planned), c.expected);
    EXPECT_EQ(planned->bitCount, 0);
}

// clang-format off
const SegmentCase SegmentCases[] = {
    // Three letters between a byte and a numeric segment join the byte segment (75 <= 77 bits) ...
    {"AAAAAAaAAA11111", "AAAAAAaAAA11111", 0, "A6 B4 N5"},
    {"AAAAAAaAAA11111", "AAAAAAaAAA11111", 1, "A6 B4 N5"},
    // ... and with the wider counts of versions 27-40 the leading letters follow.
    {"AAAAAAaAAA11111", "AAAAAAaAAA11111", 2, "B10 N5"},
    // An alphanumeric neighbour on the right is taken along.
    {"A1111AAA", "A1111AAA", 0, "A8"},
    {"A1111AAA", "A1111AAA", 1, "A8"},
    {"A1111AAA", "A1111AAA", 2, "A8"},
    // The letter joins the byte segment on its right.
    {"123456Aabc", "123456Aabc", 0, "N6 B4"},
    {"123456Aabc", "123456Aabc", 1, "N6 B4"},
    {"123456Aabc", "123456Aabc", 2, "N6 B4"},
    // 57 bits either way: equal cost keeps the segments apart.
    {"1234567A", "1234567A", 0, "N7 A1"},
    {"1234567A", "1234567A", 1, "A8"},
    {"1234567A", "1234567A", 2, "A8"},
    {"ab12345678cd", "ab12345678cd", 0, "B2 N8 B2"},
    {"ab12345678cd", "ab12345678cd", 1, "B2 N8 B2"},
    {"ab12345678cd", "ab12345678cd", 2, "B12"},
    {"a1b2c3", "a1b2c3", 0, "B6"},
    {"a1b2c3", "a1b2c3", 1, "B6"},
    {"a1b2c3", "a1b2c3", 2, "B6"},
    // The left and right options also win on equal cost (72 <= 72 bits).
    {"left option on equal cost", "a2EE7812", 0, "B4 N4"},
    {"right option on equal cost", "7191ECAc", 0, "N4 B4"},
    // After a merge the new byte segment is compared again with the one before it: N2 K2 A1 -> N2 B3 -> B5.
    {"new byte segment meets its left neighbour", "47" + bytes({0x88, 0x9F}) + "C", 1, "B5"},
    // A byte segment right of the pair saves its header: K2 N3 B1 -> B6.
    {"byte neighbour on the right counted", bytes({0x88, 0x9F}) + "132c", 0, "B6"},
    // Shift-JIS Kanji test: lead 0x81-0x9F or 0xE0-0xEB, trail from 0x40, capped after 0x9F and 0xEB.
    {"Kanji 889F", bytes({0x88, 0x9F}), 0, "K2"},
    {"Kanji 9FFC", bytes({0x9F, 0xFC}), 0, "K2"},
    {"not Kanji 9FFD", bytes({0x9F, 0xFD}), 0, "B2"},
    {"Kanji EBBF", bytes({0xEB, 0xBF}), 0, "K2"},
    {"not Kanji EBC0", bytes({0xEB, 0xC0}), 0, "B2"},
    {"not Kanji 883F", bytes({0x88, 0x3F}), 0, "B2"},
    {"not Kanji ECA0", bytes({0xEC, 0xA0}), 0, "B2"},
    {"lone lead byte at the end", bytes({'a', 'b', 'c', 0x88}), 0, "B4"},
    {"GBK outside the lead ranges", bytes({0xD6, 0xD0, 0xCE, 0xC4}), 0, "B4"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SegmentationTest, ::testing::ValuesIn(SegmentCases),
                         [](const ::testing::TestParamInfo<SegmentCase>& info) {
                             return testsupport::caseName(std::string(info.param.name) + " class " +
                                                          std::to_string(info.param.versionClass));
                         });

TEST(SegmentsTest, KanjiOffPutsPairsIntoByteMode) {
    auto enc = newEncoder();
    enc->kanjiMode = KanjiMode::Off;
    const std::string text = bytes({0x88, 0x9F});
    ASSERT_TRUE(enc->AnalyseSegments(text.data(), 2, 0));
    EXPECT_EQ(segmentsOf(*enc), "B2");
    const std::string mixed = bytes({0x93, 0xFA, 0x96, 0x7B, '1', '2', '3'});
    ASSERT_TRUE(enc->AnalyseSegments(mixed.data(), 7, 0));
    EXPECT_EQ(segmentsOf(*enc), "B4 N3");
}

// Only the bytes up to the given length are looked at: a lead byte in the last position stays a byte.
TEST(SegmentsTest, PairsEndAtTheGivenLength) {
    auto enc = newEncoder();
    enc->kanjiMode = KanjiMode::ShiftJis;
    const std::string text = bytes({'a', 0x88, 0x9F});
    ASSERT_TRUE(enc->AnalyseSegments(text.data(), 2, 0));
    EXPECT_EQ(segmentsOf(*enc), "B2");
    EXPECT_EQ(enc->bitCount, 4 + 8 + 16);
    ASSERT_TRUE(enc->AnalyseSegments(text.data() + 1, 2, 0));
    EXPECT_EQ(segmentsOf(*enc), "K2");
}

struct StreamCase {
    const char* name;
    std::string text;
    int versionClass;
    std::string bits; // mode indicator, count, data
};

std::ostream& operator<<(std::ostream& os, const StreamCase& c) {
    return os << c.name;
}

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, WritesTheStandardBits) {
    const StreamCase& c = GetParam();
    auto enc = newEncoder();
    enc->kanjiMode = KanjiMode::ShiftJis;
    ASSERT_TRUE(enc->AnalyseSegments(c.text.data(), static_cast<int>(c.text.size()), c.versionClass));
    ASSERT_EQ(enc->bitCount, static_cast<int>(c.bits.size()));
    EXPECT_EQ(streamBits(*enc, enc->bitCount), c.bits);
    // Nothing is written past the stream.
    const int whole = (enc->bitCount + 7) / 8;
    EXPECT_EQ(streamBits(*enc, 8 * whole).substr(enc->bitCount), std::string(8 * whole - enc->bitCount, '0'));
    for (int i = whole; i < MAX_DATA_CODEWORDS; ++i)
        ASSERT_EQ(enc->dataCodewords[i], 0) << "byte " << i;
}

// clang-format off
const StreamCase StreamCases[] = {
    {"digits 01234567", "01234567", 0, "0001" "0000001000" "0000001100" "0101011001" "1000011"},
    {"digits in versions 27-40", "01234567", 2, "0001" "00000000001000" "0000001100" "0101011001" "1000011"},
    {"single trailing digit", "8", 0, "0001" "0000000001" "1000"},
    {"alphanumeric AC-42", "AC-42", 0, "0010" "000000101" "00111001110" "11100111001" "000010"},
    {"alphanumeric symbols", " $%*+-./:", 0, "0010" "000001001"
        "11001111001" "11011010101" "11100110001" "11110001101" "101100"},
    {"bytes in versions 10-26", "ab", 1, "0100" "0000000000000010" "01100001" "01100010"},
    // 0x935F and 0xE4AA, one from each Shift-JIS range.
    {"Kanji pair", bytes({0x93, 0x5F, 0xE4, 0xAA}), 0, "1000" "00000010" "0110110011111" "1101010101010"},
    {"lowest Kanji 8140", bytes({0x81, 0x40}), 0, "1000" "00000001" "0000000000000"},
    {"last of the first range 9FFC", bytes({0x9F, 0xFC}), 0, "1000" "00000001" "1011100111100"},
    {"first of the second range E040", bytes({0xE0, 0x40}), 0, "1000" "00000001" "1011101000000"},
    {"highest Kanji EBBF", bytes({0xEB, 0xBF}), 1, "1000" "0000000001" "1111111111111"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StreamTest, ::testing::ValuesIn(StreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return testsupport::caseName(info.param.name);
                         });

TEST(SegmentsTest, StreamOfTheLargestSymbolAndOneByteMore) {
    auto enc = newEncoder();
    enc->kanjiMode = KanjiMode::ShiftJis;
    const std::string fits(2953, 'q');
    ASSERT_TRUE(enc->AnalyseSegments(fits.data(), 2953, 2));
    EXPECT_EQ(enc->bitCount, 4 + 16 + 8 * 2953);
    const std::string tooLong(2954, 'q');
    EXPECT_FALSE(enc->AnalyseSegments(tooLong.data(), 2954, 2));
    EXPECT_EQ(enc->bitCount, -1);
    EXPECT_EQ(enc->PlanSegments(fits.data(), 2953, 2), 4 + 16 + 8 * 2953);
    EXPECT_EQ(enc->PlanSegments(tooLong.data(), 2954, 2), -1);
    // A later analysis starts from scratch.
    ASSERT_TRUE(enc->AnalyseSegments("01234567", 8, 0));
    EXPECT_EQ(enc->bitCount, 41);
    EXPECT_EQ(segmentsOf(*enc), "N8");
}

// ChooseVersion plans a later class from the classification of the class before when that class's
// joins left it whole. Whatever path it takes, its table and stream are those of a fresh analysis for
// the class of the version chosen: random mixes of digits, capitals and other bytes, long enough to
// reach every class, so that some joins differ between the classes.
TEST(SegmentsTest, ChosenClassMatchesAFreshAnalysis) {
    static const std::string Pools[3] = {"0123456789",
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:", "abcdefghijklmnopqrstuvwxyz"};
    std::mt19937 rng(5);
    auto chooser = newEncoder();
    auto fresh = newEncoder();
    int classesReached[3] = {};
    for (int i = 0; i < 300; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(rng() % (i % 3 == 0 ? 3000 : 600));
        const int longestRun = 1 + i % 24;
        while (static_cast<int>(text.size()) < length) {
            const std::string& pool = i % 5 == 0 ? Pools[2] : Pools[rng() % 3];
            for (int k = 1 + static_cast<int>(rng() % longestRun); k > 0; --k)
                text += pool[rng() % pool.size()];
        }
        text.resize(static_cast<std::size_t>(length));
        chooser->level = fresh->level = i % 4;
        chooser->kanjiMode = fresh->kanjiMode = KanjiMode::Off;
        chooser->eci = fresh->eci = 0;
        const int version = chooser->ChooseVersion(0, text.data(), length);
        if (version == 0)
            continue;
        const int versionClass = versionClassOf(version);
        ++classesReached[versionClass];
        ASSERT_TRUE(fresh->AnalyseSegments(text.data(), length, versionClass));
        ASSERT_EQ(segmentsOf(*chooser), segmentsOf(*fresh)) << "text " << i;
        ASSERT_EQ(chooser->bitCount, fresh->bitCount) << "text " << i;
        EXPECT_EQ(streamBits(*chooser, chooser->bitCount), streamBits(*fresh, fresh->bitCount)) << "text " << i;
    }
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(classesReached[c], 0) << "no text of class " << c;
}

TEST(SegmentsTest, SegmentBitLengths) {
    struct {
        int mode, length, versionClass, bits;
    } const cases[] = {
        {MODE_NUMERIC, 6, 0, 4 + 10 + 20},      {MODE_NUMERIC, 7, 0, 4 + 10 + 24},
        {MODE_NUMERIC, 8, 0, 4 + 10 + 27},      {MODE_NUMERIC, 7089, 2, 23648},
        {MODE_ALPHANUMERIC, 11, 0, 4 + 9 + 61}, {MODE_ALPHANUMERIC, 4296, 2, 23645},
        {MODE_BYTE, 4, 1, 4 + 16 + 32},         {MODE_BYTE, 2953, 2, 23644},
        {MODE_KANJI, 2, 0, 4 + 8 + 13},         {MODE_KANJI, 2 * 1817, 2, 23637},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQrEncoder::SegmentBitLength(c.mode, c.length, c.versionClass), c.bits)
            << "mode " << c.mode << " length " << c.length << " class " << c.versionClass;
}

TEST(SegmentsTest, AppendBitsPacksMostSignificantFirstAndStopsAtOverflow) {
    auto enc = newEncoder();
    enc->bitCount = 0;
    enc->AppendBits(3, 0b101);
    enc->AppendBits(16, 0xF00F);
    enc->AppendBits(1, 0xFFFE); // only the low bit counts
    EXPECT_EQ(enc->bitCount, 20);
    EXPECT_EQ(streamBits(*enc, 24), "101"
                                    "1111000000001111"
                                    "0"
                                    "0000");

    enc->bitCount = MAX_DATA_BITS - 3;
    enc->AppendBits(3, 0b111);
    EXPECT_EQ(enc->bitCount, MAX_DATA_BITS);
    EXPECT_EQ(enc->dataCodewords[MAX_DATA_CODEWORDS - 1], 0x07);
    enc->AppendBits(1, 1);
    EXPECT_EQ(enc->bitCount, -1);
    enc->AppendBits(0, 0);
    enc->AppendBits(2, 3);
    EXPECT_EQ(enc->bitCount, -1);
}

} // namespace
