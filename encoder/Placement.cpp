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
constexpr bool maskCondition(int mask, int x, int y) {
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

// The conditions repeat every 6 columns and every 12 rows; one column of condition bytes (0 or 1)
// per mask and column residue.
struct MaskColumnTable {
    std::uint8_t pattern[8][6][MAX_MODULES];
};

constexpr MaskColumnTable buildMaskColumns() {
    MaskColumnTable table{};
    for (int mask = 0; mask < 8; ++mask)
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < MAX_MODULES; ++y)
                table.pattern[mask][x][y] = maskCondition(mask, x, y) ? 1 : 0;
    return table;
}
constexpr MaskColumnTable MaskColumns = buildMaskColumns();

// Calls f(x, y, dark) for the 30 format information modules of level and mask and for the dark
// module (ISO/IEC 18004, 7.9.1 and Figure 25).
template <typename F> void forEachFormatModule(int level, int mask, int n, F&& f) {
    const int word = formatInfoWord(level, mask);
    for (int k = 0; k < 15; ++k) {
        const bool dark = (word >> k) & 1;
        // Beside the top-left finder, skipping the timing modules (8, 6) and (6, 8).
        if (k <= 5)
            f(8, k, dark);
        else if (k == 6)
            f(8, 7, dark);
        else if (k == 7)
            f(8, 8, dark);
        else if (k == 8)
            f(7, 8, dark);
        else
            f(14 - k, 8, dark);
        // Split between the top-right and bottom-left finders.
        if (k <= 7)
            f(n - 1 - k, 8, dark);
        else
            f(8, n - 15 + k, dark);
    }
    f(8, n - 8, true);
}

int chooseMaskPattern(const CQrEncoder& e);

} // namespace

void CQrEncoder::BuildMatrix() {
    std::memset(modules, 0, sizeof modules);
    PlaceFunctionPatterns();
    PlaceCodewords();

    maskPattern = chooseMaskPattern(*this);
    ApplyMask(maskPattern);
    PlaceFormatInfo(maskPattern);

    const int n = moduleCount;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            modules[x][y] = (modules[x][y] & DarkBits) ? 1 : 0;
}

void CQrEncoder::PlaceCodewords() {
    // Two-module strips from the right edge, upwards first and turning at each edge, the right
    // module of a row before the left one, the timing column 6 left out (ISO/IEC 18004, 7.7.3).
    const int n = moduleCount;
    const int totalBits = 8 * codewordCount;
    int placed = 0;
    bool upwards = true;
    for (int right = n - 1; right >= 1 && placed < totalBits; right -= 2) {
        if (right == 6)
            right = 5;
        for (int i = 0; i < n; ++i) {
            const int y = upwards ? n - 1 - i : i;
            for (int x = right; x >= right - 1; --x) {
                if (modules[x][y] & MODULE_FUNCTION)
                    continue;
                if (placed == totalBits)
                    return;
                const int bit = (codewords[placed >> 3] >> (7 - (placed & 7))) & 1;
                modules[x][y] = bit ? MODULE_DATA_DARK : 0;
                ++placed;
            }
        }
        upwards = !upwards;
    }
}

void CQrEncoder::ApplyMask(int mask) {
    // Eight module bytes at a time: for data bytes (no MODULE_FUNCTION) bit 0 becomes bit 1 XOR
    // the mask condition; function bytes never have bit 0 set and keep their value.
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    const int n = moduleCount;
    for (int x = 0; x < n; ++x) {
        const std::uint8_t* condition = MaskColumns.pattern[mask][x % 6];
        std::uint8_t* column = modules[x];
        // Rows past n - 1 hold 0 and get no condition bit, so whole chunks may cover them; only
        // where eight bytes would reach past the matrix is the rest done byte by byte.
        int y = 0;
        for (; y < n && y + 8 <= MAX_MODULES; y += 8) {
            std::uint64_t m;
            std::uint64_t c;
            std::memcpy(&m, column + y, 8);
            std::memcpy(&c, condition + y, 8);
            if (n - y < 8)
                c &= (std::uint64_t{1} << (8 * (n - y))) - 1;
            m = (m & ~Ones) | (((m >> 1) ^ c) & ~(m >> 5) & Ones);
            std::memcpy(column + y, &m, 8);
        }
        for (; y < n; ++y) {
            const unsigned m = column[y];
            column[y] = static_cast<std::uint8_t>((m & ~1u) | (((m >> 1) ^ condition[y]) & ~(m >> 5) & 1u));
        }
    }
}

void CQrEncoder::PlaceFormatInfo(int mask) {
    forEachFormatModule(level, mask, moduleCount, [this](int x, int y, bool dark) {
        modules[x][y] = dark ? MODULE_FUNCTION | MODULE_FUNCTION_DARK : MODULE_FUNCTION;
    });
}

