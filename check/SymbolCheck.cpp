#include "SymbolCheck.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "CodewordPlacement.h"
#include "MaskAndFormat.h"
#include "ModuleSampler.h"
#include "QrEncoder.h"

namespace {

// ----------------------------------------------------------------------------------------------------
// Grade limits (ISO/IEC 15415; an exact limit gets the better grade).

Grade gradeAtLeast(double value, double a, double b, double c, double d) {
    if (value >= a)
        return Grade::A;
    if (value >= b)
        return Grade::B;
    if (value >= c)
        return Grade::C;
    if (value >= d)
        return Grade::D;
    return Grade::F;
}

// Symbol contrast in per cent.
Grade contrastGrade(double sc) {
    return gradeAtLeast(sc, 70, 55, 40, 20);
}

// Modulation of one module, 0 to 1.
Grade modulationGrade(double mod) {
    return gradeAtLeast(mod, 0.50, 0.40, 0.30, 0.20);
}

// Unused error correction, 0 to 1. The limits are exact fractions of small blocks (1 - 2/4 = 0.5),
// so they are compared with a little slack against rounding.
Grade correctionGrade(double uec) {
    constexpr double Slack = 1e-9;
    return gradeAtLeast(uec + Slack, 0.62, 0.50, 0.37, 0.25);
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

// ----------------------------------------------------------------------------------------------------
// What each module of a version is: a codeword bit, or part of a function pattern segment.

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

constexpr std::int16_t functionRole(int segment) {
    return static_cast<std::int16_t>(-2 - segment);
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

    const VersionRow& row = VersionTable[version];
    std::vector<std::pair<int, int>> alignmentCentres;
    const auto isCentre = [&](int cx, int cy) {
        // An alignment pattern's centre is the dark module in the middle of its 5 x 5 square.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const int x = cx + dx;
                const int y = cy + dy;
                if (x < 0 || y < 0 || x >= n || y >= n || !(scratch->modules[x][y] & MODULE_FUNCTION))
                    return false;
            }
        return true;
    };
    if (row.alignmentCount > 0) {
        std::vector<int> positions{6};
        positions.insert(positions.end(), row.alignmentPositions, row.alignmentPositions + row.alignmentCount);
        for (const int cx : positions)
            for (const int cy : positions) {
                const bool onFinder = (cx < 9 && cy < 9) || (cx > n - 10 && cy < 9) || (cx < 9 && cy > n - 10);
                if (!onFinder && isCentre(cx, cy))
                    alignmentCentres.emplace_back(cx, cy);
            }
    }

    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (!(scratch->modules[x][y] & MODULE_FUNCTION) || at(x, y) != REMAINDER)
                continue;
            int segment = -1;
            if (x <= 7 && y <= 7)
                segment = FINDER_TOP_LEFT;
            else if (x >= n - 8 && y <= 7)
                segment = FINDER_TOP_RIGHT;
            else if (x <= 7 && y >= n - 8)
                segment = FINDER_BOTTOM_LEFT;
            else if (version >= 7 && x >= n - 11 && x <= n - 9 && y <= 5)
                segment = VERSION_TOP_RIGHT;
            else if (version >= 7 && y >= n - 11 && y <= n - 9 && x <= 5)
                segment = VERSION_BOTTOM_LEFT;
            else if (y == 6)
                segment = TIMING_ROW;
            else if (x == 6)
                segment = TIMING_COLUMN;
            else {
                for (std::size_t a = 0; a < alignmentCentres.size(); ++a) {
                    if (std::abs(alignmentCentres[a].first - x) <= 2 && std::abs(alignmentCentres[a].second - y) <= 2)
                        segment = ALIGNMENT_FIRST + static_cast<int>(a);
                }
            }
            at(x, y) = functionRole(segment < 0 ? TIMING_ROW : segment);
        }
    map.segmentCount = ALIGNMENT_FIRST + static_cast<int>(alignmentCentres.size());

