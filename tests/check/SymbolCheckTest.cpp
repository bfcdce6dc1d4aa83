// Grades of the symbol checker on pictures made with known answers: clean symbols, grey
// foregrounds at known luminances, chosen codewords turned wrong, covered function patterns,
// fractional module sizes and vector drawings.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CheckReport.h"
#include "CodewordPlacement.h"
#include "PrintedSymbol.h"
#include "QrEncoder.h"
#include "QtSymbolReader.h"
#include "SymbolCheck.h"
#include "VectorCheck.h"

namespace {

// A refused text is recorded as a test failure but the encoder is still returned, because gtest's
// ASSERT macros need a function returning void. Whether the requested version was kept is not
// checked here; a test whose numbers depend on it asserts encoder->version itself.
std::unique_ptr<CQrEncoder> encode(const std::string& text, int version, int level) {
    auto encoder = std::make_unique<CQrEncoder>();
    EXPECT_TRUE(encoder->EncodeText(text.c_str(), version, level, KanjiMode::Off));
    return encoder;
}

// The symbol at `pixels` a module with a quiet zone of `quiet` modules, dark modules in fg.
QImage draw(const CQrEncoder& encoder, int pixels, int quiet, QColor fg = Qt::black, QColor bg = Qt::white) {
    // The quiet zone counts on both sides: 21 modules at 4 pixels with 4 quiet modules give (21 +
    // 8) * 4 = 116 pixels. Modules are indexed column first, and any non-zero value is drawn dark.
    const int side = (encoder.moduleCount + 2 * quiet) * pixels;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(bg);
    QPainter painter(&picture);
    for (int x = 0; x < encoder.moduleCount; ++x)
        for (int y = 0; y < encoder.moduleCount; ++y)
            if (encoder.modules[x][y])
                painter.fillRect((x + quiet) * pixels, (y + quiet) * pixels, pixels, pixels, fg);
    return picture;
}

// The geometry that matches draw() when called with the same two numbers. The origin is the top
// left corner of module (0, 0), not of the picture: 4 quiet modules of 4 pixels put it at (16,
// 16). If the two calls disagree, every module is sampled at the wrong place.
SymbolGeometry geometryOf(int pixels, int quiet) {
    SymbolGeometry geometry;
    geometry.originX = geometry.originY = quiet * pixels;
    geometry.modulePixels = pixels;
    geometry.quietZone = quiet;
    return geometry;
}

// Codeword c's modules in the final sequence, found along the encoder's placement path with the
// function modules read off a scratch encoder of the same version.
std::vector<std::pair<int, int>> codewordModules(const CQrEncoder& encoder, int codeword) {
    // The scratch encoder needs only its version, its size and an empty matrix before
    // PlaceFunctionPatterns marks the modules that carry no data. The placement path skips those,
    // so the flags must come from the same version as the symbol or the bits land on other
    // modules.
    auto scratch = std::make_unique<CQrEncoder>();
    scratch->version = encoder.version;
    scratch->moduleCount = encoder.moduleCount;
    std::memset(scratch->modules, 0, sizeof scratch->modules);
    scratch->PlaceFunctionPatterns();
    std::vector<std::pair<int, int>> modules;
    forEachCodewordModule(
        encoder.moduleCount, 8 * encoder.codewordCount,
        [&](int x, int y) { return (scratch->modules[x][y] & MODULE_FUNCTION) != 0; },
        [&](int x, int y, int bit) {
            // Bits are numbered through the whole final sequence, eight to a codeword, so codeword
            // 2 owns bits 16 to 23. An index past the last codeword matches nothing and gives an
            // empty list.
            if (bit / 8 == codeword)
                modules.emplace_back(x, y);
        });
    return modules;
}

// The final-sequence indexes of block b's codewords, from Table 9 of the version table: the data
// codewords of the blocks in turn, then the error correction codewords.
std::vector<int> blockCodewords(int version, int level, int block) {
    // Codewords are interleaved, so a block's indexes are found by replaying the order and
    // counting every position in `at`. At 5-Q, with data lengths 15, 15, 16, 16 and 18 correction
    // codewords each, block 2 gets 2, 6, ... 58, then 60, since the two short blocks have run out
    // by the last round; its correction codewords follow at 64, 68 and so on.
    const VersionRow& row = VersionTable[version];
    std::vector<int> lengths;
    for (int k = 0; k < row.blocks1[level].blockCount; ++k)
        lengths.push_back(row.blocks1[level].blockDataCodewords);
    for (int k = 0; k < row.blocks2[level].blockCount; ++k)
        lengths.push_back(row.blocks2[level].blockDataCodewords);
    const int blocks = static_cast<int>(lengths.size());
    // One correction length serves both groups of blocks, as in the standard, where the groups of
    // a version and level differ only in their data length.
    const int ecc = row.blocks1[level].blockCodewords - row.blocks1[level].blockDataCodewords;
    std::vector<int> indexes;
    int at = 0;
    for (int i = 0; i < *std::max_element(lengths.begin(), lengths.end()); ++i)
        for (int b = 0; b < blocks; ++b)
            if (i < lengths[b]) {
                if (b == block)
                    indexes.push_back(at);
                ++at;
            }
    // `at` carries on from the data loop, so the correction codewords are numbered directly after
    // the last data codeword. No length test is needed here because the blocks all have equally
    // many.
    for (int i = 0; i < ecc; ++i)
        for (int b = 0; b < blocks; ++b) {
            if (b == block)
                indexes.push_back(at);
            ++at;
        }
    return indexes;
}

// The undamaged baseline for the other tests: full contrast, no wrong module and nothing to
// report. Exact comparison with 100 and 1.0 works because black and white lie at the very ends of
// the luminance scale and no codeword is wrong.
TEST(SymbolCheck, BlackOnWhiteIsGradeAThroughout) {
    for (const int version : {1, 7, 25}) {
        SCOPED_TRACE(version);
        const auto encoder = encode("https://example.com/labels/0001", version, 1);
        const QImage picture = draw(*encoder, 4, 4);
        const SymbolCheck check = checkSymbol(picture, *encoder, "https://example.com/labels/0001", geometryOf(4, 4));
        EXPECT_TRUE(check.decodes);
        EXPECT_TRUE(check.predictedDecodes);
        EXPECT_EQ(check.symbolContrast, 100);
        EXPECT_EQ(check.contrast, Grade::A);
        EXPECT_EQ(check.unusedErrorCorrection, 1.0);
        EXPECT_EQ(check.wrongModules, 0);
        EXPECT_EQ(check.overall, Grade::A);
        EXPECT_TRUE(check.findings.empty());
        EXPECT_TRUE(check.fixes.empty());
    }
}

TEST(SymbolCheck, GreyForegroundGetsTheContrastGradeOfItsLuminance) {
    // Grey g on white: SC = (255 - g) / 255; the limits are 70, 55, 40 and 20 %.
    struct Case {
        int grey;
        Grade grade;
    };
    // The greys sit on both sides of each limit, and the limits themselves belong to the better
    // grade. Grey 76 gives 179 / 255 = 70.2 % and an A, 77 gives 69.8 % and a B; 153 gives exactly
    // 40 % and is still a C, 204 exactly 20 % and still a D.
    const auto encoder = encode("CONTRAST", 2, 1);
    for (const Case c :
         {Case{0, Grade::A}, Case{76, Grade::A}, Case{77, Grade::B}, Case{114, Grade::B}, Case{115, Grade::C},
          Case{153, Grade::C}, Case{154, Grade::D}, Case{204, Grade::D}, Case{205, Grade::F}}) {
        SCOPED_TRACE(c.grey);
        const QImage picture = draw(*encoder, 4, 4, QColor(c.grey, c.grey, c.grey));
        const SymbolCheck check = checkSymbol(picture, *encoder, "CONTRAST", geometryOf(4, 4));
        EXPECT_NEAR(check.symbolContrast, 100.0 * (255 - c.grey) / 255, 1e-9);
        EXPECT_EQ(check.contrast, c.grade);
        // The modules stay clear of the threshold whatever the contrast.
        EXPECT_EQ(check.modulation, Grade::A);
        EXPECT_EQ(check.unusedErrorCorrection, 1.0);
        // Contrast can veto the prediction by itself: at grey 205 all error correction is still
        // unused, yet the F for 19.6 % must turn predictedDecodes false.
        EXPECT_EQ(check.predictedDecodes, c.grade != Grade::F);
    }
}

// Pure red has luminance (306 * 255 + 512) >> 10 = 76, which leaves a contrast of 179 / 255, just
// over the limit for an A. In the red channel it equals white at 255, so the red contrast is
// exactly 0 and must raise its own finding although the symbol decodes.
TEST(SymbolCheck, RedModulesAreFlaggedForRedLight) {
    const auto encoder = encode("RED", 1, 1);
    const QImage picture = draw(*encoder, 4, 4, QColor(255, 0, 0));
    const SymbolCheck check = checkSymbol(picture, *encoder, "RED", geometryOf(4, 4));
    EXPECT_TRUE(check.decodes);
    EXPECT_EQ(check.contrast, Grade::A); // 70 % by luminance
    EXPECT_EQ(check.redSymbolContrast, 0);
    EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), CheckFinding::LowRedContrast),
              check.findings.end());
    EXPECT_NE(std::find(check.fixes.begin(), check.fixes.end(), CheckFix::DarkForeground), check.fixes.end());
}

