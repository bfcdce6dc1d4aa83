// The printed symbol of the main window: Save as PNG, SVG and PDF (by the filter or the typed name),
// its size and resolution kept in SetInfo.ini, Copy, Print, and files that depend on no screen.
// Files are read back by Qt (SVG by Qt SVG) and poppler's tools, symbols decoded by zxing-cpp.
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <cmath>
#include <memory>

#include "FileSizeLimit.h"
#include "PrintedOutput.h"
#include "QrEncoder.h"
#include "QtSymbolReader.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"

namespace {

using namespace ControlIds;

// Serves conversions both ways: `mm / 25.4 * dpi` gives pixels, and `dpi / 25.4 * 1000` gives the
// dots per metre that a picture file records.
constexpr double MM_PER_INCH = 25.4;

QComboBox* combo(const CTessaraDlg& dialog, int id) {
    return qobject_cast<QComboBox*>(control(dialog, id));
}
QDoubleSpinBox* sizeBox(const CTessaraDlg& dialog) {
    return qobject_cast<QDoubleSpinBox*>(control(dialog, IDC_PRINT_SIZE));
}
QPlainTextEdit* textBox(const CTessaraDlg& dialog) {
    return qobject_cast<QPlainTextEdit*>(control(dialog, IDC_TEXT));
}
void click(const CTessaraDlg& dialog, int id) {
    qobject_cast<QAbstractButton*>(control(dialog, id))->click();
}
// The resolution has to be one the list offers, such as 72, 300 or 2400. `findText` gives -1 for
// any other figure, which would leave the list with nothing selected.
void choose(const CTessaraDlg& dialog, double sizeMm, int dpi) {
    sizeBox(dialog)->setValue(sizeMm);
    QComboBox* list = combo(dialog, IDC_PRINT_DPI);
    list->setCurrentIndex(list->findText(QString::number(dpi)));
}
// The text is compared as a whole, so a caller passes it with its ellipsis or its `&`. A missing
// entry is recorded as a failure with its name.
QAction* menuEntry(const CTessaraDlg& dialog, const QString& text) {
    for (QAction* action : dialog.actions()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

// A file that can't be opened and an empty one both give an empty array. The callers therefore
// compare the content or its first bytes, or check that it isn't empty.
QByteArray readAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A PDF without the time it was made, which is all that tells two of them apart.
QByteArray withoutCreationDate(QByteArray pdf) {
    // The cut runs from the key through the first closing bracket after it, and only the first
    // such entry goes. Data without the key, such as a PNG or an SVG, comes back as it was, so
    // callers may pass any output file through here.
    const qsizetype at = pdf.indexOf("/CreationDate (");
    if (at >= 0)
        pdf.remove(at, pdf.indexOf(')', at) + 1 - at);
    return pdf;
}

struct ToolRun {
    // Stays -1 when the program didn't start, took too long or crashed, so a caller's check for
    // exit code 0 covers these cases too.
    int exitCode = -1;
    QString out;
};
ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Two minutes at most. `waitForFinished` also gives false for a program that never started, so
    // a missing tool ends here as a default `ToolRun`.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // Standard error follows standard output in one text, so that a failed check can print the
    // tool's own complaint.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// pdfinfo's page count and the first page's size in points, or nothing.
struct PdfInfo {
    // Stays 0, and `points` stays an invalid size, when pdfinfo's output has no such line. The
    // caller's comparison with the expected page then fails.
    int pages = 0;
    QSizeF points;
};
PdfInfo pdfInfo(const QString& file) {
    const ToolRun info = runTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_EQ(info.exitCode, 0) << info.out.toStdString();
    PdfInfo result;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info.out);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info.out);
    if (pages.hasMatch())
        result.pages = pages.captured(1).toInt();
    if (size.hasMatch())
        result.points = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return result;
}

// The first page of a PDF as poppler renders it at dpi.
QImage renderPdf(const QString& file, int dpi) {
    // With `-singlefile` pdftoppm adds only ".png" to this prefix and no page number, so the name
    // of its output is known beforehand.
    const QString prefix = file + QStringLiteral("-page");
    const ToolRun render =
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), file, prefix});
    EXPECT_EQ(render.exitCode, 0) << render.out.toStdString();
    // The constructor reads the whole picture into memory, so the file can be removed straight
    // after. That also keeps the PDF's folder free of extra files.
    const QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return page.convertToFormat(QImage::Format_RGB32);
}

