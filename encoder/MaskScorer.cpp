// The mask penalty (ISO/IEC 18004, 7.8.3, Table 11) and the mask choice, on bit lines: every row and
// column of dark modules is a set of 64-bit words, so that each rule tests 64 positions of a line at
// once. The eight candidate masks are scored on lines packed once from the unmasked symbol.
#include "MaskScorer.h"

#include <cstring>

#include "MaskAndFormat.h"

namespace {

// The scorer is a few small templates per rule; they only reach full speed when inlined into the
// loops over lines, in the plain and in the popcnt build alike.
#define TESSARA_INLINE [[gnu::always_inline]] inline

// ----------------------------------------------------------------------------------------------------
// Bit lines.

// One row or column of dark modules as a set of W 64-bit words. Module i of the line is bit
// i + LineOffset, so that the four positions before the line (which count as light) are real bits;
// bits past the line are 0, light as well. W words hold lines of up to 64 * W - 8 modules: the finder-like
// rule looks 10 positions past a pattern that starts at most 7 before the end.
constexpr int LineOffset = 4;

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

template <int W> TESSARA_INLINE void setBit(Line<W>& line, int i) {
    line.w[(i + LineOffset) / 64] |= std::uint64_t{1} << ((i + LineOffset) % 64);
}

// The first W words of a full-width line.
template <int W> TESSARA_INLINE Line<W> firstWords(const Line<3>& a) {
    Line<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i];
    return r;
}

// Where in a line of n modules each rule may start its window.
template <int W> struct LineMasks {
    Line<W> runStarts;    // N1, five modules: positions 0 .. n-5
    Line<W> blockStarts;  // N2, two modules: positions 0 .. n-2
    Line<W> finderStarts; // N3, seven modules: positions 0 .. n-7
};

template <int W> TESSARA_INLINE LineMasks<W> lineMasks(int n) {
    return {rangeMask<W>(0, n - 5), rangeMask<W>(0, n - 2), rangeMask<W>(0, n - 7)};
}

// ----------------------------------------------------------------------------------------------------
// The four rules of ISO/IEC 18004, 7.8.3, Table 11.

// Rule 1, adjacent modules of one colour in a row or column: a run of 5 + i modules scores N1 + i with
// N1 = 3. A run of L >= 5 modules holds L - 4 windows of five equal modules; with 2 more for its first
// window that is the L - 2 points it owes.
template <int W> TESSARA_INLINE int sameColourRunPenalty(const Line<W>& dark, const Line<W>& runStarts) {
    const Line<W> equalNext = ~(dark ^ shifted<1>(dark));
    const Line<W> windows =
        equalNext & shifted<1>(equalNext) & shifted<2>(equalNext) & shifted<3>(equalNext) & runStarts;
    const Line<W> firstWindows = windows & ~shifted<-1>(windows);
    return popcount(windows) + 2 * popcount(firstWindows);
}

// Rule 2, blocks of modules of one colour: an m x n block scores N2 (m - 1)(n - 1) with N2 = 3, which
// is N2 for each 2 x 2 block inside it. upper and lower are neighbouring rows.
template <int W>
TESSARA_INLINE int sameColourBlockPenalty(const Line<W>& upper, const Line<W>& lower, const Line<W>& blockStarts) {
    const Line<W> sameBelow = ~(upper ^ lower);
    const Line<W> sameRight = ~(upper ^ shifted<1>(upper));
    return 3 * popcount(sameBelow & shifted<1>(sameBelow) & sameRight & blockStarts);
}

// Rule 3, the 1:1:3:1:1 finder-like pattern in a row or column: dark, light, dark, dark, dark, light,
// dark scores N3 = 40 when a light module lies right beside it on both sides and four light modules on
// at least one side. Positions outside the symbol are light.
template <int W> TESSARA_INLINE int finderLikePenalty(const Line<W>& dark, const Line<W>& finderStarts) {
    const Line<W> light = ~dark;
    const Line<W> core = dark & shifted<1>(light) & shifted<2>(dark) & shifted<3>(dark) & shifted<4>(dark) &
                         shifted<5>(light) & shifted<6>(dark) & shifted<7>(light) & shifted<-1>(light);
    const Line<W> before = shifted<-2>(light) & shifted<-3>(light) & shifted<-4>(light);
    const Line<W> after = shifted<8>(light) & shifted<9>(light) & shifted<10>(light);
    return 40 * popcount(core & (before | after) & finderStarts);
}

// Rule 4, proportion of dark modules in the symbol: N4 = 10 for each full 5 % step away from 50 %,
// measured on the share of light modules truncated to whole percent.
TESSARA_INLINE int proportionPenalty(int darkCount, int n) {
    const int total = n * n;
    const int percent = 100 * (total - darkCount) / total;
    const int deviation = percent > 50 ? percent - 50 : 50 - percent;
    return 10 * (deviation / 5);
}

