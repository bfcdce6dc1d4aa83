#include "VersionTables.h"

#include <array>

namespace {

// Error correction codewords per block and number of blocks, by version (index 0 = version 1) and
// level, from ISO/IEC 18004, Table 9. The rest of a row follows from these and the module count.
constexpr std::int8_t EccPerBlock[4][40] = {
    {7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr std::int8_t BlockCount[4][40] = {
    {1, 1, 1, 1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Alignment pattern centres other than 6 (ISO/IEC 18004, Annex E, Table E.1).
constexpr std::uint8_t AlignmentCentres[41][6] = {
    {},
    {},
    {18},
    {22},
    {26},
    {30},
    {34},
    {22, 38},
    {24, 42},
    {26, 46},
    {28, 50},
    {30, 54},
    {32, 58},
    {34, 62},
    {26, 46, 66},
    {26, 48, 70},
    {26, 50, 74},
    {30, 54, 78},
    {30, 56, 82},
    {30, 58, 86},
    {34, 62, 90},
    {28, 50, 72, 94},
    {26, 50, 74, 98},
    {30, 54, 78, 102},
    {28, 54, 80, 106},
    {32, 58, 84, 110},
    {30, 58, 86, 114},
    {34, 62, 90, 118},
    {26, 50, 74, 98, 122},
    {30, 54, 78, 102, 126},
    {26, 52, 78, 104, 130},
    {30, 56, 82, 108, 134},
    {34, 60, 86, 112, 138},
    {30, 58, 86, 114, 142},
    {34, 62, 90, 118, 146},
    {30, 54, 78, 102, 126, 150},
    {24, 50, 76, 102, 128, 154},
    {28, 54, 80, 106, 132, 158},
    {32, 58, 84, 110, 136, 162},
    {26, 54, 82, 110, 138, 166},
    {30, 58, 86, 114, 142, 170},
};

// Modules that carry codeword bits: the square minus finders with separators and format area,
// timing patterns, alignment patterns and version information (ISO/IEC 18004, Table 1).
constexpr int dataModuleCount(int version) {
    int n = 4 * version + 17;
    int result = n * n - 3 * 64 - 2 * 15 - 1 - 2 * (n - 16);
    if (version >= 2) {
        int k = version / 7 + 2;                   // coordinates per axis, 6 included
        int patterns = k * k - 3;                  // minus the three that would overlap finders
        result -= 25 * patterns - 5 * 2 * (k - 2); // a pattern on a timing line shares 5 modules with it
    }
    if (version >= 7)
        result -= 36;
    return result;
}

constexpr std::array<VersionRow, 41> buildVersionTable() {
    std::array<VersionRow, 41> table{};
    for (int v = 1; v <= 40; ++v) {
        VersionRow& row = table[v];
        row.versionNumber = v;
        row.totalCodewords = dataModuleCount(v) / 8;
        int count = 0;
        while (count < 6 && AlignmentCentres[v][count] != 0) {
            row.alignmentPositions[count] = AlignmentCentres[v][count];
            ++count;
        }
        row.alignmentCount = count;
        for (int level = 0; level < 4; ++level) {
            int blocks = BlockCount[level][v - 1];
            int ecc = EccPerBlock[level][v - 1];
            int longBlocks = row.totalCodewords % blocks;
            int shortCodewords = row.totalCodewords / blocks;
            row.dataCapacity[level] = row.totalCodewords - blocks * ecc;
            row.blocks1[level] = {blocks - longBlocks, shortCodewords, shortCodewords - ecc};
            if (longBlocks != 0)
                row.blocks2[level] = {longBlocks, shortCodewords + 1, shortCodewords + 1 - ecc};
        }
    }
    return table;
}

constexpr std::array<VersionRow, 41> Versions = buildVersionTable();

static_assert(Versions[1].totalCodewords == 26 && Versions[2].totalCodewords == 44);
static_assert(Versions[7].totalCodewords == 196 && Versions[21].totalCodewords == 1156);
static_assert(dataModuleCount(1) == 208 && dataModuleCount(2) == 359 && dataModuleCount(7) == 1568);
static_assert(dataModuleCount(40) == 29648 && Versions[40].totalCodewords == 3706);
static_assert(Versions[40].dataCapacity[0] == 2956 && Versions[40].dataCapacity[3] == 1276);

// The generator polynomials, multiplied out in exponent form.
struct Field {
    std::uint8_t exp[256];
    std::uint8_t log[256];
};

constexpr Field buildField() {
    Field f{};
    int x = 1;
    for (int k = 0; k < 255; ++k) {
        f.exp[k] = static_cast<std::uint8_t>(x);
        f.log[x] = static_cast<std::uint8_t>(k);
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    f.exp[255] = 1;
    return f;
}

constexpr Field GaloisField = buildField();

constexpr int gfMul(int a, int b) {
    if (a == 0 || b == 0)
        return 0;
    return GaloisField.exp[(GaloisField.log[a] + GaloisField.log[b]) % 255];
}

constexpr int GeneratorSizes[GENERATOR_COUNT] = {7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30};

constexpr std::array<GeneratorPolynomial, GENERATOR_COUNT> buildGenerators() {
    std::array<GeneratorPolynomial, GENERATOR_COUNT> result{};
    for (int g = 0; g < GENERATOR_COUNT; ++g) {
        int n = GeneratorSizes[g];
        // coef[0] is the leading coefficient; multiply by (x - a^i) for i = 0 .. n-1.
        int coef[31] = {1};
        for (int i = 0; i < n; ++i) {
            int root = GaloisField.exp[i];
            for (int j = i + 1; j >= 1; --j)
                coef[j] ^= gfMul(coef[j - 1], root);
        }
        result[g].n = n;
        for (int j = 1; j <= n; ++j)
            result[g].logs[j - 1] = GaloisField.log[coef[j]];
    }
    return result;
}

constexpr std::array<GeneratorPolynomial, GENERATOR_COUNT> Generators = buildGenerators();

static_assert(Generators[0].logs[0] == 87 && Generators[0].logs[1] == 229 && Generators[0].logs[6] == 21);
static_assert(Generators[1].logs[0] == 251 && Generators[1].logs[9] == 45);

constexpr bool everyEccSizeHasGenerator() {
    for (const auto& levelRow : EccPerBlock)
        for (int n : levelRow) {
            bool found = false;
            for (int size : GeneratorSizes)
                found = found || size == n;
            if (!found)
                return false;
        }
    return true;
}
static_assert(everyEccSizeHasGenerator());

} // namespace

const std::array<VersionRow, 41> VersionTable = Versions;

const std::int32_t CountIndicatorBits[4][3] = {
    {10, 12, 14}, // numeric
    {9, 11, 13},  // alphanumeric
    {8, 16, 16},  // 8-bit byte
    {8, 10, 12},  // Kanji
};

const std::array<std::uint8_t, 256> GfExp = std::to_array(GaloisField.exp);
const std::array<std::uint8_t, 256> GfLog = std::to_array(GaloisField.log);
const std::array<GeneratorPolynomial, GENERATOR_COUNT> GeneratorLogs = Generators;

const std::uint8_t* generatorLogsFor(int n) {
    for (const GeneratorPolynomial& g : GeneratorLogs)
        if (g.n == n)
            return g.logs;
    return nullptr;
}