// Draws the SVG at a whole multiple of its default size. Data that Qt SVG rejects gives a null
// picture.
QImage renderSvg(const QByteArray& svg, int pixelsPerUnit) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize() * pixelsPerUnit, QImage::Format_RGB32);
    image.fill(Qt::magenta); // shows wherever the drawing leaves a gap
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// A picture without a readable symbol gives `nullopt`, which equals no text, not even an empty
// one. The tests can thus compare the result directly with the text they expect.
std::optional<std::string> decoded(const QImage& image) {
    const testkit::SymbolReading reading = testkit::readSymbol(image);
    return reading.valid ? std::optional<std::string>(reading.text) : std::nullopt;
}

// The bounding box of the pixels darker than mid-grey.
QRect darkExtent(const QImage& image) {
    // Starts as a null rectangle, and uniting that with the first dark pixel gives just that
    // pixel. A page without dark pixels therefore returns a width and height of 0.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// `level` counts as the window's level list does: 0 is L, 1 is M and 3 is H. The tests compare
// files with this symbol module by module, so text and level must be those set in the window.
std::unique_ptr<CQrEncoder> encoded(const char* text, int level) {
    auto encoder = std::make_unique<CQrEncoder>();
    EXPECT_TRUE(encoder->EncodeText(text, 0, level, KanjiMode::Off));
    return encoder;
}

// Every pixel of the picture is the colour of its module: four light modules of quiet zone, each
// module modulePixels square. Returns a description of the first fault.
std::string compareWithModules(const QImage& image, const CQrEncoder& encoder, int modulePixels, QRgb dark) {
    const int n = encoder.moduleCount;
    // The quiet zone adds four modules on each side, eight in all. A symbol of 21 modules at 10
    // pixels each makes a picture of 29 * 10 = 290 pixels.
    const int side = (n + 8) * modulePixels;
    if (image.width() != side || image.height() != side)
        return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + ", expected " +
               std::to_string(side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Pixel to module, counted from the symbol's corner. At 10 pixels a module, x from 0
            // to 39 gives columns -4 to -1, the quiet zone, and x = 40 gives column 0.
            const int column = x / modulePixels - 4;
            const int row = y / modulePixels - 4;
            // The range tests come first because the quiet zone gives indexes outside the symbol,
            // which must not reach `modules`. That array takes the column first, then the row.
            const bool isDark = column >= 0 && row >= 0 && column < n && row < n && encoder.modules[column][row] != 0;
            const QRgb expected = isDark ? dark : qRgb(255, 255, 255);
            // The mask leaves out the alpha byte, so only red, green and blue are compared.
            if ((image.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    // Empty means no fault. Tests compare the result with "" so that a failure prints the size or
    // the pixel at fault.
    return {};
}

const char* const URL = "https://example.org/tessara?id=20240611";
constexpr QRgb NAVY = qRgb(0, 0, 128);

// A typed suffix that names one of the formats wins over the filter; any other suffix gets the
// format's appended, so "f.jpg" never holds a PDF.
TEST_F(WindowTest, SaveWritesTheFormatThatTheNameOrTheFilterChooses) {
    struct Case {
        QString typed;
        QString filter; // empty: the first, BMP
        // The name expected on disk. It differs from `typed` just where a suffix is to be
        // appended.
        QString written;
        // The first bytes of the file. They prove its format whatever its name says, and they also
        // choose which checks the loop below makes.
        QByteArray magic;
    };
    const QString png = "PNG 图片(*.png)";
    const QString svg = "SVG 矢量图(*.svg)";
    const QString pdf = "PDF 文档(*.pdf)";
    // The suffix is matched without regard to case and kept as typed: "c.SVG" stays an SVG
    // although the filter says PDF. "h.txt" with no filter falls to the first format and becomes
    // "h.txt.bmp". No two rows write the same name, so no Save has an old file to ask about.
    const Case cases[] = {
        {"a.png", "", "a.png", "\x89PNG\r\n"},
        {"b", png, "b.png", "\x89PNG\r\n"},
        {"c.SVG", pdf, "c.SVG", "<?xml"},
        {"d", svg, "d.svg", "<?xml"},
        {"e.Pdf", "", "e.Pdf", "%PDF-"},
        {"f.jpg", pdf, "f.jpg.pdf", "%PDF-"},
        {"g.jpg", png, "g.jpg.png", "\x89PNG\r\n"},
        {"h.txt", "", "h.txt.bmp", "BM"},
        {"i.BMP", png, "i.BMP", "BM"},
    };
    // One window serves all the rows, so the text, level, colour, size and resolution set here
    // hold for each format.
    const auto dialog = openDialog();
    textBox(*dialog)->setPlainText(URL);
    combo(*dialog, IDC_LEVEL)->setCurrentIndex(1); // M
    m_seam.colors.push_back(QColor(NAVY));
    click(*dialog, IDC_FORECOLOR);
    const double sizeMm = 25.5;
    const int dpi = 600;
    choose(*dialog, sizeMm, dpi);
    const std::unique_ptr<CQrEncoder> encoder = encoded(URL, 1);
    const int n = encoder->moduleCount;
    // A module gets a whole number of pixels, so the picture's side can differ a little from the
    // exact size. With 29 modules, 25.5 / 37 * 600 / 25.4 = 16.3 rounds to 16, and the side is 37
    // * 16 = 592 pixels.
    const int modulePixels = static_cast<int>(std::lround(sizeMm / (n + 8) * dpi / MM_PER_INCH));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.filter.toStdString());
        // Name and filter are queued before the click, one of each for every Save, because the
        // dialog takes its answers from the seam while the click runs.
        m_seam.saveNames.push_back(path(c.typed));
        m_seam.saveFilters.push_back(c.filter);
        click(*dialog, IDOK);
        EXPECT_TRUE(m_seam.questions.empty());
        EXPECT_TRUE(m_seam.messages.empty());
        // The name as typed must not appear beside the file that got the suffix.
        if (c.written != c.typed) {
            EXPECT_FALSE(QFile::exists(path(c.typed)));
        }
        const QByteArray bytes = readAll(path(c.written));
        ASSERT_TRUE(bytes.startsWith(c.magic)) << bytes.left(8).toStdString();

        if (c.magic == "BM") {
            // The preview, as Save has always written it.
            const QSize preview = control(*dialog, IDC_PREVIEW)->size();
            // A quarter of the preview, rounded to the nearest pixel: 227 x 206 would give 57 x
            // 52. The printed size and resolution play no part in the BMP.
            EXPECT_EQ(QImage::fromData(bytes, "BMP").size(), QSize(static_cast<int>(preview.width() * 0.25f + 0.5f),
                                                                   static_cast<int>(preview.height() * 0.25f + 0.5f)));
        } else if (c.magic.startsWith("\x89PNG")) {
            const QImage image = QImage::fromData(bytes, "PNG");
            EXPECT_EQ(compareWithModules(image, *encoder, modulePixels, NAVY), "");
            // PNG holds its resolution in whole pixels per metre: 600 / 25.4 * 1000 = 23622.05 is
            // kept as 23622.
            EXPECT_EQ(image.dotsPerMeterX(), std::lround(dpi / MM_PER_INCH * 1000));
            EXPECT_EQ(image.dotsPerMeterY(), image.dotsPerMeterX());
            EXPECT_EQ(decoded(image), URL);
        } else if (c.magic == "<?xml") {
            // The drawing's unit is one module, with the quiet zone counted in, so 29 modules give
            // a view box of 37 x 37 units. The millimetres stand only in the width and height.
            EXPECT_TRUE(bytes.contains(" width=\"25.5mm\" height=\"25.5mm\" viewBox=\"0 0 " +
                                       QByteArray::number(n + 8) + " " + QByteArray::number(n + 8) + "\""));
            const QImage image = renderSvg(bytes, 6);
            EXPECT_EQ(image.width(), image.height());
            EXPECT_EQ(decoded(image), URL);
        } else {
            const PdfInfo info = pdfInfo(path(c.written));
            EXPECT_EQ(info.pages, 1);
            // The page is exactly as large as the symbol with its quiet zone: 25.5 / 25.4 * 72 =
            // 72.28 points. No rounding to whole pixels enters here, hence the narrow tolerance.
            const double points = sizeMm / MM_PER_INCH * 72;
            EXPECT_NEAR(info.points.width(), points, 0.001);
            EXPECT_NEAR(info.points.height(), points, 0.001);
            const QImage page = renderPdf(path(c.written), 300);
            // 25.5 mm at 300 dpi is 301.2 pixels, and a rendered page has a whole number of them,
            // so one pixel either way is allowed.
            EXPECT_NEAR(page.width(), sizeMm / MM_PER_INCH * 300, 1.0);
            EXPECT_EQ(page.width(), page.height());
            EXPECT_EQ(decoded(page), URL);
        }
    }
}

// The preview draws the logo as a square of 2 * (index + 5) pixels over the symbol and its two-module
// border stretched over 227 x 206 pixels at the reference font: its share of the symbol's side
// against the geometric mean of the preview's sides.
TEST(PreviewLogoPercent, IsTheShareOfTheSymbolThatThePreviewShows) {
    struct Case {
        int logoIndex;
        int moduleCount;
        int percent;
    };
    // Index 0 is the list's "none", and -1 is what a Qt list reports with nothing selected; both
    // mean no logo. The geometric mean of 227 and 206 is 216.2. The result is rounded to a whole
    // percent and stops at 40.
    const Case cases[] = {
        {0, 21, 0},    {-1, 21, 0}, {1, 21, 7}, // 12 px of 216.2 x 21 / 25 px: 6.6 %
        {16, 21, 23},                           // 42 px: 23.1 %
        {36, 21, 40},                           // 82 px: 45.1 %, beyond the largest logo
        {1, 177, 6},                            // 5.7 %
        {36, 177, 39},                          // 38.8 %
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewLogoPercent(c.logoIndex, c.moduleCount), c.percent) << c.logoIndex << " " << c.moduleCount;
}

TEST_F(WindowTest, SavedPictureHasTheLogoAndBackgroundThatThePreviewShows) {
    const QRgb green = qRgb(0, 160, 0);
    const QRgb cream = qRgb(255, 240, 200);
    const auto dialog = openDialog();
    textBox(*dialog)->setPlainText(URL);
    combo(*dialog, IDC_LEVEL)->setCurrentIndex(3); // H
    // The picture is 40 x 30, yet the saved logo is checked below as a square. Its proportions are
    // thus expected to give way to the square that the preview draws.
    m_seam.openNames.push_back(writePicture("logo.png", QColor(green), {40, 30}));
    click(*dialog, IDC_LOGO);
    m_seam.openNames.push_back(writePicture("back.png", QColor(cream)));
    click(*dialog, IDC_BACKIMAGE);
    QComboBox* logoSize = combo(*dialog, IDC_LOGOSIZE);
    // The list holds "none" and then 5 to 40, so "20" stands at index 16, the figure given to
    // `previewLogoPercent` below.
    logoSize->setCurrentIndex(logoSize->findText("20"));
    choose(*dialog, 40, 300);
    m_seam.saveNames.push_back(path("logo.png.png"));
    click(*dialog, IDOK);
    // In RGB32 each pixel reads with full alpha, as `qRgb` values have, so the colours below can
    // be compared with a plain `==`.
    const QImage image = QImage(path("logo.png.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());

    const std::unique_ptr<CQrEncoder> encoder = encoded(URL, 3);
    const int n = encoder->moduleCount;
    const double modulePixels = static_cast<double>(image.width()) / (n + 8);
    // The share refers to the symbol without its quiet zone. With 37 modules of 10 pixels the
    // share is 22 %, which makes a logo of 37 * 0.22 * 10 = 81.4 pixels.
    const double logoSide = n * previewLogoPercent(16, n) / 100.0 * modulePixels;
    QRect logo;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only the exact green counts. An edge pixel blended with its neighbours is left out,
            // which the tolerance of two pixels below allows for.
            if (image.pixel(x, y) == green)
                logo |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_NEAR(logo.width(), logoSide, 2.0);
    EXPECT_NEAR(logo.height(), logoSide, 2.0);
    EXPECT_NEAR(logo.center().x(), image.width() / 2.0, 1.0);
    EXPECT_EQ(image.pixel(1, 1), cream); // the quiet zone
    EXPECT_EQ(decoded(image), URL);
}

TEST_F(WindowTest, PrintedSizeAndResolutionAreKeptUnderTessara) {
    // Other sections with their own line ends. The test compares the whole file, so these bytes
    // must survive a change of the print settings unaltered.
    const QByteArray before = "[MainInfo]\r\nVersion=2\r\nLevel=1\r\n\r\n[BatInfo]\r\nRow=3\r\n";
    writeFile("SetInfo.ini", before);
    {
        const auto dialog = openDialog();
        QDoubleSpinBox* size = sizeBox(*dialog);
        EXPECT_EQ(size->value(), 30);
        EXPECT_EQ(size->text(), "30");
        EXPECT_EQ(combo(*dialog, IDC_PRINT_DPI)->currentText(), "300");
        // Below the smallest size: not taken, nothing written.
        size->selectAll();
        // "2" may be the start of a valid number, so the box lets it be typed. `interpretText`
        // then ends the entry, and the value falls back to the last good one.
        QTest::keyClicks(size, "2");
        size->interpretText();
        EXPECT_EQ(size->value(), 30);
        EXPECT_EQ(readAll(path("SetInfo.ini")), before);
        // A second decimal isn't taken either; the size as typed is.
        size->selectAll();
        QTest::keyClicks(size, "32.55");
        size->interpretText();
        EXPECT_EQ(size->value(), 32.5);
        QComboBox* dpi = combo(*dialog, IDC_PRINT_DPI);
        dpi->setCurrentIndex(dpi->findText("600"));
    }
    // The new section goes after the old ones and holds only the two settings that changed. The
    // defaults shown at opening were not written.
    EXPECT_EQ(readAll(path("SetInfo.ini")), before + "[Tessara]\r\nPrintSize=32.5\r\nPrintDpi=600\r\n");
    {
        const auto dialog = openDialog();
        EXPECT_EQ(sizeBox(*dialog)->value(), 32.5);
        EXPECT_EQ(sizeBox(*dialog)->text(), "32.5");
        EXPECT_EQ(combo(*dialog, IDC_PRINT_DPI)->currentText(), "600");
        EXPECT_EQ(dialog->printSizeMm(), 32.5);
        EXPECT_EQ(dialog->printDpi(), 600);
    }

    // What the file holds counts only when it is a plain decimal in range, or an offered resolution.
    struct Stored {
        const char* size;
        const char* dpi;
        double sizeMm;
        int dpiValue;
    };
    // Both 5 and 1000 are in range, while 4.9 and 1000.1 are not and give the default of 30. "1e2"
    // is refused although it would read as 100, and so is the decimal comma in "30,5". Quotes
    // around a number are dropped. 123 is a number but no offered resolution, so it gives 300.
    const Stored stored[] = {
        {"1000", "2400", 1000, 2400},   {"5", "72", 5, 72},   {"4.9", "123", 30, 300},
        {"1000.1", "abc", 30, 300},     {"1e2", "", 30, 300}, {"30,5", "-1", 30, 300},
        {"\"12.5\"", "150", 12.5, 150},
    };
    for (const Stored& s : stored) {
        SCOPED_TRACE(std::string(s.size) + " " + s.dpi);
        writeFile("SetInfo.ini", QByteArray("[Tessara]\nPrintSize=") + s.size + "\nPrintDpi=" + s.dpi + "\n");
        const auto dialog = openDialog();
        EXPECT_EQ(dialog->printSizeMm(), s.sizeMm);
        EXPECT_EQ(dialog->printDpi(), s.dpiValue);
    }
}

// A name given a suffix may name a file that is there already: it is replaced only after Yes.
TEST_F(WindowTest, AppendedSuffixAsksBeforeReplacingAFile) {
    // The typed name exists as well, to show that the question is about the name with its suffix
    // and that the typed file stays untouched.
    writeFile("a.jpg", "old jpg");
    writeFile("a.jpg.png", "old png");
    const auto dialog = openDialog();
    // No comes first, while the old file is still there to be kept. The questions aren't cleared
    // between the rounds, hence one and then two of them.
    for (const bool yes : {false, true}) {
        m_seam.saveNames.push_back(path("a.jpg"));
        m_seam.saveFilters.push_back("PNG 图片(*.png)");
        m_seam.answers.push_back(yes);
        click(*dialog, IDOK);
        ASSERT_EQ(m_seam.questions.size(), yes ? 2u : 1u);
        EXPECT_EQ(m_seam.questions.back().text, "“" + path("a.jpg.png") + "”已存在。\n要替换它吗？");
        EXPECT_EQ(readAll(path("a.jpg.png")).startsWith("\x89PNG"), yes);
        EXPECT_EQ(readAll(path("a.jpg")), "old jpg");
    }
    EXPECT_EQ(decoded(QImage(path("a.jpg.png"))), "hello,Orvelle!");
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, PrintedSaveThatCannotWriteNamesTheFileAndKeepsTheOldOne) {
    struct Case {
        QString name;
        double sizeMm;
        int dpi;
        QString reason;
        std::uint64_t fileSizeLimit; // 0: none
    };
    ASSERT_TRUE(QDir(workingFolder()).mkdir("folder.svg"));
    writeFile("big.png", "old");
    writeFile("full.pdf", "old");
    // The third row's figure comes from the default text's 21 modules: 1000 / 29 * 2400 / 25.4 =
    // 3258.2 rounds to 3258 pixels a module, and 29 * 3258 = 94482. The last row lets the write
    // itself fail, with 100 bytes allowed for the file.
    const Case cases[] = {
        {"missing/symbol.png", 30, 300, "文件夹不存在", 0},
        {"folder.svg", 30, 300, "已有同名的文件夹", 0},
        {"big.png", 1000, 2400, "图片将有 94482 × 94482 像素，超过了 8192 像素的上限：请选择较小的打印尺寸或分辨率。",
         0},
        {"full.pdf", 30, 300, "文件太大", 100},
    };
    const auto dialog = openDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        choose(*dialog, c.sizeMm, c.dpi);
        m_seam.messages.clear();
        m_seam.saveNames.push_back(path(c.name));
        {
            // Lives only in this block, so the limit object is gone before the checks below and
            // before the next row.
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit > 0) {
                limit.emplace(c.fileSizeLimit);
                if (!limit->active()) {
                    // This row makes no Save, so its queued name has to go, or the next Save would
                    // take it.
                    m_seam.saveNames.clear();
                    continue; // a hard limit below the test's
                }
            }
            click(*dialog, IDOK);
        }
        ASSERT_EQ(m_seam.messages.size(), 1u);
        EXPECT_EQ(m_seam.messages[0].text.toStdString(),
                  ("无法保存文件“" + path(c.name) + "”。\n" + c.reason).toStdString());
        EXPECT_EQ(m_seam.messages[0].caption, "错误");
    }
    // A failed Save leaves the folder as it was and creates no missing one. SetInfo.ini is in the
    // list of files below because `choose` changed the print settings.
    EXPECT_FALSE(QFile::exists(path("missing")));
    EXPECT_TRUE(QFileInfo(path("folder.svg")).isDir());
    EXPECT_EQ(readAll(path("big.png")), "old");
    EXPECT_EQ(readAll(path("full.pdf")), "old");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(workingFolder()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "big.png full.pdf SetInfo.ini");
}

TEST_F(WindowTest, CopyPutsThePrintedSymbolOnTheClipboardExceptInTheTextBox) {
    const auto dialog = openDialog();
    choose(*dialog, 20, 200);
    QClipboard* clipboard = QGuiApplication::clipboard();
    dialog->activateWindow(); // shortcuts work in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    // The context menu's entry, and Ctrl+C with the focus on a button and in a list's edit field.
    QLineEdit* zoomField = combo(*dialog, IDC_ZOOM)->lineEdit();
    const std::function<void()> ways[] = {
        [&] { menuEntry(*dialog, "复制二维码")->trigger(); },
        [&] { click(*dialog, IDC_COPY_SYMBOL); },
        [&] {
            control(*dialog, IDOK)->setFocus();
            QTest::keyClick(control(*dialog, IDOK), Qt::Key_C, Qt::ControlModifier);
        },
        [&] {
            zoomField->setFocus();
            zoomField->selectAll();
            QTest::keyClick(zoomField, Qt::Key_C, Qt::ControlModifier);
        },
    };
    // 20 / 29 * 200 / 25.4 = 5.43 rounds to 5 pixels a module, so the picture has 29 * 5 = 145
    // pixels a side.
    const int modulePixels = static_cast<int>(std::lround(20.0 / 29 * 200 / MM_PER_INCH)); // version 1
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        // Replaces the picture of the way before, which would otherwise pass the checks for a way
        // that copies nothing.
        clipboard->setText("before");
        ways[way]();
        EXPECT_TRUE(m_seam.messages.empty()) << m_seam.messageTexts().join('\n').toStdString();
        const QMimeData* data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->hasFormat("image/png"));
        const QImage png = QImage::fromData(data->data("image/png"), "PNG");
        EXPECT_EQ(png.size(), QSize(29, 29) * modulePixels);
        EXPECT_EQ(png.dotsPerMeterX(), std::lround(200 / MM_PER_INCH * 1000));
        EXPECT_EQ(decoded(png), "hello,Orvelle!");
        // The clipboard offers the symbol twice, as PNG bytes and as a picture for programs that
        // take no PNG. Both must hold the same pixels, compared in one format since the two may
        // differ in theirs.
        ASSERT_TRUE(data->hasImage());
        EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32),
                  png.convertToFormat(QImage::Format_RGB32));
    }

    // In the text box Ctrl+C copies the selected text.
    QPlainTextEdit* text = textBox(*dialog);
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "hello,Orvelle!");
    EXPECT_FALSE(clipboard->mimeData()->hasFormat("image/png"));
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, ContextMenuHoldsCopyPrintASeparatorAndAbout) {
    const auto dialog = openDialog();
    QStringList entries;
    for (const QAction* action : dialog->actions())
        entries.append(action->isSeparator() ? "-" : action->text() + " " + action->shortcut().toString());
    // The order counts as well as the texts. `menuEntry` finds entries by these same texts, so a
    // changed wording has to be changed in its callers too.
    EXPECT_EQ(entries, (QStringList{"复制二维码 Ctrl+C", "打印二维码... Ctrl+P", "-", "&About Tessara... F1"}));
}

