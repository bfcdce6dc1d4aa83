// Whole symbols read back by an independent decoder (zxing-cpp): every version at every level, every
// mode, mixed and multi-byte texts, requested versions, the largest capacities and all eight masks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "QrEncoder.h"
#include "SymbolReader.h"
#include "TestSupport.h"

namespace {

using testsupport::bytes;
using testsupport::newEncoder;
using testsupport::segmentBits;

constexpr int PixelsPerModule = 4;

testkit::SymbolReading decode(const CQrEncoder& enc) {
    return testkit::readModules(enc, {.quietZone = 4, .scale = PixelsPerModule});
}

// The decoder must find the symbol, in the encoder's version and at its level, with exactly the text's bytes.
void expectDecodes(const CQrEncoder& enc, const std::string& text) {
    const testkit::SymbolReading reading = decode(enc);
    ASSERT_TRUE(reading.valid) << "not decoded: version " << enc.version << ", level " << LevelLetters[enc.level]
                               << ", mask " << enc.maskPattern;
    EXPECT_EQ(reading.format, "QRCode");
    EXPECT_EQ(reading.ecLevel, LevelLetters[enc.level]);
    EXPECT_EQ(reading.version, enc.version);
    EXPECT_EQ(reading.bytes.size(), text.size());
    EXPECT_TRUE(reading.bytes == text) << "decoded bytes differ (version " << enc.version << ", level "
                                       << LevelLetters[enc.level] << ")";
}

// ----------------------------------------------------------------------------------------------------
// Every version at every level: a short text in a requested version, and a text of one mode that fills
// the version to its last codeword.

struct Fill {
    int mode;
    std::string text;
};

// The longest text of one mode that the data codewords of version and level hold.
Fill fillingText(int mode, int version, int level, std::mt19937& rng) {
    const int capacityBits = 8 * VersionTable[version].dataCapacity[level];
    int chars = 0;
    while (segmentBits(mode, chars + 1, versionClassOf(version)) <= capacityBits)
        ++chars;
    // No digits among the alphanumerics and no digits, capitals or Kanji bytes among the bytes, so that
    // the text stays one segment.
    static const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    static const std::string Small = "abcdefghijklmnopqrstuvwxyz!#&'(),;<=>?@[]^_`{|}~";
    std::string text;
    for (int i = 0; i < chars; ++i) {
        switch (mode) {
        case MODE_NUMERIC:
            text += static_cast<char>('0' + rng() % 10);
            break;
        case MODE_ALPHANUMERIC:
            text += Letters[rng() % Letters.size()];
            break;
        case MODE_BYTE:
            text += Small[rng() % Small.size()];
            break;
        default: {
            // JIS level 1 Kanji: lead 0x89-0x97, trail 0x40-0x7E or 0x80-0xFC.
            const int trail = 0x40 + static_cast<int>(rng() % 188);
            text += static_cast<char>(0x89 + rng() % 15);
            text += static_cast<char>(trail < 0x7F ? trail : trail + 1);
        }
        }
    }
    return {mode, text};
}

class EveryVersionTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryVersionTest, ShortTextInTheRequestedVersion) {
    const auto [version, level] = GetParam();
    const std::string text = "v" + std::to_string(version) + "-" + LevelLetters[level];
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(text.c_str(), version, level));
    ASSERT_EQ(enc->version, version);
    ASSERT_EQ(enc->level, level);
    expectDecodes(*enc, text);
}

TEST_P(EveryVersionTest, TextThatFillsTheVersion) {
    const auto [version, level] = GetParam();
    std::mt19937 rng(static_cast<unsigned>(version * 4 + level));
    const Fill fill = fillingText((version + level) % 4, version, level, rng);
    SCOPED_TRACE("mode " + std::to_string(fill.mode) + ", " + std::to_string(fill.text.size()) + " bytes");
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(fill.text.c_str(), 0, level));
    ASSERT_EQ(enc->version, version);
    EXPECT_EQ(enc->segmentCount, 1);
    EXPECT_EQ(enc->segmentModes[0], fill.mode);
    expectDecodes(*enc, fill.text);
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersionTest,
                         ::testing::Combine(::testing::Range(1, 41), ::testing::Range(0, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "V" + std::to_string(std::get<0>(info.param)) + "_" +
                                    LevelLetters[std::get<1>(info.param)];
                         });

// ----------------------------------------------------------------------------------------------------
// Named texts.

