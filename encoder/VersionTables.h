// Constant tables of ISO/IEC 18004: symbol versions, character count widths and GF(256).
#pragma once

#include <array>
#include <cstdint>

// One Reed-Solomon block group (ISO/IEC 18004, Table 9).
struct BlockSpec {
    std::int32_t blockCount;         // blocks in the group; 0 where the level has one block size only
    std::int32_t blockCodewords;     // codewords per block, data and error correction
    std::int32_t blockDataCodewords; // data codewords per block
};

// One symbol version. The coordinates of the alignment pattern centres are 6 followed by
// alignmentPositions[0 .. alignmentCount-1] (ISO/IEC 18004, Annex E).
struct VersionRow {
    std::int32_t versionNumber;
    std::int32_t totalCodewords;
    std::int32_t dataCapacity[4]; // data codewords at L, M, Q, H
    std::int32_t alignmentCount;
    std::int32_t alignmentPositions[6];
    BlockSpec blocks1[4]; // first group at L, M, Q, H
    BlockSpec blocks2[4]; // second group (one more data codeword per block), or all zero
};

// Indexed by version 1 to 40; row 0 is all zero.
extern const std::array<VersionRow, 41> VersionTable;

// Width of the character count indicator by mode (MODE_*) and version class
// (0 = versions 1-9, 1 = 10-26, 2 = 27-40); ISO/IEC 18004, Table 3.
extern const std::int32_t CountIndicatorBits[4][3];

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1 with alpha = 2 (ISO/IEC 18004, 7.5.2).
// GfExp[k] = alpha^k for k < 255 and GfExp[255] = 1; GfLog is its inverse, GfLog[0] unused.
extern const std::array<std::uint8_t, 256> GfExp;
extern const std::array<std::uint8_t, 256> GfLog;

// Generator polynomial of n error correction codewords (ISO/IEC 18004, Annex A):
// g(x) = (x - a^0)...(x - a^(n-1)) = x^n + a^e(1) x^(n-1) + ... + a^e(n); logs holds e(1)..e(n).
struct GeneratorPolynomial {
    std::int32_t n;
    std::uint8_t logs[30];
};
inline constexpr int GENERATOR_COUNT = 13; // n = 7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30
extern const std::array<GeneratorPolynomial, GENERATOR_COUNT> GeneratorLogs;

// The exponents e(1)..e(n) for n error correction codewords, or nullptr when no version uses n.
const std::uint8_t* generatorLogsFor(int n);

// Version class of a version: 0 for 1-9, 1 for 10-26, 2 for 27-40.
constexpr int versionClassOf(int version) {
    return version <= 9 ? 0 : (version <= 26 ? 1 : 2);
}