// Printing draws the symbol as vectors at its size in the middle of the whole paper (a printer that
// writes a PDF here), whichever way it is asked for.
TEST_F(WindowTest, PrintPutsTheSymbolAtItsSizeInTheMiddleOfThePaper) {
    const auto dialog = openDialog();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    textBox(*dialog)->setPlainText(URL);
    const double sizeMm = 40;
    choose(*dialog, sizeMm, 72); // the resolution is the printer's
    const std::function<void()> ways[] = {
        [&] { click(*dialog, IDC_PRINT_SYMBOL); },
        [&] { menuEntry(*dialog, "打印二维码...")->trigger(); },
        [&] { QTest::keyClick(dialog.get(), Qt::Key_P, Qt::ControlModifier); },
    };
    // Prints nothing. It supplies the default paper size of a PDF printer, so the test holds
    // whether that is A4 or another.
    QPrinter reference(QPrinter::HighResolution);
    reference.setOutputFormat(QPrinter::PdfFormat);
    const QSizeF paper = reference.paperRect(QPrinter::Point).size();
    QByteArray first;
    for (std::size_t k = 0; k < std::size(ways); ++k) {
        SCOPED_TRACE(k);
        const QString file = path(QString("print%1.pdf").arg(k));
        m_seam.printerFiles.push_back(file);
        ways[k]();
        // Each way opens the print dialog exactly once, the shortcut included.
        EXPECT_EQ(m_seam.printDialogs, static_cast<int>(k + 1));
        // Every way prints the same, but for the time of printing.
        const QByteArray pdf = withoutCreationDate(readAll(file));
        if (k == 0)
            first = pdf;
        else
            EXPECT_EQ(pdf, first);
    }
    const PdfInfo info = pdfInfo(path("print0.pdf"));
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.points.width(), paper.width(), 0.5);
    EXPECT_NEAR(info.points.height(), paper.height(), 0.5);

    // The dark modules span the symbol without its four-module quiet zone.
    const int dpi = 300;
    const QImage page = renderPdf(path("print0.pdf"), dpi);
    // Level 0, since this test leaves the window's level list at its default.
    const int n = encoded(URL, 0)->moduleCount;
    // The three finder patterns in the corners touch all four sides of the symbol, so the box
    // around the dark pixels is the symbol itself.
    const QRect dark = darkExtent(page);
    // With 29 modules, 40 * 29 / 37 = 31.35 mm, which is 370.3 pixels at 300 dpi.
    const double expected = sizeMm * n / (n + 8) / MM_PER_INCH * dpi;
    EXPECT_NEAR(dark.width(), expected, 2.0);
    EXPECT_NEAR(dark.height(), expected, 2.0);
    EXPECT_NEAR(dark.x() + dark.width() / 2.0, page.width() / 2.0, 2.0);
    EXPECT_NEAR(dark.y() + dark.height() / 2.0, page.height() / 2.0, 2.0);
    EXPECT_EQ(decoded(page), URL);
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, PrintThatTheUserCancelsOrThatIsLargerThanThePaperAsksFirst) {
    const auto dialog = openDialog();
    // Cancelled print dialog: nothing printed, nothing said.
    click(*dialog, IDC_PRINT_SYMBOL);
    // The dialog did open; it was cancelled because no printer file had been queued for it.
    EXPECT_EQ(m_seam.printDialogs, 1);

    choose(*dialog, 1000, 300);
    // No comes first, as the file that Yes prints would make the check for a missing file fail.
    for (const bool yes : {false, true}) {
        m_seam.printerFiles.push_back(path("big.pdf"));
        m_seam.answers.push_back(yes);
        click(*dialog, IDC_PRINT_SYMBOL);
        ASSERT_FALSE(m_seam.questions.empty());
        // Only the beginning is compared, because the text goes on with the paper's size, which
        // depends on the printer's default.
        EXPECT_TRUE(m_seam.questions.back().text.startsWith("二维码边长 1000 毫米，超出了纸张（"))
            << m_seam.questions.back().text.toStdString();
        EXPECT_EQ(QFile::exists(path("big.pdf")), yes);
    }
    EXPECT_EQ(m_seam.questions.size(), 2u);
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, CopyPrintAndPrintedSaveOfATextThatCannotBeEncodedSaySo) {
    const auto dialog = openDialog();
    textBox(*dialog)->clear();
    settle();
    QGuiApplication::clipboard()->setText("before");
    // Clearing the text brings a message of its own once the window settles. It is dropped here so
    // that the three below belong to Copy, Print and Save.
    m_seam.messages.clear();
    // The answers are queued although no dialog should ask for them. If one opened, it would go
    // through and leave a file for the last check to find.
    m_seam.printerFiles.push_back(path("print.pdf"));
    m_seam.saveNames.push_back(path("symbol.png"));
    click(*dialog, IDC_COPY_SYMBOL);
    click(*dialog, IDC_PRINT_SYMBOL);
    click(*dialog, IDOK);
    EXPECT_EQ(m_seam.messageTexts(), (QStringList{"编码失败", "编码失败", "编码失败"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // The text is encoded before any dialog opens, so the user isn't asked for a printer or a name
    // in vain.
    EXPECT_EQ(m_seam.printDialogs, 0);
    EXPECT_TRUE(m_seam.saves.empty());
    EXPECT_EQ(QDir(workingFolder()).entryList(QDir::Files), QStringList{});
}

// The files are made from the chosen figures alone: the same bytes at a desktop scale of 2 and with
// a larger font (a larger window and preview) as at 1. Each run is a child process, since the scale
// is fixed when the application starts.
TEST_F(WindowTest, FilesAreTheSameAtEveryScreenScale) {
    const QStringList files{"symbol.png", "symbol.svg", "symbol.pdf", "print.pdf", "copy.png"};
    const std::pair<const char*, const char*> environments[] = {
        {"QT_SCALE_FACTOR", "1"}, {"QT_SCALE_FACTOR", "2"}, {"QT_FONT_DPI", "192"}};
    std::vector<std::vector<QByteArray>> made;
    QStringList windows;
    for (const auto& [name, value] : environments) {
        SCOPED_TRACE(std::string(name) + "=" + value);
        const QString folder = path(QString("%1-%2").arg(name, value));
        // Each run has a folder of its own with the same background picture, so the outputs can't
        // overwrite each other and differ only by what the environment changes.
        ASSERT_TRUE(QDir().mkpath(folder + "/Image"));
        QImage background(30, 20, QImage::Format_RGB32);
        background.fill(QColor(255, 244, 208));
        ASSERT_TRUE(background.save(folder + "/Image/BackGrond.jpg"));
        QProcess child;
        // The child keeps the rest of the system's environment, which it may need to start and
        // find its libraries. The offscreen platform spares it a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert(name, value);
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(folder);
        child.start(SAVE_AT_SCALE, {});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        // What the child prints describes its window. It is kept to prove below that the settings
        // took effect.
        windows.append(QString::fromUtf8(child.readAllStandardOutput()).trimmed());
        std::vector<QByteArray> bytes;
        for (const QString& file : files) {
            const QByteArray content = withoutCreationDate(readAll(folder + "/" + file));
            // Without this check, a file missing from all the runs would count as equal.
            EXPECT_FALSE(content.isEmpty()) << file.toStdString();
            bytes.push_back(content);
        }
        made.push_back(bytes);
    }
    // The runs did see different screens: the scale, and a window twice as large.
    ASSERT_EQ(windows.size(), 3);
    // If the windows were alike, equal files would prove nothing about the scale or the font.
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_NE(windows[0], windows[2]);
    // Run 0, at scale 1, is the reference for the other two.
    for (std::size_t run = 1; run < made.size(); ++run) {
        for (qsizetype k = 0; k < files.size(); ++k)
            EXPECT_TRUE(made[run][k] == made[0][k]) << files[k].toStdString() << " differs in run " << run;
    }
    EXPECT_EQ(decoded(QImage(path("QT_SCALE_FACTOR-2/symbol.png"))), "hello,Orvelle!");
}

} // namespace
