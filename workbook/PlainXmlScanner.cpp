#include "PlainXmlScanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

using ByteClass = std::array<bool, 256>;

// Character data that needs no second look: ASCII from the space on (DEL is a character too) but
// for '<', '&' and ']' (which may begin "]]>"), and tab and line feed. Carriage returns are
// normalized; bytes from 0x80 are checked as UTF-8; other control characters are not plain.
constexpr ByteClass TEXT_BYTES = [] {
    ByteClass table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[c] = c != '<' && c != '&' && c != ']';
    table['\t'] = table['\n'] = true;
    return table;
}();

// An attribute value: ASCII from the space on but for '<', '&' and the quotes (one of them ends
// the value). Tab, line ends and references are decoded apart.
constexpr ByteClass VALUE_BYTES = [] {
    ByteClass table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[c] = c != '<' && c != '&' && c != '"' && c != '\'';
    return table;
}();

constexpr bool inRange(int c, int low, int high) {
    return c >= low && c <= high;
}

// Names in ASCII only: letters, '_' and ':' first, then digits, '.' and '-' as well.
constexpr ByteClass NAME_START = [] {
    ByteClass table{};
    for (int c = 0; c < 0x80; ++c)
        table[c] = inRange(c, 'A', 'Z') || inRange(c, 'a', 'z') || c == '_' || c == ':';
    return table;
}();
constexpr ByteClass NAME_BYTES = [] {
    ByteClass table = NAME_START;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    table['.'] = table['-'] = true;
    return table;
}();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

unsigned char byteAt(const char* p) {
    return static_cast<unsigned char>(*p);
}

