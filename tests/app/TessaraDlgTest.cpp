// The main window: start-up, the lists and the settings file, the preview's pixels, keys.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "AboutDlg.h"
#include "ProfileFile.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"

namespace {

QComboBox* combo(const CTessaraDlg& dialog, int id) {
    return qobject_cast<QComboBox*>(control(dialog, id));
}
QPlainTextEdit* textBox(const CTessaraDlg& dialog) {
    return qobject_cast<QPlainTextEdit*>(control(dialog, 1005));
}

// Counts the paints that a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool isBlackOrWhite(QRgb pixel) {
    return pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255);
}

// Pixel in the middle of the symbol's two-module border, top left.
QPoint borderPixel(const QImage& preview, int side) {
    return {preview.width() / side, preview.height() / side};
}

// Pixel in the middle of the dark centre of the top-left finder pattern (module 3, 3).
QPoint finderCentre(const QImage& preview, int side) {
    return {(2 * (2 + 3) + 1) * preview.width() / (2 * side), (2 * (2 + 3) + 1) * preview.height() / (2 * side)};
}

constexpr int VERSION1_SIDE = 21 + 4;

TEST_F(WindowTest, FirstStartWithoutSettingsFileShowsTheDefaults) {
    const auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), "Tessara");
    EXPECT_EQ(textBox(*dialog)->toPlainText(), "hello,Orvelle!");
    EXPECT_EQ(combo(*dialog, 1001)->currentText(), "自动");
    EXPECT_EQ(combo(*dialog, 1002)->currentText(), "L(%7)");
    EXPECT_EQ(combo(*dialog, 1003)->currentText(), "1");
    EXPECT_EQ(combo(*dialog, 1006)->currentText(), "无");
    EXPECT_EQ(combo(*dialog, 1001)->count(), 41);
    EXPECT_EQ(combo(*dialog, 1002)->count(), 4);
    EXPECT_EQ(combo(*dialog, 1003)->count(), 20);
    EXPECT_EQ(combo(*dialog, 1006)->count(), 37);
    EXPECT_EQ(combo(*dialog, 1006)->itemText(36), "40");
    for (const int id : {1001, 1002, 1003, 1006})
        EXPECT_TRUE(combo(*dialog, id)->isEditable()) << id;
    // Focus starts on the first control, Save.
    EXPECT_EQ(dialog->focusWidget(), control(*dialog, 1));

    // The built-in logo is loaded but "无" keeps it off the preview: only black and white there.
    ASSERT_NE(dialog->logoImage(), nullptr);
    EXPECT_FALSE(dialog->logoImage()->isNull());
    const QImage preview = previewPixels(*dialog);
    for (int y = preview.height() / 2 - 10; y < preview.height() / 2 + 10; ++y) {
        for (int x = preview.width() / 2 - 10; x < preview.width() / 2 + 10; ++x)
            ASSERT_TRUE(isBlackOrWhite(preview.pixel(x, y))) << x << "," << y;
    }
    EXPECT_EQ(decodeSymbol(preview), "hello,Orvelle!");
    // Nothing is written at start.
    EXPECT_FALSE(QFile::exists(path("SetInfo.ini")));
}

TEST_F(WindowTest, StoredChoicesAreSelectedAndAnIndexBeyondTheListLeavesNoSelection) {
    writeFile("SetInfo.ini", "[MainInfo]\nVersion=45\nLevel=3\nSize=7\nLogoSize=2\n");
    const auto dialog = openDialog();
    EXPECT_EQ(combo(*dialog, 1001)->currentIndex(), -1);
    EXPECT_EQ(dialog->versionIndex(), -1);
    EXPECT_EQ(combo(*dialog, 1002)->currentText(), "H(%30)");
    EXPECT_EQ(combo(*dialog, 1003)->currentText(), "8");
    EXPECT_EQ(combo(*dialog, 1006)->currentText(), "6");
    EXPECT_TRUE(m_seam.messages.empty());
    // No version selected: the symbol is made with the automatic choice and still drawn.
    combo(*dialog, 1006)->setCurrentIndex(0);
    EXPECT_EQ(decodeSymbol(previewPixels(*dialog)), "hello,Orvelle!");
}

