// `tessara batch` on label sheets, measured on the printed result: each page rendered (pdftoppm for
// the PDF, the PNG pages as written), every symbol found by its dark pixels inside its label and read
// back by zxing-cpp.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "LabelSheet.h"
#include "ProcessRunner.h"
#include "QtSymbolReader.h"

namespace {

// Used both to render PDF pages and to convert between pixels and millimetres. The PNG runs pass
// the same figure as the literal "300", so the two have to change together.
constexpr int DPI = 300;
constexpr double MM_PER_INCH = 25.4;
// How far a symbol's centre may lie from its label's centre on the printed page.
constexpr double CENTRE_TOLERANCE_MM = 0.2;

// Runs `tessara batch` in a temporary folder and offers the inputs and paths for it. GoogleTest
// builds a new fixture for each test, so file names such as "sheet.pdf" can recur without the
// tests meeting each other's output.
class LabelSheetTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // Writes "label 1" to "label N", one per row, and returns the file's path. byColumns builds
    // the same wording, so the two must stay in step. A second call within a test writes to the
    // same file name.
    std::string texts(std::size_t count) const {
        std::vector<std::string> rows;
        for (std::size_t i = 1; i <= count; ++i)
            rows.push_back("label " + std::to_string(i));
        writeCsv(path("texts.csv"), rows);
        return path("texts.csv");
    }
    static ProcessResult batch(std::vector<std::string> args) {
        args.insert(args.begin(), "batch");
        return runTessara(args);
    }

    QTemporaryDir m_dir;
};

// Takes a double because the centre of a dark box can fall on half a pixel.
double pixelsToMm(double pixels) {
    return pixels * MM_PER_INCH / DPI;
}

