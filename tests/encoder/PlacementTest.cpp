// Codeword placement, masking, format information and the penalty score. The penalty is checked
// against a plain reference written from the rules below, on whole symbols and on many random matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BitLines.h"
#include "MaskScorer.h"
#include "QrEncoder.h"
#include "TestSupport.h"
#include "VersionLayout.h"

namespace {

using testsupport::isDark;
using testsupport::newEncoder;
using testsupport::placeWithMask;

// ----------------------------------------------------------------------------------------------------
// Reference penalty, module by module (ISO/IEC 18004, 7.8.3, with the finder-like rule asking for light
// on both sides of the pattern: one light module on one side, four on the other; outside = light).

struct Penalty {
    int runs = 0, blocks = 0, finders = 0, proportion = 0;
    int total() const { return runs + blocks + finders + proportion; }
};

int proportionPenalty(int light, int n) {
    const int percent = 100 * light / (n * n);
    return 10 * (std::abs(50 - percent) / 5);
}

Penalty referencePenalty(const CQrEncoder& enc) {
    const int n = enc.moduleCount;
    Penalty p;
    for (int vertical = 0; vertical < 2; ++vertical)
        for (int line = 0; line < n; ++line) {
            auto dark = [&](int i) {
                if (i < 0 || i >= n)
                    return false;
                return vertical ? isDark(enc, line, i) : isDark(enc, i, line);
            };
            int run = 1;
            for (int i = 1; i <= n; ++i) {
                if (i < n && dark(i) == dark(i - 1)) {
                    ++run;
                    continue;
                }
                if (run >= 5)
                    p.runs += run - 2;
                run = 1;
            }
            static constexpr bool Pattern[7] = {true, false, true, true, true, false, true};
            for (int j = 0; j + 7 <= n; ++j) {
                bool match = true;
                for (int k = 0; k < 7; ++k)
                    match = match && dark(j + k) == Pattern[k];
                if (!match || dark(j - 1) || dark(j + 7))
                    continue;
                const bool lightBefore = !dark(j - 2) && !dark(j - 3) && !dark(j - 4);
                const bool lightAfter = !dark(j + 8) && !dark(j + 9) && !dark(j + 10);
                if (lightBefore || lightAfter)
                    p.finders += 40;
            }
        }
    int light = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            light += !isDark(enc, x, y);
            if (x + 1 < n && y + 1 < n) {
                const bool c = isDark(enc, x, y);
                if (isDark(enc, x + 1, y) == c && isDark(enc, x, y + 1) == c && isDark(enc, x + 1, y + 1) == c)
                    p.blocks += 3;
            }
        }
    p.proportion = proportionPenalty(light, n);
    return p;
}

TEST(PenaltyReferenceTest, ProportionSteps) {
    // 21 x 21 = 441 modules; the light share is truncated to whole percent.
    EXPECT_EQ(proportionPenalty(220, 21), 0);  // 49 %
    EXPECT_EQ(proportionPenalty(200, 21), 10); // 45 %: 54.6 % dark already counts a step
    EXPECT_EQ(proportionPenalty(243, 21), 10); // 55 %
    EXPECT_EQ(proportionPenalty(0, 21), 100);
}

// ----------------------------------------------------------------------------------------------------
// Placement and masking.

class PlacementTest : public ::testing::Test {
protected:
    void prepare(int version, std::uint8_t fill) {
        enc->version = version;
        enc->level = 0;
        enc->moduleCount = 4 * version + 17;
        enc->codewordCount = VersionTable[version].totalCodewords;
        std::memset(enc->codewords, fill, sizeof enc->codewords);
        std::memset(enc->modules, 0, sizeof enc->modules);
        enc->PlaceFunctionPatterns();
    }
    int count(std::uint8_t value) const {
        int c = 0;
        for (int x = 0; x < enc->moduleCount; ++x)
            for (int y = 0; y < enc->moduleCount; ++y)
                c += enc->modules[x][y] == value;
        return c;
    }
    std::unique_ptr<CQrEncoder> enc = newEncoder();
};

TEST_F(PlacementTest, FirstBitsGoToTheBottomRightCorner) {
    prepare(1, 0);
    enc->codewords[0] = 0xE0; // bits 1, 1, 1, 0 ...
    enc->PlaceCodewords();
    EXPECT_EQ(enc->modules[20][20], MODULE_DATA_DARK);
    EXPECT_EQ(enc->modules[19][20], MODULE_DATA_DARK);
    EXPECT_EQ(enc->modules[20][19], MODULE_DATA_DARK);
    EXPECT_EQ(count(MODULE_DATA_DARK), 3);
}

