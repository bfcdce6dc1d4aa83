/*
 * Turns the UTF-16 escapes of workbook strings into UTF-8, checks UTF-8 and GB 18030 bytes, and
 * converts GB 18030 to UTF-8 through iconv. Escapes are decoded either from a whole string or
 * piece by piece through XStringDecoder, and both ways pass each unit to appendUtf16Unit, whose
 * pending high surrogate must be flushed before other text is appended and again at the end. The
 * two checkers take one byte at a time, keep their place inside a character between calls, and
 * stay failed once a byte does not fit.
 */
#include "TextCoding.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

namespace {
constexpr std::uint32_t REPLACEMENT = 0xFFFD;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The unit of an escape at text[pos] ("_xHHHH_"), or -1.
long escapeAt(std::string_view text, std::size_t pos) {
    if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_')
        return -1;
    // Four hex digits give at most 0xFFFF, so callers can narrow the result to 16 bits: "_x000D_"
    // gives 13.
    long unit = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}
} // namespace

void reserveForGrowth(std::string& text, std::size_t extra, std::uint64_t bound) {
    constexpr std::size_t LONG_TEXT_BYTES = 16u << 20;
    const std::size_t needed = text.size() + extra;
    // Below 16 MiB the string is left to its own growth; from there on the whole bound is reserved
    // at once, so later appends within it do not copy the text again.
    if (needed <= text.capacity() || needed < LONG_TEXT_BYTES)
        return;
    // A bound smaller than the need must not shrink the request; the cap at max_size below keeps
    // reserve from throwing length_error for a huge bound.
    const std::uint64_t room = std::max<std::uint64_t>(needed, bound);
    text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(room, text.max_size())));
}

// Surrogates and values past U+10FFFF have no UTF-8 form and come out as U+FFFD, so the bytes
// added are always well-formed. U+20AC, for example, becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = REPLACEMENT;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A high surrogate is held in pendingHigh, where 0 means none, until the next unit shows whether
// it has a partner. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A half without
// its partner becomes U+FFFD.
void appendUtf16Unit(std::string& out, std::uint16_t unit, std::uint16_t& pendingHigh) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        flushUtf16(out, pendingHigh);
        pendingHigh = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (pendingHigh != 0) {
            appendUtf8(out, 0x10000 + ((std::uint32_t(pendingHigh) - 0xD800) << 10) + (unit - 0xDC00));
            pendingHigh = 0;
        } else {
            appendUtf8(out, REPLACEMENT);
        }
        return;
    }
    flushUtf16(out, pendingHigh);
    appendUtf8(out, unit);
}

void flushUtf16(std::string& out, std::uint16_t& pendingHigh) {
    if (pendingHigh != 0) {
        appendUtf8(out, REPLACEMENT);
        pendingHigh = 0;
    }
}

void appendUnescapedXString(std::string& out, std::string_view text) {
    std::size_t start = 0;
    std::size_t pos = text.find("_x");
    if (pos == std::string_view::npos) {
        out.append(text);
        return;
    }
    std::uint16_t pendingHigh = 0;
    while (pos != std::string_view::npos) {
        const long unit = escapeAt(text, pos);
        if (unit < 0) {
            // Not an escape: the text stays in the run that began at start, and the search resumes
            // one byte on, since a real escape may begin inside the failed one.
            pos = text.find("_x", pos + 1);
            continue;
        }
        // Only literal text between two escapes parts a surrogate pair; adjacent ones such as
        // "_xD83D__xDE00_" must reach appendUtf16Unit without a flush.
        if (pos > start) {
            flushUtf16(out, pendingHigh);
            out.append(text.substr(start, pos - start));
        }
        appendUtf16Unit(out, static_cast<std::uint16_t>(unit), pendingHigh);
        // The closing '_' is used up and cannot open another escape, so "_x005F_x0041_" yields the
        // literal text "_x0041_".
        start = pos + 7;
        pos = text.find("_x", start);
    }
    flushUtf16(out, pendingHigh);
    out.append(text.substr(start));
}

namespace {

// Whether text (shorter than an escape) could be the start of one: "_", "_x", "_x0", ... "_x0041".
bool isEscapeStart(std::string_view text) {
    if (text.empty() || text[0] != '_')
        return false;
    if (text.size() >= 2 && text[1] != 'x')
        return false;
    for (std::size_t i = 2; i < text.size(); ++i) {
        if (hexValue(text[i]) < 0)
            return false;
    }
    return true;
}

} // namespace

// Puts the held-back start of an escape in front of the new piece, so "_x00" followed by "0D_"
// decodes as one escape. The carry is at most 6 bytes, so the join copies little beyond the piece.
void XStringDecoder::feed(std::string_view piece) {
    if (m_carry.empty()) {
        decode(piece);
        return;
    }
    std::string joined = std::move(m_carry);
    m_carry.clear();
    joined.append(piece);
    decode(joined);
}