TEST_F(WindowTest, EachRememberedListWritesItsKeyAndRepaints) {
    struct Case {
        int id;
        int index;
        const char* key;
        QString item;
    };
    const Case cases[] = {
        {1001, 12, SettingsKeys::Version, "12"},
        {1002, 3, SettingsKeys::Level, "H(%30)"},
        {1006, 1, SettingsKeys::LogoSize, "5"},
    };
    const auto dialog = openDialog();
    PaintCounter counter(control(*dialog, 1004));
    for (const Case& c : cases) {
        counter.paints = 0;
        combo(*dialog, c.id)->setCurrentIndex(c.index);
        settle();
        EXPECT_EQ(combo(*dialog, c.id)->currentText(), c.item);
        EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::MainInfo, c.key, -1), c.index) << c.key;
        EXPECT_GT(counter.paints, 0) << c.key;
    }
    // Version 12 at level H with the default text.
    EXPECT_EQ(decodeSymbol(previewPixels(*dialog)).value_or(""), "hello,Orvelle!");
}

TEST_F(WindowTest, ZoomWritesNothingAndLeavesThePreviewAlone) {
    const auto dialog = openDialog();
    PaintCounter counter(control(*dialog, 1004));
    combo(*dialog, 1003)->setCurrentIndex(7);
    settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(QFile::exists(path("SetInfo.ini")));
}

TEST_F(WindowTest, PreviewShowsTheSymbolOfTheTextAsTyped) {
    // Line breaks reach the symbol as CR LF; Chinese text stays UTF-8 bytes.
    const std::pair<QString, std::string> cases[] = {
        {"hello,Orvelle!", "hello,Orvelle!"},
        {"第一行\n第二行", "第一行\r\n第二行"},
        {"第一行\u00A0末\u2028尾", "第一行\u00A0末\u2028尾"}, // kept as typed
        {"HTTPS://EXAMPLE.ORG/0123456789", "HTTPS://EXAMPLE.ORG/0123456789"},
    };
    const auto dialog = openDialog();
    for (const auto& [typed, expected] : cases) {
        textBox(*dialog)->setPlainText(typed);
        settle();
        EXPECT_EQ(decodeSymbol(previewPixels(*dialog)).value_or("<none>"), expected);
    }
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, ForegroundColourPaintsTheDarkModules) {
    const auto dialog = openDialog();
    auto* button = qobject_cast<QAbstractButton*>(control(*dialog, 3));
    m_seam.colors.push_back(QColor(200, 0, 0));
    button->click();
    EXPECT_EQ(m_seam.lastInitialColor, QColor(Qt::black));
    QImage preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(finderCentre(preview, VERSION1_SIDE)), qRgb(200, 0, 0));
    EXPECT_EQ(preview.pixel(borderPixel(preview, VERSION1_SIDE)), qRgb(255, 255, 255));
    EXPECT_EQ(dialog->foreColor(), QColor(200, 0, 0));

    // Cancelling the colour dialog keeps the colour.
    button->click();
    EXPECT_EQ(m_seam.lastInitialColor, QColor(200, 0, 0));
    preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(finderCentre(preview, VERSION1_SIDE)), qRgb(200, 0, 0));
}