// The length of the UTF-8 sequence at p when it is a character XML allows: shortest form, no
// surrogates, at most U+10FFFF, not U+FFFE or U+FFFF. 0 when it is not; -1 when it may go on past end.
int utf8Length(const char* p, const char* end) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto available = end - p;
    const unsigned lead = s[0];
    const auto follows = [&](int i, unsigned low, unsigned high) { return s[i] >= low && s[i] <= high; };
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0) {
        if (available < 2)
            return -1;
        return follows(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead < 0xF0) {
        if (available < 3)
            return -1;
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        if (!follows(1, low, high) || !follows(2, 0x80, 0xBF))
            return 0;
        return lead == 0xEF && s[1] == 0xBF && s[2] >= 0xBE ? 0 : 3;
    }
    if (lead < 0xF5) {
        if (available < 4)
            return -1;
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

bool skipSpace(char*& p, const char* end) {
    const char* start = p;
    while (p < end && isSpace(*p))
        ++p;
    return p != start;
}

// Returns the number, or -1 for anything but 1 to `maxDigits` digits of the base.
long parseDigits(std::string_view digits, int base, std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits)
        return -1;
    long value = 0;
    for (const char c : digits) {
        int digit;
        if (inRange(c, '0', '9'))
            digit = c - '0';
        else if (base == 16 && inRange(c, 'a', 'f'))
            digit = c - 'a' + 10;
        else if (base == 16 && inRange(c, 'A', 'F'))
            digit = c - 'A' + 10;
        else
            return -1;
        value = value * base + digit;
    }
    return value;
}

// A character that XML 1.0 allows, written as UTF-8 into out; 0 for one it does not allow.
int encodeCharacter(long code, char* out) {
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || inRange(static_cast<int>(code), 0x20, 0xD7FF) ||
                         inRange(static_cast<int>(code), 0xE000, 0xFFFD) ||
                         inRange(static_cast<int>(code), 0x10000, 0x10FFFF);
    if (!allowed)
        return 0;
    const auto unit = [](long bits) { return static_cast<char>(bits); };
    if (code < 0x80) {
        out[0] = unit(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = unit(0xC0 | (code >> 6));
        out[1] = unit(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = unit(0xE0 | (code >> 12));
        out[1] = unit(0x80 | ((code >> 6) & 0x3F));
        out[2] = unit(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = unit(0xF0 | (code >> 18));
    out[1] = unit(0x80 | ((code >> 12) & 0x3F));
    out[2] = unit(0x80 | ((code >> 6) & 0x3F));
    out[3] = unit(0x80 | (code & 0x3F));
    return 4;
}

// The pseudo-attributes of an XML declaration as the writers put them: version 1.0, then perhaps
// encoding UTF-8, then perhaps standalone.
bool plainDeclaration(std::string_view body) {
    std::size_t pos = 0;
    const auto pseudo = [&](std::string_view name, std::initializer_list<std::string_view> values) {
        const std::size_t start = pos;
        while (pos < body.size() && isSpace(body[pos]))
            ++pos;
        if (pos == start || body.substr(pos, name.size()) != name || body.substr(pos + name.size(), 1) != "=") {
            pos = start;
            return false;
        }
        const std::size_t open = pos + name.size() + 1;
        for (const std::string_view value : values) {
            for (const char quote : {'"', '\''}) {
                if (body.size() >= open + value.size() + 2 && body[open] == quote &&
                    body.substr(open + 1, value.size()) == value && body[open + 1 + value.size()] == quote) {
                    pos = open + value.size() + 2;
                    return true;
                }
            }
        }
        pos = start;
        return false;
    };
    if (!pseudo("version", {"1.0"}))
        return false;
    pseudo("encoding", {"UTF-8", "utf-8"});
    pseudo("standalone", {"yes", "no"});
    while (pos < body.size() && isSpace(body[pos]))
        ++pos;
    return pos == body.size();
}

// The reference at p, "&...;": the predefined entities and character references to characters
// that XML allows. Writes what it stands for into out (4 bytes at most) and returns its length,
// with next past the ';'; 0 for anything else; -1 when it may go on past end.
int decodeReference(const char* p, const char* end, char* out, const char*& next) {
    // "&#1114111;" and "&#x10FFFF;" are the longest that are plain.
    constexpr std::ptrdiff_t LONGEST = 10;
    const char* const window = end - p > LONGEST ? p + LONGEST : end;
    const char* const semicolon = std::find(p + 1, window, ';');
    if (semicolon == window)
        return window == end ? -1 : 0;
    const std::string_view reference(p + 1, static_cast<std::size_t>(semicolon - p - 1));
    int length = 1;
    if (reference == "lt")
        out[0] = '<';
    else if (reference == "gt")
        out[0] = '>';
    else if (reference == "amp")
        out[0] = '&';
    else if (reference == "quot")
        out[0] = '"';
    else if (reference == "apos")
        out[0] = '\'';
    else if (reference.starts_with("#x"))
        length = encodeCharacter(parseDigits(reference.substr(2), 16, 6), out);
    else if (reference.starts_with('#'))
        length = encodeCharacter(parseDigits(reference.substr(1), 10, 7), out);
    else
        return 0;
    next = semicolon + 1;
    return length;
}

// Decodes the attribute value [value, end) in place as expat reports it: references replaced,
// each tab, line feed, carriage return and CR LF pair a space. Returns the new end. The value
// was checked already; what it decodes to is never longer than its text.
char* decodeValue(char* value, const char* end) {
    char* out = value;
    for (const char* in = value; in < end;) {
        if (*in == '&') {
            char decoded[4];
            const char* next = in;
            const int length = decodeReference(in, end, decoded, next);
            std::memcpy(out, decoded, static_cast<std::size_t>(length));
            out += length;
            in = next;
        } else if (*in == '\t' || *in == '\n' || *in == '\r') {
            const bool crlf = *in == '\r' && in + 1 < end && in[1] == '\n';
            *out++ = ' '; // perhaps over *in
            in += crlf ? 2 : 1;
        } else {
            *out++ = *in++;
        }
    }
    return out;
}

} // namespace

std::string_view localName(const char* qualified) {
    const char* start = qualified;
    const char* p = qualified;
    for (; *p; ++p) {
        if (*p == ':')
            start = p + 1;
    }
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

char* PlainXmlScanner::buffer(std::size_t size) {
    if (m_capacity < m_held + size) {
        // Room for a few tags more than asked, so that the bytes held back rarely make it grow;
        // left uninitialized, since every byte is written before it is read.
        const std::size_t capacity = m_held + size + 4096;
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (m_held > 0)
            std::memcpy(grown.get(), m_buffer.get(), m_held);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    return m_buffer.get() + m_held;
}

PlainXmlScanner::Status PlainXmlScanner::feed(std::size_t size, bool last) {
    char* p = m_buffer.get();
    char* const end = p + m_held + size;
    Step step = Step::Done;
    while (step == Step::Done && p < end) {
        switch (m_phase) {
        case Phase::ByteOrderMark:
            // A UTF-8 byte order mark may open the document (some writers put one).
            if (end - p < 3 && !last)
                step = Step::More;
            else if (std::string_view(p, static_cast<std::size_t>(end - p)).starts_with("\xEF\xBB\xBF"))
                p += 3;
            if (step == Step::Done)
                m_phase = Phase::Declaration;
            break;
        case Phase::Declaration:
            step = scanDeclaration(p, end, last);
            break;
        case Phase::Prolog:
        case Phase::Epilog:
            skipSpace(p, end);
            if (p == end)
                break;
            // Comments and processing instructions may stand here too, but writers put none.
            step = *p == '<' && m_phase == Phase::Prolog ? scanTag(p, end) : Step::Decline;
            break;
        case Phase::Content:
            step = scanText(p, end, last);
            break;
        }
    }
    if (step == Step::Decline)
        return Status::Declined;
    m_held = static_cast<std::size_t>(end - p);
    if (m_held > 0)
        std::memmove(m_buffer.get(), p, m_held);
    if (last)
        return m_phase == Phase::Epilog && m_held == 0 ? Status::Finished : Status::Declined;
    return m_held > MAX_TOKEN_BYTES ? Status::Declined : Status::Going;
}

void PlainXmlScanner::deliver(const char* begin, const char* end) {
    if (begin != end)
        m_handler.text(begin, static_cast<int>(end - begin));
}

PlainXmlScanner::Step PlainXmlScanner::scanDeclaration(char*& p, char* end, bool last) {
    constexpr std::string_view OPEN = "<?xml";
    const auto available = static_cast<std::size_t>(end - p);
    if (available <= OPEN.size() && !last)
        return Step::More;
    const std::string_view start(p, available);
    if (!start.starts_with("<?")) {
        m_phase = Phase::Prolog; // no declaration
        return Step::Done;
    }
    if (!start.starts_with(OPEN) || available <= OPEN.size() || !isSpace(start[OPEN.size()]))
        return Step::Decline;
    const std::size_t close = start.find("?>");
    if (close == std::string_view::npos)
        return available < 512 && !last ? Step::More : Step::Decline;
    if (!plainDeclaration(start.substr(OPEN.size(), close - OPEN.size())))
        return Step::Decline;
    p += close + 2;
    m_phase = Phase::Prolog;
    return Step::Done;
}

PlainXmlScanner::Step PlainXmlScanner::scanText(char*& p, char* end, bool last) {
    const char* run = p;
    for (;;) {
        while (p < end && TEXT_BYTES[byteAt(p)])
            ++p;
        if (p == end) {
            deliver(run, p);
            return Step::Done;
        }
        const unsigned char c = byteAt(p);
        if (c == '<' || c == '&') {
            deliver(run, p);
            return c == '<' ? scanTag(p, end) : scanReference(p, end, last);
        }
        if (c == ']') {
            // Held back where "]]>" may begin, as expat does. Content ends with an end tag, so at
            // the very end of the document there are always three bytes here.
            if ((end - p >= 2 && p[1] != ']') || (end - p >= 3 && p[2] != '>')) {
                ++p;
                continue;
            }
            if (end - p >= 3) {
                // expat refuses the piece of text it was reading (the text since the last line
                // feed) without reporting it.
                const char* line = p;
                while (line != run && line[-1] != '\n')
                    --line;
                deliver(run, line);
                return Step::Decline;
            }
            deliver(run, p);
            return last ? Step::Decline : Step::More;
        }
        if (c == '\r') {
            // A line end: CR LF or a lone CR, reported as one line feed.
            deliver(run, p);
            if (p + 1 == end)
                return last ? Step::Decline : Step::More;
            static constexpr char LINE_FEED = '\n';
            deliver(&LINE_FEED, &LINE_FEED + 1);
            p += p[1] == '\n' ? 2 : 1;
            run = p;
            continue;
        }
        if (c >= 0x80) {
            const int length = utf8Length(p, end);
            if (length > 0) {
                p += length;
                continue;
            }
            deliver(run, p);
            return length < 0 && !last ? Step::More : Step::Decline;
        }
        deliver(run, p);
        return Step::Decline;
    }
}

PlainXmlScanner::Step PlainXmlScanner::scanReference(char*& p, char* end, bool last) {
    char out[4];
    const char* next = p;
    const int length = decodeReference(p, end, out, next);
    if (length <= 0)
        return length < 0 && !last ? Step::More : Step::Decline;
    p += next - p;
    deliver(out, out + length);
    return Step::Done;
}

PlainXmlScanner::Step PlainXmlScanner::scanName(char*& p, const char* end) {
    if (p == end)
        return Step::More;
    if (!NAME_START[byteAt(p)])
        return Step::Decline;
    ++p;
    while (p < end && NAME_BYTES[byteAt(p)])
        ++p;
    return p == end ? Step::More : Step::Done;
}

PlainXmlScanner::Step PlainXmlScanner::scanTag(char*& p, char* end) {
    char* q = p + 1;
    if (q == end)
        return Step::More;
    if (*q == '/')
        return scanEndTag(p, end);
    char* const name = q;
    if (const Step step = scanName(q, end); step != Step::Done)
        return step; // "<!" and "<?" end here too
    char* const nameEnd = q;
    m_attributes.clear();
    m_attributeEnds.clear();
    m_decode.clear();
    bool empty = false;
    for (;;) {
        const bool spaced = skipSpace(q, end);
        if (q == end)
            return Step::More;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end)
                return Step::More;
            if (q[1] != '>')
                return Step::Decline;
            q += 2;
            empty = true;
            break;
        }
        if (!spaced || m_attributes.size() >= 2 * MAX_ATTRIBUTES)
            return Step::Decline;
        char* const attributeName = q;
        if (const Step step = scanName(q, end); step != Step::Done)
            return step;
        char* const attributeNameEnd = q;
        skipSpace(q, end);
        if (q == end)
            return Step::More;
        if (*q++ != '=')
            return Step::Decline;
        skipSpace(q, end);
        if (q == end)
            return Step::More;
        const char quote = *q++;
        if (quote != '"' && quote != '\'')
            return Step::Decline;
        char* const value = q;
        bool decode = false; // references or white space that expat changes
        for (;;) {
            while (q < end && VALUE_BYTES[byteAt(q)])
                ++q;
            if (q == end)
                return Step::More;
            const unsigned char c = byteAt(q);
            if (c == quote)
                break;
            int length = 0;
            if (c == '"' || c == '\'') {
                length = 1;
            } else if (c == '\t' || c == '\n' || c == '\r') {
                length = 1;
                decode = true;
            } else if (c == '&') {
                char out[4];
                const char* next = q;
                const int decoded = decodeReference(q, end, out, next);
                length = decoded > 0 ? static_cast<int>(next - q) : decoded;
                decode = true;
            } else if (c >= 0x80) {
                length = utf8Length(q, end);
            }
            if (length <= 0)
                return length < 0 ? Step::More : Step::Decline;
            q += length;
        }
        const std::string_view attribute(attributeName, static_cast<std::size_t>(attributeNameEnd - attributeName));
        for (std::size_t i = 0; i < m_attributes.size(); i += 2) {
            if (attribute ==
                std::string_view(m_attributes[i], static_cast<std::size_t>(m_attributeEnds[i] - m_attributes[i])))
                return Step::Decline; // the same attribute twice
        }
        m_attributes.push_back(attributeName);
        m_attributes.push_back(value);
        m_attributeEnds.push_back(attributeNameEnd);
        m_attributeEnds.push_back(q++);
        m_decode.push_back(decode);
    }
    // The tag is whole and well-formed: its names and values become C strings in place.
    *nameEnd = '\0';
    for (std::size_t i = 0; i < m_decode.size(); ++i) {
        if (m_decode[i]) // the value lies in m_buffer, which is ours to change
            m_attributeEnds[2 * i + 1] =
                decodeValue(const_cast<char*>(m_attributes[2 * i + 1]), m_attributeEnds[2 * i + 1]);
    }
    for (char* at : m_attributeEnds)
        *at = '\0';
    m_attributes.push_back(nullptr);
    p = q;
    m_phase = Phase::Content;
    if (empty) {
        if (m_nameStart.empty())
            m_phase = Phase::Epilog;
    } else {
        m_nameStart.push_back(static_cast<std::uint32_t>(m_openNames.size()));
        m_openNames.append(name, nameEnd);
    }
    const std::string_view local = localName(name);
    m_handler.start(local, m_attributes.data());
    if (empty)
        m_handler.end(local);
    return Step::Done;
}

PlainXmlScanner::Step PlainXmlScanner::scanEndTag(char*& p, char* end) {
    char* q = p + 2;
    char* const name = q;
    if (const Step step = scanName(q, end); step != Step::Done)
        return step;
    char* const nameEnd = q;
    skipSpace(q, end);
    if (q == end)
        return Step::More;
    if (*q != '>' || m_nameStart.empty())
        return Step::Decline;
    const std::string_view open = std::string_view(m_openNames).substr(m_nameStart.back());
    if (open != std::string_view(name, static_cast<std::size_t>(nameEnd - name)))
        return Step::Decline;
    m_openNames.resize(m_nameStart.back());
    m_nameStart.pop_back();
    if (m_nameStart.empty())
        m_phase = Phase::Epilog;
    *nameEnd = '\0';
    p = q + 1;
    m_handler.end(localName(name));
    return Step::Done;
}
