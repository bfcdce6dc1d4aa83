// Small helpers shared by the encoder tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "QrEncoder.h"

namespace testsupport {

// Bits of one segment of n characters, from ISO/IEC 18004, 7.4.
inline int segmentBits(int mode, int chars, int versionClass) {
    const int header = 4 + CountIndicatorBits[mode][versionClass];
    switch (mode) {
    case MODE_NUMERIC:
        return header + 10 * (chars / 3) + (chars % 3 == 0 ? 0 : chars % 3 == 1 ? 4 : 7);
    case MODE_ALPHANUMERIC:
        return header + 11 * (chars / 2) + 6 * (chars % 2);
    case MODE_BYTE:
        return header + 8 * chars;
    default:
        return header + 13 * chars;
    }
}

// The encoder record is about 52 KB: keep it on the heap, as the program does.
inline std::unique_ptr<CQrEncoder> newEncoder() {
    return std::make_unique<CQrEncoder>();
}

// Text from explicit bytes, so that tests can spell out code page bytes.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// The segment table as "A6 B4 N5" (N numeric, A alphanumeric, B byte, K Kanji; length in text bytes).
inline std::string segmentsOf(const CQrEncoder& enc) {
    static constexpr char Letters[4] = {'N', 'A', 'B', 'K'};
    std::string s;
    for (int i = 0; i < enc.segmentCount; ++i) {
        if (i > 0)
            s += ' ';
        const int mode = enc.segmentModes[i];
        s += mode >= 0 && mode < 4 ? Letters[mode] : '?';
        s += std::to_string(enc.segmentLengths[i]);
    }
    return s;
}

// The first `bits` bits of the stream as a string of '0' and '1'.
inline std::string streamBits(const CQrEncoder& enc, int bits) {
    std::string s;
    for (int p = 0; p < bits; ++p)
        s += (enc.dataCodewords[p / 8] >> (7 - p % 8)) & 1 ? '1' : '0';
    return s;
}

// Dark as seen while the matrix is built: a function module by its dark flag, a data module by its
// masked colour.
inline bool isDark(const CQrEncoder& enc, int x, int y) {
    return (enc.modules[x][y] & 0x11) != 0;
}

// A gtest parameter name from a case description: letters and digits, other runs become '_'.
inline std::string caseName(const std::string& description) {
    std::string name;
    for (char c : description) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Repeats the matrix steps of EncodeText for one given mask, on the codewords that the encoder holds:
// function patterns, codeword placement, the mask and its format information. Leaves the flag bytes.
inline void placeWithMask(CQrEncoder& enc, int mask) {
    std::memset(enc.modules, 0, sizeof enc.modules);
    enc.PlaceFunctionPatterns();
    enc.PlaceCodewords();
    enc.ApplyMask(mask);
    enc.PlaceFormatInfo(mask);
}

// Reduces flag bytes to the final 1 = dark, 0 = light form.
inline void reduceToFinal(CQrEncoder& enc) {
    for (int x = 0; x < enc.moduleCount; ++x)
        for (int y = 0; y < enc.moduleCount; ++y)
            enc.modules[x][y] = isDark(enc, x, y) ? 1 : 0;
}

} // namespace testsupport