namespace {

// One row or column of dark modules as a set of W 64-bit words. Module i of the line is bit
// i + LineOffset, so that the four positions before the line (which count as light) are real bits;
// bits past the line are 0, light as well. W words hold lines of up to 64 * W - 8 modules.
constexpr int LineOffset = 4;

#define TESSARA_INLINE [[gnu::always_inline]] inline

template <int W> struct Line { std::uint64_t w[W]; };

// Bit i of the result is bit i + K of a (K may be negative); bits shifted in are 0.
template <int K, int W> TESSARA_INLINE Line<W> shifted(const Line<W>& a) {
    Line<W> r{};
    constexpr int Words = (K >= 0 ? K : -K) / 64;
    constexpr int Bits = (K >= 0 ? K : -K) % 64;
    for (int i = 0; i < W; ++i) {
        if constexpr (K >= 0) {
            if (i + Words < W) {
                r.w[i] = a.w[i + Words] >> Bits;
                if constexpr (Bits != 0)
                    if (i + Words + 1 < W)
                        r.w[i] |= a.w[i + Words + 1] << (64 - Bits);
            }
        } else {
            if (i - Words >= 0) {
                r.w[i] = a.w[i - Words] << Bits;
                if constexpr (Bits != 0)
                    if (i - Words - 1 >= 0)
                        r.w[i] |= a.w[i - Words - 1] >> (64 - Bits);
            }
        }
    }
    return r;
}

template <int W> TESSARA_INLINE Line<W> operator&(const Line<W>& a, const Line<W>& b) {
    Line<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] & b.w[i];
    return r;
}
template <int W> TESSARA_INLINE Line<W> operator|(const Line<W>& a, const Line<W>& b) {
    Line<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] | b.w[i];
    return r;
}
template <int W> TESSARA_INLINE Line<W> operator^(const Line<W>& a, const Line<W>& b) {
    Line<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] ^ b.w[i];
    return r;
}
template <int W> TESSARA_INLINE Line<W> operator~(const Line<W>& a) {
    Line<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = ~a.w[i];
    return r;
}
template <int W> TESSARA_INLINE int popcount(const Line<W>& a) {
    int count = 0;
    for (int i = 0; i < W; ++i)
        count += __builtin_popcountll(a.w[i]);
    return count;
}

// The bits of the line positions first .. last.
template <int W> TESSARA_INLINE Line<W> rangeMask(int first, int last) {
    Line<W> r{};
    for (int i = first + LineOffset; i <= last + LineOffset; ++i)
        r.w[i / 64] |= std::uint64_t{1} << (i % 64);
    return r;
}

template <int W> struct LineMasks {
    Line<W> runStarts;    // N1 windows: positions 0 .. n-5
    Line<W> blockStarts;  // N2: positions 0 .. n-2
    Line<W> finderStarts; // N3: positions 0 .. n-7
};

// N1 and N3 of one line (ISO/IEC 18004, 7.8.3.1) on bit-parallel windows.
template <int W> TESSARA_INLINE int lineScore(const Line<W>& dark, const LineMasks<W>& masks) {
    // N1: a run of L >= 5 holds L - 4 windows of five equal modules and scores L - 2.
    const Line<W> equalNext = ~(dark ^ shifted<1>(dark));
    const Line<W> windows =
        equalNext & shifted<1>(equalNext) & shifted<2>(equalNext) & shifted<3>(equalNext) & masks.runStarts;
    const Line<W> firstWindows = windows & ~shifted<-1>(windows);
    int score = popcount(windows) + 2 * popcount(firstWindows);

    // N3: dark, light, dark, dark, dark, light, dark with light on both sides and four light modules
    // on at least one side.
    const Line<W> light = ~dark;
    const Line<W> core = dark & shifted<1>(light) & shifted<2>(dark) & shifted<3>(dark) & shifted<4>(dark) &
                         shifted<5>(light) & shifted<6>(dark) & shifted<7>(light) & shifted<-1>(light);
    const Line<W> before = shifted<-2>(light) & shifted<-3>(light) & shifted<-4>(light);
    const Line<W> after = shifted<8>(light) & shifted<9>(light) & shifted<10>(light);
    score += 40 * popcount(core & (before | after) & masks.finderStarts);
    return score;
}

// Bit 8r + c of the result is bit 8c + r of a.
TESSARA_INLINE std::uint64_t transpose8x8(std::uint64_t a) {
    std::uint64_t t = (a ^ (a >> 7)) & 0x00AA00AA00AA00AAULL;
    a ^= t ^ (t << 7);
    t = (a ^ (a >> 14)) & 0x0000CCCC0000CCCCULL;
    a ^= t ^ (t << 14);
    t = (a ^ (a >> 28)) & 0x00000000F0F0F0F0ULL;
    a ^= t ^ (t << 28);
    return a;
}

