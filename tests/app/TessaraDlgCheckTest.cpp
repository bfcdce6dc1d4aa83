// The scan check in the main window: the verdict beside the preview as the symbol changes, the
// question before Save, Copy or Print writes a symbol that won't scan, and the ECI choice. Symbols
// are read back by zxing-cpp through the test kit.
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "OutputCheck.h"
#include "PrintedOutput.h"
#include "ProfileFile.h"
#include "QrEncoder.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"

namespace {

using namespace ControlIds;

const char* const DEFAULT_TEXT = "hello,Orvelle!";
constexpr int LOGO_40 = 36; // the logo list's item "40", its largest
const QColor DARK_RED(0xA0, 0x00, 0x00);

QComboBox* combo(const CTessaraDlg& dialog, int id) {
    return qobject_cast<QComboBox*>(control(dialog, id));
}
QPlainTextEdit* textBox(const CTessaraDlg& dialog) {
    return qobject_cast<QPlainTextEdit*>(control(dialog, IDC_TEXT));
}
QLabel* verdictLabel(const CTessaraDlg& dialog) {
    return qobject_cast<QLabel*>(control(dialog, IDC_SCAN_VERDICT));
}
QCheckBox* eciBox(const CTessaraDlg& dialog) {
    return qobject_cast<QCheckBox*>(control(dialog, IDC_ECI));
}
void click(const CTessaraDlg& dialog, int id) {
    qobject_cast<QAbstractButton*>(control(dialog, id))->click();
}

// The verdict as one line: the label breaks it after its first comma or colon.
QString verdict(const CTessaraDlg& dialog) {
    return verdictLabel(dialog)->text().remove(u'\n');
}
// The verdict once it differs from `before`, the check having run after the pause that follows a
// change; `before` itself when it hasn't changed within a few seconds.
QString changedVerdict(const CTessaraDlg& dialog, const QString& before) {
    [[maybe_unused]] const bool changed = QTest::qWaitFor([&] { return verdict(dialog) != before; }, 5000);
    return verdict(dialog);
}
// The verdict once the check after the last change has surely run.
QString settledVerdict(const CTessaraDlg& dialog) {
    QTest::qWait(500);
    return verdict(dialog);
}
bool shownAsWarning(const CTessaraDlg& dialog) {
    return verdictLabel(dialog)->palette().color(QPalette::WindowText) == DARK_RED;
}

QByteArray readAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
QByteArray withoutCreationDate(QByteArray pdf) {
    const qsizetype at = pdf.indexOf("/CreationDate (");
    if (at >= 0)
        pdf.remove(at, pdf.indexOf(')', at) + 1 - at);
    return pdf;
}

std::unique_ptr<CQrEncoder> encoded(const char* text, int level, int eci = 0) {
    auto encoder = std::make_unique<CQrEncoder>();
    EXPECT_TRUE(encoder->EncodeText(text, 0, level, KanjiMode::Off, eci));
    return encoder;
}

// The printed symbol that the window makes of encoder at its defaults (30 mm, black, no background
// picture in the test's folder), with the built-in logo at the logo list's logoIndex.
PrintedSymbol windowSymbol(const CQrEncoder& encoder, int logoIndex) {
    PrintedSymbol symbol;
    if (logoIndex > 0) {
        symbol.logo = QImage(QStringLiteral(":/PNG/131"));
        EXPECT_FALSE(symbol.logo.isNull());
        symbol.logoPercent = previewLogoPercent(logoIndex, encoder.moduleCount);
    }
    return symbol;
}
QByteArray windowPng(const CQrEncoder& encoder, int logoIndex) {
    QString error;
    const QImage picture = printedPicture(encoder, windowSymbol(encoder, logoIndex), DEFAULT_PRINT_DPI, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return pngBytes(picture);
}

// Bytes of an uncompressed 24-bit BMP: the two headers and rows padded to whole 4-byte words.
qint64 bmpFileSize24(int width, int height) {
    return 14 + 40 + static_cast<qint64>((width * 3 + 3) / 4 * 4) * height;
}

TEST_F(WindowTest, VerdictFollowsTheSymbolOnceTheChangesPause) {
    const auto dialog = openDialog();
    EXPECT_EQ(verdict(*dialog), "可扫描");
    EXPECT_EQ(verdictLabel(*dialog)->text(), "可扫描");
    EXPECT_FALSE(shownAsWarning(*dialog));
    EXPECT_TRUE(verdictLabel(*dialog)->toolTip().isEmpty());

    // A logo over 40 % of a symbol of level L: the list's change alone brings the new verdict, not
    // at once but after a pause, so that the change itself never waits for the check.
    ASSERT_EQ(combo(*dialog, IDC_LEVEL)->currentIndex(), 0);
    combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(LOGO_40);
    EXPECT_EQ(verdict(*dialog), "可扫描");
    EXPECT_EQ(changedVerdict(*dialog, "可扫描"), "无法扫描：商标遮挡过多");
    EXPECT_TRUE(shownAsWarning(*dialog));
    const QString tip = verdictLabel(*dialog)->toolTip();
    EXPECT_TRUE(tip.startsWith("无法扫描：商标遮挡过多\n建议：\n")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("缩小商标")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("选择纠错等级 H")) << tip.toStdString();

    // Back to no logo, then a yellow foreground: too little contrast to scan, or to scan well.
    combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(0);
    EXPECT_EQ(changedVerdict(*dialog, "无法扫描：商标遮挡过多"), "可扫描");
    m_seam.colors.push_back(QColor(255, 255, 0));
    click(*dialog, IDC_FORECOLOR);
    const QString yellow = changedVerdict(*dialog, "可扫描");
    EXPECT_TRUE(yellow.startsWith("无法扫描") || yellow.contains("对比度不足")) << yellow.toStdString();
    EXPECT_TRUE(shownAsWarning(*dialog));
    EXPECT_TRUE(verdictLabel(*dialog)->toolTip().contains("加深前景色或使用更浅的背景"));

    // A text that can't be encoded has no verdict; a typed one has its own.
    textBox(*dialog)->clear();
    EXPECT_EQ(changedVerdict(*dialog, yellow), "—");
    EXPECT_FALSE(shownAsWarning(*dialog));
    EXPECT_TRUE(verdictLabel(*dialog)->toolTip().isEmpty());
    m_seam.colors.push_back(QColor(Qt::black));
    click(*dialog, IDC_FORECOLOR);
    QTest::keyClicks(textBox(*dialog), "ABC");
    EXPECT_EQ(changedVerdict(*dialog, "—"), "可扫描");

    // The printed size counts: 5 mm at 72 dpi leaves modules of one pixel, under 0.3 mm.
    QComboBox* dpi = combo(*dialog, IDC_PRINT_DPI);
    dpi->setCurrentIndex(dpi->findText("72"));
    qobject_cast<QDoubleSpinBox*>(control(*dialog, IDC_PRINT_SIZE))->setValue(5);
    const QString small = changedVerdict(*dialog, "可扫描");
    EXPECT_TRUE(small.contains("每个模块不足 3 个像素") || small.contains("模块小于 0.3 毫米")) << small.toStdString();
}

// Every output checks what it is about to write. A symbol that won't scan is written only after
// Yes, and then exactly as the output is written without the check.
TEST_F(WindowTest, OutputOfASymbolThatWontScanAsksFirst) {
    struct Case {
        const char* name;
        QString action;
        std::function<void(const CTessaraDlg&)> make;
        std::function<bool()> written;
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto saveAs = [&](const char* name) {
        return [this, name](const CTessaraDlg& dialog) {
            m_seam.saveNames.push_back(path(name));
            click(dialog, IDOK);
        };
    };
    const auto exists = [&](const char* name) { return [this, name] { return QFile::exists(path(name)); }; };
    const Case cases[] = {
        {"symbol.bmp", "保存", saveAs("symbol.bmp"), exists("symbol.bmp")},
        {"symbol.png", "保存", saveAs("symbol.png"), exists("symbol.png")},
        {"symbol.svg", "保存", saveAs("symbol.svg"), exists("symbol.svg")},
        {"symbol.pdf", "保存", saveAs("symbol.pdf"), exists("symbol.pdf")},
        {"copy", "复制", [](const CTessaraDlg& dialog) { click(dialog, IDC_COPY_SYMBOL); },
         [&] { return clipboard->mimeData()->hasFormat("image/png"); }},
        {"print.pdf", "打印",
         [this](const CTessaraDlg& dialog) {
             m_seam.printerFiles.push_back(path("print.pdf"));
             click(dialog, IDC_PRINT_SYMBOL);
         },
         exists("print.pdf")},
    };
    const auto dialog = openDialog();
    combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(LOGO_40);
    clipboard->setText("before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool yes : {false, true}) {
            m_seam.questions.clear();
            m_seam.answers.push_back(yes);
            c.make(*dialog);
            ASSERT_EQ(m_seam.questions.size(), 1u);
            EXPECT_EQ(m_seam.questions[0].text, "二维码可能无法扫描，仍然" + c.action + "？\n商标遮挡过多");
            EXPECT_EQ(c.written(), yes);
        }
    }
    EXPECT_TRUE(m_seam.messages.empty()) << m_seam.messageTexts().join('\n').toStdString();

    // What Yes wrote is what the printed output's functions make of the same symbol; the BMP is the
    // preview at the zoom, as ever.
    const std::unique_ptr<CQrEncoder> encoder = encoded(DEFAULT_TEXT, 0);
    const PrintedSymbol symbol = windowSymbol(*encoder, LOGO_40);
    const QByteArray png = windowPng(*encoder, LOGO_40);
    EXPECT_TRUE(readAll(path("symbol.png")) == png);
    EXPECT_TRUE(clipboard->mimeData()->data("image/png") == png);
    EXPECT_TRUE(readAll(path("symbol.svg")) == printedSymbolSvg(*encoder, symbol, symbol.sizeMm));
    EXPECT_TRUE(withoutCreationDate(readAll(path("symbol.pdf"))) ==
                withoutCreationDate(printedSymbolPdf(*encoder, symbol)));
    const QSize preview = control(*dialog, IDC_PREVIEW)->size();
    EXPECT_EQ(QFileInfo(path("symbol.bmp")).size(), bmpFileSize24(static_cast<int>(preview.width() * 0.25f + 0.5f),
                                                                  static_cast<int>(preview.height() * 0.25f + 0.5f)));
    EXPECT_TRUE(readAll(path("print.pdf")).startsWith("%PDF-"));
}

// The BMP is the preview: the symbol with its two-module border stretched over an area that is not
// square. Checked with the modules' own width and height, every module reads as drawn.
TEST_F(WindowTest, PreviewPictureIsCheckedWithItsStretchedModules) {
    const auto dialog = openDialog();
    const QImage preview = previewPixels(*dialog);
    ASSERT_NE(preview.width(), preview.height());
    const std::unique_ptr<CQrEncoder> encoder = encoded(DEFAULT_TEXT, 0);
    const SymbolCheck check = checkPreviewPicture(preview, *encoder, DEFAULT_TEXT, {});
    EXPECT_TRUE(check.decodes);
    EXPECT_EQ(check.wrongModules, 0);
    EXPECT_EQ(check.overall, Grade::A);
    EXPECT_EQ(check.quietZone, PREVIEW_BORDER);
    EXPECT_NEAR(check.modulePixels, std::min(preview.width(), preview.height()) / 25.0, 1e-9);
}

// With a smaller logo at level H the symbol scans, and the same outputs ask nothing.
TEST_F(WindowTest, OutputOfASymbolThatScansAsksNothing) {
    const auto dialog = openDialog();
    combo(*dialog, IDC_LEVEL)->setCurrentIndex(3);
    combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(combo(*dialog, IDC_LOGOSIZE)->findText("10"));
    EXPECT_EQ(settledVerdict(*dialog), "可扫描");
    for (const char* name : {"symbol.bmp", "symbol.png", "symbol.svg", "symbol.pdf"}) {
        m_seam.saveNames.push_back(path(name));
        click(*dialog, IDOK);
        EXPECT_TRUE(QFile::exists(path(name))) << name;
    }
    m_seam.printerFiles.push_back(path("print.pdf"));
    click(*dialog, IDC_PRINT_SYMBOL);
    click(*dialog, IDC_COPY_SYMBOL);
    EXPECT_TRUE(QFile::exists(path("print.pdf")));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    EXPECT_TRUE(m_seam.questions.empty());
    EXPECT_TRUE(m_seam.messages.empty());
}

// With the box ticked a text beyond ASCII carries ECI 26 (UTF-8); unticked, the symbols are those
// the window has always made.
TEST_F(WindowTest, EciBoxMarksTextsBeyondAsciiAsUtf8AndIsRemembered) {
    const char* const WAREHOUSE = "仓库A";
    {
        const auto dialog = openDialog();
        EXPECT_FALSE(eciBox(*dialog)->isChecked());
        EXPECT_FALSE(dialog->eciEnabled());
        EXPECT_FALSE(eciBox(*dialog)->toolTip().isEmpty());
        textBox(*dialog)->setPlainText(QString::fromUtf8(WAREHOUSE));
        // Without ECI zbar guesses another character set: the save asks, naming what it shows.
        m_seam.saveNames.push_back(path("untouched.png"));
        m_seam.answers.push_back(true);
        click(*dialog, IDOK);
        ASSERT_EQ(m_seam.questions.size(), 1u);
        EXPECT_TRUE(m_seam.questions.back().text.contains(u"zbar 显示“")) << m_seam.questions.back().text.toStdString();
        EXPECT_FALSE(QFile::exists(path("SetInfo.ini")));

        click(*dialog, IDC_ECI);
        EXPECT_TRUE(dialog->eciEnabled());
        EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Eci, -1), 1);
        EXPECT_EQ(settledVerdict(*dialog), "可扫描"); // the check reads the text back under ECI
        m_seam.saveNames.push_back(path("eci.png"));
        click(*dialog, IDOK);

        click(*dialog, IDC_ECI);
        EXPECT_FALSE(dialog->eciEnabled());
        EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Eci, -1), 0);
        m_seam.saveNames.push_back(path("off.png"));
        m_seam.answers.push_back(true);
        click(*dialog, IDOK);
        EXPECT_TRUE(m_seam.messages.empty());
        EXPECT_EQ(m_seam.questions.size(), 2u); // not for the symbol under ECI
    }
    const QByteArray untouched = readAll(path("untouched.png"));
    EXPECT_TRUE(untouched == windowPng(*encoded(WAREHOUSE, 0), 0));
    EXPECT_TRUE(readAll(path("off.png")) == untouched);

    const std::unique_ptr<CQrEncoder> withEci = encoded(WAREHOUSE, 0, ECI_UTF8);
    ASSERT_EQ(withEci->eci, ECI_UTF8);
    const QByteArray eci = readAll(path("eci.png"));
    EXPECT_TRUE(eci == windowPng(*withEci, 0));
    EXPECT_FALSE(eci == untouched);
    EXPECT_EQ(decodeSymbol(QImage::fromData(eci, "PNG")), WAREHOUSE);

    // Remembered both ways.
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Eci, 1);
    EXPECT_TRUE(openDialog()->eciEnabled());
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Eci, 0);
    EXPECT_FALSE(openDialog()->eciEnabled());
}

} // namespace
