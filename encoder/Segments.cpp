// Mode analysis and the data bit stream (ISO/IEC 18004, 7.3 and 7.4).
#include <array>
#include <cstring>

#include "QrEncoder.h"

namespace {

// Value of each byte in the alphanumeric mode (ISO/IEC 18004, Table 5), -1 for other bytes.
constexpr std::array<std::int8_t, 256> buildAlphanumericValues() {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<std::int8_t>(c);
    for (int c = 0; c < 26; ++c)
        values['A' + c] = static_cast<std::int8_t>(10 + c);
    const char symbols[] = " $%*+-./:";
    for (int k = 0; symbols[k] != 0; ++k)
        values[static_cast<unsigned char>(symbols[k])] = static_cast<std::int8_t>(36 + k);
    return values;
}
constexpr std::array<std::int8_t, 256> AlphanumericValues = buildAlphanumericValues();

// Mode of a single byte that does not start a Kanji character.
constexpr std::array<std::uint8_t, 256> buildByteModes() {
    std::array<std::uint8_t, 256> modes{};
    for (int b = 0; b < 256; ++b) {
        if (b >= '0' && b <= '9')
            modes[b] = MODE_NUMERIC;
        else if (AlphanumericValues[b] >= 0)
            modes[b] = MODE_ALPHANUMERIC;
        else
            modes[b] = MODE_BYTE;
    }
    return modes;
}
constexpr std::array<std::uint8_t, 256> ByteModes = buildByteModes();

// Shift-JIS double-byte characters of the Kanji mode: 0x8140-0x9FFC and 0xE040-0xEBBF (7.4.6).
inline bool isKanjiPair(unsigned lead, unsigned trail) {
    if (trail < 0x40)
        return false;
    if (lead >= 0x81 && lead <= 0x9F)
        return lead != 0x9F || trail <= 0xFC;
    if (lead >= 0xE0 && lead <= 0xEB)
        return lead != 0xEB || trail <= 0xBF;
    return false;
}

// ByteModes, but 0xFF (no mode) for the bytes that may lead a Kanji pair: 0x81-0x9F and 0xE0-0xEB.
constexpr std::array<std::uint8_t, 256> buildShiftJisRunModes() {
    std::array<std::uint8_t, 256> modes = ByteModes;
    for (int b = 0x81; b <= 0x9F; ++b)
        modes[b] = 0xFF;
    for (int b = 0xE0; b <= 0xEB; ++b)
        modes[b] = 0xFF;
    return modes;
}
constexpr std::array<std::uint8_t, 256> ShiftJisRunModes = buildShiftJisRunModes();

} // namespace

int CQrEncoder::SegmentBitLength(int mode, int length, int versionClass) {
    const int header = 4 + CountIndicatorBits[mode][versionClass];
    switch (mode) {
    case MODE_NUMERIC: {
        static constexpr int TailBits[3] = {0, 4, 7};
        return header + 10 * (length / 3) + TailBits[length % 3];
    }
    case MODE_ALPHANUMERIC:
        return header + 11 * (length / 2) + 6 * (length % 2);
    case MODE_BYTE:
        return header + 8 * length;
    default:
        return header + 13 * (length / 2);
    }
}

int CQrEncoder::EciHeaderBitLength(int designator) {
    if (designator <= 0)
        return 0;
    return 4 + (designator < 128 ? 8 : designator < 16384 ? 16 : 24);
}

void CQrEncoder::AppendBits(int n, std::uint16_t value) {
    if (bitCount < 0 || bitCount + n > MAX_DATA_BITS) {
        bitCount = -1;
        return;
    }
    if (n == 0)
        return;
    // Lay the n bits into a 24-bit window over the three bytes that they can touch.
    const std::uint32_t bits = value & ((1u << n) - 1u);
    const int index = bitCount >> 3;
    const int offset = bitCount & 7;
    const std::uint32_t window = bits << (24 - offset - n);
    dataCodewords[index] |= static_cast<std::uint8_t>(window >> 16);
    if (offset + n > 8)
        dataCodewords[index + 1] |= static_cast<std::uint8_t>(window >> 8);
    if (offset + n > 16)
        dataCodewords[index + 2] |= static_cast<std::uint8_t>(window);
    bitCount += n;
}

namespace {

// The segment table of an encoder, with entry removal that closes the gap.
struct SegmentTable {
    std::int32_t& count;
    std::uint8_t* modes;
    std::int32_t* lengths;