    forEachCodewordModule(
        n, 8 * row.totalCodewords, [&](int x, int y) { return (scratch->modules[x][y] & MODULE_FUNCTION) != 0; },
        [&](int x, int y, int bit) { at(x, y) = static_cast<std::int16_t>(bit); });
    return map;
}

const VersionMap& versionMap(int version) {
    static std::array<std::once_flag, 41> once;
    static std::array<VersionMap, 41> maps;
    std::call_once(once[static_cast<std::size_t>(version)], [version] { maps[version] = buildVersionMap(version); });
    return maps[static_cast<std::size_t>(version)];
}

// The block of every codeword in the final sequence (ISO/IEC 18004, 7.6): the data codewords of the
// blocks in turn, the shorter blocks first, then their error correction codewords the same way.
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

} // namespace

namespace {
// ----------------------------------------------------------------------------------------------------
// Fixed pattern damage. Every segment is graded by the number of its modules that are damaged at
// each grade level (read on the wrong side, or with a modulation below the level), as modulation
// is graded in ISO/IEC 15415: the best level L whose damage still grades L or better.
//   finders (with separators) and alignment patterns: 0 damaged modules A, 1 B, 2 C, 3 D, more F;
//   timing patterns: 0 % A, up to 7 % B, 10 % C, 13 % D, more F;
//   format and version information: by the better copy, 0 A, 1 B, 2 C, 3 D, more F (the BCH codes
//   of ISO/IEC 18004, 7.9 and 7.10, correct 3 wrong bits).

Grade countGrade(int damaged) {
    return damaged <= 0   ? Grade::A
           : damaged == 1 ? Grade::B
           : damaged == 2 ? Grade::C
           : damaged == 3 ? Grade::D
                          : Grade::F;
}

Grade timingGrade(int damaged, int total) {
    if (damaged == 0)
        return Grade::A;
    const double share = total > 0 ? static_cast<double>(damaged) / total : 1;
    return share <= 0.07 ? Grade::B : share <= 0.10 ? Grade::C : share <= 0.13 ? Grade::D : Grade::F;
}

struct SegmentTally {
    int total = 0;
    std::array<int, 5> damagedBelow{}; // [L]: modules wrong, or graded below L, for L = 1 .. 4
};

Grade segmentGrade(const SegmentTally& tally, bool timing) {
    Grade best = Grade::F;
    for (int level = 4; level >= 1; --level) {
        const int damaged = tally.damagedBelow[static_cast<std::size_t>(level)];
        const Grade g = timing ? timingGrade(damaged, tally.total) : countGrade(damaged);
        const Grade candidate = static_cast<Grade>(std::min(level, static_cast<int>(g)));
        best = std::max(best, candidate);
    }
    return best;
}

// ----------------------------------------------------------------------------------------------------
// The read-back.

// The memory a thread keeps for the next symbol's region, per channel: the cells of a batch page
// fit, a large printed symbol gives it back.
constexpr std::size_t REGION_BYTES_KEPT = std::size_t{1} << 20;

bool readsBack(const GreyRegion& region, std::string_view text) {
    if (region.width == 0 || region.height == 0)
        return false;
    const ZXing::ImageView view(region.luminance.data(), region.width, region.height, ZXing::ImageFormat::Lum);
    // The cheapest reading first: the region holds the symbol alone, square to the pixels, as a pure
    // symbol; then the decoder's search, then its harder search.
    enum class Effort { Pure, Search, Harder };
    for (const Effort effort : {Effort::Pure, Effort::Search, Effort::Harder}) {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setIsPure(effort == Effort::Pure);
        hints.setTryHarder(effort == Effort::Harder);
        hints.setTryRotate(effort == Effort::Harder);
        hints.setTryDownscale(effort == Effort::Harder);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (result.isValid()) {
            const ZXing::ByteArray& bytes = result.bytes();
            return bytes.size() == text.size() &&
                   std::equal(bytes.begin(), bytes.end(), text.begin(),
                              [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
        }
    }
    return false;
}

template <typename T> void addOnce(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

void adviseOn(SymbolCheck& check, const CheckContext& context) {
    const auto find = [&](CheckFinding finding) { addOnce(check.findings, finding); };
    const auto fix = [&](CheckFix change) { addOnce(check.fixes, change); };
    const bool fewPixels = check.modulePixels < 3;
    const auto morePixels = [&] { fix(context.pageCell ? CheckFix::FewerSymbolsPerPage : CheckFix::HigherResolution); };

    if (!check.decodes)
        find(CheckFinding::NotDecoded);
    if (check.inverted) {
        find(CheckFinding::Inverted);
        fix(CheckFix::DarkOnLight);
    }
    if (check.contrast <= Grade::D) {
        find(CheckFinding::LowContrast);
        fix(CheckFix::MoreContrast);
    } else if (check.redSymbolContrast < 40) {
        find(CheckFinding::LowRedContrast);
        fix(CheckFix::DarkForeground);
    }
    if (check.unusedCorrection <= Grade::C) {
        find(CheckFinding::LittleCorrectionLeft);
        if (fewPixels)
            morePixels();
        if (context.logo)
            fix(CheckFix::MakeLogoSmaller);
        if (check.level < 3)
            fix(CheckFix::ChooseLevelH);
        if (context.backgroundPicture)
            fix(CheckFix::CalmerBackground);
    }
    if (check.fixedPatterns <= Grade::C) {
        find(CheckFinding::DamagedPatterns);
        if (fewPixels)
            morePixels();
        if (context.logo)
            fix(CheckFix::MakeLogoSmaller);
        if (context.backgroundPicture)
            fix(CheckFix::CalmerBackground);
    }
    if (check.modulation <= Grade::C) {
        find(CheckFinding::LowModulation);
        fix(context.backgroundPicture ? CheckFix::CalmerBackground
            : context.logo            ? CheckFix::MakeLogoSmaller
                                      : CheckFix::MoreContrast);
    }
    if (fewPixels) {
        find(CheckFinding::FewPixelsPerModule);
        morePixels();
    }
    if (check.moduleMm > 0 && check.moduleMm < 0.3) {
        find(CheckFinding::SmallModules);
        fix(context.pageCell ? CheckFix::FewerSymbolsPerPage : CheckFix::LargerSymbol);
    }
    if (check.quietZone < 4) {
        find(CheckFinding::NarrowQuietZone);
        if (!context.pageCell) // the batch pages keep a narrow margin on purpose
            fix(CheckFix::WiderQuietZone);
    }
    if (!check.decodes && check.fixes.empty()) {
        if (check.level < 3)
            fix(CheckFix::ChooseLevelH);
        fix(CheckFix::MoreContrast);
    }
}

} // namespace

char gradeLetter(Grade grade) {
    constexpr char Letters[5] = {'F', 'D', 'C', 'B', 'A'};
    return Letters[static_cast<int>(grade)];
}

SymbolCheck checkSymbol(const QImage& picture, const CQrEncoder& encoder, std::string_view text,
                        const SymbolGeometry& geometry, const CheckContext& context) {
    SymbolCheck check;
    check.version = encoder.version;
    check.level = encoder.level;
    check.quietZone = geometry.quietZone;
    check.modulePixels = std::min(geometry.modulePixels, moduleHeight(geometry));
    check.moduleMm = geometry.moduleMm;
    const int n = encoder.moduleCount;
    const VersionMap& map = versionMap(encoder.version);

    // The symbol and the quiet zone it has (up to the 4 modules a reader looks at).
    const int ring = std::clamp(static_cast<int>(std::floor(geometry.quietZone)), 0, 4);
    const double mp = geometry.modulePixels;
    const double mpY = moduleHeight(geometry);
    // Only pixels wholly inside the symbol and its quiet zone: a neighbour's edge (a page's grid line)
    // stays out of what the decoder sees.
    const int left = static_cast<int>(std::ceil(geometry.originX - ring * mp - 1e-9));
    const int top = static_cast<int>(std::ceil(geometry.originY - ring * mpY - 1e-9));
    const int right = static_cast<int>(std::floor(geometry.originX + (n + ring) * mp + 1e-9));
    const int bottom = static_cast<int>(std::floor(geometry.originY + (n + ring) * mpY + 1e-9));
    const QRect area(left, top, std::max(1, right - left), std::max(1, bottom - top));
    // One region a thread, its memory kept from symbol to symbol: a batch checks thousands.
    thread_local GreyRegion region;
    greyRegion(picture, area, region);
    const int side = n + 2 * ring;
    thread_local std::vector<ModuleSample> samples;
    sampleModules(region, geometry, -ring, side, samples);
    double rMax = 0;
    double rMin = 100;
    double redMax = 0;
    double redMin = 100;
    for (const ModuleSample& s : samples) {
        rMax = std::max(rMax, s.reflectance);
        rMin = std::min(rMin, s.reflectance);
        redMax = std::max(redMax, s.red);
        redMin = std::min(redMin, s.red);
    }
    const auto sampleAt = [&](int x, int y) { return samples[static_cast<std::size_t>(x + ring) * side + (y + ring)]; };
    check.reflectanceMax = rMax;
    check.reflectanceMin = rMin;
    check.symbolContrast = rMax - rMin;
    check.redSymbolContrast = redMax - redMin;
    check.contrast = contrastGrade(check.symbolContrast);
    const double threshold = (rMax + rMin) / 2;
    const double sc = check.symbolContrast;

    // Every module: misread or not, and its modulation grade.
    std::vector<BlockCorrection> blocks;
    const std::vector<int> owner = codewordBlocks(encoder.version, encoder.level, blocks);
    const int codewords = static_cast<int>(owner.size());
    std::vector<std::uint8_t> codewordWrong(static_cast<std::size_t>(codewords), 0);
    std::vector<std::uint8_t> codewordGrade(static_cast<std::size_t>(codewords), 4);
    std::vector<SegmentTally> segments(static_cast<std::size_t>(map.segmentCount));
    double lowestModulation = 1;
    double darkSum = 0;
    double lightSum = 0;
    int darkCount = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const ModuleSample sample = sampleAt(x, y);
            const double r = sample.reflectance;
            const bool intendedDark = encoder.modules[x][y] != 0;
            (intendedDark ? darkSum : lightSum) += r;
            darkCount += intendedDark ? 1 : 0;
            // A reader samples one point near the module's centre: any pixel there on the wrong side may be it.
            const bool wrong = (r < threshold) != intendedDark ||
                               (intendedDark ? sample.highest >= threshold : sample.lowest < threshold);
            const double mod = sc > 0 ? 2 * std::abs(r - threshold) / sc : 0;
            const int grade = static_cast<int>(modulationGrade(mod));
            check.wrongModules += wrong ? 1 : 0;
            const std::int16_t role = map.role[static_cast<std::size_t>(x) * n + y];
            if (role >= 0) {
                const std::size_t codeword = static_cast<std::size_t>(role / 8);
                codewordWrong[codeword] |= wrong ? 1 : 0;
                codewordGrade[codeword] =
                    std::min<std::uint8_t>(codewordGrade[codeword], static_cast<std::uint8_t>(grade));
                lowestModulation = std::min(lowestModulation, mod);
            } else if (role != REMAINDER) {
                SegmentTally& tally = segments[static_cast<std::size_t>(-2 - role)];
                ++tally.total;
                check.patterns.damagedModules += wrong ? 1 : 0;
                for (int level = 1; level <= 4; ++level)
                    tally.damagedBelow[static_cast<std::size_t>(level)] += (wrong || grade < level) ? 1 : 0;
            }
        }
    check.lowestModulation = lowestModulation;
    const int lightCount = n * n - darkCount;
    check.inverted = darkCount > 0 && lightCount > 0 && darkSum / darkCount > lightSum / lightCount;

    // Unused error correction, block by block.
    for (int c = 0; c < codewords; ++c)
        blocks[static_cast<std::size_t>(owner[static_cast<std::size_t>(c)])].wrongCodewords +=
            codewordWrong[static_cast<std::size_t>(c)];
    check.unusedErrorCorrection = 1;
    bool correctable = true;
    for (BlockCorrection& block : blocks) {
        const int capacity = block.eccCodewords - block.protection;
        block.correctable = 2 * block.wrongCodewords <= capacity;
        block.unused = std::max(0.0, 1.0 - 2.0 * block.wrongCodewords / capacity);
        check.unusedErrorCorrection = std::min(check.unusedErrorCorrection, block.unused);
        correctable = correctable && block.correctable;
    }
    check.unusedCorrection = correctionGrade(check.unusedErrorCorrection);
    check.blocks = std::move(blocks);

    // Modulation: the best level L at which the codewords graded below L, taken as erasures, still
    // leave a notional unused error correction of grade L.
    check.modulation = Grade::F;
    for (int level = 4; level >= 1; --level) {
        std::vector<int> erasures(check.blocks.size(), 0);
        for (int c = 0; c < codewords; ++c)
            if (codewordGrade[static_cast<std::size_t>(c)] < level)
                ++erasures[static_cast<std::size_t>(owner[static_cast<std::size_t>(c)])];
        double lowest = 1;
        for (std::size_t b = 0; b < check.blocks.size(); ++b) {
            const int capacity = check.blocks[b].eccCodewords - check.blocks[b].protection;
            lowest = std::min(lowest, std::max(0.0, 1.0 - static_cast<double>(erasures[b]) / capacity));
        }
        const Grade candidate = static_cast<Grade>(std::min(level, static_cast<int>(correctionGrade(lowest))));
        if (candidate > check.modulation)
            check.modulation = candidate;
        if (check.modulation == static_cast<Grade>(level))
            break;
    }

    // Fixed pattern damage.
    const auto gradeOf = [&](int segment) {
        return segmentGrade(segments[static_cast<std::size_t>(segment)],
                            segment == TIMING_ROW || segment == TIMING_COLUMN);
    };
    PatternGrades& patterns = check.patterns;
    patterns.finders = std::min({gradeOf(FINDER_TOP_LEFT), gradeOf(FINDER_TOP_RIGHT), gradeOf(FINDER_BOTTOM_LEFT)});
    patterns.timing = std::min(gradeOf(TIMING_ROW), gradeOf(TIMING_COLUMN));
    patterns.format = std::max(gradeOf(FORMAT_FIRST), gradeOf(FORMAT_SECOND));
    patterns.version =
        encoder.version >= 7 ? std::max(gradeOf(VERSION_TOP_RIGHT), gradeOf(VERSION_BOTTOM_LEFT)) : Grade::A;
    patterns.alignment = Grade::A;
    for (int s = ALIGNMENT_FIRST; s < map.segmentCount; ++s)
        patterns.alignment = std::min(patterns.alignment, gradeOf(s));
    check.fixedPatterns =
        std::min({patterns.finders, patterns.timing, patterns.alignment, patterns.format, patterns.version});

    check.predictedDecodes = correctable && check.contrast >= Grade::D && !check.inverted;

    check.decodes = readsBack(region, text);
    if (region.luminance.capacity() > REGION_BYTES_KEPT) {
        region.luminance = {};
        region.red = {};
    }
    if (samples.capacity() * sizeof(ModuleSample) > REGION_BYTES_KEPT)
        samples = {};
    check.decode = check.decodes ? Grade::A : Grade::F;
    check.overall =
        std::min({check.decode, check.contrast, check.modulation, check.fixedPatterns, check.unusedCorrection});
    adviseOn(check, context);
    return check;
}
