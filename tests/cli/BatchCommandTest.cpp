// `tessara import` and `tessara batch` as a user runs them: options, output,
// errors, the page files to the pixel, and every symbol of a page read back by zxing-cpp.
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "ImportCommand.h"
#include "PageLayout.h"
#include "ProcessRunner.h"
#include "TempFolder.h"

namespace {

class BatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string csv(const std::vector<std::string>& texts, const std::string& name = "texts.csv") const {
        writeCsv(path(name), texts);
        return path(name);
    }
    std::string folder(const std::string& name = "pages") const {
        std::filesystem::create_directory(path(name));
        return path(name);
    }
    ProcessResult batch(std::vector<std::string> args, const RunOptions& options = {}) const {
        args.insert(args.begin(), "batch");
        return runTessara(args, {}, options);
    }
    static ProcessResult import(std::vector<std::string> args) {
        args.insert(args.begin(), "import");
        return runTessara(args);
    }

    QTemporaryDir m_dir;
};

// A command that must fail: its exit code, a part of its message, and nothing on standard output.
struct ErrorCase {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
};

void expectErrors(const std::string& command, const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), command);
        const ProcessResult run = runTessara(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

std::vector<std::string> numberedTexts(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back("Tessara page text " + std::to_string(i));
    return texts;
}

QRect toQRect(const PageLayout::PixelRect& rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The worked example: a 500 x 478 frame with paper 210 x 297 mm gives pages of 354 x 478 pixels;
// 13 texts in 3 rows and 2 columns fill three of them.
TEST_F(BatchCommandTest, WorkedExampleThirteenTextsGiveThreePages) {
    const std::vector<std::string> texts = numberedTexts(13);
    const std::string dir = folder();
    const ProcessResult run =
        batch({csv(texts), "-o", dir, "--rows", "3", "--cols", "2", "--paper", "210x297", "--frame", "500x478"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, dir + "/1.bmp\n" + dir + "/2.bmp\n" + dir + "/3.bmp\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir + "/4.bmp"));

    const QRect left[3] = {QRect(QPoint(8, 0), QPoint(167, 158)), QRect(QPoint(8, 159), QPoint(167, 317)),
                           QRect(QPoint(8, 318), QPoint(167, 476))};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage picture = readPicture(dir + "/" + std::to_string(page) + ".bmp");
        ASSERT_EQ(picture.size(), QSize(354, 478));
        // Horizontal lines at y 159 and 318 and the top edge, where no symbol covers them.
        for (const int y : {0, 159, 318}) {
            for (const int x : {0, 7, 168, 176, 178, 184, 345, 353})
                EXPECT_TRUE(isBlue(picture.pixel(x, y))) << x << "," << y;
        }
        // The vertical line at x 177 and the left edge, from top to bottom.
        for (int y = 0; y < 478; ++y) {
            ASSERT_TRUE(isBlue(picture.pixel(177, y))) << y;
            ASSERT_TRUE(isBlue(picture.pixel(0, y))) << y;
        }
        // White page beside the lines; the right and bottom edges lie outside the picture.
        for (const QPoint point : {QPoint(1, 1), QPoint(176, 100), QPoint(178, 470), QPoint(353, 477), QPoint(4, 477)})
            EXPECT_TRUE(isWhite(picture.pixel(point))) << point.x() << "," << point.y();
        EXPECT_TRUE(isWhite(picture.pixel(7, 160)));
    }

    // Page 1: texts 0 to 5, the left column first; right column from x 185 to 344.
    const QImage first = readPicture(dir + "/1.bmp");
    for (int row = 0; row < 3; ++row) {
        const QRect right(QPoint(185, left[row].top()), QPoint(344, left[row].bottom()));
        const auto leftSymbol = decodeArea(first, left[row]);
        const auto rightSymbol = decodeArea(first, right);
        ASSERT_TRUE(leftSymbol && rightSymbol) << row;
        EXPECT_EQ(leftSymbol->text, texts[static_cast<std::size_t>(row)]);
        EXPECT_EQ(rightSymbol->text, texts[static_cast<std::size_t>(3 + row)]);
        // Each symbol fills its square: dark modules reach its edges' first module row and column.
        EXPECT_GT(inkPixels(first, QRect(left[row].topLeft(), QSize(left[row].width(), 12))), 0);
    }
    EXPECT_EQ(inkPixels(first, QRect(QPoint(168, 0), QPoint(184, 477))), 0);
    EXPECT_EQ(inkPixels(first, QRect(QPoint(345, 0), QPoint(353, 477))), 0);

    // Page 3: text 12 alone in the top cell of the left column.
    const QImage third = readPicture(dir + "/3.bmp");
    const auto lone = decodeArea(third, left[0]);
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->text, texts[12]);
    EXPECT_EQ(inkPixels(third, QRect(0, 159, 354, 319)), 0);
    EXPECT_EQ(inkPixels(third, QRect(168, 0, 186, 159)), 0);
}

TEST_F(BatchCommandTest, PageCountIsRoundedUpWithOneEmptyPageForNoTexts) {
    struct Case {
        int texts;
        int files;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{12, 1}, Case{13, 2}, Case{24, 2}, Case{25, 3}}) {
        SCOPED_TRACE(c.texts);
        const std::string dir = folder("pages" + std::to_string(c.texts));
        const ProcessResult run = batch({csv(numberedTexts(c.texts)), "-o", dir, "--rows", "3", "--cols", "4"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
            ++files;
        EXPECT_EQ(files, c.files);
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + std::to_string(c.files) + ".bmp"));
    }

    // 13 texts: the second page holds text 12 in the top cell of the left column, nothing else.
    const std::string dir = path("pages13");
    const QImage second = readPicture(dir + "/2.bmp");
    ASSERT_EQ(second.size(), QSize(500, 478));
    const PageLayout::PageGrid grid = PageLayout::pageGrid(PageLayout::PixelRect{0, 0, 500, 478}, 3, 4);
    const QRect topLeft = toQRect(grid.symbolRect(0, 0));
    const auto symbol = decodeArea(second, topLeft);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, numberedTexts(13)[12]);
    EXPECT_EQ(inkPixels(second, QRect(0, 0, 500, 478)), inkPixels(second, topLeft));

    // No texts: a white page with its outline and grid only.
    const QImage empty = readPicture(path("pages0") + "/1.bmp");
    EXPECT_EQ(inkPixels(empty, QRect(0, 0, 500, 478)), 0);
    EXPECT_TRUE(isBlue(empty.pixel(125, 300)));
    EXPECT_TRUE(isBlue(empty.pixel(300, 159)));
    EXPECT_TRUE(isWhite(empty.pixel(300, 300)));
}

