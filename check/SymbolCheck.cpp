#include "SymbolCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "CheckAdvice.h"
#include "ModuleSampler.h"
#include "QrEncoder.h"
#include "SymbolReaders.h"
#include "VersionMap.h"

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

    void add(bool wrong, int grade) {
        ++total;
        for (int level = 1; level <= 4; ++level)
            damagedBelow[static_cast<std::size_t>(level)] += (wrong || grade < level) ? 1 : 0;
    }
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
// The symbol as read.

// The memory a thread keeps for the next symbol's region, per channel: the cells of a batch page
// fit, a large printed symbol gives it back.
constexpr std::size_t REGION_BYTES_KEPT = std::size_t{1} << 20;

// The pixels of the symbol and of its quiet zone, and the sample of every module there.
struct SymbolPixels {
    GreyRegion region;
    std::vector<ModuleSample> samples;
    int ring = 0; // modules of quiet zone sampled around the symbol
    int side = 0; // modules sampled along each axis

    // Module (x, y) of the symbol, -ring to n + ring - 1 along each axis.
    const ModuleSample& at(int x, int y) const {
        return samples[static_cast<std::size_t>(x + ring) * side + (y + ring)];
    }
};

// Reads the symbol of n x n modules and the quiet zone it has (up to the 4 modules a reader looks at).
void readSymbol(const QImage& picture, const SymbolGeometry& geometry, int n, SymbolPixels& pixels) {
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
    greyRegion(picture, area, pixels.region);
    pixels.ring = ring;
    pixels.side = n + 2 * ring;
    sampleModules(pixels.region, geometry, -ring, pixels.side, pixels.samples);
}

void releaseLargeMemory(SymbolPixels& pixels) {
    if (pixels.region.luminance.capacity() > REGION_BYTES_KEPT) {
        pixels.region.luminance = {};
        pixels.region.red = {};
    }
    if (pixels.samples.capacity() * sizeof(ModuleSample) > REGION_BYTES_KEPT)
        pixels.samples = {};
}

// What the check takes as given from the symbol and its geometry.
SymbolCheck givenMeasures(const CQrEncoder& encoder, const SymbolGeometry& geometry) {
    SymbolCheck check;
    check.version = encoder.version;
    check.level = encoder.level;
    check.eci = encoder.eci;
    check.quietZone = geometry.quietZone;
    check.modulePixels = std::min(geometry.modulePixels, moduleHeight(geometry));
    check.moduleMm = geometry.moduleMm;
    return check;
}

// ----------------------------------------------------------------------------------------------------
// Symbol contrast: the lightest and the darkest module of the symbol and its quiet zone, in
// luminance and under red light.

void gradeContrast(const std::vector<ModuleSample>& samples, SymbolCheck& check) {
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
    check.reflectanceMax = rMax;
    check.reflectanceMin = rMin;
    check.symbolContrast = rMax - rMin;
    check.redSymbolContrast = redMax - redMin;
    check.contrast = contrastGrade(check.symbolContrast);
}

// ----------------------------------------------------------------------------------------------------
// Every module of the symbol against what was drawn: misread or not, and its modulation.

struct ModuleRead {
    bool wrong = false;
    double modulation = 0; // MOD, 0 to 1
    int grade = 0;         // of the modulation, 0 = F to 4 = A
};

ModuleRead readModule(const ModuleSample& sample, bool intendedDark, double threshold, double sc) {
    const double r = sample.reflectance;
    // A reader samples one point near the module's centre: any pixel there on the wrong side may be it.
    const bool wrong =
        (r < threshold) != intendedDark || (intendedDark ? sample.highest >= threshold : sample.lowest < threshold);
    const double mod = sc > 0 ? 2 * std::abs(r - threshold) / sc : 0;
    return {wrong, mod, static_cast<int>(modulationGrade(mod))};
}

// The modules as read, gathered by codeword and by function pattern segment.
struct ModuleTally {
    std::vector<BlockCorrection> blocks;
    std::vector<int> owner;                  // the block of every codeword
    std::vector<std::uint8_t> codewordWrong; // a module of the codeword misread
    std::vector<std::uint8_t> codewordGrade; // the lowest modulation grade of its modules
    std::vector<SegmentTally> segments;
};