// Checks one rendered page of sheet: the label at fill place i holds expected[i] ("" = the label is
// blank), its symbol centred on the label and read back.
void expectSheetPage(const QImage& rendered, const PageLayout::LabelSheet& sheet,
                     const std::vector<std::string>& byLabel) {
    // An ASSERT in a helper leaves just the helper; the calling test goes on after it.
    ASSERT_FALSE(rendered.isNull());
    // With one byte per pixel, a scan line can be indexed directly by x below.
    const QImage page = rendered.convertToFormat(QImage::Format_Grayscale8);
    // Shows that the page came out at true size: A4 at 300 dpi is 2480 pixels wide, which is
    // 209.97 mm.
    EXPECT_NEAR(pixelsToMm(page.width()), sheet.paperWidth, 0.1);
    for (int row = 0; row < sheet.rows; ++row) {
        for (int column = 0; column < sheet.cols; ++column) {
            SCOPED_TRACE("label column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1));
            // byLabel runs row by row whatever the fill order was, and needs an entry for each
            // label of the sheet. On a sheet with 3 columns, the second label of the second row is
            // entry 1*3 + 1 = 4.
            const std::string& expected = byLabel[static_cast<std::size_t>(row * sheet.cols + column)];
            const double left = sheet.originX + column * sheet.pitchX;
            const double top = sheet.originY + row * sheet.pitchY;
            // Rounds to the nearest pixel: an origin of 7.21 mm is 85.16 pixels at 300 dpi, so 85.
            const auto px = [](double mm) { return static_cast<int>(std::lround(mm * DPI / MM_PER_INCH)); };
            const QRect label(px(left), px(top), px(sheet.width), px(sheet.height));
            // These start values are replaced by the first dark pixel. maxX staying at -1 is how a
            // blank label is recognised below.
            int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
            // QRect's bottom() and right() are the last row and column inside the rectangle, hence
            // <= in both loops.
            for (int y = label.top(); y <= label.bottom(); ++y) {
                const uchar* line = page.constScanLine(y);
                for (int x = label.left(); x <= label.right(); ++x) {
                    if (line[x] < 128) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
                }
            }
            if (expected.empty()) {
                EXPECT_EQ(maxX, -1) << "the label is not blank";
                continue;
            }
            // Stops before the start values of the box could enter the arithmetic below. The
            // labels after this one then go unchecked.
            ASSERT_GE(maxX, 0) << "no symbol on the label";
            // Finder patterns sit in three corners: the dark box is the symbol itself.
            const double centreX = pixelsToMm((minX + maxX + 1) / 2.0);
            // The + 1 counts the last pixel's full extent: dark rows 10 to 19 reach from 10 to 20,
            // so their middle is 15.
            const double centreY = pixelsToMm((minY + maxY + 1) / 2.0);
            EXPECT_NEAR(centreX, left + sheet.width / 2, CENTRE_TOLERANCE_MM);
            EXPECT_NEAR(centreY, top + sheet.height / 2, CENTRE_TOLERANCE_MM);
            // The symbol keeps inside the safety inset.
            EXPECT_GE(pixelsToMm(minX), left + PageLayout::LABEL_SAFETY_INSET_MM - 0.1);
            // The 0.1 mm of leeway is just over one pixel, which is 0.085 mm at 300 dpi.
            EXPECT_LE(pixelsToMm(maxX + 1), left + sheet.width - PageLayout::LABEL_SAFETY_INSET_MM + 0.1);
            // Reading is confined to this label's rectangle, so a neighbour's symbol cannot stand
            // in for a missing or misplaced one.
            const testkit::SymbolReading reading = testkit::readSymbol(page, label);
            EXPECT_TRUE(reading.valid);
            EXPECT_EQ(reading.text, expected);
        }
    }
}

// The texts by label place (row by row across the sheet) when count texts fill a sheet down its
// columns from label startAt on.
std::vector<std::string> byColumns(const PageLayout::LabelSheet& sheet, std::size_t count, int startAt = 1) {
    // Entries not filled below stay empty strings, which the page checks take as labels that must
    // be blank.
    std::vector<std::string> byLabel(sheet.labelCount());
    for (std::size_t t = 0; t < count; ++t) {
        // startAt counts from 1 and slot from 0: the first text with startAt 5 goes to slot 4.
        const std::size_t slot = t + static_cast<std::size_t>(startAt) - 1;
        // Texts beyond the last label belong on the next sheet, which the caller has to describe
        // with a separate call.
        if (slot >= sheet.labelCount())
            break;
        // Slots run down a column first, then on to the next. With 7 rows and 3 columns, slot 4 is
        // column 0, row 4, stored at 4*3 + 0 = 12; slot 7 is column 1, row 0, stored at 1.
        const int column = static_cast<int>(slot) / sheet.rows;
        const int row = static_cast<int>(slot) % sheet.rows;
        byLabel[static_cast<std::size_t>(row * sheet.cols + column)] = "label " + std::to_string(t + 1);
    }
    return byLabel;
}

// Both output formats go through the same measurements, so a shift in just one of them shows up.
// The 21 texts fill the 3 x 7 sheet exactly, with no blank label and no second page.
TEST_F(LabelSheetTest, PdfAndPngPagesPutEverySymbolOnTheCentreOfItsLabel) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    const std::string input = texts(21);

    const ProcessResult pdf = batch({input, "-o", path("sheet.pdf"), "--labels", sheet.name});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    const std::vector<QImage> pdfPages = renderPdfPages(path("sheet.pdf"), DPI);
    // Has to be fatal, because pdfPages[0] is used next.
    ASSERT_EQ(pdfPages.size(), 1u);
    {
        SCOPED_TRACE("pdf");
        expectSheetPage(pdfPages[0], sheet, byColumns(sheet, 21));
    }

    const ProcessResult png = batch({input, "-o", path("png"), "-f", "png", "--dpi", "300", "--labels", sheet.name});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    const QImage pngPage(QString::fromStdString(path("png/1.png")));
    // 210 mm at 300 dpi, rounded to whole pixels. A file that is missing or does not load gives a
    // null image of width 0 and stops the test here too.
    ASSERT_EQ(pngPage.width(), 2480);
    SCOPED_TRACE("png");
    expectSheetPage(pngPage, sheet, byColumns(sheet, 21));
}