    // Whether entry k exists and is in `mode`.
    bool hasMode(int k, int mode) const { return k >= 0 && k < count && modes[k] == mode; }
    void remove(int k) {
        const int after = count - k - 1;
        std::memmove(modes + k, modes + k + 1, static_cast<std::size_t>(after));
        std::memmove(lengths + k, lengths + k + 1, static_cast<std::size_t>(after) * sizeof(std::int32_t));
        --count;
    }
    // Adds entry `from`'s length to entry `into` and removes `from`.
    void absorb(int into, int from) {
        lengths[into] += lengths[from];
        remove(from);
    }
};

// Bits that segments take in the stream of one version class, each with its mode indicator and
// character count.
struct SegmentCosts {
    int versionClass;

    // A segment of `length` text bytes in `mode`.
    int bits(int mode, int length) const { return CQrEncoder::SegmentBitLength(mode, length, versionClass); }
    // Entry k of the table as it stands.
    int entryBits(const SegmentTable& table, int k) const { return bits(table.modes[k], table.lengths[k]); }
    // Mode indicator and character count of a byte segment: what joining two byte segments saves.
    int byteHeaderBits() const { return 4 + CountIndicatorBits[MODE_BYTE][versionClass]; }
};

// Classifies the bytes: one entry per run of bytes of one mode. With Shift-JIS on, a pair that passes the Kanji
// test is one Kanji character of two bytes; a lead byte in the last position stays a single byte.
void classifyBytes(SegmentTable& table, const unsigned char* bytes, int length, bool shiftJis) {
    int count = 0;
    for (int i = 0; i < length;) {
        int mode;
        int width = 1;
        if (shiftJis && i < length - 1 && isKanjiPair(bytes[i], bytes[i + 1])) {
            mode = MODE_KANJI;
            width = 2;
        } else {
            mode = ByteModes[bytes[i]];
        }
        if (count > 0 && table.modes[count - 1] == mode) {
            table.lengths[count - 1] += width;
        } else {
            table.modes[count] = static_cast<std::uint8_t>(mode);
            table.lengths[count] = width;
            ++count;
        }
        i += width;
        // The bytes that follow in the same single-byte mode, none of which can start a Kanji pair.
        if (mode != MODE_KANJI) {
            const std::uint8_t* modes = shiftJis ? ShiftJisRunModes.data() : ByteModes.data();
            const int start = i;
            while (i < length && modes[bytes[i]] == mode)
                ++i;
            table.lengths[count - 1] += i - start;
        }
    }
    table.count = count;
}

// How a numeric entry and its alphanumeric neighbour (entries i and i + 1, in either order) are joined.
enum class PairJoin {
    Apart,                // one alphanumeric segment would cost no fewer bits than the two
    FirstIntoLeftBytes,   // entry i joins the byte segment before the pair
    SecondIntoRightBytes, // entry i + 1 joins the byte segment after the pair
    Alphanumeric,         // the pair becomes one alphanumeric segment
};

// The cost comparison of the join below. When one alphanumeric segment takes fewer bits than the two entries,
// a byte neighbour may save more by taking one entry in: the left byte segment with entry i, beside
// entry i + 1 as it stands, against the left byte segment as it stands beside the joined pair; the
// right side the same way. Equal costs favour the byte neighbour, the left one first.
PairJoin chooseNumericAlphanumericJoin(const SegmentTable& table, int i, const SegmentCosts& costs) {
    const int firstBits = costs.entryBits(table, i);
    const int secondBits = costs.entryBits(table, i + 1);
    const int pairAsAlphanumericBits = costs.bits(MODE_ALPHANUMERIC, table.lengths[i] + table.lengths[i + 1]);
    if (pairAsAlphanumericBits >= firstBits + secondBits)
        return PairJoin::Apart;
    if (table.hasMode(i - 1, MODE_BYTE)) {
        const int leftBytes = table.lengths[i - 1];
        const int firstInBytesBits = costs.bits(MODE_BYTE, leftBytes + table.lengths[i]) + secondBits;
        const int bytesBesidePairBits = costs.bits(MODE_BYTE, leftBytes) + pairAsAlphanumericBits;
        if (firstInBytesBits <= bytesBesidePairBits)
            return PairJoin::FirstIntoLeftBytes;
    }
    if (table.hasMode(i + 2, MODE_BYTE)) {
        const int rightBytes = table.lengths[i + 2];
        const int secondInBytesBits = costs.bits(MODE_BYTE, table.lengths[i + 1] + rightBytes) + firstBits;
        const int bytesBesidePairBits = costs.bits(MODE_BYTE, rightBytes) + pairAsAlphanumericBits;
        if (secondInBytesBits <= bytesBesidePairBits)
            return PairJoin::SecondIntoRightBytes;
    }
    return PairJoin::Alphanumeric;
}

// Joins numeric and alphanumeric neighbours where the comparison above saves bits. A pair
// joined into one alphanumeric segment also takes in the alphanumeric entries on either side.
void joinNumericAlphanumericPairs(SegmentTable& table, const SegmentCosts& costs) {
    for (int i = 0; i < table.count - 1;) {
        const int m0 = table.modes[i];
        const int m1 = table.modes[i + 1];
        if (!((m0 == MODE_NUMERIC && m1 == MODE_ALPHANUMERIC) || (m0 == MODE_ALPHANUMERIC && m1 == MODE_NUMERIC))) {
            ++i;
            continue;
        }
        switch (chooseNumericAlphanumericJoin(table, i, costs)) {
        case PairJoin::Apart:
            ++i;
            break;
        case PairJoin::FirstIntoLeftBytes:
            table.absorb(i - 1, i);
            break;
        case PairJoin::SecondIntoRightBytes:
            table.modes[i + 1] = MODE_BYTE;
            table.absorb(i + 1, i + 2);
            break;
        case PairJoin::Alphanumeric:
            if (table.hasMode(i + 2, MODE_ALPHANUMERIC))
                table.absorb(i + 1, i + 2);
            table.modes[i] = MODE_ALPHANUMERIC;
            table.absorb(i, i + 1);
            if (table.hasMode(i - 1, MODE_ALPHANUMERIC))
                table.absorb(i - 1, i);
            break;
        }
    }
}

// The cost comparison of the byte join below: whether entries j and j + 1 take fewer bits as one byte segment than
// as they stand. A byte segment right before or after them would join it too, saving its header.
bool cheaperAsOneByteSegment(const SegmentTable& table, int j, const SegmentCosts& costs) {
    const int apartBits = costs.entryBits(table, j) + costs.entryBits(table, j + 1);
    int asBytesBits = costs.bits(MODE_BYTE, table.lengths[j] + table.lengths[j + 1]);
    if (table.hasMode(j - 1, MODE_BYTE))
        asBytesBits -= costs.byteHeaderBits();
    if (table.hasMode(j + 2, MODE_BYTE))
        asBytesBits -= costs.byteHeaderBits();
    return asBytesBits < apartBits;
}

// Joins into byte segments: any pair of entries that is cheaper as one byte segment becomes one, with its byte
// neighbours. The new segment is then compared again with the entry before it.
void joinIntoByteSegments(SegmentTable& table, const SegmentCosts& costs) {
    for (int j = 0; j < table.count - 1;) {
        if (!cheaperAsOneByteSegment(table, j, costs)) {
            ++j;
            continue;
        }
        if (table.hasMode(j - 1, MODE_BYTE)) {
            table.absorb(j - 1, j);
            --j;
        }
        if (table.hasMode(j + 2, MODE_BYTE))
            table.absorb(j + 1, j + 2);
        table.modes[j] = MODE_BYTE;
        table.absorb(j, j + 1);
        if (j >= 1)
            --j;
    }
}

// The stream: each segment goes out as its mode indicator (ISO/IEC 18004, Table 2), character count and
// data, one function per mode. p points at the segment's `length` text bytes.

// Numeric mode (7.4.3): three digits in 10 bits, a last two in 7, a last one in 4.
void appendNumericSegment(CQrEncoder& e, const unsigned char* p, int length, int countBits) {
    const unsigned char* end = p + length;
    e.AppendBits(4, 1u << MODE_NUMERIC);
    e.AppendBits(countBits, static_cast<std::uint16_t>(length));
    for (; end - p >= 3; p += 3)
        e.AppendBits(10, static_cast<std::uint16_t>((p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0')));
    if (end - p == 2)
        e.AppendBits(7, static_cast<std::uint16_t>((p[0] - '0') * 10 + (p[1] - '0')));
    else if (end - p == 1)
        e.AppendBits(4, static_cast<std::uint16_t>(p[0] - '0'));
}

// Alphanumeric mode (7.4.4): two characters in 11 bits as 45 * first + second, a last one in 6.
void appendAlphanumericSegment(CQrEncoder& e, const unsigned char* p, int length, int countBits) {
    const unsigned char* end = p + length;
    e.AppendBits(4, 1u << MODE_ALPHANUMERIC);
    e.AppendBits(countBits, static_cast<std::uint16_t>(length));
    for (; end - p >= 2; p += 2)
        e.AppendBits(11, static_cast<std::uint16_t>(AlphanumericValues[p[0]] * 45 + AlphanumericValues[p[1]]));
    if (end - p == 1)
        e.AppendBits(6, static_cast<std::uint16_t>(AlphanumericValues[p[0]]));
}

// Eight bytes as one word, the first the most significant, and back.
inline std::uint64_t loadBigEndian(const unsigned char* p) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
#else
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v = (v << 8) | p[k];
    return v;
#endif
}
inline void storeBigEndian(std::uint8_t* p, std::uint64_t v) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
#else
    for (int k = 0; k < 8; ++k)
        p[k] = static_cast<std::uint8_t>(v >> (56 - 8 * k));
#endif
}

// Byte mode (7.4.5): each byte in 8 bits.
void appendByteSegment(CQrEncoder& e, const unsigned char* p, int length, int countBits) {
    const unsigned char* end = p + length;
    e.AppendBits(4, 1u << MODE_BYTE);
    e.AppendBits(countBits, static_cast<std::uint16_t>(length));
    if (e.bitCount < 0 || e.bitCount + 8 * length > MAX_DATA_BITS) {
        // Byte by byte up to the overflow, where the stream stops.
        for (; p < end; ++p)
            e.AppendBits(8, *p);
        return;
    }
    // The bytes fit: each stream byte takes the low bits of one text byte and the high bits of the next.
    std::uint8_t* out = e.dataCodewords + (e.bitCount >> 3);
    const int shift = e.bitCount & 7;
    e.bitCount += 8 * length;
    if (shift == 0) {
        std::memcpy(out, p, static_cast<std::size_t>(length));
        return;
    }
    // Eight bytes at a time as one big-endian word, then the rest one by one; carry holds the bits
    // that go to the front of the next stream byte.
    unsigned carry = *out;
    for (; end - p >= 8; p += 8, out += 8) {
        const std::uint64_t word = loadBigEndian(p);
        storeBigEndian(out, (std::uint64_t{carry} << 56) | (word >> shift));
        carry = static_cast<unsigned>(word << (8 - shift)) & 0xFFu;
    }
    for (; p < end; ++p, ++out) {
        *out = static_cast<std::uint8_t>(carry | (*p >> shift));
        carry = (*p << (8 - shift)) & 0xFFu;
    }
    *out = static_cast<std::uint8_t>(carry);
}

// Kanji mode (7.4.6): the count in characters, each Shift-JIS pair in 13 bits. The pair less 0x8140
// (first range) or 0xC140 (second range) gives a high and a low byte, written as 0xC0 * high + low.
void appendKanjiSegment(CQrEncoder& e, const unsigned char* p, int length, int countBits) {
    const unsigned char* end = p + length;
    e.AppendBits(4, 1u << MODE_KANJI);
    e.AppendBits(countBits, static_cast<std::uint16_t>(length / 2));
    for (; p < end; p += 2) {
        const unsigned w = p[0] * 256u + p[1];
        const unsigned t = ((w - 0x8140u) & 0xFFFFu) <= 0x1EBCu ? w - 0x8140u : w - 0xC140u;
        e.AppendBits(13, static_cast<std::uint16_t>((t >> 8) * 0xC0u + (t & 0xFFu)));
    }
}

// The stream of the segment table, from an empty stream area. Stops at the first overflow,
// which leaves bitCount at -1.
void writeStream(CQrEncoder& e, const unsigned char* bytes, int versionClass) {
    e.bitCount = 0;
    std::memset(e.dataCodewords, 0, sizeof e.dataCodewords);
    const int countBitsOf[4] = {CountIndicatorBits[0][versionClass], CountIndicatorBits[1][versionClass],
                                CountIndicatorBits[2][versionClass], CountIndicatorBits[3][versionClass]};
    // ECI header (7.4.2.1): 0111, then the designator as 0bbbbbbb, 10bbbbbb bbbbbbbb or
    // 110bbbbb bbbbbbbb bbbbbbbb.
    if (e.eci > 0) {
        e.AppendBits(4, 0x7);
        if (e.eci < 128) {
            e.AppendBits(8, static_cast<std::uint16_t>(e.eci));
        } else if (e.eci < 16384) {
            e.AppendBits(16, static_cast<std::uint16_t>(0x8000 | e.eci));
        } else {
            e.AppendBits(8, static_cast<std::uint16_t>(0xC0 | (e.eci >> 16)));
            e.AppendBits(16, static_cast<std::uint16_t>(e.eci & 0xFFFF));
        }
    }
    const unsigned char* p = bytes;
    for (int s = 0; s < e.segmentCount && e.bitCount >= 0; ++s) {
        const int mode = e.segmentModes[s];
        const int length = e.segmentLengths[s];
        switch (mode) {
        case MODE_NUMERIC:
            appendNumericSegment(e, p, length, countBitsOf[mode]);
            break;
        case MODE_ALPHANUMERIC:
            appendAlphanumericSegment(e, p, length, countBitsOf[mode]);
            break;
        case MODE_BYTE:
            appendByteSegment(e, p, length, countBitsOf[mode]);
            break;
        default: // MODE_KANJI
            appendKanjiSegment(e, p, length, countBitsOf[mode]);
            break;
        }
        p += length;
    }
}

} // namespace

bool CQrEncoder::AnalyseSegments(const char* text, int length, int versionClass) {
    PlanSegments(text, length, versionClass);
    WriteStream(text, versionClass);
    return bitCount != -1;
}

namespace {

// The second half of PlanSegments: joins the classified segments of the encoder's table for
// versionClass and returns the stream's length in bits, or -1 beyond MAX_DATA_BITS.
int joinSegments(CQrEncoder& e, int versionClass) {
    SegmentTable table{e.segmentCount, e.segmentModes, e.segmentLengths};
    const SegmentCosts costs{versionClass};
    joinNumericAlphanumericPairs(table, costs);
    joinIntoByteSegments(table, costs);
    int bits = CQrEncoder::EciHeaderBitLength(e.eci);
    for (int s = 0; s < e.segmentCount; ++s) {
        bits += CQrEncoder::SegmentBitLength(e.segmentModes[s], e.segmentLengths[s], versionClass);
        if (bits > MAX_DATA_BITS)
            return -1;
    }
    return bits;
}

} // namespace

int CQrEncoder::PlanSegments(const char* text, int length, int versionClass) {
    SegmentTable table{segmentCount, segmentModes, segmentLengths};
    classifyBytes(table, reinterpret_cast<const unsigned char*>(text), length, kanjiMode == KanjiMode::ShiftJis);
    return joinSegments(*this, versionClass);
}

int CQrEncoder::ChooseVersion(int requestedVersion, const char* text, int length) {
    static constexpr int FirstVersionOfClass[3] = {1, 10, 27};
    static constexpr int LastVersionOfClass[3] = {9, 26, 40};
    int versionClass = requestedVersion >= 27 ? 2 : (requestedVersion >= 10 ? 1 : 0);
    // Each class is planned (its segments and their length); only the class that holds the text
    // gets its stream written. The joins only ever merge entries, so a plan that left the entry count
    // of the classification as it was left the classification itself, and the next class starts from it.
    bool classified = false;
    for (; versionClass < 3; ++versionClass) {
        if (!classified) {
            SegmentTable table{segmentCount, segmentModes, segmentLengths};
            classifyBytes(table, reinterpret_cast<const unsigned char*>(text), length,
                          kanjiMode == KanjiMode::ShiftJis);
        }
        const int classifiedCount = segmentCount;
        const int bits = joinSegments(*this, versionClass);
        classified = segmentCount == classifiedCount;
        if (bits < 0)
            continue;
        const int need = (bits + 7) / 8;
        for (int v = FirstVersionOfClass[versionClass]; v <= LastVersionOfClass[versionClass]; ++v) {
            if (VersionTable[v].dataCapacity[level] >= need) {
                WriteStream(text, versionClass);
                return v;
            }
        }
    }
    return 0;
}

void CQrEncoder::WriteStream(const char* text, int versionClass) {
    writeStream(*this, reinterpret_cast<const unsigned char*>(text), versionClass);
}
