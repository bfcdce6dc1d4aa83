// Save: the picture of the preview, scaled by the zoom, as a BMP file; and the proposed file name.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "ProposedFileName.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"

namespace {

using namespace ControlIds;

// Bytes of an uncompressed 24-bit BMP: the two headers and rows padded to whole 4-byte words.
qint64 bmpFileSize24(int width, int height) {
    // Integer division rounds the row up to a multiple of four: a width of 5 gives 15 bytes of
    // pixels, and (15 + 3) / 4 * 4 = 16. The cast comes before the multiplication by height, so
    // the product is computed in 64 bits.
    return 14 + 40 + static_cast<qint64>((width * 3 + 3) / 4 * 4) * height;
}

// The click runs the save handler before it returns, so a test queues its file name in
// m_seam.saveNames first and can check the results straight afterwards.
void clickSave(const CTessaraDlg& dialog) {
    qobject_cast<QAbstractButton*>(control(dialog, IDOK))->click();
}

TEST_F(WindowTest, SaveWritesThePreviewScaledByTheZoom) {
    struct Case {
        int zoomIndex; // item "4" and item "1"
        float zoom;
        bool decodes;
    };
    const Case cases[] = {{3, 1.0f, true}, {0, 0.25f, false}};
    const auto dialog = openDialog();
    const QSize area = control(*dialog, IDC_PREVIEW)->size();
    for (const Case& c : cases) {
        qobject_cast<QComboBox*>(control(*dialog, IDC_ZOOM))->setCurrentIndex(c.zoomIndex);
        const QString file = path(QString("zoom%1.bmp").arg(c.zoomIndex + 1));
        m_seam.saveNames.push_back(file);
        clickSave(*dialog);
        // back() on an empty container is undefined, so the test stops here if no file was asked
        // for.
        ASSERT_FALSE(m_seam.saves.empty());
        EXPECT_EQ(m_seam.saves.back().proposedName, "hello,Orvelle!.bmp");
        EXPECT_EQ(m_seam.saves.back().filter.section(";;", 0, 0), "位图格式(*.bmp)"); // offered first
        EXPECT_EQ(m_seam.saves.back().defaultSuffix, "bmp");
        // Adding 0.5 before the cast rounds to the nearest pixel: at zoom 0.25, 301 gives 75 and
        // 302 gives 76.
        const int width = static_cast<int>(area.width() * c.zoom + 0.5f);
        const int height = static_cast<int>(area.height() * c.zoom + 0.5f);
        EXPECT_EQ(QFileInfo(file).size(), bmpFileSize24(width, height)) << c.zoomIndex;
        const QImage saved(file);
        ASSERT_FALSE(saved.isNull()) << c.zoomIndex;
        EXPECT_EQ(saved.size(), QSize(width, height));
        if (c.decodes) {
            EXPECT_EQ(decodeSymbol(saved), "hello,Orvelle!");
        }
    }
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, SaveThatCannotWriteSaysSoAndLeavesNoFile) {
    const auto dialog = openDialog();
    const QString missingFolder = path("missing/symbol.bmp");
    const QString folder = path("folder.bmp");
    // A directory already holds the second target's name, so no file can be created there; the
    // first target fails because its parent folder doesn't exist.
    ASSERT_TRUE(QDir(workingFolder()).mkdir("folder.bmp"));
    for (const QString& target : {missingFolder, folder}) {
        // Cleared for each target, so that the count of one below belongs to this save alone.
        m_seam.messages.clear();
        m_seam.saveNames.push_back(target);
        clickSave(*dialog);
        ASSERT_EQ(m_seam.messages.size(), 1u) << target.toStdString();
        EXPECT_EQ(m_seam.messages[0].text, "无法保存文件“" + target + "”。");
        EXPECT_EQ(m_seam.messages[0].caption, "错误");
    }
    EXPECT_FALSE(QFile::exists(missingFolder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(workingFolder()).entryList(QDir::Files), QStringList{});
}

// With no name queued in m_seam.saveNames, the file dialog counts as cancelled: the request is
// still recorded, but no message or file follows.
TEST_F(WindowTest, CancelledSaveWritesNothing) {
    const auto dialog = openDialog();
    clickSave(*dialog);
    EXPECT_EQ(m_seam.saves.size(), 1u);
    EXPECT_TRUE(m_seam.messages.empty());
    EXPECT_TRUE(QDir(workingFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ProposedFileName, KeepsTheTextInTheChosenFolder) {
    // Each separator or control character becomes its own underscore, so "\r\t" gives two; dots
    // and colons stay.
    const std::pair<QString, QString> cases[] = {
        {"hello,Orvelle!", "hello,Orvelle!.bmp"},
        {"../../etc/passwd", ".._.._etc_passwd.bmp"},
        {"C:\\temp\\x", "C:_temp_x.bmp"},
        {"第一行\n第二行\r\t末", "第一行_第二行__末.bmp"},
        {QString("a") + QChar(0x7F) + QChar(0x85) + QChar(0x2028) + "b", "a___b.bmp"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ProposedFileName(text, ".bmp"), expected) << text.toStdString();
}

TEST(ProposedFileName, IsCutToTheFileSystemLimitAtACharacterBoundary) {
    const QString ascii = ProposedFileName(QString(300, QLatin1Char('a')), ".bmp");
    EXPECT_EQ(ascii.toUtf8().size(), MAX_FILE_NAME_BYTES);
    EXPECT_TRUE(ascii.endsWith(".bmp"));

    // Three bytes a character: 83 fit in the 251 bytes left beside ".bmp".
    const QString chinese = ProposedFileName(QString(100, QChar(0x4E2D)), ".bmp");
    // 83 characters take 249 bytes; an 84th would need 252.
    EXPECT_EQ(chinese, QString(83, QChar(0x4E2D)) + ".bmp");

    // Four bytes a character (a surrogate pair in the string): never split.
    QString emoji;
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cut = ProposedFileName(emoji, ".bmp");
    // 62 characters take 248 of the 251 bytes, and ".bmp" adds 4.
    EXPECT_EQ(cut.toUtf8().size(), 62 * 4 + 4);
    // Half a surrogate pair has no valid UTF-8 form, so a split character would not survive this
    // round trip.
    EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut);
}

} // namespace
