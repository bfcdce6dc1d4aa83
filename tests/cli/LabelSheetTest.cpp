// `tessara batch` on label sheets, measured on the printed result: each page rendered (pdftoppm for
// the PDF, the PNG pages as written), every symbol found by its dark pixels inside its label and read
// back by zxing-cpp.
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "LabelSheet.h"
#include "ProcessRunner.h"
#include "QtSymbolReader.h"

namespace {

constexpr int DPI = 300;
constexpr double MM_PER_INCH = 25.4;
// How far a symbol's centre may lie from its label's centre on the printed page.
constexpr double CENTRE_TOLERANCE_MM = 0.2;

class LabelSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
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

double pixelsToMm(double pixels) {
    return pixels * MM_PER_INCH / DPI;
}

// Checks one rendered page of sheet: the label at fill place i holds expected[i] ("" = the label is
// blank), its symbol centred on the label and read back.
void expectSheetPage(const QImage& rendered, const PageLayout::LabelSheet& sheet,
                     const std::vector<std::string>& byLabel) {
    ASSERT_FALSE(rendered.isNull());
    const QImage page = rendered.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_NEAR(pixelsToMm(page.width()), sheet.paperWidth, 0.1);
    for (int row = 0; row < sheet.rows; ++row) {
        for (int column = 0; column < sheet.cols; ++column) {
            SCOPED_TRACE("label column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1));
            const std::string& expected = byLabel[static_cast<std::size_t>(row * sheet.cols + column)];
            const double left = sheet.originX + column * sheet.pitchX;
            const double top = sheet.originY + row * sheet.pitchY;
            const auto px = [](double mm) { return static_cast<int>(std::lround(mm * DPI / MM_PER_INCH)); };
            const QRect label(px(left), px(top), px(sheet.width), px(sheet.height));
            int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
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
            ASSERT_GE(maxX, 0) << "no symbol on the label";
            // Finder patterns sit in three corners: the dark box is the symbol itself.
            const double centreX = pixelsToMm((minX + maxX + 1) / 2.0);
            const double centreY = pixelsToMm((minY + maxY + 1) / 2.0);
            EXPECT_NEAR(centreX, left + sheet.width / 2, CENTRE_TOLERANCE_MM);
            EXPECT_NEAR(centreY, top + sheet.height / 2, CENTRE_TOLERANCE_MM);
            // The symbol keeps inside the safety inset.
            EXPECT_GE(pixelsToMm(minX), left + PageLayout::LABEL_SAFETY_INSET_MM - 0.1);
            EXPECT_LE(pixelsToMm(maxX + 1), left + sheet.width - PageLayout::LABEL_SAFETY_INSET_MM + 0.1);
            const testkit::SymbolReading reading = testkit::readSymbol(page, label);
            EXPECT_TRUE(reading.valid);
            EXPECT_EQ(reading.text, expected);
        }
    }
}

// The texts by label place (row by row across the sheet) when count texts fill a sheet down its
// columns from label startAt on.
std::vector<std::string> byColumns(const PageLayout::LabelSheet& sheet, std::size_t count, int startAt = 1) {
    std::vector<std::string> byLabel(sheet.labelCount());
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t slot = t + static_cast<std::size_t>(startAt) - 1;
        if (slot >= sheet.labelCount())
            break;
        const int column = static_cast<int>(slot) / sheet.rows;
        const int row = static_cast<int>(slot) % sheet.rows;
        byLabel[static_cast<std::size_t>(row * sheet.cols + column)] = "label " + std::to_string(t + 1);
    }
    return byLabel;
}

TEST_F(LabelSheetTest, PdfAndPngPagesPutEverySymbolOnTheCentreOfItsLabel) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    const std::string input = texts(21);

    const ProcessResult pdf = batch({input, "-o", path("sheet.pdf"), "--labels", sheet.name});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    const std::vector<QImage> pdfPages = renderPdfPages(path("sheet.pdf"), DPI);
    ASSERT_EQ(pdfPages.size(), 1u);
    {
        SCOPED_TRACE("pdf");
        expectSheetPage(pdfPages[0], sheet, byColumns(sheet, 21));
    }

    const ProcessResult png = batch({input, "-o", path("png"), "-f", "png", "--dpi", "300", "--labels", sheet.name});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    const QImage pngPage(QString::fromStdString(path("png/1.png")));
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
    ASSERT_EQ(pages.size(), 2u);
    expectSheetPage(pages[0], sheet, byColumns(sheet, 17, 5));
    std::vector<std::string> second = byColumns(sheet, 3);
    for (std::string& text : second) {
        if (!text.empty())
            text = "label " + std::to_string(std::stoi(text.substr(6)) + 17);
    }
    expectSheetPage(pages[1], sheet, second);

    const ProcessResult rows = batch({input, "-o", path("rows"), "-f", "png", "--dpi", "300", "--labels", sheet.name,
                                      "--order", "rows", "--offset", "0x0"});
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    std::vector<std::string> across(sheet.labelCount());
    for (std::size_t t = 0; t < 20; ++t)
        across[t] = "label " + std::to_string(t + 1); // text 2 in column 2 of row 1
    expectSheetPage(QImage(QString::fromStdString(path("rows/1.png"))), sheet, across);
}

TEST_F(LabelSheetTest, OffsetMovesTheSymbolsAndASheetOfYourOwnPrints) {
    // A sheet given by its figures, Letter paper by name, moved 1 mm right and 0.5 mm up.
    const ProcessResult run =
        batch({texts(4), "-o", path("own.pdf"), "--paper", "Letter", "--label-size", "101.6x50.8", "--label-pitch",
               "106.36x50.8", "--label-origin", "3.97x12.7", "--label-grid", "2x5", "--offset", "1x-0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<QImage> pages = renderPdfPages(path("own.pdf"), DPI);
    ASSERT_EQ(pages.size(), 1u);
    PageLayout::LabelSheet moved = *PageLayout::findLabelSheet("letter-2x5-101.6x50.8");
    moved.originX += 1;
    moved.originY -= 0.5;
    expectSheetPage(pages[0], moved, byColumns(moved, 4));
}

TEST_F(LabelSheetTest, TestPageDrawsEveryLabelAndNoSymbol) {
    const ProcessResult run = batch({"-o", path("test.pdf"), "--labels", "a4-3x7-63.5x38.1", "--test-page"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<QImage> pages = renderPdfPages(path("test.pdf"), DPI);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(testkit::readSymbol(pages[0]).valid);
    const QImage page = pages[0].convertToFormat(QImage::Format_RGB32);
    const auto px = [](double mm) { return static_cast<int>(std::lround(mm * DPI / MM_PER_INCH)); };
    // Blue pixels across the area around (x, y) mm, 0.3 mm each way.
    const auto blueNear = [&](double xMm, double yMm) {
        int blue = 0;
        for (int y = px(yMm - 0.3); y <= px(yMm + 0.3); ++y) {
            for (int x = px(xMm - 0.3); x <= px(xMm + 0.3); ++x) {
                const QColor c = page.pixelColor(x, y);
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
    EXPECT_EQ(static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n')),
              PageLayout::labelSheetPresets().size());

    const std::string input = texts(3);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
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
        if (c.args.size() > 1 && c.args[c.args.size() - 2] == "-f")
            args = {input, "-o", path("out")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult run = batch(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.pdf")));
    }
}

} // namespace