std::string repeated(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

std::string allBytes() {
    std::string s;
    for (int b = 1; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

struct TextCase {
    const char* name;
    std::string text;
    int requestedVersion;
    int level;
    KanjiMode kanji;
    int expectedVersion;      // 0: not checked
    std::string expectedUtf8; // the decoder's text, where it differs from the bytes or is worth checking
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << c.name;
}

class TextRoundTripTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoundTripTest, DecodesToTheSameText) {
    const TextCase& c = GetParam();
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(c.text.c_str(), c.requestedVersion, c.level, c.kanji));
    if (c.expectedVersion != 0) {
        EXPECT_EQ(enc->version, c.expectedVersion);
    }
    expectDecodes(*enc, c.text);
    if (!c.expectedUtf8.empty()) {
        EXPECT_EQ(decode(*enc).text, c.expectedUtf8);
    }
}

const KanjiMode Sjis = KanjiMode::ShiftJis;
const KanjiMode Off = KanjiMode::Off;

// clang-format off
const TextCase TextCases[] = {
    {"HELLO WORLD", "HELLO WORLD", 0, 1, Sjis, 1, "HELLO WORLD"},
    {"digits", "01234567", 0, 1, Sjis, 1, "01234567"},
    {"default text", "hello,Orvelle!", 0, 0, Sjis, 1, "hello,Orvelle!"},
    {"letters joining bytes", "AAAAAAaAAA11111", 0, 1, Sjis, 1, ""},
    {"letter joining bytes on the right", "123456Aabc", 0, 2, Sjis, 1, ""},
    {"digits then a letter", "1234567A", 0, 3, Sjis, 1, ""},
    {"digits between bytes", "ab12345678cd", 0, 1, Sjis, 1, ""},
    {"alternating", "a1b2c3", 0, 1, Sjis, 1, ""},
    {"mixed in versions 27-40", "Order 2024-0815: 1234567890123 pcs of ITEM/A-7, see https://example.org", 27, 2,
     Sjis, 27, ""},
    {"line breaks", "Line one\r\nLine two\r\n", 0, 1, Sjis, 2, "Line one\r\nLine two\r\n"},
    {"UTF-8 Chinese in byte mode", "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81 Tessara", 0, 1, Off, 2,
     "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81 Tessara"},
    {"GBK Chinese in byte mode", bytes({0xD6, 0xD0, 0xCE, 0xC4}), 0, 1, Off, 1, ""},
    {"every byte value", allBytes(), 0, 0, Off, 0, ""},
    {"Shift-JIS Kanji", bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x83, 0x65, 0x83, 0x4C, 0x83, 0x58, 0x83, 0x67}),
     0, 1, Sjis, 1, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"},
    {"Shift-JIS and digits", bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x83, 0x65, 0x83, 0x4C, 0x83, 0x58, 0x83, 0x67,
     ' ', '1', '2', '3', '4', '5', '6', '7', '8'}), 0, 1, Sjis, 2,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 12345678"},
    // Two Kanji before a space cost more than the same bytes in byte mode.
    {"short Kanji run merged into bytes", bytes({0x89, 0xBF, 0x8A, 0x69, ' ', '1', '2', '3', '4', '5', '6', '7', '8'}),
     0, 1, Sjis, 1, ""},
    {"41 digits: 1-bit terminator", std::string(41, '9'), 0, 0, Sjis, 1, ""},
    {"42 digits", std::string(42, '9'), 0, 0, Sjis, 2, ""},
    {"requested version above the need", "HELLO WORLD", 5, 1, Sjis, 5, ""},
    {"requested version 40", "a", 40, 3, Sjis, 40, "a"},
    {"requested version too small", std::string(260, 'q'), 9, 1, Sjis, 12, ""},
    {"2953 bytes", std::string(2953, 'q'), 0, 0, Sjis, 40, ""},
    {"7089 digits", repeated("0123456789", 709).substr(0, 7089), 0, 0, Sjis, 40, ""},
    {"4296 alphanumerics", repeated("QR CODE $%*+-./:", 269).substr(0, 4296), 0, 0, Sjis, 40, ""},
    {"1817 Kanji", repeated(bytes({0x88, 0x9F}), 1817), 0, 0, Sjis, 40, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Texts, TextRoundTripTest, ::testing::ValuesIn(TextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return testsupport::caseName(info.param.name);
                         });

// The three-argument form classifies Shift-JIS Kanji.
TEST(RoundTripTest, DefaultFormWritesKanji) {
    const std::string nihon = bytes({0x93, 0xFA, 0x96, 0x7B});
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(nihon.c_str(), 0, 2));
    ASSERT_EQ(enc->segmentModes[0], MODE_KANJI);
    expectDecodes(*enc, nihon);
    EXPECT_EQ(decode(*enc).text, "\xE6\x97\xA5\xE6\x9C\xAC");
}

// Every mask with every level, format information included, whatever the penalty would choose.
TEST(RoundTripTest, EveryMaskAtEveryLevel) {
    const std::string text = "Tessara mask check 0123456789";
    for (int level = 0; level < 4; ++level)
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(std::string("level ") + LevelLetters[level] + ", mask " + std::to_string(mask));
            auto enc = newEncoder();
            ASSERT_TRUE(enc->EncodeText(text.c_str(), 7, level));
            testsupport::placeWithMask(*enc, mask);
            testsupport::reduceToFinal(*enc);
            enc->maskPattern = mask;
            expectDecodes(*enc, text);
        }
}

} // namespace
