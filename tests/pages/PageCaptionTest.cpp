// Captions and the logo on the pages, drawn in-process: the captions' size at the output's scale,
// captions kept inside their cells, and a logo on every symbol that still scans on raster and PDF
// pages. Captions need Qt's font database: this program runs a QGuiApplication (offscreen).
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "PagePdf.h"
#include "PageRenderer.h"
#include "QtSymbolReader.h"
#include "TempFolder.h"

namespace {

TEST(PageCaptionTest, CaptionsAreSixPointsAtTheOutputsSizeAndNeverBelowEightPixels) {
    struct Case {
        const char* what;
        PageLayout::PixelRect page;
        double paperWidthMm;
        int pixelSize;
    };
    const Case cases[] = {
        {"preview page of A4", {0, 0, 354, 478}, 210, 8}, // 6 pt would be 3.4 pixels
        {"A4 at 300 dpi", {0, 0, 2480, 3508}, 210, 25},   // 2.117 mm at 11.8 pixels per mm
        {"A4 PDF", pdfPageRect(210, 297), 210, 212},      // 1/100 mm
        {"paper not known", {0, 0, 2480, 3508}, 0, 8},
    };
    for (const Case& c : cases) {
        PageStyle style;
        style.paperWidthMm = c.paperWidthMm;
        EXPECT_EQ(captionFont(c.page, style).pixelSize(), c.pixelSize) << c.what;
    }
    // A label sheet has its own paper.
    PageStyle sheet;
    sheet.sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    EXPECT_EQ(captionFont(pdfPageRect(210, 297), sheet).pixelSize(), 212);
}

// The dark pixels of area, as a box; null when there are none.
QRect inkBox(const QImage& grey, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (grey.constScanLine(y)[x] < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(PageCaptionTest, CaptionsStayInsideTheirCellsUnderSymbolsThatRead) {
    const std::vector<std::string> texts = {"short", "二维码标签", std::string(200, 'M'), "x"};
    PageStyle style;
    style.rows = 2;
    style.cols = 2;
    style.captions = &texts;
    style.paperWidthMm = 100;
    const QImage page = renderPage(600, 600, 0, texts, style); // 6 pixels per mm: 8-pixel captions
    ASSERT_FALSE(page.isNull());
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    for (const PageLayout::SymbolPlacement& symbol : pageSymbols({0, 0, 600, 600}, 0, texts.size(), style)) {
        SCOPED_TRACE(texts[symbol.textIndex]);
        const QRect cell(symbol.column * 300, symbol.row * 300, 300, 300);
        const QRect square(symbol.rect.left, symbol.rect.top, symbol.rect.width(), symbol.rect.height());
        EXPECT_EQ(testkit::readSymbol(page, square).text, texts[symbol.textIndex]);
        // Below the symbol: the caption's ink, off the cell's lines.
        const QRect below(cell.left() + 1, square.bottom() + 1, cell.width() - 1, cell.bottom() - square.bottom());
        const QRect ink = inkBox(grey, below);
        ASSERT_FALSE(ink.isNull()) << "no caption";
        EXPECT_GE(ink.height(), 5);
        EXPECT_GT(ink.left(), cell.left() + 1);
        EXPECT_LT(ink.right(), cell.right() - 1);
        EXPECT_LT(ink.bottom(), cell.bottom());
        EXPECT_NEAR((ink.left() + ink.right()) / 2.0, cell.center().x(), 3);
    }
    // The caption of 200 letters is cut to the cell's width.
    const QRect longInk = inkBox(grey, QRect(301, 0, 298, 300).intersected(QRect(0, 260, 600, 40)));
    EXPECT_GT(longInk.width(), 270);
}

TEST(PageCaptionTest, LogoOnEverySymbolOfRasterAndPdfPagesStillScans) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 6; ++i)
        texts.push_back("logo " + std::to_string(i));
    PageStyle style;
    style.rows = 3;
    style.cols = 2;
    style.symbol.level = 3; // H
    style.symbol.margin = 2;
    style.symbol.logo = QImage(40, 40, QImage::Format_RGB32);
    style.symbol.logo.fill(QColor(0, 160, 0));
    style.symbol.logoPercent = 20;
    const auto isGreen = [](QRgb pixel) { return qGreen(pixel) > 120 && qRed(pixel) < 60 && qBlue(pixel) < 60; };

    const QImage raster = renderPage(800, 1200, 0, texts, style);
    ASSERT_FALSE(raster.isNull());
    expectPageSymbols(raster, 0, texts, 3, 2);
    for (const PageLayout::SymbolPlacement& symbol : pageSymbols({0, 0, 800, 1200}, 0, texts.size(), style)) {
        const QPoint centre((symbol.rect.left + symbol.rect.right) / 2, (symbol.rect.top + symbol.rect.bottom) / 2);
        EXPECT_TRUE(isGreen(raster.pixel(centre))) << symbol.textIndex;
    }

    const TempFolder folder;
    PdfPageObserver observer;
    ASSERT_EQ(writePagesPdf(folder / "logo.pdf", texts, style, 100, 150, observer).end, PdfOutcome::End::Done);
    const PdfFacts facts = pdfFacts(folder / "logo.pdf");
    EXPECT_TRUE(facts.readable) << facts.info;
    EXPECT_EQ(facts.pictures, 6) << "the logo drawn by every symbol";
    const std::string pdf = readFile(folder / "logo.pdf");
    EXPECT_EQ(pdf.find("/Subtype /Image"), pdf.rfind("/Subtype /Image")) << "one picture in the file";
    const std::vector<QImage> pages = renderPdfPages(folder / "logo.pdf", 150);
    ASSERT_EQ(pages.size(), 1u);
    expectPageSymbols(pages[0], 0, texts, 3, 2);
    // The first symbol's centre, column 0, row 0 of 50 x 50 mm cells.
    EXPECT_TRUE(isGreen(pages[0].pixel(pages[0].width() / 4, pages[0].height() / 6)));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
