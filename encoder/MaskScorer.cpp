// The mask penalty (ISO/IEC 18004, 7.8.3, Table 11) and the mask choice, on sliced lines: each word
// holds one position of 63 neighbouring lines, so that a rule that walks along a line tests 63 lines
// at once, and the next position of a line is the next word. The rows are scored on the symbol sliced
// by columns, the columns on the symbol sliced by rows. The eight candidate masks are laid over the
// data bits sliced once.
#include "MaskScorer.h"

#include <algorithm>
#include <bit>

#include "MaskAndFormat.h"

namespace {

// The scorer is a few small functions per rule; they only reach full speed when inlined into the
// loops over lines, in the plain and in the popcnt build alike.
#define TESSARA_INLINE [[gnu::always_inline]] inline

TESSARA_INLINE int popcount(std::uint64_t v) {
#if defined(__GNUC__)
    return __builtin_popcountll(v);
#else
    return std::popcount(v);
#endif
}

// Rule 4, proportion of dark modules in the symbol: N4 = 10 for each full 5 % step away from 50 %,
// measured on the share of light modules truncated to whole percent.
TESSARA_INLINE int proportionPenalty(int darkCount, int n) {
    const int total = n * n;
    const int percent = 100 * (total - darkCount) / total;
    const int deviation = percent > 50 ? percent - 50 : 50 - percent;
    return 10 * (deviation / 5);
}

// Rules 1 to 3 along the lines that run across the words of `sliced` (d[i] is position i of 63 lines),
// adding up runs (N1 points), blocks (2 x 2 blocks, counted when WithBlocks) and finder-like patterns
// (counted, not yet weighted); with WithBlocks also the dark modules.
//  N1: a run of 5 + i modules of one colour scores 3 + i. A run of L >= 5 modules holds L - 4 windows of
//      five equal modules; with 2 more for its first window that is the L - 2 points it owes.
//  N2: a 2 x 2 block of one colour: equal to the next position in both lines and the lines equal.
//  N3: dark, light, dark, dark, dark, light, dark with a light module right beside it on both sides and
//      four light modules on at least one side; positions outside the symbol are light (the padding).
template <bool WithBlocks>
TESSARA_INLINE void scoreAcross(const SlicedLines& sliced, int n, PenaltyScores& scores, int& darkCount) {
    const int words = sliceWordsFor(n);
    for (int b = 0; b < words; ++b) {
        const std::uint64_t* d = sliced.word[b] + SLICE_BEFORE;
        const int first = SLICE_STRIDE * b;
        // The lines this word counts (the last bit belongs to the next word), and the ones that start a
        // 2 x 2 block.
        const std::uint64_t counted = (std::uint64_t{1} << std::min(SLICE_STRIDE, n - first)) - 1;
        const std::uint64_t blockStarts = (std::uint64_t{1} << std::min(SLICE_STRIDE, n - 1 - first)) - 1;
        int runs = 0;
        int blocks = 0;
        int finders = 0;
        int dark = 0;
        std::uint64_t equal0 = ~(d[0] ^ d[1]);
        std::uint64_t equal1 = ~(d[1] ^ d[2]);
        std::uint64_t equal2 = ~(d[2] ^ d[3]);
        std::uint64_t previousWindows = 0;
        int i = 0;
#pragma GCC unroll 4
        for (; i <= n - 5; ++i) {
            const std::uint64_t equal3 = ~(d[i + 3] ^ d[i + 4]);
            const std::uint64_t windows = equal0 & equal1 & equal2 & equal3 & counted;
            runs += popcount(windows) + 2 * popcount(windows & ~previousWindows);
            previousWindows = windows;
            if constexpr (WithBlocks) {
                blocks += popcount(equal0 & (equal0 >> 1) & ~(d[i] ^ (d[i] >> 1)) & blockStarts);
                dark += popcount(d[i] & counted);
            }
            const std::uint64_t core = d[i] & d[i + 2] & d[i + 3] & d[i + 4] & d[i + 6] &
                                       ~(d[i - 1] | d[i + 1] | d[i + 5] | d[i + 7]) & counted;
            if (core != 0) [[unlikely]] {
                const std::uint64_t lightBefore = ~(d[i - 2] | d[i - 3] | d[i - 4]);
                const std::uint64_t lightAfter = ~(d[i + 8] | d[i + 9] | d[i + 10]);
                finders += popcount(core & (lightBefore | lightAfter));
            }
            equal0 = equal1;
            equal1 = equal2;
            equal2 = equal3;
        }
        // The last positions start no run window and no finder-like pattern (it would reach past the
        // edge with a dark module).
        if constexpr (WithBlocks) {
            for (; i < n; ++i) {
                if (i + 1 < n) {
                    const std::uint64_t equal = ~(d[i] ^ d[i + 1]);
                    blocks += popcount(equal & (equal >> 1) & ~(d[i] ^ (d[i] >> 1)) & blockStarts);
                }
                dark += popcount(d[i] & counted);
            }
        }
        scores.runs += runs;
        scores.blocks += 3 * blocks;
        scores.finderLike += 40 * finders;
        darkCount += dark;
    }
}

TESSARA_INLINE PenaltyScores symbolPenalty(const SlicedLines& byColumn, const SlicedLines& byRow, int n) {
    PenaltyScores scores{};
    int darkCount = 0;
    scoreAcross<true>(byColumn, n, scores, darkCount);
    scoreAcross<false>(byRow, n, scores, darkCount);
    scores.proportion = proportionPenalty(darkCount, n);
    return scores;
}

// Mask conditions as slice words: byColumn[mask][b][x % 12] holds rows 63 b .. 63 b + 63 of column x,
// byRow[mask][b][y % 12] columns 63 b .. 63 b + 63 of row y. The conditions repeat every 6 columns and
// every 12 rows.
struct SliceMaskTable {
    std::uint64_t byColumn[8][LINE_WORDS][12];
    std::uint64_t byRow[8][LINE_WORDS][12];
};

constexpr SliceMaskTable buildSliceMasks() {
    SliceMaskTable table{};
    for (int mask = 0; mask < 8; ++mask)
        for (int b = 0; b < LINE_WORDS; ++b)
            for (int i = 0; i < 12; ++i)
                for (int k = 0; k < 64; ++k) {
                    if (maskCondition(mask, i, SLICE_STRIDE * b + k))
                        table.byColumn[mask][b][i] |= std::uint64_t{1} << k;
                    if (maskCondition(mask, SLICE_STRIDE * b + k, i))
                        table.byRow[mask][b][i] |= std::uint64_t{1} << k;
                }
    return table;
}
constexpr SliceMaskTable SliceMasks = buildSliceMasks();

// function | ((data ^ mask) & area), word by word, with zero padding.
TESSARA_INLINE void maskSlices(const SlicedLines& function, const SlicedLines& area, const SlicedLines& data,
                               const std::uint64_t (*mask)[12], int n, SlicedLines& out) {
    const int words = sliceWordsFor(n);
    for (int b = 0; b < words; ++b) {
        std::uint64_t* o = out.word[b];
        const std::uint64_t* f = function.word[b];
        const std::uint64_t* a = area.word[b];
        const std::uint64_t* dt = data.word[b];
        const std::uint64_t* m = mask[b];
        // Whole periods of 12 lines: the lines written past n are padding and get zeroed below.
        static_assert(SLICE_AFTER >= 11);
        for (int i = SLICE_BEFORE; i < SLICE_BEFORE + n; i += 12)
            for (int c = 0; c < 12; ++c)
                o[i + c] = f[i + c] | ((dt[i + c] ^ m[c]) & a[i + c]);
        for (int i = 0; i < SLICE_BEFORE; ++i)
            o[i] = 0;
        for (int i = SLICE_BEFORE + n; i < SLICE_BEFORE + n + SLICE_AFTER; ++i)
            o[i] = 0;
    }
}

TESSARA_INLINE PenaltyScores maskedPenaltyOf(const VersionLayout& layout, int level, int mask, const DataSlices& data) {
    const int n = layout.moduleCount;
    SlicedLines byColumn;
    SlicedLines byRow;
    maskSlices(layout.functionDarkByColumn, layout.dataAreaByColumn, data.byColumn, SliceMasks.byColumn[mask], n,
               byColumn);
    maskSlices(layout.functionDarkByRow, layout.dataAreaByRow, data.byRow, SliceMasks.byRow[mask], n, byRow);
    // The format areas are light function modules until now.
    forEachFormatModule(level, mask, n, [&byColumn, &byRow](int x, int y, bool dark) {
        if (dark) {
            setSlicedBit(byColumn, x, y);
            setSlicedBit(byRow, y, x);
        }
    });
    return symbolPenalty(byColumn, byRow, n);
}

TESSARA_INLINE int chooseMaskOf(const VersionLayout& layout, int level, const DataSlices& data) {
    int best = 0;
    int bestMask = 0;
    for (int mask = 0; mask < 8; ++mask) {
        const int score = maskedPenaltyOf(layout, level, mask, data).total();
        if (mask == 0 || score < best) {
            best = score;
            bestMask = mask;
        }
    }
    return bestMask;
}

TESSARA_INLINE PenaltyScores penaltyOfModules(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    BitLine columns[MAX_MODULES];
    BitLine rows[MAX_MODULES];
    packColumns(modules, n, MODULE_FUNCTION_DARK | MODULE_MASKED_DARK, false, columns);
    transposeLines(columns, n, rows);
    SlicedLines byColumn;
    SlicedLines byRow;
    sliceLines(columns, n, byColumn);
    sliceLines(rows, n, byRow);
    return symbolPenalty(byColumn, byRow, n);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same code compiled for processors with the popcnt instruction, chosen at run time.
[[gnu::target("popcnt")]] PenaltyScores penaltyWithPopcnt(const std::uint8_t (*modules)[MAX_MODULES], int n) {
    return penaltyOfModules(modules, n);
}
[[gnu::target("popcnt")]] PenaltyScores maskedPenaltyWithPopcnt(const VersionLayout& layout, int level, int mask,
                                                                const DataSlices& data) {
    return maskedPenaltyOf(layout, level, mask, data);
}
[[gnu::target("popcnt")]] int chooseMaskWithPopcnt(const VersionLayout& layout, int level, const DataSlices& data) {
    return chooseMaskOf(layout, level, data);
}
const bool HavePopcnt = __builtin_cpu_supports("popcnt");
#endif

} // namespace

PenaltyScores penaltyScores(const std::uint8_t (*modules)[MAX_MODULES], int n) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return penaltyWithPopcnt(modules, n);
#endif
    return penaltyOfModules(modules, n);
}

PenaltyScores maskedPenalty(const VersionLayout& layout, int level, int mask, const DataSlices& data) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return maskedPenaltyWithPopcnt(layout, level, mask, data);
#endif
    return maskedPenaltyOf(layout, level, mask, data);
}

int chooseMaskPattern(const VersionLayout& layout, int level, const DataSlices& data) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HavePopcnt)
        return chooseMaskWithPopcnt(layout, level, data);
#endif
    return chooseMaskOf(layout, level, data);
}

int CQrEncoder::EvaluatePenalty() const {
    return penaltyScores(modules, moduleCount).total();
}