TEST(SymbolCheck, WrongCodewordsInOneBlockGiveItsExactUnusedCorrection) {
    // UEC = 1 - 2k / (d - p); p = 3 at 1-L and 1 at 1-H (the misdecode protection of Table 9).
    struct Case {
        int version;
        int level;
        int block;
        int wrong;
        int d;
        int p;
    };
    const std::string text = "UEC TEST"; // fits 1-H
    // At 1-L one wrong codeword leaves 1 - 2 / (7 - 3) = 0.5 and two leave 0, the last point at
    // which the block can still be corrected. The rows for 5-Q and 10-M damage a block of the
    // second, longer group, so the uneven end of the interleaving is covered too.
    for (const Case c : {Case{1, 0, 0, 1, 7, 3}, Case{1, 0, 0, 2, 7, 3}, Case{1, 3, 0, 1, 17, 1},
                         Case{1, 3, 0, 4, 17, 1}, Case{5, 2, 2, 3, 18, 0}, Case{10, 1, 4, 5, 26, 0}}) {
        SCOPED_TRACE(std::to_string(c.version) + "-" + LevelLetters[c.level] + " wrong " + std::to_string(c.wrong));
        const auto encoder = encode(text, c.version, c.level);
        // The block layout, d and p all follow from the version, so a symbol of another size would
        // make the remaining expectations meaningless.
        ASSERT_EQ(encoder->version, c.version);
        QImage picture = draw(*encoder, 4, 4);
        // Every other codeword of the block, all 8 modules turned.
        const std::vector<int> codewords = blockCodewords(c.version, c.level, c.block);
        // Taking indexes 0, 2, 4, ... of the block's own list keeps the damage inside one block,
        // so the others must report no wrong codeword. Turning all 8 modules of each makes the
        // expected module count 8 times the codeword count.
        for (int k = 0; k < c.wrong; ++k)
            for (const auto& [x, y] : codewordModules(*encoder, codewords[static_cast<std::size_t>(2 * k)])) {
                const bool dark = encoder->modules[x][y] != 0;
                // The colour comes from the encoder's matrix, not from the picture, so the painted
                // module is certain to be the opposite of the intended one. The temporary painter
                // ends with the statement and has let go of the picture before it is checked.
                QPainter(&picture).fillRect((x + 4) * 4, (y + 4) * 4, 4, 4, dark ? Qt::white : Qt::black);
            }
        const SymbolCheck check = checkSymbol(picture, *encoder, text, geometryOf(4, 4));
        ASSERT_GT(check.blocks.size(), static_cast<std::size_t>(c.block));
        for (std::size_t b = 0; b < check.blocks.size(); ++b) {
            const BlockCorrection& block = check.blocks[b];
            EXPECT_EQ(block.eccCodewords, c.d);
            EXPECT_EQ(block.protection, c.p);
            if (static_cast<int>(b) == c.block) {
                EXPECT_EQ(block.wrongCodewords, c.wrong);
                EXPECT_DOUBLE_EQ(block.unused, std::max(0.0, 1.0 - 2.0 * c.wrong / (c.d - c.p)));
            } else {
                EXPECT_EQ(block.wrongCodewords, 0);
            }
        }
        EXPECT_EQ(check.wrongModules, 8 * c.wrong);
        // The turned modules all belong to codewords, none to a function pattern, so this grade
        // has to stay untouched by the damage.
        EXPECT_EQ(check.fixedPatterns, Grade::A);
        // Within what the block corrects, zxing still reads it.
        EXPECT_EQ(check.decodes, 2 * c.wrong <= c.d - c.p);
    }
}