TEST_F(PlacementTest, CodewordsFillTheDataModules) {
    // Version 1 has no remainder; version 2 leaves 7 modules, version 21 four.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 7}, {21, 4}, {40, 0}};
    for (const auto& [version, remainder] : cases) {
        prepare(version, 0xFF);
        enc->PlaceCodewords();
        EXPECT_EQ(count(MODULE_DATA_DARK), 8 * enc->codewordCount) << "version " << version;
        EXPECT_EQ(count(0), remainder) << "version " << version;
    }
}

bool maskCondition(int mask, int x, int y) {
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

// Each mask starts from the unplaced bits, whatever mask came before, and leaves function modules alone.
// The remainder modules of version 2 take the colour of the mask itself.
TEST_F(PlacementTest, MasksInvertTheirModulesOnly) {
    prepare(2, 0);
    std::mt19937 rng(2);
    for (int i = 0; i < enc->codewordCount; ++i)
        enc->codewords[i] = static_cast<std::uint8_t>(rng());
    enc->PlaceCodewords();
    std::uint8_t placed[MAX_MODULES][MAX_MODULES];
    std::memcpy(placed, enc->modules, sizeof placed);
    for (int previous : {7, 2})
        for (int mask = 0; mask < 8; ++mask) {
            enc->ApplyMask(previous);
            enc->ApplyMask(mask);
            for (int x = 0; x < 25; ++x)
                for (int y = 0; y < 25; ++y) {
                    const std::uint8_t before = placed[x][y];
                    const std::uint8_t after = enc->modules[x][y];
                    if (before & MODULE_FUNCTION) {
                        ASSERT_EQ(after, before) << "function module (" << x << ", " << y << ")";
                        continue;
                    }
                    const bool bit = (before & MODULE_DATA_DARK) != 0;
                    ASSERT_EQ(after, (bit ? MODULE_DATA_DARK : 0) | (bit != maskCondition(mask, x, y) ? 1 : 0))
                        << "mask " << mask << " after " << previous << " at (" << x << ", " << y << ")";
                }
        }
}

// ----------------------------------------------------------------------------------------------------
// Format information.

struct FormatCopies {
    int first = 0, second = 0;
};

// Reads both copies of the 15-bit format word from their places beside the finders.
FormatCopies readFormat(const CQrEncoder& enc) {
    const int n = enc.moduleCount;
    FormatCopies f;
    for (int k = 14; k >= 0; --k) {
        int x, y;
        if (k <= 5)
            x = 8, y = k;
        else if (k == 6)
            x = 8, y = 7;
        else if (k == 7)
            x = 8, y = 8;
        else if (k == 8)
            x = 7, y = 8;
        else
            x = 14 - k, y = 8;
        f.first = f.first << 1 | isDark(enc, x, y);
        if (k <= 7)
            x = n - 1 - k, y = 8;
        else
            x = 8, y = n - 15 + k;
        f.second = f.second << 1 | isDark(enc, x, y);
    }
    return f;
}

TEST_F(PlacementTest, FormatWordsInBothCopies) {
    struct {
        int level, mask, word;
    } const cases[] = {{0, 0, 0x77C4}, {1, 0, 0x5412}, {2, 7, 0x2BED}, {3, 7, 0x083B}};
    for (int version : {1, 7, 40})
        for (const auto& c : cases) {
            prepare(version, 0);
            enc->level = c.level;
            enc->PlaceFormatInfo(c.mask);
            const FormatCopies f = readFormat(*enc);
            EXPECT_EQ(f.first, c.word) << "version " << version << " level " << c.level << " mask " << c.mask;
            EXPECT_EQ(f.second, c.word) << "version " << version << " level " << c.level << " mask " << c.mask;
            const int n = enc->moduleCount;
            EXPECT_EQ(enc->modules[8][n - 8], MODULE_FUNCTION | MODULE_FUNCTION_DARK) << "dark module";
            EXPECT_EQ(enc->modules[8][6], MODULE_FUNCTION | MODULE_FUNCTION_DARK) << "timing (8, 6)";
            EXPECT_EQ(enc->modules[6][8], MODULE_FUNCTION | MODULE_FUNCTION_DARK) << "timing (6, 8)";
        }
    prepare(1, 0);
    enc->level = 0;
    enc->PlaceFormatInfo(0);
    EXPECT_FALSE(isDark(*enc, 8, 0)); // bit 0 of 0x77C4
    EXPECT_TRUE(isDark(*enc, 8, 2));  // bit 2
    EXPECT_TRUE(isDark(*enc, 0, 8));  // bit 14
}

// All 32 words: level bits and mask, a BCH (15, 5) remainder, masked with 0x5412.
TEST_F(PlacementTest, FormatWordsOfEveryLevelAndMask) {
    const int levelBits[4] = {1, 0, 3, 2};
    for (int level = 0; level < 4; ++level)
        for (int mask = 0; mask < 8; ++mask) {
            prepare(2, 0);
            enc->level = level;
            enc->PlaceFormatInfo(mask);
            const FormatCopies f = readFormat(*enc);
            ASSERT_EQ(f.first, f.second);
            int word = f.first ^ 0x5412;
            EXPECT_EQ(word >> 10, levelBits[level] * 8 + mask);
            for (int b = 14; b >= 10; --b)
                if (word & (1 << b))
                    word ^= 0x537 << (b - 10);
            EXPECT_EQ(word, 0) << "level " << level << " mask " << mask;
        }
}

// ----------------------------------------------------------------------------------------------------
// Penalty.

// Whole symbols: the scores of the eight masks on the complete matrix, and the mask chosen.
struct SymbolScores {
    const char* text;
    int level;
    int version;
    std::vector<int> scores;
    int mask;
};

std::ostream& operator<<(std::ostream& os, const SymbolScores& s) {
    return os << s.text << " at " << LevelLetters[s.level];
}

class SymbolPenaltyTest : public ::testing::TestWithParam<SymbolScores> {};

TEST_P(SymbolPenaltyTest, ScoresOfTheEightMasks) {
    const SymbolScores& s = GetParam();
    auto enc = newEncoder();
    ASSERT_TRUE(enc->EncodeText(s.text, 0, s.level));
    ASSERT_EQ(enc->version, s.version);
    EXPECT_EQ(enc->maskPattern, s.mask);
    std::vector<int> scores;
    for (int mask = 0; mask < 8; ++mask) {
        placeWithMask(*enc, mask);
        scores.push_back(enc->EvaluatePenalty());
        EXPECT_EQ(scores.back(), referencePenalty(*enc).total()) << "mask " << mask;
    }
    EXPECT_EQ(scores, s.scores);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolPenaltyTest,
    ::testing::Values(SymbolScores{"HELLO WORLD", 1, 1, {1031, 1086, 1162, 1063, 1087, 1168, 1115, 1045}, 0},
                      SymbolScores{"01234567", 1, 1, {1057, 1053, 1037, 1052, 1090, 1197, 1099, 1046}, 2},
                      SymbolScores{"hello,Orvelle!", 0, 1, {1092, 1107, 1014, 1134, 1048, 1043, 1120, 974}, 7},
                      SymbolScores{"HELLO WORLD", 3, 2, {1178, 1290, 1143, 1171, 1209, 1121, 1282, 1189}, 5}),
    [](const ::testing::TestParamInfo<SymbolScores>& info) {
        return testsupport::caseName(std::string(info.param.text) + " " + LevelLetters[info.param.level]);
    });

// The scorer rule by rule, on every symbol size with each mask: a fault in one rule that another rule's
// fault offsets would leave the totals above intact.
TEST(PenaltyRulesTest, EachRuleMatchesTheReference) {
    auto enc = newEncoder();
    for (int version = 1; version <= 40; ++version) {
        ASSERT_TRUE(enc->EncodeText("Tessara, rule by rule", version, version % 4));
        for (int mask = 0; mask < 8; ++mask) {
            placeWithMask(*enc, mask);
            const Penalty reference = referencePenalty(*enc);
            const PenaltyScores scores = penaltyScores(enc->modules, enc->moduleCount);
            SCOPED_TRACE("version " + std::to_string(version) + ", mask " + std::to_string(mask));
            EXPECT_EQ(scores.runs, reference.runs);
            EXPECT_EQ(scores.blocks, reference.blocks);
            EXPECT_EQ(scores.finderLike, reference.finders);
            EXPECT_EQ(scores.proportion, reference.proportion);
        }
    }
}

// The mask choice scores each candidate on lines laid over the placed codewords, never on the matrix:
// rule by rule its scores must be those of the matrix that ApplyMask and PlaceFormatInfo leave. Random
// codewords, at sizes of one, two and three slice words and on both sides of each boundary.
TEST(PenaltyRulesTest, MaskCandidatesOnLinesMatchTheMatrix) {
    auto enc = newEncoder();
    std::mt19937 rng(2024);
    for (const int version : {1, 2, 7, 11, 12, 26, 27, 28, 40}) {
        enc->version = version;
        enc->level = version % 4;
        enc->moduleCount = 4 * version + 17;
        enc->codewordCount = VersionTable[version].totalCodewords;
        for (int i = 0; i < enc->codewordCount; ++i)
            enc->codewords[i] = static_cast<std::uint8_t>(rng());
        const VersionLayout& layout = versionLayout(*enc);
        std::vector<BitLine> columns(MAX_MODULES);
        std::vector<BitLine> rows(MAX_MODULES);
        placeCodewordLines(layout, enc->codewords, enc->codewordCount, columns.data());
        transposeLines(columns.data(), enc->moduleCount, rows.data());
        auto data = std::make_unique<DataSlices>();
        sliceLines(columns.data(), enc->moduleCount, data->byColumn);
        sliceLines(rows.data(), enc->moduleCount, data->byRow);
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE("version " + std::to_string(version) + ", mask " + std::to_string(mask));
            const PenaltyScores onLines = maskedPenalty(layout, enc->level, mask, *data);
            placeWithMask(*enc, mask);
            const Penalty reference = referencePenalty(*enc);
            EXPECT_EQ(onLines.runs, reference.runs);
            EXPECT_EQ(onLines.blocks, reference.blocks);
            EXPECT_EQ(onLines.finderLike, reference.finders);
            EXPECT_EQ(onLines.proportion, reference.proportion);
        }
    }
}