TEST_F(WindowTest, BackgroundPictureFillsLightModulesAndBorderUntilAnUndecodableFileReplacesIt) {
    const auto dialog = openDialog();
    auto* button = qobject_cast<QAbstractButton*>(control(*dialog, 4));
    m_seam.openNames.push_back(writePicture("blue.png", QColor(0, 0, 255), {7, 31}));
    button->click();
    ASSERT_EQ(m_seam.openFilters.size(), 1);
    EXPECT_EQ(m_seam.openFilters.front(), "(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;所有文件 (*)");
    QImage preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(borderPixel(preview, VERSION1_SIDE)), qRgb(0, 0, 255));
    EXPECT_EQ(preview.pixel(finderCentre(preview, VERSION1_SIDE)), qRgb(0, 0, 0));

    // Cancel keeps the picture.
    button->click();
    preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(borderPixel(preview, VERSION1_SIDE)), qRgb(0, 0, 255));

    // A text file replaces it with nothing: white again.
    writeFile("notes.txt", "not a picture\n");
    m_seam.openNames.push_back(path("notes.txt"));
    button->click();
    ASSERT_NE(dialog->backImage(), nullptr);
    EXPECT_TRUE(dialog->backImage()->isNull());
    preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(borderPixel(preview, VERSION1_SIDE)), qRgb(255, 255, 255));
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(WindowTest, BackgroundIsReadFromImageFolderAtStart) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Image"));
    writePicture("Image/BackGrond.jpg", QColor(255, 255, 0), {40, 40}, "JPG");
    const auto dialog = openDialog();
    const QImage preview = previewPixels(*dialog);
    const QColor border = preview.pixelColor(borderPixel(preview, VERSION1_SIDE));
    // JPEG is lossy: yellow within a few steps.
    EXPECT_GT(border.red(), 240);
    EXPECT_GT(border.green(), 240);
    EXPECT_LT(border.blue(), 20);
}