// Packs one flag of every module into lines: for each column, eight rows to a byte (bit set where
// byte & flag is non-zero, or where it is zero when `invert`), then the rows as 8 x 8 bit
// transposes of the columns. Only the n x n square is read; bits outside it are 0.
template <int W>
TESSARA_INLINE void packModules(const std::uint8_t (*modules)[MAX_MODULES], int n, std::uint8_t flag, bool invert,
                                Line<W>* rows, Line<W>* columns) {
    constexpr int LineBytes = 8 * W;
    const int chunks = (n + 7) / 8;
    const std::uint64_t selector = 0x0101010101010101ULL * flag;
    std::uint8_t columnBytes[MAX_MODULES][LineBytes];
    std::uint8_t rowBytes[MAX_MODULES][LineBytes];
    for (int x = 0; x < n; ++x) {
        for (int k = 0; k < chunks; ++k) {
            // Eight rows at once, copied byte by byte where eight bytes would reach past the matrix.
            std::uint64_t m = 0;
            const int rowsLeft = n - 8 * k;
            if (8 * k + 8 <= MAX_MODULES) {
                std::memcpy(&m, modules[x] + 8 * k, 8);
            } else {
                for (int i = 0; i < rowsLeft; ++i)
                    m |= std::uint64_t{modules[x][8 * k + i]} << (8 * i);
            }
            // Each byte to 0x80 or 0 by its flag bits, then the eight top bits gathered into one byte.
            m &= selector;
            m = ((m | ((m | 0x8080808080808080ULL) - 0x0101010101010101ULL)) & 0x8080808080808080ULL) >> 7;
            std::uint8_t bits = static_cast<std::uint8_t>((m * 0x0102040810204080ULL) >> 56);
            if (invert)
                bits = static_cast<std::uint8_t>(~bits);
            if (rowsLeft < 8)
                bits &= static_cast<std::uint8_t>((1u << rowsLeft) - 1u);
            columnBytes[x][k] = bits;
        }
    }
    for (int xb = 0; xb < chunks; ++xb) {
        for (int k = 0; k < chunks; ++k) {
            std::uint64_t a = 0;
            for (int i = 0; i < 8 && 8 * xb + i < n; ++i)
                a |= std::uint64_t{columnBytes[8 * xb + i][k]} << (8 * i);
            a = transpose8x8(a);
            for (int j = 0; j < 8 && 8 * k + j < n; ++j)
                rowBytes[8 * k + j][xb] = static_cast<std::uint8_t>(a >> (8 * j));
        }
    }
    for (int i = 0; i < n; ++i) {
        Line<W> raw{};
        std::memcpy(raw.w, rowBytes[i], static_cast<std::size_t>(chunks));
        rows[i] = shifted<-LineOffset>(raw);
        raw = Line<W>{};
        std::memcpy(raw.w, columnBytes[i], static_cast<std::size_t>(chunks));
        columns[i] = shifted<-LineOffset>(raw);
    }
}

// The penalty of a symbol given as dark rows and columns.
template <int W> TESSARA_INLINE LineMasks<W> lineMasks(int n) {
    return {rangeMask<W>(0, n - 5), rangeMask<W>(0, n - 2), rangeMask<W>(0, n - 7)};
}

template <int W>
TESSARA_INLINE int scoreLines(const Line<W>* rows, const Line<W>* columns, int n, const LineMasks<W>& masks) {
    int score = 0;
    int darkCount = 0;
    for (int i = 0; i < n; ++i) {
        score += lineScore(rows[i], masks) + lineScore(columns[i], masks);
        darkCount += popcount(rows[i]);
    }

    // N2: 2 x 2 blocks of one colour, overlapping blocks each counted.
    for (int y = 0; y + 1 < n; ++y) {
        const Line<W> sameBelow = ~(rows[y] ^ rows[y + 1]);
        const Line<W> sameRight = ~(rows[y] ^ shifted<1>(rows[y]));
        score += 3 * popcount(sameBelow & shifted<1>(sameBelow) & sameRight & masks.blockStarts);
    }

    // N4: share of light modules, truncated to whole percent, in steps of 5 % from 50 %.
    const int total = n * n;
    const int percent = 100 * (total - darkCount) / total;
    const int deviation = percent > 50 ? percent - 50 : 50 - percent;
    score += 10 * (deviation / 5);
    return score;
}

template <int W> TESSARA_INLINE int penaltyOf(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    Line<W> rows[MAX_MODULES];
    Line<W> columns[MAX_MODULES];
    packModules<W>(modules, n, MODULE_FUNCTION_DARK | MODULE_MASKED_DARK, false, rows, columns);
    return scoreLines<W>(rows, columns, n, lineMasks<W>(n));
}

