// What every module and codeword of a symbol version is, for the symbol checker: a codeword bit, a
// remainder bit or a module of one function pattern segment, and the Reed-Solomon block of every
// codeword (ISO/IEC 18004, 7.6 to 7.10).
#pragma once

#include <cstdint>
#include <vector>

#include "SymbolCheck.h"

// The function pattern segments that fixed pattern damage grades one by one.
enum Segment : std::int16_t {
    FINDER_TOP_LEFT,
    FINDER_TOP_RIGHT,
    FINDER_BOTTOM_LEFT,
    TIMING_ROW,
    TIMING_COLUMN,
    FORMAT_FIRST,  // beside the top-left finder
    FORMAT_SECOND, // split between the other two, with the dark module
    VERSION_TOP_RIGHT,
    VERSION_BOTTOM_LEFT,
    ALIGNMENT_FIRST, // one segment per alignment pattern from here
};

constexpr std::int16_t REMAINDER = -1;

struct VersionMap {
    int n = 0;
    // role[x * n + y]: the codeword bit 0 .. 8 * codewords - 1 as a value >= 0, REMAINDER for a
    // remainder bit, or -2 - segment for a function module.
    std::vector<std::int16_t> role;
    int segmentCount = 0;
};

// The segment of a function module's role (a role below REMAINDER).
constexpr int segmentOfRole(std::int16_t role) {
    return -2 - role;
}

// The map of version 1 .. 40, made once and shared by all threads.
const VersionMap& versionMap(int version);

// The blocks of version 1 .. 40 at level 0 .. 3 (L, M, Q, H), appended to blocks in the order of
// ISO/IEC 18004, Table 9, with nothing misread yet; returns the block (an index into blocks) of
// every codeword of the final sequence.
std::vector<int> codewordBlocks(int version, int level, std::vector<BlockCorrection>& blocks);