// Each row inverts a rectangle of function modules and looks at one pattern grade, chosen through
// a pointer to member. Format and version information are each stored twice, so spoiling one copy
// must keep the A, while damagedModules still has to count the modules.
TEST(SymbolCheck, CoveredFunctionPatternsAreFixedPatternDamage) {
    const auto encoder = encode("FIXED PATTERNS", 7, 3);
    struct Case {
        const char* what;
        QRect modules; // in symbol modules
        Grade PatternGrades::*grade;
        Grade expected;
    };
    // At version 7 there are 45 modules a side, so n - 11 = 34 and the last row covers columns 34
    // to 36 and rows 0 to 5, the copy of the version information beside the top right finder.
    const int n = encoder->moduleCount;
    for (const Case c : {Case{"finder centre", QRect(2, 2, 3, 3), &PatternGrades::finders, Grade::F},
                         Case{"one timing module", QRect(9, 6, 1, 1), &PatternGrades::timing, Grade::B},
                         Case{"a format copy", QRect(0, 8, 6, 1), &PatternGrades::format, Grade::A},
                         Case{"one version copy", QRect(n - 11, 0, 3, 6), &PatternGrades::version, Grade::A}}) {
        SCOPED_TRACE(c.what);
        QImage picture = draw(*encoder, 4, 4);
        {
            // The inner braces end the painter before checkSymbol reads the picture. QRect's
            // right() and bottom() are the last modules inside the rectangle, hence the <= in both
            // loops.
            QPainter painter(&picture);
            for (int x = c.modules.left(); x <= c.modules.right(); ++x)
                for (int y = c.modules.top(); y <= c.modules.bottom(); ++y)
                    painter.fillRect((x + 4) * 4, (y + 4) * 4, 4, 4, encoder->modules[x][y] ? Qt::white : Qt::black);
        }
        const SymbolCheck check = checkSymbol(picture, *encoder, "FIXED PATTERNS", geometryOf(4, 4));
        EXPECT_EQ(check.patterns.*c.grade, c.expected);
        EXPECT_GT(check.patterns.damagedModules, 0);
        // This holds when fixedPatterns equals the expected grade or comes before it in Grade's
        // order, so the overall grade may also be pulled down by another pattern.
        EXPECT_EQ(check.fixedPatterns, std::min(c.expected, check.fixedPatterns));
    }
}