TEST_F(LabelSheetTest, StartAtLeavesLabelsEmptyAndRowOrderFillsAcross) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    const std::string input = texts(20);
    // From label 5 on: 17 texts on the first sheet, 3 on the second.
    const ProcessResult started = batch({input, "-o", path("start.pdf"), "--labels", sheet.name, "--start-at", "5"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    const std::vector<QImage> pages = renderPdfPages(path("start.pdf"), DPI);
    // Four of the 21 labels are left out, so 17 texts fit on the first page and the remaining 3 go
    // to a second.
    ASSERT_EQ(pages.size(), 2u);
    expectSheetPage(pages[0], sheet, byColumns(sheet, 17, 5));
    // The second page starts again at its first label, whatever --start-at said: the option
    // applies to the first sheet alone.
    std::vector<std::string> second = byColumns(sheet, 3);
    // byColumns numbers its texts from 1, but this page continues the count, so "label 1" becomes
    // "label 18". substr(6) skips "label " with its space to reach the number.
    for (std::string& text : second) {
        if (!text.empty())
            text = "label " + std::to_string(std::stoi(text.substr(6)) + 17);
    }
    expectSheetPage(pages[1], sheet, second);

    // A zero offset must be accepted and move nothing, since the page is compared with the
    // unshifted sheet.
    const ProcessResult rows = batch({input, "-o", path("rows"), "-f", "png", "--dpi", "300", "--labels", sheet.name,
                                      "--order", "rows", "--offset", "0x0"});
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    // Filling across the rows is the very order byLabel is stored in, so text t goes straight to
    // entry t. The 21st entry stays empty and checks that the last label is blank.
    std::vector<std::string> across(sheet.labelCount());
    for (std::size_t t = 0; t < 20; ++t)
        across[t] = "label " + std::to_string(t + 1); // text 2 in column 2 of row 1
    expectSheetPage(QImage(QString::fromStdString(path("rows/1.png"))), sheet, across);
}

// What a captioned label holds, found by its dark pixels (page coordinates, grey 8-bit).
struct CaptionedLabel {
    QRect symbol;  // ink of the symbol: the dark rows above the lowest blank band
    QRect caption; // ink of the caption below it; null when the label is blank
};

// The ink of the label's symbol and caption: the caption is the lowest run of dark rows, the
// symbol everything above the blank band over it.
CaptionedLabel captionedLabel(const QImage& page, const QRect& label) {
    std::vector<int> left, right; // per row of the label, the dark extent; left -1: blank row
    for (int y = label.top(); y <= label.bottom(); ++y) {
        const uchar* line = page.constScanLine(y);
        int first = -1, last = -1;
        for (int x = label.left(); x <= label.right(); ++x) {
            if (line[x] < 128) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        left.push_back(first);
        right.push_back(last);
    }
    // Joins the dark extents of the rows into one rectangle in page coordinates; blank rows add
    // nothing. A range that is empty or wholly blank gives a null QRect, which the callers use as
    // the sign for no ink.
    const auto box = [&](int from, int to) { // rows from..to, of the label
        QRect rect;
        for (int r = from; r <= to; ++r) {
            if (left[r] >= 0)
                rect |= QRect(left[r], label.top() + r, right[r] - left[r] + 1, 1);
        }
        return rect;
    };
    // Works upwards from the label's last row in three steps: over the blank rows below the
    // caption, through the caption, and over the gap above it. With a symbol in rows 10 to 39 and
    // a caption in 43 to 50, captionBottom becomes 50, captionTop 43 and r ends at 39.
    int r = static_cast<int>(left.size()) - 1;
    while (r >= 0 && left[r] < 0)
        --r;
    const int captionBottom = r;
    // The first blank row ends the caption, so its ink must be one unbroken run of rows; anything
    // above a gap is counted as symbol.
    while (r >= 0 && left[r] >= 0)
        --r;
    const int captionTop = r + 1;
    while (r >= 0 && left[r] < 0)
        --r;
    // No dark row was found at all, so both rectangles are returned null.
    if (captionBottom < 0)
        return {};
    // r is now the last row of the symbol. If the label holds a single run of ink, r is -1, the
    // first range is empty and the symbol comes back null.
    return {box(0, r), box(captionTop, captionBottom)};
}

// Checks a captioned page of sheet: each label's symbol centred across the label and read back, its
// caption below it, the two together centred from top to bottom, both inside the safety inset.
void expectCaptionedSheetPage(const QImage& rendered, const PageLayout::LabelSheet& sheet,
                              const std::vector<std::string>& byLabel) {
    ASSERT_FALSE(rendered.isNull());
    const QImage page = rendered.convertToFormat(QImage::Format_Grayscale8);
    const auto px = [](double mm) { return static_cast<int>(std::lround(mm * DPI / MM_PER_INCH)); };
    const double inset = PageLayout::LABEL_SAFETY_INSET_MM;
    for (int row = 0; row < sheet.rows; ++row) {
        for (int column = 0; column < sheet.cols; ++column) {
            SCOPED_TRACE("label column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1));
            const std::string& expected = byLabel[static_cast<std::size_t>(row * sheet.cols + column)];
            const double left = sheet.originX + column * sheet.pitchX;
            const double top = sheet.originY + row * sheet.pitchY;
            const QRect label(px(left), px(top), px(sheet.width), px(sheet.height));
            // The label is divided into symbol and caption first, because one box round all the
            // dark pixels would no longer show where the symbol is.
            const CaptionedLabel found = captionedLabel(page, label);
            if (expected.empty()) {
                // Testing the caption alone is enough: any ink on the label would make up a lowest
                // run of dark rows and be returned as the caption.
                EXPECT_TRUE(found.caption.isNull()) << "the label is not blank";
                continue;
            }
            ASSERT_FALSE(found.symbol.isNull()) << "no symbol over the caption";
            const auto mm = [](double pixels) { return pixelsToMm(pixels); };
            // left() + right() + 1 is twice the middle, as right() is the last pixel inside: 10
            // and 19 give 30, halved to 15.
            EXPECT_NEAR(mm(found.symbol.left() + found.symbol.right() + 1) / 2, left + sheet.width / 2,
                        CENTRE_TOLERANCE_MM);
            // Ink is not the line's box: the symbol's light margin above, the descent below.
            EXPECT_NEAR(mm(found.symbol.top() + found.caption.bottom() + 1) / 2, top + sheet.height / 2, 1.0);
            EXPECT_NEAR(mm(found.caption.left() + found.caption.right() + 1) / 2, left + sheet.width / 2, 0.5);
            // px(1.0) is 12 pixels at 300 dpi.
            EXPECT_GE(found.caption.height(), px(1.0)) << "a 6 pt caption is over 1 mm high";
            // The symbol and the caption are held to the inset separately, so a failure comes from
            // the measurements of one of them.
            for (const QRect& ink : {found.symbol, found.caption}) {
                EXPECT_GE(mm(ink.left()), left + inset - 0.1);
                EXPECT_LE(mm(ink.right() + 1), left + sheet.width - inset + 0.1);
                EXPECT_GE(mm(ink.top()), top + inset - 0.1);
                EXPECT_LE(mm(ink.bottom() + 1), top + sheet.height - inset + 0.1);
            }
            // The whole label is passed on, caption included, so the symbol must be readable with
            // the printed text beneath it.
            EXPECT_EQ(testkit::readSymbol(page, label).text, expected);
        }
    }
}

// Repeats the sheet test with captions for PDF, PNG and a sheet begun at label 5. No caption
// column is named, and --check makes the program decode its own pages as well, so exit code 0
// covers that too.
TEST_F(LabelSheetTest, CaptionsSitUnderTheirSymbolsAndTheBlockIsCentred) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    const std::string input = texts(21);
    const ProcessResult pdf = batch({input, "-o", path("sheet.pdf"), "--labels", sheet.name, "--caption", "--check"});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    const std::vector<QImage> pdfPages = renderPdfPages(path("sheet.pdf"), DPI);
    ASSERT_EQ(pdfPages.size(), 1u);
    {
        SCOPED_TRACE("pdf");
        expectCaptionedSheetPage(pdfPages[0], sheet, byColumns(sheet, 21));
    }
    EXPECT_EQ(pdfFacts(path("sheet.pdf")).pictures, 0) << "captions are outlines, with no font nor picture";

    const ProcessResult png =
        batch({input, "-o", path("png"), "-f", "png", "--dpi", "300", "--labels", sheet.name, "--caption", "--check"});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    {
        SCOPED_TRACE("png");
        // If the page was not written, the QImage is null and the helper's first assertion reports
        // it.
        expectCaptionedSheetPage(QImage(QString::fromStdString(path("png/1.png"))), sheet, byColumns(sheet, 21));
    }

    // From label 5 on, the first four labels stay blank, captions and all.
    const ProcessResult started =
        batch({input, "-o", path("start.pdf"), "--labels", sheet.name, "--caption", "--start-at", "5"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    const std::vector<QImage> startPages = renderPdfPages(path("start.pdf"), DPI);
    ASSERT_EQ(startPages.size(), 2u);
    SCOPED_TRACE("start at 5");
    expectCaptionedSheetPage(startPages[0], sheet, byColumns(sheet, 17, 5));
}

// Column A is encoded and column B is printed, so the symbols must still read "one", "two" and
// "three" whatever stands below them. The three captions are then compared with one another by the
// size of their ink.
TEST_F(LabelSheetTest, CaptionColumnAndLongAndChineseCaptions) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    // Column B holds the captions: a long one, a Chinese one, a short one.
    {
        std::ofstream csv(path("two.csv"));
        csv << "one,\"" << std::string(40, 'W') << " and more words past the label's edge\"\n"
            << "two,二维码标签\nthree,x\n";
    }
    const ProcessResult run =
        batch({path("two.csv"), "-o", path("two.pdf"), "--labels", sheet.name, "--caption-column", "B"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<QImage> pages = renderPdfPages(path("two.pdf"), DPI);
    ASSERT_EQ(pages.size(), 1u);
    // Texts go down the first column, and an entry's index is row * 3 + column, so the three texts
    // are entries 0, 3 and 6. The other 18 labels must be blank.
    std::vector<std::string> byLabel(sheet.labelCount());
    byLabel[0] = "one";
    byLabel[3] = "two";
    byLabel[6] = "three";
    expectCaptionedSheetPage(pages[0], sheet, byLabel);

    // captionedLabel reads one byte per pixel, so the rendered page has to be converted before it
    // is passed on.
    const QImage page = pages[0].convertToFormat(QImage::Format_Grayscale8);
    const auto px = [](double mm) { return static_cast<int>(std::lround(mm * DPI / MM_PER_INCH)); };
    // Looks just at the first column of labels, where rows 0, 1 and 2 hold the three captions.
    const auto captionOf = [&](int row) {
        const QRect label(px(sheet.originX), px(sheet.originY + row * sheet.pitchY), px(sheet.width), px(sheet.height));
        return captionedLabel(page, label).caption;
    };
    // The long caption fills the label's width inside its inset and ends in "…": its last ink is
    // dots, far lower than the letters before them.
    const QRect longCaption = captionOf(0);
    // The width may fall up to 3 mm short of the room between the insets, as text is cut at a
    // whole character.
    EXPECT_GT(pixelsToMm(longCaption.width()), sheet.width - 2 * PageLayout::LABEL_SAFETY_INSET_MM - 3);
    // Finds the highest dark pixel in the last 0.4 mm of the caption. If the text ended in a "W",
    // that pixel would lie near the caption's top; with dots it lies near the bottom.
    int lastDotTop = INT_MAX;
    for (int y = longCaption.top(); y <= longCaption.bottom(); ++y) {
        for (int x = longCaption.right() - px(0.4); x <= longCaption.right(); ++x) {
            if (page.constScanLine(y)[x] < 128)
                lastDotTop = std::min(lastDotTop, y);
        }
    }
    // Also fails if the strip had no ink: lastDotTop would still be INT_MAX and the difference
    // negative.
    EXPECT_GT(longCaption.bottom() - lastDotTop, 0);
    EXPECT_LT(longCaption.bottom() - lastDotTop, longCaption.height() / 3) << "no dots at the end";
    // The Chinese caption draws, wider than the one-letter one.
    EXPECT_GT(captionOf(1).width(), 3 * captionOf(2).width());
    EXPECT_GE(captionOf(1).height(), px(1.5));

    // Both caption options at once, then a column given as a digit instead of letters. Either must
    // end in exit code 2 and leave no PDF behind.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--caption", "--caption-column", "B"}, {"--caption-column", "3"}}) {
        std::vector<std::string> all = {path("two.csv"), "-o", path("bad.pdf")};
        all.insert(all.end(), args.begin(), args.end());
        const ProcessResult bad = batch(all);
        EXPECT_EQ(bad.exitCode, 2) << bad.err;
        EXPECT_FALSE(std::filesystem::exists(path("bad.pdf")));
    }
}

// Puts a round logo on the symbols of a full sheet and checks how the PDF stores it, that the
// codes still read back in both formats, and that the logo sits in the middle. Level H gives the
// codes the most error correction to make up for the modules the logo covers.
TEST_F(LabelSheetTest, EverySymbolWithALogoStillScans) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    const std::string input = texts(21);
    // The corners outside the circle stay transparent, which is what gives the PDF a second
    // picture for the transparency.
    QImage logo(64, 64, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved; a QImage should not be used
        // elsewhere while a painter is active on it.
        QPainter painter(&logo);
        painter.setBrush(QColor(220, 30, 30));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(0, 0, 64, 64));
    }
    ASSERT_TRUE(logo.save(QString::fromStdString(path("logo.png"))));
    // The limits leave room around the drawn colour (220, 30, 30), as rendering can change it
    // slightly.
    const auto isRed = [](QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90; };

    const ProcessResult pdf = batch({input, "-o", path("logo.pdf"), "--labels", sheet.name, "-l", "H", "--logo",
                                     path("logo.png"), "--logo-size", "20", "--check"});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    {
        // Written once, drawn by every symbol: the logo and its transparency, two pictures in the file.
        std::ifstream in(path("logo.pdf"), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t pictures = 0;
        // Counts picture objects in the raw bytes of the file, so it depends on the PDF writer's
        // exact spelling, single space included.
        for (std::size_t at = bytes.find("/Subtype /Image"); at != std::string::npos;
             at = bytes.find("/Subtype /Image", at + 1))
            ++pictures;
        EXPECT_EQ(pictures, 2u);
        // 21 symbols times two pictures: this figure counts each use on the page, unlike the two
        // stored objects counted above.
        EXPECT_EQ(pdfFacts(path("logo.pdf")).pictures, 42);
    }
    const ProcessResult png = batch({input, "-o", path("png"), "-f", "png", "--dpi", "300", "--labels", sheet.name,
                                     "-l", "H", "--logo", path("logo.png"), "--check"});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    const std::vector<QImage> pdfPages = renderPdfPages(path("logo.pdf"), DPI);
    ASSERT_EQ(pdfPages.size(), 1u);
    for (const QImage& page : {pdfPages[0], QImage(QString::fromStdString(path("png/1.png")))}) {
        // The logo does not disturb the centring check, because the box of dark pixels is set by
        // the finder patterns in the symbol's corners.
        expectSheetPage(page, sheet, byColumns(sheet, 21));
        // The logo over the centre of every label's symbol.
        for (int row = 0; row < sheet.rows; ++row) {
            for (int column = 0; column < sheet.cols; ++column) {
                const double x = sheet.originX + column * sheet.pitchX + sheet.width / 2;
                const double y = sheet.originY + row * sheet.pitchY + sheet.height / 2;
                // The cast drops the fraction, which gives the pixel containing the point: 38.96
                // mm is 460.16 pixels, so pixel 460.
                EXPECT_TRUE(isRed(
                    page.pixel(static_cast<int>(x * DPI / MM_PER_INCH), static_cast<int>(y * DPI / MM_PER_INCH))));
            }
        }
    }

    // A logo that cannot be read ends the run with exit code 3, like other input files that cannot
    // be used, and no PDF is left behind.
    const ProcessResult missing =
        batch({input, "-o", path("none.pdf"), "--labels", sheet.name, "--logo", path("nosuch.png")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("cannot read the logo picture '" + path("nosuch.png") + "'"), std::string::npos)
        << missing.err;
    EXPECT_FALSE(std::filesystem::exists(path("none.pdf")));
}

// The figures passed here describe the same sheet as the Letter preset used below, so the preset
// gives the expected positions and the two ways to name a sheet are compared.
TEST_F(LabelSheetTest, OffsetMovesTheSymbolsAndASheetOfYourOwnPrints) {
    // A sheet given by its figures, Letter paper by name, moved 1 mm right and 0.5 mm up.
    const ProcessResult run =
        batch({texts(4), "-o", path("own.pdf"), "--paper", "Letter", "--label-size", "101.6x50.8", "--label-pitch",
               "106.36x50.8", "--label-origin", "3.97x12.7", "--label-grid", "2x5", "--offset", "1x-0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<QImage> pages = renderPdfPages(path("own.pdf"), DPI);
    ASSERT_EQ(pages.size(), 1u);
    // A copy, not a reference as in the other tests, because the origin is changed. y grows
    // downwards, so 0.5 mm up is subtracted.
    PageLayout::LabelSheet moved = *PageLayout::findLabelSheet("letter-2x5-101.6x50.8");
    moved.originX += 1;
    moved.originY -= 0.5;
    // The first column has 5 labels, so the four texts stay in it and the remaining six labels
    // must be blank.
    expectSheetPage(pages[0], moved, byColumns(moved, 4));
}

// The test page is asked for without an input file. Its outlines are looked for by colour at a few
// points of each label, as there is no symbol to read back.
TEST_F(LabelSheetTest, TestPageDrawsEveryLabelAndNoSymbol) {
    const ProcessResult run = batch({"-o", path("test.pdf"), "--labels", "a4-3x7-63.5x38.1", "--test-page"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<QImage> pages = renderPdfPages(path("test.pdf"), DPI);
    ASSERT_EQ(pages.size(), 1u);
    // No rectangle is given, so the whole page is searched for a symbol.
    EXPECT_FALSE(testkit::readSymbol(pages[0]).valid);
    const QImage page = pages[0].convertToFormat(QImage::Format_RGB32);
    const auto px = [](double mm) { return static_cast<int>(std::lround(mm * DPI / MM_PER_INCH)); };
    // Blue pixels across the area around (x, y) mm, 0.3 mm each way.
    const auto blueNear = [&](double xMm, double yMm) {
        int blue = 0;
        // A small window instead of a single pixel, because a thin line can land a pixel or so to
        // either side of its computed place.
        for (int y = px(yMm - 0.3); y <= px(yMm + 0.3); ++y) {
            for (int x = px(xMm - 0.3); x <= px(xMm + 0.3); ++x) {
                const QColor c = page.pixelColor(x, y);
                // White paper is high in blue as well, so the limit on red is what tells a blue
                // line from it; black fails on the blue limit.
                blue += c.blue() > 200 && c.red() < 160 ? 1 : 0;
            }
        }
        return blue;
    };
    // Every label's top and left edges, the inside of a label white.
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    for (int row = 0; row < sheet.rows; ++row) {
        for (int column = 0; column < sheet.cols; ++column) {
            const double left = sheet.originX + column * sheet.pitchX;
            const double top = sheet.originY + row * sheet.pitchY;
            // The points lie 30 mm along the top edge and 20 mm down the left one, well away from
            // the corners of a 63.5 x 38.1 mm label. The third point, inside the label, has to be
            // free of blue.
            EXPECT_GT(blueNear(left + 30, top), 0);
            EXPECT_GT(blueNear(left, top + 20), 0);
            EXPECT_EQ(blueNear(left + 30, top + 20), 0);
        }
    }
    // Label 1's number "1" in its corner, inside the safety inset.
    EXPECT_GT(blueNear(sheet.originX + 1.5 + 1.2, sheet.originY + 1.5 + 2), 0);
}

TEST_F(LabelSheetTest, ListsAndRefusesSheets) {
    const ProcessResult list = batch({"--labels", "list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(
        list.out.find("a4-3x7-63.5x38.1         A4 210 x 297 mm, 3 x 7 labels 63.5 x 38.1 mm, pitch 66.04 x 38.1, "
                      "origin 7.21 x 15.15\n"),
        std::string::npos)
        << list.out;
    // One line per preset with no heading or trailer, so the number of line breaks must equal the
    // number of presets.
    EXPECT_EQ(static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n')),
              PageLayout::labelSheetPresets().size());

    const std::string input = texts(3);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The distances in the messages follow from the figures. Across: 1 + 2*70 + 70 = 211 mm on
    // paper 210 mm wide, 1 mm too much. Down: 7*42 + 40 = 334 mm on paper 297 mm high, 37 mm too
    // much.
    const std::vector<Case> cases = {
        {{"--labels", "nosuch"}, "no label sheet 'nosuch' (--labels list shows them): a4-3x7-63.5x38.1, "},
        {{"--labels", "a4-3x7-63.5x38.1", "-f", "bmp"}, "label sheets need pages at their true size"},
        {{"--label-size", "70x40", "--label-pitch", "60x40", "--label-origin", "0x0", "--label-grid", "3x7", "--paper",
          "A4"},
         "the label sheet does not add up: the labels of a row overlap: the pitch across (60 mm) is less than the "
         "label width (70 mm)"},
        {{"--label-size", "70x40", "--label-pitch", "70x42", "--label-origin", "1x0", "--label-grid", "3x7", "--paper",
          "A4"},
         "the labels run off the paper's right edge by 1 mm"},
        {{"--label-size", "70x40", "--label-pitch", "70x42", "--label-origin", "0x0", "--label-grid", "3x8", "--paper",
          "A4"},
         "the labels run off the paper's bottom edge by 37 mm"},
        {{"--label-size", "70x40", "--label-grid", "3x7"}, "a sheet of your own needs all of"},
        {{"--labels", "a4-3x7-63.5x38.1", "--label-size", "70x40"}, "not both"},
        {{"--offset", "1x1"}, "--offset applies to label sheets"},
        {{"--paper", "215.9x279.4", "-f", "bmp"},
         "invalid paper size '215.9x279.4': pages of the preview's size take whole millimetres"},
        {{"--order", "diagonal"}, "--order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {input, "-o", path("out.pdf")};
        // Picture formats write to a folder, so those cases get an output name without .pdf. Just
        // the next to last argument is looked at, so -f has to be a case's last option. The size
        // test comes first because the unsigned subtraction would wrap on a shorter list.
        if (c.args.size() > 1 && c.args[c.args.size() - 2] == "-f")
            args = {input, "-o", path("out")};
        // The options of the case go after the common ones, which keeps -f and its value at the
        // end.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult run = batch(args);
        // These are all errors in the options, so the code is 2 throughout, and the sheet is
        // refused before a PDF is written.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.pdf")));
    }
}

} // namespace
