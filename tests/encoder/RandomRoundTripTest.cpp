// Seeded random texts of every character class, length, level and some requested versions, each read
// back by zxing-cpp. The seed is fixed, so a failure names a case that can be replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "QrEncoder.h"
#include "SymbolReader.h"
#include "TestSupport.h"

namespace {

using testsupport::newEncoder;
using testsupport::segmentBits;

constexpr int PixelsPerModule = 3;
// With one case in 40 sized to a version, 340 texts give each single-mode class eight or nine such
// cases on average; lowering the count soon leaves a class with none.
constexpr int TextsPerClass = 340;
constexpr int MaxReportedFailures = 5;

testkit::SymbolReading decode(const CQrEncoder& enc) {
    return testkit::readModules(enc, {.quietZone = 4, .scale = PixelsPerModule});
}

// The numeric value of each enumerator is added to the seed, so reordering or inserting one
// changes the texts of every class whose value moves.
enum class CharClass { Digits, Alphanumeric, Bytes, Utf8Chinese, ShiftJisKanji, Mixed };

// The result also serves as the test name suffix, where GoogleTest accepts only letters, digits
// and underscores, without duplicates.
const char* nameOf(CharClass c) {
    switch (c) {
    case CharClass::Digits:
        return "Digits";
    case CharClass::Alphanumeric:
        return "Alphanumeric";
    case CharClass::Bytes:
        return "Bytes";
    case CharClass::Utf8Chinese:
        return "Utf8Chinese";
    case CharClass::ShiftJisKanji:
        return "ShiftJisKanji";
    default:
        return "Mixed";
    }
}

// All draws come from one engine, so a text depends on every draw before it. An extra or dropped
// call to uniform() changes the rest of the case and all later cases of that class.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Both ends are included; lo must not exceed hi.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + uniform(0, 9));
        return s;
    }
    // The 45 characters of ISO/IEC 18004, Table 5; withDigits = false keeps a long text one segment.
    std::string alphanumerics(int n, bool withDigits) {
        static const std::string All = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
        // Index 10 is 'A', the first character after the digits.
        const int first = withDigits ? 0 : 10;
        std::string s;
        for (int i = 0; i < n; ++i)
            s += All[static_cast<size_t>(uniform(first, static_cast<int>(All.size()) - 1))];
        return s;
    }
    // Byte-mode text: lowercase and punctuation, plus any other non-zero byte when `any`.
    std::string byteText(int n, bool any) {
        static const std::string Small = "abcdefghijklmnopqrstuvwxyz!#&'(),;<=>?@[]^_`{|}~";
        std::string s;
        // With `any` set, about one draw in four comes from 1 to 255. Zero is left out because the
        // text is passed on through c_str(), where it would mark the end.
        for (int i = 0; i < n; ++i)
            s += any && uniform(0, 3) == 0 ? static_cast<char>(uniform(1, 255))
                                           : Small[static_cast<size_t>(uniform(0, static_cast<int>(Small.size()) - 1))];
        return s;
    }
    // CJK Unified Ideographs U+4E00 .. U+9FFF, three UTF-8 bytes each.
    std::string chinese(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            // The whole range lies between U+0800 and U+FFFF and holds no surrogates, so the
            // three-byte form fits every value: U+4E00 becomes E4 B8 80.
            const int cp = uniform(0x4E00, 0x9FFF);
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return s;
    }
    // Shift-JIS pairs that Kanji mode takes (ISO/IEC 18004, 7.4.6): 0x8140-0x9FFC and 0xE040-0xEBBF,
    // trail bytes 0x40-0x7E and 0x80-0xFC.
    std::string kanji(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            int lead = uniform(0, 1) ? uniform(0x81, 0x9F) : uniform(0xE0, 0xEB);
            // 0x7F is no trail byte. The draw stops one short of the real upper end, and values
            // from 0x7F up then move by one: 0x7E stays, 0x7F becomes 0x80, 0xFB becomes 0xFC.
            // Under lead 0xEB the top draw 0xBE becomes 0xBF, which gives the last pair, 0xEBBF.
            int trail = uniform(0x40, lead == 0xEB ? 0xBE : 0xFB);
            if (trail >= 0x7F)
                ++trail;
            s += static_cast<char>(lead);
            s += static_cast<char>(trail);
        }
        return s;
    }