// The mask chosen is the first of the lowest scores: among equal scores the lowest mask number wins.
// Half of the texts go through every version, so that the choice made on packed lines inside BuildMatrix
// is held against the scores of the matrix itself at every size.
TEST(MaskChoiceTest, LowestScoreAndLowestMaskAmongEqualScores) {
    auto enc = newEncoder();
    int sharedMinimum = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string text = "Tessara #" + std::to_string(i);
        ASSERT_TRUE(enc->EncodeText(text.c_str(), i % 2 == 0 ? 0 : i % 41, i % 4));
        const int chosen = enc->maskPattern;
        int best = -1, bestScore = 0, lowestCount = 0;
        for (int mask = 0; mask < 8; ++mask) {
            placeWithMask(*enc, mask);
            const int score = enc->EvaluatePenalty();
            if (best < 0 || score < bestScore) {
                best = mask;
                bestScore = score;
                lowestCount = 1;
            } else if (score == bestScore) {
                ++lowestCount;
            }
        }
        EXPECT_EQ(chosen, best) << text << " at " << LevelLetters[i % 4];
        sharedMinimum += lowestCount > 1;
    }
    EXPECT_GT(sharedMinimum, 0) << "no text with a shared lowest score: the rule for equal scores went untested";
}

class PenaltyTest : public ::testing::Test {
protected:
    // A checkerboard: no runs, no blocks, no finder-like pattern.
    void checkerboard(int n) {
        enc->moduleCount = n;
        std::memset(enc->modules, 0, sizeof enc->modules);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                enc->modules[x][y] = (x + y) % 2;
    }
    // Writes a line of '0' (light) and '1' (dark) into row or column `index`.
    void writeLine(bool vertical, int index, const std::string& line) {
        for (int i = 0; i < static_cast<int>(line.size()); ++i)
            (vertical ? enc->modules[index][i] : enc->modules[i][index]) = line[i] == '1' ? 0x01 : 0x00;
    }
    std::unique_ptr<CQrEncoder> enc = newEncoder();
};

