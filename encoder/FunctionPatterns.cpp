// Function patterns of the symbol (ISO/IEC 18004, 6.3): finders, separators, timing,
// alignment, and the reserved format and version areas.
#include "QrEncoder.h"

namespace {

constexpr std::uint8_t Light = MODULE_FUNCTION;
constexpr std::uint8_t Dark = MODULE_FUNCTION | MODULE_FUNCTION_DARK;

// One row per byte, leftmost module in the highest used bit.
constexpr std::uint8_t FinderRows[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
constexpr std::uint8_t AlignmentRows[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};

// Version information: 6 version bits and the BCH (18,6) remainder with generator 0x1F25 (Annex D).
constexpr int versionInfoWord(int version) {
    int value = version << 12;
    for (int b = 17; b >= 12; --b)
        if (value & (1 << b))
            value ^= 0x1F25 << (b - 12);
    return (version << 12) | value;
}
static_assert(versionInfoWord(7) == 0x07C94 && versionInfoWord(8) == 0x085BC && versionInfoWord(40) == 0x28C69);

} // namespace

void CQrEncoder::PlaceFunctionPatterns() {
    const int n = moduleCount;
    PlaceFinderPattern(0, 0);
    PlaceFinderPattern(n - 7, 0);
    PlaceFinderPattern(0, n - 7);

    for (int i = 0; i <= 7; ++i) {
        modules[7][i] = Light;
        modules[i][7] = Light;
        modules[n - 8 + i][7] = Light;
        modules[n - 8][i] = Light;
        modules[7][n - 8 + i] = Light;
        modules[i][n - 8] = Light;
    }
    // Format areas, the dark module's place among them.
    for (int i = 0; i <= 8; ++i) {
        modules[8][i] = Light;
        modules[i][8] = Light;
    }
    for (int i = 0; i <= 7; ++i) {
        modules[8][n - 8 + i] = Light;
        modules[n - 8 + i][8] = Light;
    }

    PlaceVersionInfo();

    // Alignment patterns go in while row 6 and column 6 are still empty, so that the centre test
    // only skips the candidates that fall on finders.
    const VersionRow& row = VersionTable[version];
    for (int a = 0; a < row.alignmentCount; ++a) {
        const int p = row.alignmentPositions[a];
        PlaceAlignmentPattern(p, 6);
        PlaceAlignmentPattern(6, p);
        for (int b = 0; b < row.alignmentCount; ++b)
            PlaceAlignmentPattern(p, row.alignmentPositions[b]);
    }

    for (int j = 8; j <= n - 9; ++j) {
        const std::uint8_t value = (j % 2 == 0) ? Dark : Light;
        modules[j][6] = value;
        modules[6][j] = value;
    }
}

void CQrEncoder::PlaceFinderPattern(int x0, int y0) {
    for (int a = 0; a < 7; ++a)
        for (int b = 0; b < 7; ++b)
            modules[x0 + b][y0 + a] = (FinderRows[a] >> (6 - b)) & 1 ? Dark : Light;
}

void CQrEncoder::PlaceAlignmentPattern(int cx, int cy) {
    if (modules[cx][cy] & MODULE_FUNCTION)
        return;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            modules[cx - 2 + b][cy - 2 + a] = (AlignmentRows[a] >> (4 - b)) & 1 ? Dark : Light;
}

void CQrEncoder::PlaceVersionInfo() {
    if (version < 7)
        return;
    const int n = moduleCount;
    const int word = versionInfoWord(version);
    for (int k = 0; k < 18; ++k) {
        const std::uint8_t value = (word >> k) & 1 ? Dark : Light;
        modules[k / 3][n - 11 + k % 3] = value;
        modules[n - 11 + k % 3][k / 3] = value;
    }
}