TEST_F(BatchCommandTest, FilesOfAnEarlierRunWithHigherNumbersAreLeftAlone) {
    const std::string dir = folder();
    for (const char* name : {"/1.bmp", "/3.bmp"})
        writeFile(dir + name, "earlier run");
    const ProcessResult run = batch({csv(numberedTexts(2)), "-o", dir + "/", "--rows", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, dir + "/1.bmp\n");
    EXPECT_FALSE(readPicture(dir + "/1.bmp").isNull());
    EXPECT_EQ(readFile(dir + "/3.bmp"), "earlier run");
}

TEST_F(BatchCommandTest, EverySymbolOfAPageDecodesToItsText) {
    const std::vector<std::string> texts = {"https://example.com/item?id=42", "批量生成二维码",  "12345678901234567890",
                                            "Line one\r\nline two",           "Mixed Case, é ü", "\"quoted\""};
    const std::string dir = folder();
    const ProcessResult run = batch({csv(texts), "-o", dir, "--rows", "2", "--cols", "3", "--margin", "3", "-l", "Q",
                                     "--fg", "#1A237E", "--frame", "900x900", "--paper", "297x210"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage page = readPicture(dir + "/1.bmp");
    const PageLayout::PixelRect pageRect = PageLayout::savedPageRect(PageLayout::previewPageRect(900, 900, 297, 210));
    ASSERT_EQ(page.size(), QSize(pageRect.width(), pageRect.height()));
    const PageLayout::PageGrid grid = PageLayout::pageGrid(pageRect, 2, 3);
    const std::vector<PageLayout::SymbolPlacement> symbols = grid.symbols(0, texts.size());
    ASSERT_EQ(symbols.size(), texts.size());
    for (const PageLayout::SymbolPlacement& symbol : symbols) {
        SCOPED_TRACE(symbol.textIndex);
        const auto decoded = decodeArea(page, toQRect(symbol.rect));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->text, texts[symbol.textIndex]);
        EXPECT_EQ(decoded->ecLevel, "Q");
    }
    // Dark modules in the chosen colour.
    const QRect first = toQRect(symbols.front().rect);
    bool foundColour = false;
    for (int x = first.left(); x <= first.right() && !foundColour; ++x)
        foundColour = (page.pixel(x, first.center().y()) & 0xFFFFFF) == 0x1A237E;
    EXPECT_TRUE(foundColour);
}

TEST_F(BatchCommandTest, DpiDrawsThePaperAtItsTrueSizeAndRecordsTheResolution) {
    const std::string dir = folder();
    const ProcessResult run = batch({csv({"at size"}), "-o", dir, "--dpi", "300", "--paper", "100x200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage page = readPicture(dir + "/1.bmp");
    EXPECT_EQ(page.size(), QSize(1181, 2362)); // 100 mm and 200 mm at 300 dots per inch
    EXPECT_EQ(bmpPixelsPerMetre(dir + "/1.bmp"), 11811);
    const auto symbol = decodeArea(page, QRect(0, 590, 1181, 1181));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "at size");

    // Without --dpi the header records no resolution, as the window writes it.
    const std::string plain = folder("plain");
    ASSERT_EQ(batch({csv({"x"}), "-o", plain}).exitCode, 0);
    EXPECT_EQ(bmpPixelsPerMetre(plain + "/1.bmp"), 0);
}

TEST_F(BatchCommandTest, DepthChoosesTheBitCount) {
    for (const int bits : {1, 8, 24, 32}) {
        const std::string dir = folder("depth" + std::to_string(bits));
        ASSERT_EQ(batch({csv({"depth"}), "-o", dir, "--depth", std::to_string(bits)}).exitCode, 0);
        EXPECT_EQ(bmpBitCount(dir + "/1.bmp"), bits);
    }
    const std::string dir = folder("default");
    ASSERT_EQ(batch({csv({"depth"}), "-o", dir}).exitCode, 0);
    EXPECT_EQ(bmpBitCount(dir + "/1.bmp"), 24);
}

TEST_F(BatchCommandTest, TextThatCannotBeEncodedLeavesItsCellEmpty) {
    const std::vector<std::string> texts = {"fits", std::string(2000, 'a'), "", "fits too"};
    const std::string dir = folder();
    const ProcessResult run = batch({csv(texts), "-o", dir, "--rows", "2", "--cols", "2", "-l", "H"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("row 2 of '"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("row 3"), std::string::npos) << run.err; // an empty cell is no error
    EXPECT_EQ(run.out, dir + "/1.bmp\n");
    const QImage page = readPicture(dir + "/1.bmp");
    const PageLayout::PageGrid grid = PageLayout::pageGrid(PageLayout::PixelRect{0, 0, 500, 478}, 2, 2);
    EXPECT_EQ(inkPixels(page, toQRect(grid.symbolRect(0, 1))), 0);
    EXPECT_EQ(inkPixels(page, toQRect(grid.symbolRect(1, 0))), 0);
    const auto last = decodeArea(page, toQRect(grid.symbolRect(1, 1)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, "fits too");
}

TEST_F(BatchCommandTest, NamesTheZeroByteOfATextThatCannotBeEncoded) {
    const std::string dir = folder();
    const ProcessResult run = batch({csv({"fine", std::string("ab\0cd", 5)}), "-o", dir, "--rows", "2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("row 2 of '"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("': the text contains a zero byte at byte offset 2"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cannot be encoded at level"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, dir + "/1.bmp\n");
}

// Ten thousand pages of 400 x 400 mm at 500 dpi and 32 bits need 2.4 TiB: refused before the first page,
// with both figures.
TEST_F(BatchCommandTest, RefusesABatchLargerThanTheFreeSpace) {
    const std::string dir = folder();
    const ProcessResult run =
        batch({csv(numberedTexts(10000)), "-o", dir, "--paper", "400x400", "--dpi", "500", "--depth", "32"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("tessara: cannot write to '" + dir + "': the 10000 pages need "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(" MiB each), and the folder has "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// What the user should know about an import that succeeded goes to standard error; the texts are
// used and the exit status stays 0.
TEST_F(BatchCommandTest, ImportAndBatchTellOfTheEncodingOfATextFile) {
    const std::string gbk = path("gbk.csv");
    writeFile(gbk, "\xC3\xFB\xB3\xC6,1\r\nSKU-1\r\n"); // "名称" in GBK
    const ProcessResult run = import({gbk});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "名称\nSKU-1\n");
    EXPECT_EQ(run.err, "tessara: note: '" + gbk + "' is not UTF-8 text and was read as GB 18030 (GBK)\n");

    const std::string dir = folder();
    const ProcessResult pages = batch({gbk, "-o", dir, "--rows", "2"});
    EXPECT_EQ(pages.exitCode, 0);
    EXPECT_EQ(pages.err, run.err);
    const auto symbol = decodeArea(readPicture(dir + "/1.bmp"), QRect(0, 0, 500, 239));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "名称");
}

// Ctrl+C stops a batch after the page being written: the pages made stand whole under their names,
// nothing else is left in the folder, and the message says how many.
TEST_F(BatchCommandTest, CtrlCStopsTheBatchWithWholePages) {
    const std::string dir = folder();
    const ProcessResult run = batch({csv(numberedTexts(400)), "-o", dir, "--dpi", "150"},
                                    RunOptions{.interruptInFolder = dir, .interruptAfterEntries = FILES_BEFORE_CTRL_C});
    EXPECT_EQ(run.exitCode, 130);
    std::size_t lines = static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
    ASSERT_GE(lines, 2u);
    ASSERT_LT(lines, 400u);
    EXPECT_EQ(run.err, "tessara: interrupted: " + std::to_string(lines) + " of 400 pages written\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), lines); // 1.bmp ... n.bmp and no temporary file beside them
    for (std::size_t page = 1; page <= lines; ++page)
        EXPECT_FALSE(readPicture(dir + "/" + std::to_string(page) + ".bmp").isNull()) << page;
}

TEST_F(BatchCommandTest, PageThatCannotBeWrittenIsReportedAndTheOthersWritten) {
    const std::string dir = folder();
    std::filesystem::create_directory(dir + "/1.bmp"); // a folder where the first page should go
    const ProcessResult run = batch({csv(numberedTexts(2)), "-o", dir});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "tessara: cannot write '" + dir + "/1.bmp': Is a directory\n");
    EXPECT_EQ(run.out, dir + "/2.bmp\n");
}

// A full disk (the file size limit stands in for it, and holds for root too): the batch stops at
// the first page that can't be written, says why and how many pages were written, and a page of an
// earlier run stays whole.
TEST_F(BatchCommandTest, FullDiskStopsTheBatchAndEarlierPagesStayWhole) {
    const std::string dir = folder();
    writeFile(dir + "/1.bmp", "earlier run");
    const std::string texts = csv(numberedTexts(3));
    // A 500 x 478 page takes about 700 KB.
    const ProcessResult run = batch({texts, "-o", dir}, RunOptions{.fileSizeLimit = 4096});

    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err,
              "tessara: cannot write '" + dir + "/1.bmp': File too large; stopped with 0 of 3 pages written\n");
    EXPECT_EQ(run.out, "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"1.bmp"});
    EXPECT_EQ(readFile(dir + "/1.bmp"), "earlier run");
}

// The labels' case: 13 texts at 3 x 2 on A4 make three pages of exactly 210 x 297 mm, drawn as
// vectors, that ask to be printed at actual size; every symbol reads back at 300 and 150 dpi.
TEST_F(BatchCommandTest, PdfHasOneVectorPageOfThePapersSizePerSixTexts) {
    const std::vector<std::string> texts = numberedTexts(13);
    const std::string pdf = path("labels.pdf");
    const ProcessResult run = batch({csv(texts), "-o", pdf, "--rows", "3", "--cols", "2", "--paper", "210x297"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, pdf + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folderEntries(m_dir.path().toStdString()), (std::vector<std::string>{"labels.pdf", "texts.csv"}));

    const PdfFacts facts = pdfFacts(pdf);
    EXPECT_TRUE(facts.readable) << facts.info; // the cross-reference table holds
    EXPECT_NE(facts.info.find("Pages:           3\n"), std::string::npos) << facts.info;
    ASSERT_EQ(facts.pageSizesMm.size(), 3u) << facts.info;
    for (const QSizeF& size : facts.pageSizesMm) {
        EXPECT_NEAR(size.width(), 210.0, 0.01) << facts.info;
        EXPECT_NEAR(size.height(), 297.0, 0.01) << facts.info;
    }
    EXPECT_EQ(facts.pictures, 0);
    EXPECT_NE(readFile(pdf).find("/ViewerPreferences << /PrintScaling /None >>"), std::string::npos);

    for (const int dpi : {300, 150}) {
        SCOPED_TRACE(dpi);
        const std::vector<QImage> pictures = renderPdfPages(pdf, dpi);
        ASSERT_EQ(pictures.size(), 3u);
        for (std::size_t page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            const QImage& picture = pictures[page];
            EXPECT_NEAR(picture.width(), 210 * dpi / 25.4, 1.0);
            EXPECT_NEAR(picture.height(), 297 * dpi / 25.4, 1.0);
            expectPageSymbols(picture, page, texts, 3, 2);
        }
    }
}

TEST_F(BatchCommandTest, FormatFollowsTheOutputUnlessGiven) {
    struct Case {
        std::string output;
        std::vector<std::string> format;
        std::string written;
    };
    const std::string texts = csv({"format"});
    const std::vector<Case> cases = {
        {path("upper.PDF"), {}, path("upper.PDF")},
        {path("pages.pdf.d"), {}, path("pages.pdf.d") + "/1.bmp"},
        {path("as-png"), {"-f", "png"}, path("as-png") + "/1.png"},
        {path("named-pdf"), {"-f", "pdf"}, path("named-pdf")},
        {path("bmp.pdf"), {"-f", "bmp"}, path("bmp.pdf") + "/1.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {texts, "-o", c.output};
        args.insert(args.end(), c.format.begin(), c.format.end());
        const ProcessResult run = batch(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.written + "\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(c.written));
    }
    EXPECT_EQ(readFile(path("named-pdf")).rfind("%PDF-1.6", 0), 0u);
}

// PNG pages are at the paper's true size, 300 dpi unless --dpi says otherwise, with the resolution
// in the file; a full 10 x 10 page reads back symbol by symbol.
TEST_F(BatchCommandTest, PngPagesAreAtTheirTrueSize) {
    const std::vector<std::string> texts = numberedTexts(100);
    const std::string dir = path("png");
    const ProcessResult run = batch(
        {csv(texts), "-o", dir, "-f", "png", "--rows", "10", "--cols", "10", "--paper", "210x297", "--dpi", "300"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, dir + "/1.png\n");
    const QImage page(QString::fromStdString(dir + "/1.png"));
    ASSERT_EQ(page.size(), QSize(2480, 3508));
    EXPECT_EQ(page.dotsPerMeterX(), 11811);
    EXPECT_EQ(page.dotsPerMeterY(), 11811);
    expectPageSymbols(page, 0, texts, 10, 10);

    const std::string plain = path("png-default");
    ASSERT_EQ(batch({csv({"x"}), "-o", plain, "-f", "png", "--paper", "100x200"}).exitCode, 0);
    const QImage defaultPage(QString::fromStdString(plain + "/1.png"));
    EXPECT_EQ(defaultPage.size(), QSize(1181, 2362));
    EXPECT_EQ(defaultPage.dotsPerMeterX(), 11811);
}

// -o names a folder that is made when missing, with its parents; a file where a folder should be,
// or a folder where the PDF should be, is refused before anything is written.
TEST_F(BatchCommandTest, OutputFolderIsMadeAndAFileInItsPlaceRefused) {
    const std::string texts = csv({"made"});
    const std::string nested = path("a/b/c");
    const ProcessResult made = batch({texts, "-o", nested});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, nested + "/1.bmp\n");

    writeFile(path("plain-file"), "x");
    const std::vector<ErrorCase> cases = {
        {{texts, "-o", path("plain-file")}, 3, "cannot write to '" + path("plain-file") + "': not a folder"},
        {{texts, "-o", path("plain-file") + "/sub"}, 3, "cannot make the folder '" + path("plain-file") + "/sub'"},
        {{texts, "-o", path("plain-file"), "-f", "png"}, 3, "not a folder"},
        {{texts, "-o", path("a"), "-f", "pdf"}, 3, "cannot write '" + path("a") + "': it is a folder"},
        {{texts, "-o", path("no-such-folder/x.pdf")},
         3,
         "cannot write '" + path("no-such-folder/x.pdf") + "': No such"},
    };
    expectErrors("batch", cases);
    EXPECT_EQ(readFile(path("plain-file")), "x");
    EXPECT_FALSE(std::filesystem::exists(path("no-such-folder")));
}

// A PDF that meets a full disk is not left behind, half or whole, nor are its temporary files;
// an earlier PDF of the same name stays as it was.
TEST_F(BatchCommandTest, PdfOnAFullDiskLeavesNothingHalfWritten) {
    const std::string dir = folder();
    const std::string pdf = dir + "/labels.pdf";
    writeFile(pdf, "earlier run");
    const ProcessResult run =
        batch({csv(numberedTexts(60)), "-o", pdf, "--rows", "3", "--cols", "2"}, RunOptions{.fileSizeLimit = 8192});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "tessara: cannot write '" + pdf + "': File too large\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"labels.pdf"});
    EXPECT_EQ(readFile(pdf), "earlier run");
}

TEST_F(BatchCommandTest, UsageAndInputErrors) {
    const std::string texts = csv({"a"});
    const std::string dir = folder();
    std::ofstream(path("plain-file")) << "x";
    const std::vector<ErrorCase> cases = {
        {{}, 2, "tessara: no file given"},
        {{texts}, 2, "no output folder given"},
        {{texts, "-o", dir, "extra"}, 2, "too many arguments"},
        {{texts, "-o", dir, "--rows", "0"}, 2, "invalid number of rows '0' for --rows (1 to 99)"},
        {{texts, "-o", dir, "--cols", "100"}, 2, "invalid number of columns '100' for --cols"},
        {{texts, "-o", dir, "--margin", "11"}, 2, "invalid margin '11' for --margin (1 to 10 modules)"},
        {{texts, "-o", dir, "--paper", "99x100"}, 2, "invalid paper size '99x100'"},
        {{texts, "-o", dir, "--paper", "210"}, 2, "invalid paper size '210'"},
        {{texts, "-o", dir, "--frame", "0x478"}, 2, "invalid frame size"},
        {{texts, "-o", dir, "--frame", "500x478", "--dpi", "300"}, 2, "either --frame or --dpi"},
        {{texts, "-o", dir, "--dpi", "0"}, 2, "invalid resolution"},
        {{texts, "-o", dir, "--dpi", "1000", "--paper", "499x100"}, 2, "exceed the largest side"},
        {{texts, "-o", dir, "-v", "41"}, 2, "invalid symbol version '41' for -v"},
        {{texts, "-o", dir, "-l", "X"}, 2, "invalid error correction level 'X'"},
        {{texts, "-o", dir, "--fg", "red"}, 2, "invalid colour 'red' for --fg"},
        {{texts, "-o", dir, "--depth", "16"}, 2, "invalid bit depth '16'"},
        // Symbols in the page's own colour would not show.
        {{texts, "-o", dir, "--fg", "#FFFFFF"}, 2, "--fg #ffffff is the colour of the page"},
        {{texts, "-o", dir, "--depth", "1", "--fg", "#909090"},
         2,
         "at --depth 1 the colour #909090 of --fg becomes #ffffff, the colour of the page"},
        {{texts, "-o", dir, "--depth", "4", "--fg", "#f0f0f0"}, 2, "becomes #ffffff"},
        {{texts, "-o", dir, "--bogus"}, 2, "--bogus"},
        {{path("missing.xlsx"), "-o", dir}, 3, "tessara: cannot import '" + path("missing.xlsx") + "'"},
        {{texts, "-o", path("plain-file")}, 3, "cannot write to '" + path("plain-file") + "': not a folder"},
        {{texts, "-o", dir, "-f", "gif"}, 2, "invalid format 'gif' for -f (bmp, png or pdf)"},
        {{texts, "-o", path("x.pdf"), "--dpi", "300"}, 2, "--dpi applies to bmp and png pages"},
        {{texts, "-o", path("x.pdf"), "--frame", "500x478"}, 2, "--frame applies to bmp and png pages"},
        {{texts, "-o", dir, "-f", "png", "--depth", "8"}, 2, "--depth applies to bmp pages only"},
        {{texts, "-o", dir, "-f", "png", "--dpi", "10001"}, 2, "invalid resolution '10001'"},
        {{texts, "-o", path("new-folder"), "-f", "png", "--dpi", "1000", "--paper", "499x100"},
         2,
         "exceed the largest side"},
        {{path("missing.csv"), "-o", path("new-folder")}, 3, "cannot import"},
        {{path("missing.csv"), "-o", path("x.pdf")}, 3, "cannot import"},
    };
    expectErrors("batch", cases);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // Nothing of a failed command stays: no folder made, no PDF begun.
    EXPECT_FALSE(std::filesystem::exists(path("new-folder")));
    EXPECT_FALSE(std::filesystem::exists(path("x.pdf")));

    const ProcessResult help = batch({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: tessara batch FILE -o DIR", 0), 0u);
}

// Nothing a terminal would act on reaches it in line mode: control characters (ESC among them,
// which starts terminal commands) come out as \xHH.
TEST_F(BatchCommandTest, ImportPrintsOneEscapedLinePerText) {
    const std::string file = csv({"a\\b", "line\r\nbreak", "", "plain\ttab", "引号\"q\"", "\x1b]0;title\x07\x1b[31mred",
                                  "del\x7f c1\xc2\x9b end \xc2\xa0"});
    const ProcessResult lines = import({file});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.out, "a\\\\b\nline\\r\\nbreak\n\nplain\\x09tab\n引号\"q\"\n\\x1b]0;title\\x07\\x1b[31mred\n"
                         "del\\x7f c1\\xc2\\x9b end \xc2\xa0\n");
    EXPECT_EQ(lines.err, "");

    const ProcessResult json = import({"--json", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, "[\"a\\\\b\",\"line\\r\\nbreak\",\"\",\"plain\\ttab\",\"引号\\\"q\\\"\","
                        "\"\\u001b]0;title\\u0007\\u001b[31mred\",\"del\x7f c1\xc2\x9b end \xc2\xa0\"]\n");

    // Long texts are written a slice at a time: the same bytes, a C1 pair on the cut included.
    const std::vector<std::string> longTexts = {std::string(65535, 'a') + "\xc2\x9b" + std::string(70000, '\x01'),
                                                std::string(300000, '"')};
    const std::string longFile = csv(longTexts, "long.csv");
    EXPECT_EQ(import({longFile}).out, formatTextLines(longTexts));
    EXPECT_EQ(import({"--json", longFile}).out, formatJsonArray(longTexts));

    EXPECT_EQ(formatJsonArray({}), "[]\n");
    EXPECT_EQ(formatJsonArray({std::string("\x01\x1f", 2)}), "[\"\\u0001\\u001f\"]\n");
    EXPECT_EQ(formatTextLines({}), "");
}

TEST_F(BatchCommandTest, ImportErrors) {
    std::ofstream(path("not-a-workbook.xlsx")) << "PK but not really a zip";
    const std::vector<ErrorCase> cases = {
        {{}, 2, "tessara: no file given"},
        {{"a.csv", "b.csv"}, 2, "too many arguments"},
        {{"--xml", "a.csv"}, 2, "--xml"},
        {{path("missing.csv")}, 3, "tessara: cannot import '" + path("missing.csv") + "'"},
        {{path("not-a-workbook.xlsx")}, 3, "tessara: cannot import '" + path("not-a-workbook.xlsx") + "'"},
    };
    expectErrors("import", cases);
    const ProcessResult help = import({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: tessara import FILE [--json]", 0), 0u);
}

} // namespace