// The finder-like rule needs one light module on one side and four on the other; the edge counts as light.
TEST_F(PenaltyTest, FinderLikePatternsInRowsAndColumns) {
    struct {
        const char* name;
        std::string line; // 21 modules
        int finders;
    } const cases[] = {
        {"four light before, dark after",
         "0101"
         "0000"
         "1011101"
         "1"
         "01010",
         0},
        {"four light before, light after",
         "0101"
         "0000"
         "1011101"
         "0"
         "10101",
         40},
        {"light on both sides counts once",
         "10101"
         "0000"
         "1011101"
         "0000"
         "1",
         40},
        {"at the start of the line",
         "1011101"
         "0"
         "1010101010101",
         40},
        {"at the end of the line",
         "0101010101010"
         "0"
         "1011101",
         40},
        {"at the end, dark before",
         "1010101010101"
         "1"
         "1011101",
         0},
        {"one light module on each side only",
         "010101010"
         "0"
         "1011101"
         "0"
         "101",
         0},
        {"wider than single modules",
         "0101"
         "0000"
         "11011111011"
         "01",
         0},
    };
    for (const auto& c : cases)
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? " (column)" : " (row)"));
            ASSERT_EQ(c.line.size(), 21u);
            checkerboard(21);
            writeLine(vertical, 10, c.line);
            const Penalty reference = referencePenalty(*enc);
            EXPECT_EQ(reference.finders, c.finders);
            EXPECT_EQ(enc->EvaluatePenalty(), reference.total());
        }
}

