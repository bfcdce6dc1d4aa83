// Text conversions shared by the workbook readers. Everything here produces UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Makes room in text for `extra` more bytes. A text that grows long (16 MiB or more) gets room for
// `bound` bytes at once, its most: growing by doubling would copy it each time, and while it is
// copied it is held twice. Room that is never written costs address space, not memory.
void reserveForGrowth(std::string& text, std::size_t extra, std::uint64_t bound);

// Appends one code point; surrogates and values beyond U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// Appends UTF-16 code units, pairing surrogates; a lone surrogate becomes U+FFFD.
// `pendingHigh` carries a high surrogate from one call to the next (0 when none): pass the same
// variable to consecutive calls for one string and call flushUtf16 at its end.
void appendUtf16Unit(std::string& out, std::uint16_t unit, std::uint16_t& pendingHigh);
void flushUtf16(std::string& out, std::uint16_t& pendingHigh);

// Decodes the _xHHHH_ escapes of Office Open XML strings (a UTF-16 code unit in four hex digits;
// "_x005F_" stands for the underscore itself) and appends the result.
void appendUnescapedXString(std::string& out, std::string_view text);

// The same for text that arrives in pieces, as an XML parser delivers it, without holding the
// escaped text whole: feed the pieces in order, then finish(). The result equals
// appendUnescapedXString of all the pieces together.
class XStringDecoder {
public:
    explicit XStringDecoder(std::string& out) : m_out(out) {}
    void feed(std::string_view piece);
    void finish();

private:
    // Decodes text, keeping in m_carry an escape that may go on in the next piece.
    void decode(std::string_view text);

    std::string& m_out;
    std::string m_carry; // the start of an escape cut by the end of a piece, at most 6 bytes
    std::uint16_t m_pendingHigh = 0;
};

// Returns the byte offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t findInvalidUtf8(std::string_view text);

// Checks text for well-formed UTF-8 as it arrives, a byte at a time, so that a file can be
// judged whole without being held. Call finish() after the last byte.
class Utf8Checker {
public:
    // False once the bytes so far are not the start of well-formed UTF-8.
    bool ok() const { return m_ok; }
    void feed(unsigned char byte) {
        if (m_need == 0 && byte < 0x80)
            return;
        step(byte);
    }
    // False when the text ended inside a sequence.
    bool finish() {
        if (m_need != 0)
            m_ok = false;
        return m_ok;
    }

private:
    void step(unsigned char byte);

    bool m_ok = true;
    int m_need = 0; // continuation bytes still to come
    unsigned char m_low = 0x80, m_high = 0xBF;
};

// The same for GB 18030 (a superset of GBK, code page 936): single bytes 00-7F, two bytes
// 81-FE then 40-7E or 80-FE, four bytes 81-FE 30-39 81-FE 30-39 within the ranges that map to
// Unicode (GB 18030-2005, 6.3).
class Gb18030Checker {
public:
    bool ok() const { return m_ok; }
    void feed(unsigned char byte) {
        if (m_have == 0 && byte < 0x80)
            return;
        step(byte);
    }
    bool finish() {
        if (m_have != 0)
            m_ok = false;
        return m_ok;
    }

private:
    void step(unsigned char byte);

    bool m_ok = true;
    int m_have = 0; // bytes of the current character seen
    unsigned char m_bytes[3] = {};
};

// Converts GB 18030 text to UTF-8 into out, at most maxBytes of it.
enum class Conversion { Done, Invalid, TooLong };
Conversion gb18030ToUtf8(std::string_view text, std::string& out, std::size_t maxBytes);