TEST(SymbolCheck, FractionalModulesOnAPageCell) {
    // A symbol stretched without smoothing onto a square of a page, as the batch pages draw it.
    const auto encoder = encode("ROW 17", 0, 0);
    const int margin = 1;
    const int bitmapSide = encoder->moduleCount + 2 * margin;
    QImage bitmap(bitmapSide, bitmapSide, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    for (int x = 0; x < encoder->moduleCount; ++x)
        for (int y = 0; y < encoder->moduleCount; ++y)
            if (encoder->modules[x][y])
                bitmap.setPixel(x + margin, y + margin, qRgb(0, 0, 0));
    // With 21 modules and a margin of 1 the bitmap is 23 wide, so the cells give about 1.2, 2.6
    // and exactly 10 pixels a module. Decoding is not asserted for the smallest, where only the
    // finding and the advice count.
    for (const int cell : {28, 60, 230}) {
        SCOPED_TRACE(cell);
        QImage page(cell + 40, cell + 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).drawImage(QRect(20, 20, cell, cell), bitmap);
        SymbolGeometry geometry;
        geometry.modulePixels = static_cast<double>(cell) / bitmapSide;
        // The cell starts 20 pixels into the page and the symbol one module further in, so at 60
        // pixels the origin is the fraction 22.6. Rounding it would shift every sampling point.
        geometry.originX = geometry.originY = 20 + margin * geometry.modulePixels;
        geometry.quietZone = margin;
        const SymbolCheck check = checkSymbol(page, *encoder, "ROW 17", geometry, CheckContext{false, false, true});
        // The page stays white for 20 pixels beyond the cell, but the quiet zone reported is the
        // one module declared in the geometry.
        EXPECT_EQ(check.quietZone, 1);
        EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), CheckFinding::NarrowQuietZone),
                  check.findings.end());
        if (cell >= 60) {
            EXPECT_TRUE(check.decodes);
            EXPECT_EQ(check.unusedErrorCorrection, 1.0);
        } else {
            // About 1.2 pixels a module: modules one or two pixels wide.
            EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), CheckFinding::FewPixelsPerModule),
                      check.findings.end());
            EXPECT_NE(std::find(check.fixes.begin(), check.fixes.end(), CheckFix::FewerSymbolsPerPage),
                      check.fixes.end());
        }
    }
}

