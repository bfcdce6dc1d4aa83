// UTF-8 validation at its boundaries, and the conversions to GBK and Shift-JIS.
#include <gtest/gtest.h>

#include "TextCharset.h"

// Checks the text conversion layer through its return values alone. One group of tests feeds
// findUtf8Error byte strings on both sides of each UTF-8 limit, another compares convertText's
// output bytes and its error messages, and the last covers the lookup from charset name to
// TextCharset and on to KanjiMode. The tests share no state, so they can run in any order.
TEST(TextCharset, ValidUtf8AtTheEdgesOfEveryForm) {
    // U+D7FF and U+E000 stand on either side of the surrogate range, so a check that cuts off too
    // much there fails here.
    const std::string valid[] = {
        "",
        "plain ASCII \x7F",
        "\xC2\x80 \xDF\xBF",                 // U+0080, U+07FF
        "\xE0\xA0\x80 \xED\x9F\xBF",         // U+0800, U+D7FF
        "\xEE\x80\x80 \xEF\xBF\xBF",         // U+E000, U+FFFF
        "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", // U+10000, U+10FFFF
        "中文 日本 😀",
    };
    for (const std::string& text : valid)
        EXPECT_FALSE(findUtf8Error(text).has_value()) << text;
}

// The offset is where the faulty sequence starts, not the byte that breaks it: in
// "xy\xF0\x8F\xBF\xBF" the 0x8F at 3 makes it overlong, yet 2 is expected.
TEST(TextCharset, InvalidUtf8IsFoundAtItsFirstByte) {
    struct Case {
        std::string text;
        std::size_t offset;
        std::string reason;
    };
    // The literal before "A" is split because a hex escape takes every hex digit that follows, so
    // "\xB8A" would be one escape.
    const Case cases[] = {
        {"ab\x80", 2, "unexpected continuation byte 0x80"},
        {"\xC0\xAF", 0, "overlong encoding (lead byte 0xC0)"},
        {"a\xC1\xBF", 1, "overlong encoding (lead byte 0xC1)"},
        {"\xE0\x9F\xBF", 0, "overlong encoding"},       // U+07FF in three bytes
        {"xy\xF0\x8F\xBF\xBF", 2, "overlong encoding"}, // U+FFFF in four bytes
        {"\xED\xA0\x80", 0, "UTF-16 surrogate"},
        {"\xED\xBF\xBF", 0, "UTF-16 surrogate"},
        {"\xF4\x90\x80\x80", 0, "code point above U+10FFFF"},
        {"\xF5\x80\x80\x80", 0, "byte 0xF5 never appears in UTF-8"},
        {"ok\xFF", 2, "byte 0xFF never appears in UTF-8"},
        {"\xE4\xB8", 0, "incomplete sequence (lead byte 0xE4)"},
        {"中\xE4\xB8"
         "A",
         3, "incomplete sequence (lead byte 0xE4)"},
        {"\xF0\x9F\x98", 0, "incomplete sequence (lead byte 0xF0)"},
    };
    for (const Case& c : cases) {
        const std::optional<Utf8Error> fault = findUtf8Error(c.text);
        // ASSERT rather than EXPECT: the lines below dereference the optional, which must not be
        // empty.
        ASSERT_TRUE(fault.has_value()) << c.reason;
        EXPECT_EQ(fault->offset, c.offset) << c.reason;
        EXPECT_EQ(fault->reason, c.reason);
    }
}

TEST(TextCharset, ConversionsGiveTheCodePageBytes) {
    struct Case {
        TextCharset charset;
        std::string input;
        std::string expected;
    };
    // The Raw input is not valid UTF-8, so this row also requires that Raw passes bytes through
    // without validating them.
    const Case cases[] = {
        {TextCharset::Gbk, "A中文€", "A\xD6\xD0\xCE\xC4\x80"},
        // Windows' Shift-JIS: ASCII stays ASCII, and NEC and IBM extensions are there.
        {TextCharset::ShiftJis, "~\\日本①髙", "~\\\x93\xFA\x96\x7B\x87\x40\xFB\xFC"},
        {TextCharset::Utf8, "中", "中"},
        {TextCharset::Raw, "\xFF\x93", "\xFF\x93"},
    };
    for (const Case& c : cases) {
        const CharsetConversion converted = convertText(c.input, c.charset);
        // An empty error string means success.
        EXPECT_EQ(converted.error, "") << c.input;
        EXPECT_EQ(converted.bytes, c.expected) << c.input;
    }
}

// Offsets count bytes of the UTF-8 input. The message quotes the character itself except for
// U+0085, a control character, which gets its code point alone.
TEST(TextCharset, UnencodableCharacterIsNamed) {
    EXPECT_EQ(convertText("ab€", TextCharset::ShiftJis).error,
              "the character '€' (U+20AC) at byte offset 2 cannot be written in Shift-JIS");
    EXPECT_EQ(convertText("x\xC2\x85", TextCharset::Gbk).error,
              "the character U+0085 at byte offset 1 cannot be written in GBK");
    EXPECT_EQ(convertText("\xF0\x90\x8D\x88", TextCharset::Gbk).error,
              "the character '\xF0\x90\x8D\x88' (U+10348) at byte offset 0 cannot be written in GBK");
}

TEST(TextCharset, NamesAndKanjiModes) {
    EXPECT_EQ(parseTextCharset("UTF-8"), TextCharset::Utf8);
    EXPECT_EQ(parseTextCharset("Shift_JIS"), TextCharset::ShiftJis);
    EXPECT_EQ(parseTextCharset("gbk"), TextCharset::Gbk);
    EXPECT_EQ(parseTextCharset("raw"), TextCharset::Raw);
    EXPECT_FALSE(parseTextCharset("latin1").has_value());
    EXPECT_EQ(kanjiModeFor(TextCharset::Utf8), KanjiMode::Off);
    EXPECT_EQ(kanjiModeFor(TextCharset::Gbk), KanjiMode::Off);
    EXPECT_EQ(kanjiModeFor(TextCharset::ShiftJis), KanjiMode::ShiftJis);
    // Raw bytes may still form Kanji segments, whereas GBK's double-byte characters stay in byte
    // mode.
    EXPECT_EQ(kanjiModeFor(TextCharset::Raw), KanjiMode::ShiftJis);
}
