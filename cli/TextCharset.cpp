/*
 * Maps charset names to encoder settings and turns input text into the bytes the encoder receives.
 * Apart from raw input, which passes through unchecked, convertText first runs findUtf8Error over
 * the whole input, and both decodeUtf8 and the iconv loop rely on that check having passed.
 * Failures are returned as text in the result, not thrown, so a caller must look at error before
 * using bytes. No state is kept between calls, as each conversion opens and closes its own iconv
 * descriptor.
 */
#include "TextCharset.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <iconv.h>

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // Only A to Z change, whatever the locale; bytes of 0x80 and above stay as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::string hexByte(unsigned char byte) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    return std::string("0x") + DIGITS[byte >> 4] + DIGITS[byte & 0x0F];
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// iconv descriptor that closes itself.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open reports failure as (iconv_t)-1, not as a null pointer.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

struct IconvTarget {
    const char* iconvName;
    const char* displayName;
};

// GBK is code page 936. For Shift-JIS, CP932 (Windows-31J) rather than glibc's SHIFT_JIS: it keeps
// ASCII as ASCII (SHIFT_JIS reads 0x5C and 0x7E as yen sign and overline) and adds the NEC and
// IBM extensions that Japanese Windows text uses (circled digits, 髙 ...).
IconvTarget iconvTargetFor(TextCharset charset) {
    // Every charset but Gbk falls through to CP932, so convertText must return for Raw and Utf8
    // before it asks for a target.
    if (charset == TextCharset::Gbk)
        return {"GBK", "GBK"};
    return {"CP932", "Shift-JIS"};
}

} // namespace

std::optional<TextCharset> parseTextCharset(std::string_view name) {
    const std::string lower = lowerCase(name);
    if (lower == "utf-8" || lower == "utf8")
        return TextCharset::Utf8;
    if (lower == "gbk" || lower == "cp936")
        return TextCharset::Gbk;
    if (lower == "shift-jis" || lower == "shift_jis" || lower == "sjis" || lower == "cp932")
        return TextCharset::ShiftJis;
    if (lower == "raw")
        return TextCharset::Raw;
    return std::nullopt;
}

KanjiMode kanjiModeFor(TextCharset charset) {
    return (charset == TextCharset::ShiftJis || charset == TextCharset::Raw) ? KanjiMode::ShiftJis : KanjiMode::Off;
}

int eciDesignatorFor(TextCharset charset) {
    switch (charset) {
    case TextCharset::Utf8:
        return ECI_UTF8;
    case TextCharset::ShiftJis:
        return ECI_SHIFT_JIS;
    case TextCharset::Gbk:
    case TextCharset::Raw:
        return 0;
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new charset is left out of the switch.
    return 0;
}

std::optional<Utf8Error> findUtf8Error(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (isContinuation(lead))
            return Utf8Error{i, "unexpected continuation byte " + hexByte(lead)};
        // Two-byte forms led by C0 or C1 reach only U+007F, which one byte already covers: C1 BF
        // would be 0x7F.
        if (lead == 0xC0 || lead == 0xC1)
            return Utf8Error{i, "overlong encoding (lead byte " + hexByte(lead) + ")"};
        if (lead > 0xF4)
            return Utf8Error{i, "byte " + hexByte(lead) + " never appears in UTF-8"};

        // The lead byte is now C2 to F4, so these two comparisons are enough to give the length.
        const std::size_t length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
        for (std::size_t k = 1; k < length; ++k) {
            // The size test comes first so that at() never reads past the end. The offset reported
            // is the lead byte's, even when a later byte is the bad one.
            if (i + k >= text.size() || !isContinuation(at(i + k)))
                return Utf8Error{i, "incomplete sequence (lead byte " + hexByte(lead) + ")"};
        }
        // RFC 3629, section 4: the second byte bounds the value of three- and four-byte forms.
        const unsigned char second = at(i + 1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90))
            return Utf8Error{i, "overlong encoding"};
        // ED A0 80 would decode to 0xD000 + 0x800 = U+D800, the first surrogate.
        if (lead == 0xED && second >= 0xA0)
            return Utf8Error{i, "UTF-16 surrogate"};
        if (lead == 0xF4 && second >= 0x90)
            return Utf8Error{i, "code point above U+10FFFF"};
        i += length;
    }
    return std::nullopt;
}

char32_t decodeUtf8(std::string_view text, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4. For C3 A9 the value starts as 3, then becomes 3 << 6 | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return value;
}

std::string codePointName(char32_t codePoint) {
    // Eight hex digits hold any 32-bit value, so to_chars cannot run out of room and ec needs no
    // test.
    std::array<char, 8> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), codePoint, 16);
    std::string hex(digits.data(), end);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c; });
    // 0xE9 gives "E9", padded to "00E9"; five- and six-digit values stay as they are.
    if (hex.size() < 4)
        hex.insert(0, 4 - hex.size(), '0');
    return "U+" + hex;
}

CharsetConversion convertText(std::string_view input, TextCharset charset) {
    CharsetConversion result;
    if (charset == TextCharset::Raw) {
        result.bytes = input;
        return result;
    }
    if (const std::optional<Utf8Error> fault = findUtf8Error(input)) {
        result.error = "invalid UTF-8 at byte offset " + std::to_string(fault->offset) + ": " + fault->reason;
        return result;
    }
    if (charset == TextCharset::Utf8) {
        result.bytes = input;
        return result;
    }

    const IconvTarget target = iconvTargetFor(charset);
    IconvHandle converter(target.iconvName, "UTF-8");
    if (!converter.valid()) {
        result.error = std::string("this system's iconv cannot convert UTF-8 to ") + target.iconvName;
        return result;
    }
    // One character at a time, so that a character without an exact counterpart is found and
    // named: iconv counts irreversible (best-fit) conversions instead of failing on them.
    result.bytes.reserve(input.size());
    std::size_t offset = 0;
    while (offset < input.size()) {
        std::size_t length = 0;
        const char32_t codePoint = decodeUtf8(input.substr(offset), length);
        // iconv takes a non-const input pointer but does not write through it.
        char* in = const_cast<char*>(input.data() + offset);
        std::size_t inLeft = length;
        std::array<char, 16> buffer{};
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t converted = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        // A failed call returns (size_t)-1, which is non-zero too, so this one test covers both
        // errors and inexact conversions.
        if (converted != 0 || inLeft != 0) {
            // Control characters are named by their code point only.
            const std::string shown = codePoint >= 0xA0 ? "'" + std::string(input.substr(offset, length)) + "' (" +
                                                              codePointName(codePoint) + ")"
                                                        : codePointName(codePoint);
            // Drops the characters already converted, so that a failed result never carries
            // partial text.
            result.bytes.clear();
            result.error = "the character " + shown + " at byte offset " + std::to_string(offset) +
                           " cannot be written in " + target.displayName;
            return result;
        }
        // iconv has moved out past the last byte written, so it marks the end of this character's
        // output.
        result.bytes.append(buffer.data(), out);
        offset += length;
    }
    return result;
}