// The four rules on a symbol given as its n dark rows and n dark columns. With ByRule false every point
// goes into `runs` and the other parts stay 0: the mask choice needs the total only, and one running
// sum keeps the line loop lean.
template <int W, bool ByRule>
TESSARA_INLINE PenaltyScores scoreLines(const Line<W>* rows, const Line<W>* columns, int n, const LineMasks<W>& masks) {
    PenaltyScores scores{};
    int& runs = scores.runs;
    int& blocks = ByRule ? scores.blocks : scores.runs;
    int& finderLike = ByRule ? scores.finderLike : scores.runs;
    int& proportion = ByRule ? scores.proportion : scores.runs;
    int darkCount = 0;
    for (int i = 0; i < n; ++i) {
        runs += sameColourRunPenalty(rows[i], masks.runStarts);
        finderLike += finderLikePenalty(rows[i], masks.finderStarts);
        runs += sameColourRunPenalty(columns[i], masks.runStarts);
        finderLike += finderLikePenalty(columns[i], masks.finderStarts);
        darkCount += popcount(rows[i]);
    }
    for (int y = 0; y + 1 < n; ++y)
        blocks += sameColourBlockPenalty(rows[y], rows[y + 1], masks.blockStarts);
    proportion += proportionPenalty(darkCount, n);
    return scores;
}

// ----------------------------------------------------------------------------------------------------
// Packing modules into lines.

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
// transposes of the columns. Only the n x n square counts; bits outside it are 0.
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

// ----------------------------------------------------------------------------------------------------
// Scoring a matrix, and choosing the mask.

template <int W> TESSARA_INLINE PenaltyScores penaltyOf(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    Line<W> rows[MAX_MODULES];
    Line<W> columns[MAX_MODULES];
    packModules<W>(modules, n, MODULE_FUNCTION_DARK | MODULE_MASKED_DARK, false, rows, columns);
    return scoreLines<W, true>(rows, columns, n, lineMasks<W>(n));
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

// The symbol before masking, as lines: the dark function modules, the dark placed data bits, and the
// area that a mask may change (every module that is not a function module).
template <int W> struct UnmaskedLines {
    Line<W> functionRows[MAX_MODULES], functionColumns[MAX_MODULES];
    Line<W> dataRows[MAX_MODULES], dataColumns[MAX_MODULES];
    Line<W> areaRows[MAX_MODULES], areaColumns[MAX_MODULES];
};

// The complete symbol of one candidate mask, as ApplyMask and PlaceFormatInfo would leave it.
template <int W>
TESSARA_INLINE void maskedLines(const UnmaskedLines<W>& symbol, int level, int mask, int n, Line<W>* rows,
                                Line<W>* columns) {
    for (int i = 0; i < n; ++i) {
        rows[i] = symbol.functionRows[i] |
                  ((symbol.dataRows[i] ^ firstWords<W>(MaskLines.rows[mask][i % 12])) & symbol.areaRows[i]);
        columns[i] = symbol.functionColumns[i] |
                     ((symbol.dataColumns[i] ^ firstWords<W>(MaskLines.columns[mask][i % 6])) & symbol.areaColumns[i]);
    }
    // The format areas are light function modules until now.
    forEachFormatModule(level, mask, n, [rows, columns](int x, int y, bool dark) {
        if (dark) {
            setBit(rows[y], x);
            setBit(columns[x], y);
        }
    });
}

// chooseMaskPattern on lines of W words.
template <int W> TESSARA_INLINE int chooseMaskOf(const CQrEncoder& e) {
    const int n = e.moduleCount;
    UnmaskedLines<W> symbol;
    packModules<W>(e.modules, n, MODULE_FUNCTION_DARK, false, symbol.functionRows, symbol.functionColumns);
    packModules<W>(e.modules, n, MODULE_DATA_DARK, false, symbol.dataRows, symbol.dataColumns);
    packModules<W>(e.modules, n, MODULE_FUNCTION, true, symbol.areaRows, symbol.areaColumns);

    Line<W> rows[MAX_MODULES];
    Line<W> columns[MAX_MODULES];
    const LineMasks<W> masks = lineMasks<W>(n);
    int best = 0;
    int bestMask = 0;
    for (int mask = 0; mask < 8; ++mask) {
        maskedLines(symbol, e.level, mask, n, rows, columns);
        const int score = scoreLines<W, false>(rows, columns, n, masks).total();
        if (mask == 0 || score < best) {
            best = score;
            bestMask = mask;
        }
    }
    return bestMask;
}

// ----------------------------------------------------------------------------------------------------
// Line width by symbol size, and the build for processors with a popcount instruction.

TESSARA_INLINE PenaltyScores penaltyForSize(const std::uint8_t (*modules)[MAX_MODULES], int n) {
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
[[gnu::target("popcnt")]] PenaltyScores penaltyWithPopcnt(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    return penaltyForSize(modules, n);
}
[[gnu::target("popcnt")]] int chooseMaskWithPopcnt(const CQrEncoder& e) {
    return chooseMaskForSize(e);
}
const bool HavePopcnt = __builtin_cpu_supports("popcnt");
#endif

} // namespace

PenaltyScores penaltyScores(const std::uint8_t (*modules)[MAX_MODULES], int n) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return penaltyWithPopcnt(modules, n);
#endif
    return penaltyForSize(modules, n);
}

int chooseMaskPattern(const CQrEncoder& encoder) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return chooseMaskWithPopcnt(encoder);
#endif
    return chooseMaskForSize(encoder);
}

int CQrEncoder::EvaluatePenalty() const {
    return penaltyScores(modules, moduleCount).total();
}