// Random placement with every count of light modules of a 21 x 21 matrix: the proportion steps.
TEST_F(PenaltyTest, ProportionAtEveryLightCount) {
    std::mt19937 rng(441);
    std::vector<int> order(441);
    for (int i = 0; i < 441; ++i)
        order[i] = i;
    for (int light = 0; light <= 441; ++light) {
        std::shuffle(order.begin(), order.end(), rng);
        enc->moduleCount = 21;
        std::memset(enc->modules, 0, sizeof enc->modules);
        for (int i = 0; i < 441; ++i)
            enc->modules[order[i] % 21][order[i] / 21] = i < light ? 0x00 : 0x01;
        ASSERT_EQ(enc->EvaluatePenalty(), referencePenalty(*enc).total()) << light << " light modules";
    }
}

// Random matrices of every symbol size and of several densities, with all the byte values that occur
// while the symbol is built, and with finder-like patterns planted in random rows and columns.
TEST_F(PenaltyTest, MatchesTheReferenceOnRandomMatrices) {
    std::mt19937 rng(7);
    const std::uint8_t lightValues[3] = {0x00, MODULE_DATA_DARK, MODULE_FUNCTION};
    const std::uint8_t darkValues[3] = {MODULE_MASKED_DARK, MODULE_DATA_DARK | MODULE_MASKED_DARK,
                                        MODULE_FUNCTION | MODULE_FUNCTION_DARK};
    const std::string planted[] = {"00001011101",    "10111010000",   "000010111010000", "1011101",
                                   "00001011101100", "0000101110101", "11011101",        "0000000"};
    for (int version = 1; version <= 40; ++version)
        for (int round = 0; round < 4; ++round) {
            const int n = 4 * version + 17;
            const int darkPercent = 20 + static_cast<int>(rng() % 61);
            enc->moduleCount = n;
            std::memset(enc->modules, 0, sizeof enc->modules);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) {
                    const bool dark = static_cast<int>(rng() % 100) < darkPercent;
                    enc->modules[x][y] = (dark ? darkValues : lightValues)[rng() % 3];
                }
            const int plants = static_cast<int>(rng() % n);
            for (int i = 0; i < plants; ++i) {
                const std::string& p = planted[rng() % std::size(planted)];
                const bool vertical = rng() % 2;
                const int line = static_cast<int>(rng() % n);
                // Half of the plants touch an edge of the square.
                const int span = n - static_cast<int>(p.size());
                const int start = rng() % 2 ? static_cast<int>(rng() % (span + 1)) : (rng() % 2 ? 0 : span);
                for (int k = 0; k < static_cast<int>(p.size()); ++k) {
                    const std::uint8_t value = (p[k] == '1' ? darkValues : lightValues)[rng() % 3];
                    (vertical ? enc->modules[line][start + k] : enc->modules[start + k][line]) = value;
                }
            }
            const Penalty reference = referencePenalty(*enc);
            ASSERT_EQ(enc->EvaluatePenalty(), reference.total())
                << "size " << n << ", round " << round << " (runs " << reference.runs << ", blocks " << reference.blocks
                << ", finders " << reference.finders << ", proportion " << reference.proportion << ")";
        }
}

} // namespace
