// Codeword placement, data masking, format information and the mask choice
// (ISO/IEC 18004, 7.7, 7.8 and 7.9).
#include <cstring>

#include "QrEncoder.h"

namespace {

constexpr std::uint8_t DarkBits = MODULE_FUNCTION_DARK | MODULE_MASKED_DARK;

// Format information: 2 level bits and 3 mask bits, BCH (15,5) remainder with generator 0x537,
// XORed with 0x5412 (ISO/IEC 18004, 7.9.1).
constexpr int formatInfoWord(int level, int mask) {
    constexpr int LevelBits[4] = {1, 0, 3, 2}; // L, M, Q, H
    const int data = LevelBits[level] * 8 + mask;
    int value = data << 10;
    for (int b = 14; b >= 10; --b)
        if (value & (1 << b))
            value ^= 0x537 << (b - 10);
    return ((data << 10) | value) ^ 0x5412;
}
static_assert(formatInfoWord(0, 0) == 0x77C4 && formatInfoWord(1, 0) == 0x5412);
static_assert(formatInfoWord(2, 7) == 0x2BED && formatInfoWord(3, 7) == 0x083B);

// Data mask conditions (ISO/IEC 18004, Table 10), x the column and y the row.
inline bool maskCondition(int mask, int x, int y) {
    switch (mask) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (x / 3 + y / 2) % 2 == 0;
    case 5:
        return (x * y) % 2 + (x * y) % 3 == 0;
    case 6:
        return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + (x * y) % 3) % 2 == 0;
    }
}

} // namespace

void CQrEncoder::BuildMatrix() {
    std::memset(modules, 0, sizeof modules);
    PlaceFunctionPatterns();
    PlaceCodewords();

    maskPattern = 0;
    ApplyMask(0);
    PlaceFormatInfo(0);
    int best = EvaluatePenalty();
    for (int m = 1; m < 8; ++m) {
        ApplyMask(m);
        PlaceFormatInfo(m);
        const int score = EvaluatePenalty();
        if (score < best) {
            best = score;
            maskPattern = m;
        }
    }
    ApplyMask(maskPattern);
    PlaceFormatInfo(maskPattern);

    const int n = moduleCount;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            modules[x][y] = (modules[x][y] & DarkBits) ? 1 : 0;
}

void CQrEncoder::PlaceCodewords() {
    const int n = moduleCount;
    int x = n;
    int y = n - 1;
    int dx = 1;
    int dy = 1;
    for (int c = 0; c < codewordCount; ++c) {
        for (int bit = 7; bit >= 0; --bit) {
            do {
                x += dx;
                dx = -dx;
                if (dx < 0) {
                    y += dy;
                    if (y == -1 || y == n) {
                        y = (y == -1) ? 0 : n - 1;
                        dy = -dy;
                        x -= 2;
                        if (x == 6)
                            x = 5;
                    }
                }
            } while (modules[x][y] & MODULE_FUNCTION);
            modules[x][y] = ((codewords[c] >> bit) & 1) ? MODULE_DATA_DARK : 0;
        }
    }
}

void CQrEncoder::ApplyMask(int mask) {
    const int n = moduleCount;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            std::uint8_t& m = modules[x][y];
            if (m & MODULE_FUNCTION)
                continue;
            const int dark = ((m & MODULE_DATA_DARK) ? 1 : 0) ^ (maskCondition(mask, x, y) ? 1 : 0);
            m = static_cast<std::uint8_t>((m & ~MODULE_MASKED_DARK) | dark);
        }
    }
}

void CQrEncoder::PlaceFormatInfo(int mask) {
    const int n = moduleCount;
    const int word = formatInfoWord(level, mask);
    constexpr std::uint8_t Light = MODULE_FUNCTION;
    constexpr std::uint8_t Dark = MODULE_FUNCTION | MODULE_FUNCTION_DARK;
    for (int k = 0; k < 15; ++k) {
        const std::uint8_t value = (word >> k) & 1 ? Dark : Light;
        // Beside the top-left finder, skipping the timing modules (8, 6) and (6, 8).
        if (k <= 5)
            modules[8][k] = value;
        else if (k == 6)
            modules[8][7] = value;
        else if (k == 7)
            modules[8][8] = value;
        else if (k == 8)
            modules[7][8] = value;
        else
            modules[14 - k][8] = value;
        // Split between the top-right and bottom-left finders.
        if (k <= 7)
            modules[n - 1 - k][8] = value;
        else
            modules[8][n - 15 + k] = value;
    }
    modules[8][n - 8] = Dark;
}

int CQrEncoder::EvaluatePenalty() const {
    const int n = moduleCount;
    // dark[x][y] and its transpose, so that rows and columns are both scanned contiguously.
    std::uint8_t columns[MAX_MODULES][MAX_MODULES];
    std::uint8_t rows[MAX_MODULES][MAX_MODULES];
    int darkCount = 0;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            const std::uint8_t d = (modules[x][y] & DarkBits) ? 1 : 0;
            columns[x][y] = d;
            rows[y][x] = d;
            darkCount += d;
        }
    }

    int score = 0;
    auto scoreLine = [n, &score](const std::uint8_t* line) {
        // N1: runs of five or more.
        int run = 1;
        for (int i = 1; i <= n; ++i) {
            if (i < n && line[i] == line[i - 1]) {
                ++run;
                continue;
            }
            if (run >= 5)
                score += run - 2;
            run = 1;
        }
        // N3: 1:1:3:1:1 with light on both sides, four light modules on at least one side.
        auto light = [n, line](int i) { return i < 0 || i >= n || line[i] == 0; };
        for (int j = 0; j + 7 <= n; ++j) {
            if (!(line[j] && !line[j + 1] && line[j + 2] && line[j + 3] && line[j + 4] && !line[j + 5] &&
                  line[j + 6]))
                continue;
            if (!light(j - 1) || !light(j + 7))
                continue;
            if ((light(j - 2) && light(j - 3) && light(j - 4)) || (light(j + 8) && light(j + 9) && light(j + 10)))
                score += 40;
        }
    };
    for (int i = 0; i < n; ++i) {
        scoreLine(columns[i]);
        scoreLine(rows[i]);
    }

    // N2: 2 x 2 blocks of one colour.
    for (int x = 0; x + 1 < n; ++x) {
        for (int y = 0; y + 1 < n; ++y) {
            const std::uint8_t c = columns[x][y];
            if (columns[x + 1][y] == c && columns[x][y + 1] == c && columns[x + 1][y + 1] == c)
                score += 3;
        }
    }

    // N4: share of light modules, truncated to whole percent.
    const int light = n * n - darkCount;
    const int percent = 100 * light / (n * n);
    const int deviation = percent > 50 ? percent - 50 : 50 - percent;
    score += 10 * (deviation / 5);
    return score;
}
