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

} // namespace

bool CQrEncoder::AnalyseSegments(const char* text, int length, int versionClass) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    SegmentTable table{segmentCount, segmentModes, segmentLengths};
    auto cost = [versionClass](int mode, int n) { return SegmentBitLength(mode, n, versionClass); };

    // Step 1: classification, one entry per change of mode.
    segmentCount = 0;
    const bool kanji = kanjiMode == KanjiMode::ShiftJis;
    for (int i = 0; i < length;) {
        int mode;
        int width = 1;
        if (kanji && i < length - 1 && isKanjiPair(bytes[i], bytes[i + 1])) {
            mode = MODE_KANJI;
            width = 2;
        } else {
            mode = ByteModes[bytes[i]];
        }
        if (segmentCount > 0 && segmentModes[segmentCount - 1] == mode) {
            segmentLengths[segmentCount - 1] += width;
        } else {
            segmentModes[segmentCount] = static_cast<std::uint8_t>(mode);
            segmentLengths[segmentCount] = width;
            ++segmentCount;
        }
        i += width;
    }

    // Step 2: numeric and alphanumeric neighbours.
    for (int i = 0; i < segmentCount - 1;) {
        const int m0 = segmentModes[i];
        const int m1 = segmentModes[i + 1];
        if (!((m0 == MODE_NUMERIC && m1 == MODE_ALPHANUMERIC) || (m0 == MODE_ALPHANUMERIC && m1 == MODE_NUMERIC))) {
            ++i;
            continue;
        }
        const int d = cost(m0, segmentLengths[i]);
        const int e = cost(m1, segmentLengths[i + 1]);
        const int f = cost(MODE_ALPHANUMERIC, segmentLengths[i] + segmentLengths[i + 1]);
        if (f >= d + e) {
            ++i;
            continue;
        }
        bool left = false;
        if (i >= 1 && segmentModes[i - 1] == MODE_BYTE) {
            const int l = cost(MODE_BYTE, segmentLengths[i - 1] + segmentLengths[i]) + e;
            left = l <= cost(MODE_BYTE, segmentLengths[i - 1]) + f;
        }
        bool right = false;
        if (i < segmentCount - 2 && segmentModes[i + 2] == MODE_BYTE) {
            const int r = cost(MODE_BYTE, segmentLengths[i + 1] + segmentLengths[i + 2]) + d;
            right = r <= cost(MODE_BYTE, segmentLengths[i + 2]) + f;
        }
        if (left) {
            table.absorb(i - 1, i);
        } else if (right) {
            segmentModes[i + 1] = MODE_BYTE;
            table.absorb(i + 1, i + 2);
        } else {
            if (i < segmentCount - 2 && segmentModes[i + 2] == MODE_ALPHANUMERIC)
                table.absorb(i + 1, i + 2);
            segmentModes[i] = MODE_ALPHANUMERIC;
            table.absorb(i, i + 1);
            if (i >= 1 && segmentModes[i - 1] == MODE_ALPHANUMERIC)
                table.absorb(i - 1, i);
        }
    }

    // Step 3: any pair that costs less as one byte segment, counting the byte neighbours it absorbs.
    const int byteHeader = 4 + CountIndicatorBits[MODE_BYTE][versionClass];
    for (int j = 0; j < segmentCount - 1;) {
        const int b = cost(segmentModes[j + 1], segmentLengths[j + 1]);
        const int c = cost(segmentModes[j], segmentLengths[j]);
        int d = cost(MODE_BYTE, segmentLengths[j] + segmentLengths[j + 1]);
        if (j >= 1 && segmentModes[j - 1] == MODE_BYTE)
            d -= byteHeader;
        if (j < segmentCount - 2 && segmentModes[j + 2] == MODE_BYTE)
            d -= byteHeader;
        if (b + c <= d) {
            ++j;
            continue;
        }
        if (j >= 1 && segmentModes[j - 1] == MODE_BYTE) {
            table.absorb(j - 1, j);
            --j;
        }
        if (j < segmentCount - 2 && segmentModes[j + 2] == MODE_BYTE)
            table.absorb(j + 1, j + 2);
        segmentModes[j] = MODE_BYTE;
        table.absorb(j, j + 1);
        if (j >= 1)
            --j;
    }

    // Step 4: the stream.
    bitCount = 0;
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    const int countBitsOf[4] = {CountIndicatorBits[0][versionClass], CountIndicatorBits[1][versionClass],
                                CountIndicatorBits[2][versionClass], CountIndicatorBits[3][versionClass]};
    const unsigned char* p = bytes;
    for (int s = 0; s < segmentCount && bitCount >= 0; ++s) {
        const int mode = segmentModes[s];
        const int n = segmentLengths[s];
        const unsigned char* end = p + n;
        AppendBits(4, static_cast<std::uint16_t>(1u << mode));
        switch (mode) {
        case MODE_NUMERIC:
            AppendBits(countBitsOf[mode], static_cast<std::uint16_t>(n));
            for (; end - p >= 3; p += 3)
                AppendBits(10, static_cast<std::uint16_t>((p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0')));
            if (end - p == 2)
                AppendBits(7, static_cast<std::uint16_t>((p[0] - '0') * 10 + (p[1] - '0')));
            else if (end - p == 1)
                AppendBits(4, static_cast<std::uint16_t>(p[0] - '0'));
            break;
        case MODE_ALPHANUMERIC:
            AppendBits(countBitsOf[mode], static_cast<std::uint16_t>(n));
            for (; end - p >= 2; p += 2)
                AppendBits(11, static_cast<std::uint16_t>(AlphanumericValues[p[0]] * 45 + AlphanumericValues[p[1]]));
            if (end - p == 1)
                AppendBits(6, static_cast<std::uint16_t>(AlphanumericValues[p[0]]));
            break;
        case MODE_BYTE:
            AppendBits(countBitsOf[mode], static_cast<std::uint16_t>(n));
            for (; p < end; ++p)
                AppendBits(8, *p);
            break;
        default: // MODE_KANJI
            AppendBits(countBitsOf[mode], static_cast<std::uint16_t>(n / 2));
            for (; p < end; p += 2) {
                const unsigned w = p[0] * 256u + p[1];
                const unsigned t = ((w - 0x8140u) & 0xFFFFu) <= 0x1EBCu ? w - 0x8140u : w - 0xC140u;
                AppendBits(13, static_cast<std::uint16_t>((t >> 8) * 0xC0u + (t & 0xFFu)));
            }
            break;
        }
        p = end;
    }
    return bitCount != -1;
}