private:
    std::mt19937 m_rng;
};

struct Case {
    std::string text;
    KanjiMode kanji = KanjiMode::Off;
    // 0 leaves the choice of size to the encoder.
    int requestedVersion = 0;
    int level = 0;
    int mostVersion = 40; // a single-mode text sized for version v must not need more than v
};

// Characters of one mode that version and level hold (bytesPerChar > 1 for UTF-8 Chinese in byte mode).
int capacityChars(int mode, int version, int level, int bytesPerChar) {
    const int bits = 8 * VersionTable[version].dataCapacity[level];
    int chars = 0;
    // Tests one character more than already accepted, so the loop ends on the largest count that
    // still fits, or on 0 if not even one does.
    while (segmentBits(mode, (chars + 1) * bytesPerChar, versionClassOf(version)) <= bits)
        ++chars;
    return chars;
}

// Joins two to six short pieces of random kinds, so that one text can change character class
// several times. With shiftJis set, the byte pieces stay ASCII and bytes above 0x7F come only from
// the two-byte pairs of kanji().
std::string mixedText(Generator& g, bool shiftJis) {
    std::string s;
    const int pieces = g.uniform(2, 6);
    for (int i = 0; i < pieces; ++i) {
        const int n = g.uniform(1, 12);
        switch (g.uniform(0, 3)) {
        case 0:
            s += g.digits(n);
            break;
        case 1:
            s += g.alphanumerics(n, true);
            break;
        case 2:
            s += g.byteText(n, !shiftJis);
            break;
        default:
            s += shiftJis ? g.kanji(n) : g.chinese(n);
        }
    }
    return s;
}

Case makeCase(CharClass cls, Generator& g) {
    Case c;
    c.level = g.uniform(0, 3);
    // Chinese goes in as UTF-8 bytes with Kanji mode off. Mixed starts with it off as well and
    // draws its own setting below.
    c.kanji = cls == CharClass::ShiftJisKanji ? KanjiMode::ShiftJis : KanjiMode::Off;
    // One text in 40 is sized to fill a random version to 85-100 %; the rest are short.
    if (cls != CharClass::Mixed && g.uniform(0, 39) == 0) {
        // Mixed never gets here: its texts have no single mode from which a capacity could be
        // computed.
        const int version = g.uniform(1, 40);
        int mode = MODE_BYTE;
        int bytesPerChar = 1;
        if (cls == CharClass::Digits)
            mode = MODE_NUMERIC;
        else if (cls == CharClass::Alphanumeric)
            mode = MODE_ALPHANUMERIC;
        else if (cls == CharClass::ShiftJisKanji)
            mode = MODE_KANJI;
        else if (cls == CharClass::Utf8Chinese)
            bytesPerChar = 3;
        const int most = capacityChars(mode, version, c.level, bytesPerChar);
        // If 41 characters fit, 41 * 85 / 100 truncates to 34 and the length is drawn from 34 to
        // 41. The max() keeps the text from being empty when the product truncates to 0, as it
        // does for a capacity of 1.
        const int n = g.uniform(std::max(1, most * 85 / 100), most);
        // No version is requested here; the chosen one only becomes the upper bound that the test
        // checks.
        c.mostVersion = version;
        switch (cls) {
        case CharClass::Digits:
            c.text = g.digits(n);
            break;
        case CharClass::Alphanumeric:
            c.text = g.alphanumerics(n, false);
            break;
        case CharClass::Bytes:
            // Without arbitrary bytes no character belongs to the numeric or alphanumeric set, so
            // the text stays in byte mode as the capacity assumed.
            c.text = g.byteText(n, false);
            break;
        case CharClass::Utf8Chinese:
            c.text = g.chinese(n);
            break;
        default:
            c.text = g.kanji(n);
        }
        return c;
    }

    // Short texts: mostly up to 40 characters, some up to 200; a quarter ask for a version.
    const int n = g.uniform(0, 4) == 0 ? g.uniform(1, 200) : g.uniform(1, 40);
    // A third of the requests span all versions, the others 1 to 10. The request may be too small
    // for the text; mostVersion stays 40, so a larger symbol is accepted.
    if (g.uniform(0, 3) == 0)
        c.requestedVersion = g.uniform(0, 2) == 0 ? g.uniform(1, 40) : g.uniform(1, 10);
    switch (cls) {
    case CharClass::Digits:
        c.text = g.digits(n);
        break;
    case CharClass::Alphanumeric:
        c.text = g.alphanumerics(n, true);
        break;
    case CharClass::Bytes:
        c.text = g.byteText(n, true);
        break;
    case CharClass::Utf8Chinese:
        c.text = g.chinese(n);
        break;
    case CharClass::ShiftJisKanji:
        c.text = g.kanji(n);
        // Half of them with ASCII between the Kanji.
        if (g.uniform(0, 1))
            c.text += g.alphanumerics(g.uniform(1, 9), true) + g.kanji(g.uniform(1, 9));
        break;
    case CharClass::Mixed:
        c.kanji = g.uniform(0, 1) ? KanjiMode::ShiftJis : KanjiMode::Off;
        c.text = mixedText(g, c.kanji == KanjiMode::ShiftJis);
        break;
    }
    return c;
}