TEST(SymbolCheck, VectorSymbolIsRenderedAtTheResolution) {
    const auto encoder = encode("https://example.com/vector", 0, 1);
    PrintedSymbol symbol;
    symbol.sizeMm = 20;
    const double side = printedSideModules(*encoder, symbol);
    VectorSymbol drawing;
    // The lambda holds the encoder and the symbol by reference, so both must outlive every check
    // made with this drawing.
    drawing.paint = [&](QPainter& painter) { paintPrintedSymbol(painter, *encoder, symbol); };
    drawing.area = QRectF(0, 0, side, side);
    // One drawing unit is one module, so moduleUnits is 1, the origin is simply the quiet zone,
    // and unitsPerMm is the full side, margins included, divided by its 20 mm.
    drawing.unitsPerMm = side / symbol.sizeMm;
    drawing.origin = QPointF(symbol.quietZone, symbol.quietZone);
    drawing.moduleUnits = 1;
    drawing.quietZone = symbol.quietZone;
    double dpi = 0;
    // A resolution of 0 asks for the default, and the last argument receives the value used. The
    // pixel size expected below is the unrounded 20 / side / 25.4 * 300.
    const SymbolCheck check = checkVectorSymbol(drawing, 0, *encoder, "https://example.com/vector", {}, &dpi);
    EXPECT_EQ(dpi, DEFAULT_CHECK_DPI);
    EXPECT_TRUE(check.decodes);
    EXPECT_EQ(check.overall, Grade::A);
    EXPECT_NEAR(check.moduleMm, 20.0 / side, 1e-9);
    EXPECT_NEAR(check.modulePixels, 20.0 / side / 25.4 * 300, 1e-9);

    // At 72 dpi the same drawing has under 3 pixels a module.
    const SymbolCheck coarse = checkVectorSymbol(drawing, 72, *encoder, "https://example.com/vector");
    EXPECT_LT(coarse.modulePixels, 3);
    EXPECT_NE(std::find(coarse.findings.begin(), coarse.findings.end(), CheckFinding::FewPixelsPerModule),
              coarse.findings.end());
}

// A preview stretches the symbol over its area: modules wider than high, each read at its own centre
// when both sides are given; read as square, the columns drift off their modules.
TEST(SymbolCheck, StretchedModulesAreReadWithTheirWidthAndHeight) {
    const auto encoder = encode("https://example.com/stretched", 3, 1);
    const QImage square = draw(*encoder, 8, 2);
    // Fast transformation repeats whole columns without blending, so the edges stay pure black and
    // white. The side is a multiple of 8, which makes every module exactly 9 pixels wide.
    const QImage stretched =
        square.scaled(square.width() * 9 / 8, square.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    SymbolGeometry geometry;
    geometry.modulePixels = 9;
    geometry.modulePixelsY = 8;
    geometry.originX = 2 * 9;
    geometry.originY = 2 * 8;
    geometry.quietZone = 2;
    const SymbolCheck check = checkSymbol(stretched, *encoder, "https://example.com/stretched", geometry);
    EXPECT_TRUE(check.decodes);
    EXPECT_EQ(check.wrongModules, 0);
    EXPECT_EQ(check.overall, Grade::A);
    EXPECT_EQ(check.modulePixels, 8); // the shorter side counts

    // A height of 0 means square modules. The rows still fit at 8 pixels, but column 28 is now
    // sampled at x = 16 + 28.5 * 8 = 244, which lies in column 25 of the stretched symbol.
    geometry.modulePixelsY = 0;
    geometry.modulePixels = 8;
    geometry.originX = 2 * 8;
    const SymbolCheck asSquare = checkSymbol(stretched, *encoder, "https://example.com/stretched", geometry);
    EXPECT_GT(asSquare.wrongModules, 100);
}

TEST(SymbolCheck, ReportNamesEveryPart) {
    const auto encoder = encode("REPORT", 1, 0);
    const SymbolCheck check = checkSymbol(draw(*encoder, 4, 2), *encoder, "REPORT", geometryOf(4, 2));
    const std::string text = checkReportText(check, "'report.png'");
    for (const char* part :
         {"check of 'report.png': Scans (grade A)", "readers: zxing-cpp reads it, zbar reads it",
          "symbol contrast A (100 %", "modulation A", "fixed patterns A", "unused error correction A (100 %)",
          "version 1-L): 100 %", "quiet zone 2 modules", "warning: the light margin", "advice: leave 4 light modules"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    const std::string json = checkReportJson(check);
    for (const char* part : {"{\"decodes\":true,", "\"grade\":\"A\"", "\"blocks\":[{\"data\":19,\"ecc\":7,\"p\":3,",
                             "\"quietZone\":2,", "\"moduleMm\":null", "\"code\":\"narrow-quiet-zone\""})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
}

} // namespace

namespace {

// At 1 and 2 pixels a module module edges fall between pixels: zbar loses many such symbols that
// zxing-cpp still reads. The verdict is that of both readers: never "scans" where either fails.
TEST(SymbolCheck, VerdictNeedsBothReaders) {
    int zbarFailures = 0;
    for (const int pixels : {1, 2})
        for (const int version : {1, 4, 10}) {
            SCOPED_TRACE(std::to_string(pixels) + " px, version " + std::to_string(version));
            const std::string text = "https://example.com/labels/" + std::to_string(version);
            const auto encoder = encode(text, version, 1);
            const SymbolCheck check = checkSymbol(draw(*encoder, pixels, 4), *encoder, text, geometryOf(pixels, 4));
            EXPECT_EQ(check.decodes, check.zxing.asMeant && check.zbar.asMeant);
            if (!check.zxing.found || !check.zbar.found) {
                EXPECT_EQ(check.verdict(), Verdict::WillNotScan);
                EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), CheckFinding::NotDecoded),
                          check.findings.end());
            }
            zbarFailures += check.zbar.found ? 0 : 1;
        }
    EXPECT_GT(zbarFailures, 0); // the case the verdict must not pass was met
}

