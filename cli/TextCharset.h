// The character sets that `tessara encode` accepts, UTF-8 validation and the conversion of
// UTF-8 text into the bytes that the encoder receives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "QrEncoder.h"

enum class TextCharset {
    Utf8,     // the UTF-8 bytes as they are, Kanji test off
    Gbk,      // converted to GBK (code page 936), Kanji test off
    ShiftJis, // converted to Shift-JIS (code page 932), Kanji test on
    Raw,      // the bytes as they are, not validated, Kanji test on
};

// "utf-8", "gbk", "shift-jis" or "raw" (and a few common spellings: "utf8", "cp936",
// "shift_jis", "sjis", "cp932"), case-insensitive. Empty for any other name.
std::optional<TextCharset> parseTextCharset(std::string_view name);

// The Kanji classification that the encoder applies to text of this charset.
KanjiMode kanjiModeFor(TextCharset charset);

// The ECI designator that names this charset to readers (ISO/IEC 18004, 7.4.2): ECI_UTF8 for utf-8,
// ECI_SHIFT_JIS for shift-jis; 0 for gbk, on whose designator readers do not agree, and for raw,
// whose bytes have no character set.
int eciDesignatorFor(TextCharset charset);

struct Utf8Error {
    std::size_t offset; // byte offset of the first byte of the bad sequence
    std::string reason; // e.g. "unexpected continuation byte 0x80"
};

// Checks that text is well-formed UTF-8 (RFC 3629): no stray continuation bytes, no truncated
// sequence, no overlong form, no surrogate (U+D800-U+DFFF), nothing above U+10FFFF.
// Returns the first fault, or nothing for valid text.
std::optional<Utf8Error> findUtf8Error(std::string_view text);

// Reads the code point at the start of text, which must be valid UTF-8.
// Sets length to the number of bytes that it spans.
char32_t decodeUtf8(std::string_view text, std::size_t& length);

// "U+00E9", "U+1F600": at least four upper-case hex digits.
std::string codePointName(char32_t codePoint);

struct CharsetConversion {
    std::string bytes; // the text for the encoder, when error is empty
    std::string error; // what went wrong, without the program name
};

// Turns the input bytes into the encoder's text: validates UTF-8 for utf-8, gbk and shift-jis
// and converts for gbk and shift-jis with iconv; raw passes the bytes through. The error names
// the byte offset of invalid UTF-8, or the character (and its code point) that the target
// character set cannot hold.
CharsetConversion convertText(std::string_view input, TextCharset charset);