class RandomRoundTripTest : public ::testing::TestWithParam<CharClass> {};

// Each case is generated, encoded and checked for its version, then rendered and read back. The
// checks are non-fatal, so one bad case does not hide the next, and the loop ends early after
// MaxReportedFailures bad cases.
TEST_P(RandomRoundTripTest, EverySymbolDecodesToItsText) {
    const CharClass cls = GetParam();
    // A seed of its own gives each class the same texts whether it runs alone or with the others.
    Generator g(0x7E55A7A + static_cast<unsigned>(cls));
    auto enc = newEncoder();
    int failures = 0;
    for (int i = 0; i < TextsPerClass && failures < MaxReportedFailures; ++i) {
        const Case c = makeCase(cls, g);
        const std::string where = std::string(nameOf(cls)) + " case " + std::to_string(i) + ": " +
                                  std::to_string(c.text.size()) + " bytes, level " + LevelLetters[c.level] +
                                  ", requested version " + std::to_string(c.requestedVersion);
        if (!enc->EncodeText(c.text.c_str(), c.requestedVersion, c.level, c.kanji)) {
            ADD_FAILURE() << where << ": not encoded";
            ++failures;
            // Without a new symbol there is nothing to read back.
            continue;
        }
        // A request acts as a minimum: asking for 10 allows 10 to 40, while a text sized for
        // version 7 may use at most 7.
        bool ok = enc->version >= c.requestedVersion && enc->version <= std::max(c.mostVersion, c.requestedVersion);
        EXPECT_TRUE(ok) << where << ": version " << enc->version;
        const testkit::SymbolReading reading = decode(*enc);
        // Raw bytes are compared, so the result does not hang on how the reader interprets the
        // character set. The level must be exactly the one asked for.
        const bool read = reading.valid && reading.ecLevel == LevelLetters[c.level] && reading.bytes == c.text;
        EXPECT_TRUE(read) << where << ": version " << enc->version << ", mask " << enc->maskPattern << ", "
                          << (reading.valid ? "decoded to different bytes or level" : "not decoded");
        // A case that misses both checks still counts once towards the limit.
        if (!ok || !read)
            ++failures;
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, RandomRoundTripTest,
                         ::testing::Values(CharClass::Digits, CharClass::Alphanumeric, CharClass::Bytes,
                                           CharClass::Utf8Chinese, CharClass::ShiftJisKanji, CharClass::Mixed),
                         [](const ::testing::TestParamInfo<CharClass>& info) { return nameOf(info.param); });

} // namespace
