#include "VersionMap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "CodewordPlacement.h"
#include "MaskAndFormat.h"
#include "QrEncoder.h"

namespace {

constexpr std::int16_t functionRole(int segment) {
    return static_cast<std::int16_t>(-2 - segment);
}

using Centres = std::vector<std::pair<int, int>>;

// The centres of the alignment patterns the encoder drew: the dark module in the middle of a 5 x 5
// square of function modules, off the finders.
Centres alignmentCentres(const CQrEncoder& scratch) {
    const int n = scratch.moduleCount;
    const VersionRow& row = VersionTable[scratch.version];
    const auto isCentre = [&](int cx, int cy) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const int x = cx + dx;
                const int y = cy + dy;
                if (x < 0 || y < 0 || x >= n || y >= n || !(scratch.modules[x][y] & MODULE_FUNCTION))
                    return false;
            }
        return true;
    };
    Centres centres;
    if (row.alignmentCount == 0)
        return centres;
    std::vector<int> positions{6};
    positions.insert(positions.end(), row.alignmentPositions, row.alignmentPositions + row.alignmentCount);
    for (const int cx : positions)
        for (const int cy : positions) {
            const bool onFinder = (cx < 9 && cy < 9) || (cx > n - 10 && cy < 9) || (cx < 9 && cy > n - 10);
            if (!onFinder && isCentre(cx, cy))
                centres.emplace_back(cx, cy);
        }
    return centres;
}

// The segment of function module (x, y) outside the format information.
int functionSegment(int x, int y, int n, int version, const Centres& centres) {
    if (x <= 7 && y <= 7)
        return FINDER_TOP_LEFT;
    if (x >= n - 8 && y <= 7)
        return FINDER_TOP_RIGHT;
    if (x <= 7 && y >= n - 8)
        return FINDER_BOTTOM_LEFT;
    if (version >= 7 && x >= n - 11 && x <= n - 9 && y <= 5)
        return VERSION_TOP_RIGHT;
    if (version >= 7 && y >= n - 11 && y <= n - 9 && x <= 5)
        return VERSION_BOTTOM_LEFT;
    if (y == 6)
        return TIMING_ROW;
    if (x == 6)
        return TIMING_COLUMN;
    int segment = TIMING_ROW; // no other segment holds it
    for (std::size_t a = 0; a < centres.size(); ++a)
        if (std::abs(centres[a].first - x) <= 2 && std::abs(centres[a].second - y) <= 2)
            segment = ALIGNMENT_FIRST + static_cast<int>(a);
    return segment;
}

VersionMap buildVersionMap(int version) {
    // The encoder lays out its own function patterns; the checker only names their parts.
    const auto scratch = std::make_unique<CQrEncoder>();
    scratch->version = version;
    scratch->moduleCount = 4 * version + 17;
    const int n = scratch->moduleCount;
    for (int x = 0; x < n; ++x)
        std::fill_n(scratch->modules[x], n, std::uint8_t{0});
    scratch->PlaceFunctionPatterns();
    const auto isFunction = [&](int x, int y) { return (scratch->modules[x][y] & MODULE_FUNCTION) != 0; };

    VersionMap map;
    map.n = n;
    map.role.assign(static_cast<std::size_t>(n) * n, REMAINDER);
    auto at = [&](int x, int y) -> std::int16_t& { return map.role[static_cast<std::size_t>(x) * n + y]; };

    // Format information first: its modules lie beside the finders' separators.
    forEachFormatModule(0, 0, n, [&, first = true](int x, int y, bool) mutable {
        at(x, y) = functionRole(first ? FORMAT_FIRST : FORMAT_SECOND);
        first = !first;
    });
    at(8, n - 8) = functionRole(FORMAT_SECOND);

    const Centres centres = alignmentCentres(*scratch);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (isFunction(x, y) && at(x, y) == REMAINDER)
                at(x, y) = functionRole(functionSegment(x, y, n, version, centres));
    map.segmentCount = ALIGNMENT_FIRST + static_cast<int>(centres.size());

    forEachCodewordModule(n, 8 * VersionTable[version].totalCodewords, isFunction,
                          [&](int x, int y, int bit) { at(x, y) = static_cast<std::int16_t>(bit); });
    return map;
}

// Misdecode protection codewords p of the smallest symbols: p = d - 2r for the block tuples
// (c, k, r) of ISO/IEC 18004, Table 9 (1-L (26,19,2) and so on); 0 elsewhere.
int protectionCodewords(int version, int level) {
    constexpr int Version1[4] = {3, 2, 1, 1};
    if (version == 1)
        return Version1[level];
    if (level == 0 && version == 2)
        return 2;
    if (level == 0 && version == 3)
        return 1;
    return 0;
}

} // namespace

const VersionMap& versionMap(int version) {
    static std::array<std::once_flag, 41> once;
    static std::array<VersionMap, 41> maps;
    std::call_once(once[static_cast<std::size_t>(version)], [version] { maps[version] = buildVersionMap(version); });
    return maps[static_cast<std::size_t>(version)];
}

// The final sequence (ISO/IEC 18004, 7.6): the data codewords of the blocks in turn, the shorter
// blocks first, then their error correction codewords the same way.
std::vector<int> codewordBlocks(int version, int level, std::vector<BlockCorrection>& blocks) {
    const VersionRow& row = VersionTable[version];
    const BlockSpec& first = row.blocks1[level];
    const BlockSpec& second = row.blocks2[level];
    const int d = first.blockCodewords - first.blockDataCodewords;
    const int p = protectionCodewords(version, level);
    for (const BlockSpec* group : {&first, &second})
        for (int b = 0; b < group->blockCount; ++b)
            blocks.push_back({group->blockDataCodewords, d, p, 0, 1.0, true});
    std::vector<int> owner;
    owner.reserve(static_cast<std::size_t>(row.totalCodewords));
    const int longest = std::max(first.blockDataCodewords, second.blockDataCodewords);
    for (int i = 0; i < longest; ++i)
        for (std::size_t b = 0; b < blocks.size(); ++b)
            if (i < blocks[b].dataCodewords)
                owner.push_back(static_cast<int>(b));
    for (int i = 0; i < d; ++i)
        for (std::size_t b = 0; b < blocks.size(); ++b)
            owner.push_back(static_cast<int>(b));
    return owner;
}
