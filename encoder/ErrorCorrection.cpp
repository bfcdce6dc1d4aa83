// Reed-Solomon error correction and block interleaving (ISO/IEC 18004, 7.5 and 7.6).
#include <array>
#include <cstring>

#include "QrEncoder.h"

namespace {

// alpha^k for k in 0 .. 509, so that the sum of two logs needs no reduction modulo 255.
const std::array<std::uint8_t, 510> ExpTwice = [] {
    std::array<std::uint8_t, 510> table{};
    for (int k = 0; k < 510; ++k)
        table[static_cast<std::size_t>(k)] = GfExp[static_cast<std::size_t>(k % 255)];
    return table;
}();

} // namespace

void CQrEncoder::ComputeEcc(int k, int n, std::uint8_t* work) {
    // Polynomial division as a shift register over the remainder: each data codeword, added to
    // the leading remainder coefficient, is multiplied into the generator and subtracted.
    const std::uint8_t* logs = generatorLogsFor(n);
    std::uint8_t remainder[MAX_BLOCK_CODEWORDS] = {};
    for (int i = 0; i < k; ++i) {
        const std::uint8_t lead = work[i] ^ remainder[0];
        std::memmove(remainder, remainder + 1, static_cast<std::size_t>(n - 1));
        remainder[n - 1] = 0;
        if (lead != 0) {
            const int a = GfLog[lead];
            for (int j = 0; j < n; ++j)
                remainder[j] ^= ExpTwice[static_cast<std::size_t>(logs[j] + a)];
        }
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