void XStringDecoder::decode(std::string_view text) {
    std::size_t start = 0;
    std::size_t keep = text.size(); // where a cut escape begins, or the end
    // Searches for '_' alone, not "_x", because a piece may end right after the underscore.
    for (std::size_t pos = text.find('_'); pos != std::string_view::npos; pos = text.find('_', pos + 1)) {
        if (pos + 7 > text.size()) {
            if (isEscapeStart(text.substr(pos))) {
                keep = pos;
                break;
            }
            continue;
        }
        const long unit = escapeAt(text, pos);
        if (unit < 0)
            continue;
        if (pos > start) {
            flushUtf16(m_out, m_pendingHigh);
            m_out.append(text.substr(start, pos - start));
        }
        appendUtf16Unit(m_out, static_cast<std::uint16_t>(unit), m_pendingHigh);
        start = pos + 7;
        // With the loop's own pos + 1 the search goes on at start, just behind the escape.
        pos += 6;
    }
    // The carry does not flush a pending high surrogate: it may turn out to be the low half, which
    // then completes the pair in a later piece.
    if (keep > start) {
        flushUtf16(m_out, m_pendingHigh);
        m_out.append(text.substr(start, keep - start));
    }
    m_carry.assign(text.substr(keep));
}

void XStringDecoder::finish() {
    if (!m_carry.empty()) {
        flushUtf16(m_out, m_pendingHigh);
        m_out.append(m_carry); // an escape cut off by the end of the text is text
        m_carry.clear();
    }
    flushUtf16(m_out, m_pendingHigh);
}

// Returns the offset of the first byte of the bad sequence, not of the byte that broke it, or npos
// when the text is valid. A sequence cut off by the end counts as invalid.
std::size_t findInvalidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Two-byte forms need no test, as leads C0 and C1 were refused above. E0 80 80 decodes to
        // 0 and is overlong; F4 90 80 80 gives 0x110000, past the last character.
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return i;
        i += length;
    }
    return std::string_view::npos;
}

// m_need counts the continuation bytes still due, and m_low and m_high bound the next one. A cut
// sequence leaves m_ok true with m_need above 0. ASCII between characters fails here, so only
// other bytes may be passed.
void Utf8Checker::step(unsigned char byte) {
    if (!m_ok)
        return;
    if (m_need > 0) {
        if (byte < m_low || byte > m_high) {
            m_ok = false;
            return;
        }
        --m_need;
        // Only the second byte of a sequence has a narrowed range; restoring the full one also
        // readies the next character.
        m_low = 0x80;
        m_high = 0xBF;
        return;
    }
    // The well-formed sequences of the Unicode Standard, table 3-7: no overlong forms, no
    // surrogates, nothing beyond U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
        m_need = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        m_need = 2;
        if (byte == 0xE0)
            m_low = 0xA0;
        else if (byte == 0xED)
            m_high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        m_need = 3;
        if (byte == 0xF0)
            m_low = 0x90;
        else if (byte == 0xF4)
            m_high = 0x8F;
    } else {
        m_ok = false;
    }
}

// m_have is the number of bytes kept of an unfinished character; a text cut inside one leaves it
// above 0 with m_ok still true. A first byte below 0x81, ASCII included, fails, though later bytes
// may lie in the ASCII range.
void Gb18030Checker::step(unsigned char byte) {
    if (!m_ok)
        return;
    switch (m_have) {
    case 0:
        if (byte < 0x81 || byte > 0xFE) {
            m_ok = false;
            return;
        }
        m_bytes[0] = byte;
        m_have = 1;
        return;
    case 1:
        if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE)) {
            m_have = 0; // a two-byte character
        } else if (byte >= 0x30 && byte <= 0x39) {
            m_bytes[1] = byte;
            m_have = 2;
        } else {
            m_ok = false;
        }
        return;
    case 2:
        if (byte < 0x81 || byte > 0xFE) {
            m_ok = false;
            return;
        }
        m_bytes[2] = byte;
        m_have = 3;
        return;
    default: {
        m_have = 0;
        if (byte < 0x30 || byte > 0x39) {
            m_ok = false;
            return;
        }
        // Four-byte codes count up in the order 81 30 81 30 ... ; those of the Basic Multilingual
        // Plane end at 84 31 A4 39, those of the supplementary planes run from 90 30 81 30 for
        // U+10000 to U+10FFFF.
        const auto linear = [](int b1, int b2, int b3, int b4) { return ((b1 * 10 + b2) * 126 + b3) * 10 + b4; };
        // Bytes two and four have 10 values and byte three 126, hence the factors. The last BMP
        // code is 39419 and the first supplementary one 189000; codes between them are refused.
        const int code = linear(m_bytes[0] - 0x81, m_bytes[1] - 0x30, m_bytes[2] - 0x81, byte - 0x30);
        const int lastBmp = linear(0x84 - 0x81, 0x31 - 0x30, 0xA4 - 0x81, 0x39 - 0x30);
        const int firstSupplementary = linear(0x90 - 0x81, 0, 0, 0);
        m_ok = code <= lastBmp || (code >= firstSupplementary && code - firstSupplementary <= 0xFFFFF);
        return;
    }
    }
}

// On any failure out is left empty. text must not view out, which is cleared before text is read.
Conversion gb18030ToUtf8(std::string_view text, std::string& out, std::size_t maxBytes) {
    out.clear();
    if (text.empty())
        return Conversion::Done;
    const iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return Conversion::Invalid;
    // Every GB 18030 character becomes at most half as long again in UTF-8 (two bytes become
    // three, one stays one, four stay four or become three).
    out.resize(std::min(text.size() / 2 * 3 + 4, maxBytes));
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
    // Saved at once, since iconv_close may change errno.
    const int error = errno;
    iconv_close(cd);
    out.resize(out.size() - toLeft);
    if (result != static_cast<std::size_t>(-1) && inLeft == 0)
        return Conversion::Done;
    out = std::string();
    // The buffer is large enough unless maxBytes cut it short, so E2BIG means the result would
    // pass that bound.
    return error == E2BIG ? Conversion::TooLong : Conversion::Invalid;
}