// Also counts the misread modules and finds the lowest modulation of a data module.
ModuleTally tallyModules(const SymbolPixels& pixels, const CQrEncoder& encoder, SymbolCheck& check) {
    const VersionMap& map = versionMap(encoder.version);
    ModuleTally tally;
    tally.owner = codewordBlocks(encoder.version, encoder.level, tally.blocks);
    tally.codewordWrong.assign(tally.owner.size(), 0);
    tally.codewordGrade.assign(tally.owner.size(), 4);
    tally.segments.resize(static_cast<std::size_t>(map.segmentCount));
    const double threshold = (check.reflectanceMax + check.reflectanceMin) / 2;
    const int n = encoder.moduleCount;
    double lowestModulation = 1;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const ModuleRead read =
                readModule(pixels.at(x, y), encoder.modules[x][y] != 0, threshold, check.symbolContrast);
            check.wrongModules += read.wrong ? 1 : 0;
            const std::int16_t role = map.role[static_cast<std::size_t>(x) * n + y];
            if (role >= 0) {
                const std::size_t codeword = static_cast<std::size_t>(role / 8);
                tally.codewordWrong[codeword] |= read.wrong ? 1 : 0;
                tally.codewordGrade[codeword] =
                    std::min<std::uint8_t>(tally.codewordGrade[codeword], static_cast<std::uint8_t>(read.grade));
                lowestModulation = std::min(lowestModulation, read.modulation);
            } else if (role != REMAINDER) {
                check.patterns.damagedModules += read.wrong ? 1 : 0;
                tally.segments[static_cast<std::size_t>(segmentOfRole(role))].add(read.wrong, read.grade);
            }
        }
    check.lowestModulation = lowestModulation;
    return tally;
}

// The dark modules read lighter, on average, than the light ones.
bool readsInverted(const SymbolPixels& pixels, const CQrEncoder& encoder) {
    const int n = encoder.moduleCount;
    double darkSum = 0;
    double lightSum = 0;
    int darkCount = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const bool intendedDark = encoder.modules[x][y] != 0;
            (intendedDark ? darkSum : lightSum) += pixels.at(x, y).reflectance;
            darkCount += intendedDark ? 1 : 0;
        }
    const int lightCount = n * n - darkCount;
    return darkCount > 0 && lightCount > 0 && darkSum / darkCount > lightSum / lightCount;
}

// ----------------------------------------------------------------------------------------------------
// Unused error correction, block by block.

void gradeUnusedCorrection(ModuleTally& tally, SymbolCheck& check) {
    for (std::size_t c = 0; c < tally.owner.size(); ++c)
        tally.blocks[static_cast<std::size_t>(tally.owner[c])].wrongCodewords += tally.codewordWrong[c];
    check.unusedErrorCorrection = 1;
    for (BlockCorrection& block : tally.blocks) {
        const int capacity = block.eccCodewords - block.protection;
        block.correctable = 2 * block.wrongCodewords <= capacity;
        block.unused = std::max(0.0, 1.0 - 2.0 * block.wrongCodewords / capacity);
        check.unusedErrorCorrection = std::min(check.unusedErrorCorrection, block.unused);
    }
    check.unusedCorrection = correctionGrade(check.unusedErrorCorrection);
}

// ----------------------------------------------------------------------------------------------------
// Modulation: the best level L at which the codewords graded below L, taken as erasures, still
// leave a notional unused error correction of grade L.

// The lowest notional unused error correction of the blocks with the codewords graded below level
// as erasures.
double unusedWithErasures(const ModuleTally& tally, int level) {
    std::vector<int> erasures(tally.blocks.size(), 0);
    for (std::size_t c = 0; c < tally.owner.size(); ++c)
        if (tally.codewordGrade[c] < level)
            ++erasures[static_cast<std::size_t>(tally.owner[c])];
    double lowest = 1;
    for (std::size_t b = 0; b < tally.blocks.size(); ++b) {
        const int capacity = tally.blocks[b].eccCodewords - tally.blocks[b].protection;
        lowest = std::min(lowest, std::max(0.0, 1.0 - static_cast<double>(erasures[b]) / capacity));
    }
    return lowest;
}

