// Reed-Solomon error correction and block interleaving (ISO/IEC 18004, 7.5 and 7.6).
#include <array>
#include <cstring>
#include <mutex>

#include "QrEncoder.h"

namespace {

// For each generator polynomial, the product of every possible lead coefficient with each of its
// coefficients: one division step then is a shift and an XOR of two fixed-size rows.
constexpr int ProductWidth = 32; // at least the largest n (30)

struct GeneratorProducts {
    std::uint8_t row[256][ProductWidth];
};

// Filled from GeneratorLogs the first time a block of that length is worked, so that a program
// that encodes one small symbol, or none, does not build all of them when it starts; lead 0 gives a
// row of zeros.
const GeneratorProducts& productsFor(int n) {
    static std::array<GeneratorProducts, GENERATOR_COUNT> tables;
    static std::array<std::once_flag, GENERATOR_COUNT> built;
    std::size_t g = 0;
    while (g + 1 < GENERATOR_COUNT && GeneratorLogs[g].n != n)
        ++g;
    std::call_once(built[g], [g] {
        const GeneratorPolynomial& generator = GeneratorLogs[g];
        for (int lead = 1; lead < 256; ++lead)
            for (int j = 0; j < generator.n; ++j)
                tables[g].row[lead][j] = GfExp[(GfLog[static_cast<std::size_t>(lead)] + generator.logs[j]) % 255];
    });
    return tables[g];
}

} // namespace

void CQrEncoder::ComputeEcc(int k, int n, std::uint8_t* work) {
    // Polynomial division as a shift register over the remainder: each data codeword, added to
    // the leading remainder coefficient, is multiplied into the generator and subtracted. The
    // remainder is kept ProductWidth wide, zero past n, so each step is one fixed-size shift-XOR.
    const GeneratorProducts& products = productsFor(n);
    std::uint8_t remainder[ProductWidth + 1] = {};
    for (int i = 0; i < k; ++i) {
        const std::uint8_t* row = products.row[work[i] ^ remainder[0]];
        std::uint8_t next[ProductWidth];
        for (int j = 0; j < ProductWidth; ++j)
            next[j] = remainder[j + 1] ^ row[j];
        std::memcpy(remainder, next, ProductWidth);
    }
    std::memcpy(work, remainder, static_cast<std::size_t>(n));
    std::memset(work + n, 0, static_cast<std::size_t>(k));
}

void CQrEncoder::InterleaveCodewords() {
    const VersionRow& row = VersionTable[version];
    const BlockSpec& group1 = row.blocks1[level];
    const BlockSpec& group2 = row.blocks2[level];
    const int shortBlocks = group1.blockCount;
    const int blocks = shortBlocks + group2.blockCount;
    const int k = group1.blockDataCodewords;
    const int e = group1.blockCodewords - k;
    const int dataTotal = row.dataCapacity[level];

    const std::uint8_t* data = dataCodewords;
    for (int b = 0; b < blocks; ++b) {
        const int blockData = b < shortBlocks ? k : k + 1;
        for (int t = 0; t < k; ++t)
            codewords[t * blocks + b] = data[t];
        if (blockData > k)
            codewords[k * blocks + (b - shortBlocks)] = data[k];

        std::memset(eccWork, 0, sizeof eccWork);
        std::memcpy(eccWork, data, static_cast<std::size_t>(blockData));
        ComputeEcc(blockData, e, eccWork);
        for (int t = 0; t < e; ++t)
            codewords[dataTotal + t * blocks + b] = eccWork[t];
        data += blockData;
    }
}