// Files that only pretend to be pictures: random bytes, a PNG cut short, a PNG whose header
// claims 60000 x 60000 pixels (Qt's allocation limit refuses it). As background at start or as
// logo, each draws nothing and the symbol still scans; no message, no crash.
TEST_F(WindowTest, FilesThatAreNotPicturesDrawNothing) {
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(64, 64, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    QByteArray huge = png;
    const QByteArray side = QByteArray::fromHex("0000ea60"); // 60000, big-endian
    huge.replace(16, 4, side);                               // IHDR width
    huge.replace(20, 4, side);                               // IHDR height
    quint32 crc = 0xFFFFFFFF; // the chunk's CRC-32 over type and data, so that only the size lies
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= static_cast<quint8>(huge[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    QByteArray noise(4096, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    const std::pair<const char*, QByteArray> files[] = {
        {"noise", noise}, {"truncated", png.left(png.size() / 2)}, {"huge", huge}};

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Image"));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        m_seam.messages.clear();
        writeFile("Image/BackGrond.jpg", bytes);
        const auto dialog = openDialog();
        EXPECT_TRUE(dialog->backImage() == nullptr || dialog->backImage()->isNull());

        writeFile(QString(name) + ".png", bytes);
        m_seam.openNames.push_back(path(QString(name) + ".png"));
        qobject_cast<QAbstractButton*>(control(*dialog, 5))->click();
        combo(*dialog, 1006)->setCurrentIndex(3);
        ASSERT_NE(dialog->logoImage(), nullptr);
        EXPECT_TRUE(dialog->logoImage()->isNull());
        EXPECT_EQ(decodeSymbol(previewPixels(*dialog)), "hello,Orvelle!");
        EXPECT_TRUE(m_seam.messages.empty());
    }
}

TEST_F(WindowTest, LogoSizeFiveCoversATwelvePixelSquareAtTheCentre) {
    const auto dialog = openDialog();
    m_seam.openNames.push_back(writePicture("green.png", QColor(0, 160, 0), {81, 80}));
    qobject_cast<QAbstractButton*>(control(*dialog, 5))->click();
    combo(*dialog, 1006)->setCurrentIndex(1);
    const QImage preview = previewPixels(*dialog);
    const int cx = preview.width() / 2;
    const int cy = preview.height() / 2;
    const QRgb green = qRgb(0, 160, 0);
    int covered = 0;
    for (int y = cy - 8; y < cy + 8; ++y) {
        for (int x = cx - 8; x < cx + 8; ++x) {
            const bool inside = x >= cx - 6 && x < cx + 6 && y >= cy - 6 && y < cy + 6;
            if (inside) {
                EXPECT_EQ(preview.pixel(x, y), green) << x << "," << y;
            }
            covered += preview.pixel(x, y) == green ? 1 : 0;
        }
    }
    EXPECT_EQ(covered, 12 * 12);
    // The logo hides a few modules; error correction at level L still reads this one.
    EXPECT_EQ(decodeSymbol(preview), "hello,Orvelle!");
}

TEST_F(WindowTest, EmptyTextIsReportedOnceAndLeavesThePreviewEmpty) {
    const auto dialog = openDialog();
    textBox(*dialog)->clear();
    settle();
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_EQ(m_seam.messages[0].text, "编码失败");
    EXPECT_EQ(m_seam.messages[0].caption, "错误");

    // Further paints and changes that still fail say nothing more.
    for (int i = 0; i < 3; ++i) {
        dialog->repaint();
        control(*dialog, 1004)->repaint();
        settle();
    }
    combo(*dialog, 1002)->setCurrentIndex(2);
    settle();
    EXPECT_EQ(m_seam.messages.size(), 1u);

    // Inside the black frame the preview shows only the window's own background.
    const QImage preview = previewPixels(*dialog);
    const QRgb inside = preview.pixel(1, 1);
    EXPECT_EQ(preview.pixel(0, 0), qRgb(0, 0, 0));
    for (int y = 1; y < preview.height() - 1; ++y) {
        for (int x = 1; x < preview.width() - 1; ++x)
            ASSERT_EQ(preview.pixel(x, y), inside) << x << "," << y;
    }

    // A text that encodes ends the failure; the next failure is told again.
    textBox(*dialog)->setPlainText("A");
    textBox(*dialog)->clear();
    EXPECT_EQ(m_seam.messages.size(), 2u);
}

TEST_F(WindowTest, TextTooLongForTheSymbolIsReportedOnce) {
    const auto dialog = openDialog();
    combo(*dialog, 1002)->setCurrentIndex(3);
    textBox(*dialog)->setPlainText(QString(1300, QLatin1Char('x'))); // version 40-H holds 1273 bytes
    textBox(*dialog)->appendPlainText("more");
    settle();
    EXPECT_EQ(m_seam.messages.size(), 1u);
    combo(*dialog, 1002)->setCurrentIndex(0); // level L holds it
    EXPECT_EQ(m_seam.messages.size(), 1u);
    const QImage preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(finderCentre(preview, 4 * 27 + 17 + 4)), qRgb(0, 0, 0));
}

TEST_F(WindowTest, EnterInTheTextBoxStartsANewLineAndDoesNotSave) {
    const auto dialog = openDialog();
    QPlainTextEdit* text = textBox(*dialog);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "x");
    EXPECT_EQ(text->toPlainText(), "hello,Orvelle!\nx");
    EXPECT_EQ(m_seam.saveCalls, 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WindowTest, EnterOutsideTheTextBoxSaves) {
    const auto dialog = openDialog();
    combo(*dialog, 1003)->setFocus();
    QTest::keyClick(combo(*dialog, 1003), Qt::Key_Return);
    EXPECT_EQ(m_seam.saveCalls, 1);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WindowTest, EscapeCloseBoxAndCancelEndTheDialog) {
    for (int way = 0; way < 3; ++way) {
        const auto dialog = openDialog();
        if (way == 0)
            QTest::keyClick(textBox(*dialog), Qt::Key_Escape);
        else if (way == 1)
            dialog->close();
        else
            qobject_cast<QAbstractButton*>(control(*dialog, 2))->click();
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << way;
    }
    EXPECT_EQ(m_seam.saveCalls, 0);
}

TEST_F(WindowTest, AboutBoxOpensFromTheContextMenuEntryAndF1) {
    const auto dialog = openDialog();
    QAction* about = nullptr;
    for (QAction* action : dialog->actions()) {
        if (action->text() == "&About Tessara...")
            about = action;
    }
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);

    QStringList seen;
    const auto closeAboutBox = [&seen] {
        auto* box = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen.append(box->windowTitle());
        for (const QLabel* label : box->findChildren<QLabel*>())
            seen.append(label->text());
        box->findChild<QAbstractButton*>("1")->click();
    };
    QTimer::singleShot(0, closeAboutBox);
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_TRUE(seen.contains("About Tessara"));
    EXPECT_TRUE(seen.contains("Tessara, Version 2.0"));
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
