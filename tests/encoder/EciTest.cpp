// The ECI header that names the character set of a text's bytes: its bits, its cost in the choice
// of version, and symbols that an independent decoder reads as the text meant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QrEncoder.h"
#include "SymbolReader.h"
#include "TestSupport.h"

namespace {

using testsupport::bytes;
using testsupport::newEncoder;

std::vector<int> codewordsOf(const CQrEncoder& enc) {
    return std::vector<int>(enc.codewords, enc.codewords + enc.codewordCount);
}

// A worked example: ECI 26 and the UTF-8 bytes of "你好" in byte mode at version 1-L, with its data
// and error correction codewords (one block, no interleaving).
TEST(Eci, Utf8TextAtVersion1LHasTheKnownCodewords) {
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText("你好", 1, 0, KanjiMode::ShiftJis, ECI_UTF8));
    EXPECT_EQ(enc->version, 1);
    EXPECT_EQ(enc->eci, ECI_UTF8);
    const std::vector<int> expected = {0x71, 0xA4, 0x06, 0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD, 0x00, 0xEC, 0x11, 0xEC,
                                       0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x21, 0x6E, 0x41, 0xE1, 0x85, 0xCA, 0x9B};
    EXPECT_EQ(codewordsOf(*enc), expected);
}

// The designator takes one, two or three codewords after the mode indicator 0111.
TEST(Eci, DesignatorTakesOneTwoOrThreeCodewords) {
    struct Case {
        int designator;
        int headerBits;
        std::uint32_t firstBits; // the header, left-aligned in 32 bits
    };
    const Case cases[] = {
        {3, 12, 0x703u << 20},
        {127, 12, 0x77Fu << 20},
        {899, 20, 0x78383u << 12},
        {16383, 20, 0x7BFFFu << 12},
        {999999, 28, (0x7u << 28) | (0x6u << 25) | (999999u << 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designator);
        EXPECT_EQ(CQrEncoder::EciHeaderBitLength(c.designator), c.headerBits);
        auto enc = newEncoder();
        ASSERT_TRUE(enc->EncodeText("\xC3\xA9", 0, 0, KanjiMode::Off, c.designator));
        const std::uint32_t first = (std::uint32_t{enc->dataCodewords[0]} << 24) |
                                    (std::uint32_t{enc->dataCodewords[1]} << 16) |
                                    (std::uint32_t{enc->dataCodewords[2]} << 8) | enc->dataCodewords[3];
        const std::uint32_t mask = ~0u << (32 - c.headerBits);
        EXPECT_EQ(first & mask, c.firstBits);
    }
    EXPECT_EQ(CQrEncoder::EciHeaderBitLength(0), 0);
    auto enc = newEncoder();
    EXPECT_FALSE(enc->EncodeText("\xC3\xA9", 0, 0, KanjiMode::Off, MAX_ECI_DESIGNATOR + 1));
    EXPECT_FALSE(enc->EncodeText("\xC3\xA9", 0, 0, KanjiMode::Off, -1));
}

// The header's 12 bits count when the version is chosen: 16 UTF-8 bytes and ECI 26 fill version
// 1-L, 17 need version 2.
TEST(Eci, HeaderCountsInTheChoiceOfVersion) {
    auto enc = newEncoder();
    const std::string sixteen = "\xC3\xA9" + std::string(14, 'a');
    ASSERT_TRUE(enc->EncodeText(sixteen.c_str(), 0, 0, KanjiMode::Off, ECI_UTF8));
    EXPECT_EQ(enc->version, 1);
    ASSERT_TRUE(enc->EncodeText((sixteen + "a").c_str(), 0, 0, KanjiMode::Off, ECI_UTF8));
    EXPECT_EQ(enc->version, 2);
}

// ASCII reads alike under every designator here: no header, the very symbol of the form without
// one. A text with a byte above 0x7F gets it, and no Kanji segment under it.
TEST(Eci, OnlyTextsBeyondAsciiGetTheHeader) {
    auto plain = newEncoder();
    auto withEci = newEncoder();
    ASSERT_TRUE(plain->EncodeText("HELLO 123", 0, 1, KanjiMode::ShiftJis));
    ASSERT_TRUE(withEci->EncodeText("HELLO 123", 0, 1, KanjiMode::ShiftJis, ECI_UTF8));
    EXPECT_EQ(withEci->eci, 0);
    EXPECT_EQ(std::memcmp(plain->modules, withEci->modules, sizeof plain->modules), 0);

    const std::string shiftJis = bytes({0x93, 0xFA, 0x96, 0x7B}); // 日本 in Shift JIS
    ASSERT_TRUE(withEci->EncodeText(shiftJis.c_str(), 0, 0, KanjiMode::ShiftJis, ECI_SHIFT_JIS));
    EXPECT_EQ(withEci->eci, ECI_SHIFT_JIS);
    for (int s = 0; s < withEci->segmentCount; ++s)
        EXPECT_NE(withEci->segmentModes[s], MODE_KANJI);
}

// An independent decoder reads the texts, which it would otherwise have to guess at, as meant.
TEST(Eci, DecoderReadsTheTextInItsCharacterSet) {
    struct Case {
        std::string text;
        int designator;
        std::string expected; // UTF-8
    };
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "中";
    const std::vector<Case> cases = {
        {"仓库A", ECI_UTF8, "仓库A"},
        {"你好", ECI_UTF8, "你好"},
        {hundred, ECI_UTF8, hundred},
        {bytes({0x93, 0xFA, 0x96, 0x7B}), ECI_SHIFT_JIS, "日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 12));
        for (int level = 0; level < 4; ++level) {
            auto enc = newEncoder();
            ASSERT_TRUE(enc->EncodeText(c.text.c_str(), 0, level, KanjiMode::Off, c.designator));
            const testkit::SymbolReading reading = testkit::readModules(*enc, {.quietZone = 4, .scale = 3});
            ASSERT_TRUE(reading.valid) << "level " << level;
            EXPECT_EQ(reading.bytes, c.text);
            EXPECT_EQ(reading.text, c.expected);
        }
    }
}

} // namespace
