// Internal to the encoder: the penalty score of ISO/IEC 18004, 7.8.3 (Table 11) and the mask choice
// built on it. Both score the symbol cut into sliced lines (BitLines.h), where each rule tests 63
// lines at once; CQrEncoder::EvaluatePenalty and BuildMatrix are their callers, the encoder tests
// hold them against a module-by-module reference.
#pragma once

#include "BitLines.h"
#include "QrEncoder.h"
#include "VersionLayout.h"

// The penalty of one matrix, rule by rule (ISO/IEC 18004, 7.8.3, Table 11). Every part is 0 or more.
struct PenaltyScores {
    int runs;       // N1: 3 + i for each run of 5 + i modules of one colour in a row or column
    int blocks;     // N2: 3 for each 2 x 2 block of one colour, overlapping blocks each counted
    int finderLike; // N3: 40 for each 1:1:3:1:1 pattern in a row or column with light around it
    int proportion; // N4: 10 for each full 5 % by which the light share lies away from 50 %

    int total() const { return runs + blocks + finderLike + proportion; }
};

// Scores the n x n square modules[x][y] (column x, row y), n from 1 to MAX_MODULES. A module is dark
// when MODULE_FUNCTION_DARK or MODULE_MASKED_DARK is set, so both the flag bytes of a matrix being
// built and the final 1 / 0 matrix can be scored. Modules outside the square do not count; positions
// beyond its edge count as light. N3 asks for a light module right beside the pattern on both sides
// and four light modules on at least one side. penaltyScores(...).total() is what
// CQrEncoder::EvaluatePenalty returns.
PenaltyScores penaltyScores(const std::uint8_t (*modules)[MAX_MODULES], int n);

// The unmasked codeword bits of one symbol (placeCodewordLines), sliced by columns and by rows.
struct DataSlices {
    SlicedLines byColumn;
    SlicedLines byRow;
};

// The penalty of the complete symbol of one mask (0 to 7) at level 0 to 3: the layout's function
// patterns, the data bits masked by Table 10 inside the data area, the format information of level and
// mask and the dark module; the same as ApplyMask, PlaceFormatInfo and penaltyScores give on the
// byte matrix.
PenaltyScores maskedPenalty(const VersionLayout& layout, int level, int mask, const DataSlices& data);

// The mask, 0 to 7, that BuildMatrix applies: the one whose complete symbol has the lowest
// maskedPenalty total, the lower mask number winning on equal totals.
int chooseMaskPattern(const VersionLayout& layout, int level, const DataSlices& data);