// Mask conditions as lines: rows by y mod 12 (bit x + LineOffset), columns by x mod 6
// (bit y + LineOffset), over the full 177 modules; the data area cuts them to the symbol.
struct MaskLineTable {
    Line<3> rows[8][12];
    Line<3> columns[8][6];
};

constexpr MaskLineTable buildMaskLines() {
    MaskLineTable table{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < MAX_MODULES; ++x)
                if (maskCondition(mask, x, y))
                    table.rows[mask][y].w[(x + LineOffset) / 64] |= std::uint64_t{1} << ((x + LineOffset) % 64);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < MAX_MODULES; ++y)
                if (maskCondition(mask, x, y))
                    table.columns[mask][x].w[(y + LineOffset) / 64] |= std::uint64_t{1} << ((y + LineOffset) % 64);
    }
    return table;
}
constexpr MaskLineTable MaskLines = buildMaskLines();

template <int W> TESSARA_INLINE Line<W> firstWords(const Line<3>& a) {
    Line<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i];
    return r;
}

template <int W> TESSARA_INLINE void setBit(Line<W>& line, int i) {
    line.w[(i + LineOffset) / 64] |= std::uint64_t{1} << ((i + LineOffset) % 64);
}

// The mask that BuildMatrix chooses: each candidate scored on the complete symbol (function
// patterns, its own format information, the dark module), the lowest score winning and the lower
// mask number on equal scores. Works on packed lines made once from the placed codewords, which
// gives the scores that ApplyMask, PlaceFormatInfo and EvaluatePenalty give on the matrix.
template <int W> TESSARA_INLINE int chooseMaskOf(const CQrEncoder& e) {
    const int n = e.moduleCount;
    Line<W> functionRows[MAX_MODULES], functionColumns[MAX_MODULES];
    Line<W> dataRows[MAX_MODULES], dataColumns[MAX_MODULES];
    Line<W> areaRows[MAX_MODULES], areaColumns[MAX_MODULES];
    packModules<W>(e.modules, n, MODULE_FUNCTION_DARK, false, functionRows, functionColumns);
    packModules<W>(e.modules, n, MODULE_DATA_DARK, false, dataRows, dataColumns);
    packModules<W>(e.modules, n, MODULE_FUNCTION, true, areaRows, areaColumns);

    Line<W> rows[MAX_MODULES];
    Line<W> columns[MAX_MODULES];
    const LineMasks<W> masks = lineMasks<W>(n);
    int best = 0;
    int bestMask = 0;
    for (int mask = 0; mask < 8; ++mask) {
        for (int i = 0; i < n; ++i) {
            rows[i] = functionRows[i] | ((dataRows[i] ^ firstWords<W>(MaskLines.rows[mask][i % 12])) & areaRows[i]);
            columns[i] = functionColumns[i] |
                         ((dataColumns[i] ^ firstWords<W>(MaskLines.columns[mask][i % 6])) & areaColumns[i]);
        }
        forEachFormatModule(e.level, mask, n, [&](int x, int y, bool dark) {
            if (dark) {
                setBit(rows[y], x);
                setBit(columns[x], y);
            }
        });
        const int score = scoreLines<W>(rows, columns, n, masks);
        if (mask == 0 || score < best) {
            best = score;
            bestMask = mask;
        }
    }
    return bestMask;
}

TESSARA_INLINE int penaltyForSize(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    if (n <= 56)
        return penaltyOf<1>(modules, n);
    if (n <= 120)
        return penaltyOf<2>(modules, n);
    return penaltyOf<3>(modules, n);
}

TESSARA_INLINE int chooseMaskForSize(const CQrEncoder& e) {
    if (e.moduleCount <= 56)
        return chooseMaskOf<1>(e);
    if (e.moduleCount <= 120)
        return chooseMaskOf<2>(e);
    return chooseMaskOf<3>(e);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same code compiled for processors with the popcnt instruction, chosen at run time.
[[gnu::target("popcnt")]] int penaltyWithPopcnt(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    return penaltyForSize(modules, n);
}
[[gnu::target("popcnt")]] int chooseMaskWithPopcnt(const CQrEncoder& e) {
    return chooseMaskForSize(e);
}
const bool HavePopcnt = __builtin_cpu_supports("popcnt");
#endif

int chooseMaskPattern(const CQrEncoder& e) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return chooseMaskWithPopcnt(e);
#endif
    return chooseMaskForSize(e);
}

} // namespace

// The finder-like rule asks for a light module right beside the pattern on both sides, and four
// light modules on at least one side; positions outside the symbol count as light.
int CQrEncoder::EvaluatePenalty() const {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return penaltyWithPopcnt(modules, moduleCount);
#endif
    return penaltyForSize(modules, moduleCount);
}