// The three verdicts from the readers and the grade; a Shift JIS text under ECI 20 that one reader
// shows otherwise keeps a little margin, any other text shown otherwise will not scan.
TEST(SymbolCheck, VerdictOfReadersAndGrade) {
    struct Case {
        bool zbarFound, zbarAsMeant;
        int eci;
        Grade overall;
        Verdict verdict;
    };
    for (const Case& c :
         {Case{true, true, 0, Grade::A, Verdict::Scans}, Case{true, true, 0, Grade::C, Verdict::Scans},
          Case{true, true, 0, Grade::D, Verdict::LittleMargin}, Case{true, true, 26, Grade::F, Verdict::LittleMargin},
          Case{false, false, 0, Grade::A, Verdict::WillNotScan}, Case{true, false, 26, Grade::A, Verdict::WillNotScan},
          Case{true, false, 0, Grade::A, Verdict::WillNotScan},
          Case{true, false, ECI_SHIFT_JIS, Grade::A, Verdict::LittleMargin},
          Case{false, false, ECI_SHIFT_JIS, Grade::A, Verdict::WillNotScan}}) {
        SymbolCheck check;
        check.zxing = {true, true, "x"};
        check.zbar = {c.zbarFound, c.zbarAsMeant, "y"};
        check.decodes = c.zbarAsMeant;
        check.eci = c.eci;
        check.overall = c.overall;
        EXPECT_EQ(check.verdict(), c.verdict)
            << c.zbarFound << c.zbarAsMeant << " eci " << c.eci << " grade " << gradeLetter(c.overall);
    }
}

// Bytes of no character set are held to the bytes: both readers give them back as they are.
TEST(SymbolCheck, BytesOfNoCharacterSetAreComparedAsBytes) {
    const std::string latin1 = "Gr\xFC\xDF"
                               "e 42";
    auto encoder = std::make_unique<CQrEncoder>();
    ASSERT_TRUE(encoder->EncodeText(latin1.c_str(), 0, 1, KanjiMode::Off));
    const QImage picture = draw(*encoder, 4, 4);
    const SymbolCheck asBytes = checkSymbol(picture, *encoder, SymbolText::bytesOnly(latin1), geometryOf(4, 4));
    EXPECT_TRUE(asBytes.decodes);
    EXPECT_EQ(asBytes.verdict(), Verdict::Scans);
    // Taken as UTF-8 text, the readers show other characters than the (invalid) text.
    const SymbolCheck asText = checkSymbol(picture, *encoder, latin1, geometryOf(4, 4));
    EXPECT_EQ(asText.verdict(), Verdict::WillNotScan);
    EXPECT_TRUE(asText.shownDifferently());
}

} // namespace