Grade modulationOf(const ModuleTally& tally) {
    Grade modulation = Grade::F;
    for (int level = 4; level >= 1; --level) {
        const double unused = unusedWithErasures(tally, level);
        const Grade candidate = static_cast<Grade>(std::min(level, static_cast<int>(correctionGrade(unused))));
        if (candidate > modulation)
            modulation = candidate;
        if (modulation == static_cast<Grade>(level))
            break;
    }
    return modulation;
}

// ----------------------------------------------------------------------------------------------------
// Fixed pattern damage by kind of pattern.

void gradeFixedPatterns(const std::vector<SegmentTally>& segments, int version, SymbolCheck& check) {
    const auto gradeOf = [&](int segment) {
        return segmentGrade(segments[static_cast<std::size_t>(segment)],
                            segment == TIMING_ROW || segment == TIMING_COLUMN);
    };
    PatternGrades& patterns = check.patterns;
    patterns.finders = std::min({gradeOf(FINDER_TOP_LEFT), gradeOf(FINDER_TOP_RIGHT), gradeOf(FINDER_BOTTOM_LEFT)});
    patterns.timing = std::min(gradeOf(TIMING_ROW), gradeOf(TIMING_COLUMN));
    patterns.format = std::max(gradeOf(FORMAT_FIRST), gradeOf(FORMAT_SECOND));
    patterns.version = version >= 7 ? std::max(gradeOf(VERSION_TOP_RIGHT), gradeOf(VERSION_BOTTOM_LEFT)) : Grade::A;
    patterns.alignment = Grade::A;
    for (int s = ALIGNMENT_FIRST; s < static_cast<int>(segments.size()); ++s)
        patterns.alignment = std::min(patterns.alignment, gradeOf(s));
    check.fixedPatterns =
        std::min({patterns.finders, patterns.timing, patterns.alignment, patterns.format, patterns.version});
}

// ----------------------------------------------------------------------------------------------------
// The decode.

// The verdict before the decoder is asked: every block correctable, contrast D or better, and not inverted.
bool predictsDecode(const SymbolCheck& check) {
    const bool correctable = std::all_of(check.blocks.begin(), check.blocks.end(),
                                         [](const BlockCorrection& block) { return block.correctable; });
    return correctable && check.contrast >= Grade::D && !check.inverted;
}

void gradeDecode(const GreyRegion& region, const SymbolText& text, SymbolCheck& check) {
    check.zxing = readWithZxing(region, text);
    check.zbar = readWithZbar(region, text, check.modulePixels);
    check.decodes = check.zxing.asMeant && check.zbar.asMeant;
    check.decode = check.decodes ? Grade::A : Grade::F;
}

Grade overallGrade(const SymbolCheck& check) {
    return std::min({check.decode, check.contrast, check.modulation, check.fixedPatterns, check.unusedCorrection});
}

} // namespace

Verdict SymbolCheck::verdict() const {
    if (!decodes) {
        // Both read it, and what one shows otherwise is a Shift JIS text under its ECI.
        const bool shiftJisShown = zxing.found && zbar.found && eci == ECI_SHIFT_JIS;
        return shiftJisShown ? Verdict::LittleMargin : Verdict::WillNotScan;
    }
    return overall <= Grade::D ? Verdict::LittleMargin : Verdict::Scans;
}

char gradeLetter(Grade grade) {
    constexpr char Letters[5] = {'F', 'D', 'C', 'B', 'A'};
    return Letters[static_cast<int>(grade)];
}

SymbolCheck checkSymbol(const QImage& picture, const CQrEncoder& encoder, const SymbolText& text,
                        const SymbolGeometry& geometry, const CheckContext& context) {
    SymbolCheck check = givenMeasures(encoder, geometry);
    // One a thread, its memory kept from symbol to symbol: a batch checks thousands.
    thread_local SymbolPixels pixels;
    readSymbol(picture, geometry, encoder.moduleCount, pixels);

    gradeContrast(pixels.samples, check);
    ModuleTally tally = tallyModules(pixels, encoder, check);
    check.inverted = readsInverted(pixels, encoder);
    gradeUnusedCorrection(tally, check);
    check.modulation = modulationOf(tally);
    gradeFixedPatterns(tally.segments, encoder.version, check);
    check.blocks = std::move(tally.blocks);
    check.predictedDecodes = predictsDecode(check);
    gradeDecode(pixels.region, text, check);
    releaseLargeMemory(pixels);

    check.overall = overallGrade(check);
    adviseOn(check, context);
    return check;
}
