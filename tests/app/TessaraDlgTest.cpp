// The main window: start-up, the lists and the settings file, the preview's pixels, keys.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <map>

#include "AboutDlg.h"
#include "ProfileFile.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"

namespace {

using namespace ControlIds;

QComboBox* combo(const CTessaraDlg& dialog, int id) {
    return qobject_cast<QComboBox*>(control(dialog, id));
}
QPlainTextEdit* textBox(const CTessaraDlg& dialog) {
    return qobject_cast<QPlainTextEdit*>(control(dialog, IDC_TEXT));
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

// The preview shows its black frame and, inside it, only the window's own background.
bool showsNoSymbol(const QImage& preview) {
    const QRgb inside = preview.pixel(1, 1);
    if (preview.pixel(0, 0) != qRgb(0, 0, 0))
        return false;
    for (int y = 1; y < preview.height() - 1; ++y) {
        for (int x = 1; x < preview.width() - 1; ++x) {
            if (preview.pixel(x, y) != inside)
                return false;
        }
    }
    return true;
}

TEST_F(WindowTest, FirstStartWithoutSettingsFileShowsTheDefaults) {
    const auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), "Tessara");
    EXPECT_EQ(textBox(*dialog)->toPlainText(), "hello,Orvelle!");
    EXPECT_EQ(combo(*dialog, IDC_VERSION)->currentText(), "自动");
    EXPECT_EQ(combo(*dialog, IDC_LEVEL)->currentText(), "L(%7)");
    EXPECT_EQ(combo(*dialog, IDC_ZOOM)->currentText(), "1");
    EXPECT_EQ(combo(*dialog, IDC_LOGOSIZE)->currentText(), "无");
    EXPECT_EQ(combo(*dialog, IDC_VERSION)->count(), 41);
    EXPECT_EQ(combo(*dialog, IDC_LEVEL)->count(), 4);
    EXPECT_EQ(combo(*dialog, IDC_ZOOM)->count(), 20);
    EXPECT_EQ(combo(*dialog, IDC_LOGOSIZE)->count(), 37);
    EXPECT_EQ(combo(*dialog, IDC_LOGOSIZE)->itemText(36), "40");
    for (const int id : {IDC_VERSION, IDC_LEVEL, IDC_ZOOM, IDC_LOGOSIZE})
        EXPECT_TRUE(combo(*dialog, id)->isEditable()) << id;
    // Focus starts on the first control, Save.
    EXPECT_EQ(dialog->focusWidget(), control(*dialog, IDOK));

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
    EXPECT_EQ(combo(*dialog, IDC_VERSION)->currentIndex(), -1);
    EXPECT_EQ(dialog->versionIndex(), -1);
    EXPECT_EQ(combo(*dialog, IDC_LEVEL)->currentText(), "H(%30)");
    EXPECT_EQ(combo(*dialog, IDC_ZOOM)->currentText(), "8");
    EXPECT_EQ(combo(*dialog, IDC_LOGOSIZE)->currentText(), "6");
    EXPECT_TRUE(m_seam.messages.empty());
    // No version selected: the symbol is made with the automatic choice and still drawn.
    combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(0);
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
        {IDC_VERSION, 12, SettingsKeys::Version, "12"},
        {IDC_LEVEL, 3, SettingsKeys::Level, "H(%30)"},
        {IDC_LOGOSIZE, 1, SettingsKeys::LogoSize, "5"},
    };
    const auto dialog = openDialog();
    PaintCounter counter(control(*dialog, IDC_PREVIEW));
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

// Text typed into a list selects an item only when it equals one exactly, as a click would: the
// list's handler runs and writes its key. Anything else goes back to the selected item when the
// list loses focus or on Enter, so a list never goes on showing a value that is not in use.
TEST_F(WindowTest, TypedTextInAListSelectsAnItemOnlyWhenItEqualsOne) {
    struct Case {
        int id;
        const char* typed;
        const char* shown; // afterwards
        int index;         // selected afterwards; the key holds it (the zoom writes no key)
    };
    // Each list starts at its index in `start`: version 12, M(%15), zoom 4, logo 6.
    const std::map<int, int> start{{IDC_VERSION, 12}, {IDC_LEVEL, 1}, {IDC_ZOOM, 3}, {IDC_LOGOSIZE, 2}};
    const std::map<int, const char*> keys{
        {IDC_VERSION, SettingsKeys::Version}, {IDC_LEVEL, SettingsKeys::Level}, {IDC_LOGOSIZE, SettingsKeys::LogoSize}};
    const Case cases[] = {
        {IDC_VERSION, "99", "12", 12},      {IDC_VERSION, "7", "7", 7},
        {IDC_VERSION, " 7", "12", 12},      {IDC_VERSION, "", "12", 12},
        {IDC_LEVEL, "h(%30)", "M(%15)", 1}, {IDC_LEVEL, "Q(%25)", "Q(%25)", 2},
        {IDC_ZOOM, "21", "4", 3},           {IDC_ZOOM, "2", "2", 1},
        {IDC_LOGOSIZE, "4", "6", 2},        {IDC_LOGOSIZE, "40", "40", 36},
    };
    const auto dialog = openDialog();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (const bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byEnter ? " and Enter" : " and focus elsewhere"));
            QComboBox* list = combo(*dialog, c.id);
            list->setCurrentIndex(start.at(c.id));
            list->setFocus();
            list->lineEdit()->selectAll();
            QTest::keyClick(list, Qt::Key_Delete);
            QTest::keyClicks(list, c.typed);
            ASSERT_EQ(list->currentText(), c.typed);
            if (byEnter)
                QTest::keyClick(list, Qt::Key_Return);
            else
                textBox(*dialog)->setFocus();
            settle();
            EXPECT_EQ(list->currentText(), c.shown);
            EXPECT_EQ(list->currentIndex(), c.index);
            if (keys.contains(c.id)) {
                EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::MainInfo, keys.at(c.id), -1), c.index);
            }
        }
    }
}

TEST_F(WindowTest, ZoomWritesNothingAndLeavesThePreviewAlone) {
    const auto dialog = openDialog();
    PaintCounter counter(control(*dialog, IDC_PREVIEW));
    combo(*dialog, IDC_ZOOM)->setCurrentIndex(7);
    settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(QFile::exists(path("SetInfo.ini")));
}

TEST_F(WindowTest, PreviewShowsTheSymbolOfTheTextWithEveryLineBreakAsCrLf) {
    // Chinese text stays UTF-8 bytes, a no-break space stays; every line break, whether set or
    // pasted, reaches the symbol as CR LF.
    const std::pair<QString, std::string> cases[] = {
        {"hello,Orvelle!", "hello,Orvelle!"},
        {"HTTPS://EXAMPLE.ORG/0123456789", "HTTPS://EXAMPLE.ORG/0123456789"},
        {"第一行\n第二行", "第一行\r\n第二行"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\r\n\r\nb\n", "a\r\n\r\nb\r\n"},
        {"第一行\u00A0末\u2028尾", "第一行\u00A0末\r\n尾"},
        {"a\u2029b\u2028\u2028c", "a\r\nb\r\n\r\nc"},
    };
    const auto dialog = openDialog();
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        textBox(*dialog)->setPlainText(text);
        settle();
        EXPECT_EQ(decodeSymbol(previewPixels(*dialog)).value_or("<none>"), expected);
        textBox(*dialog)->clear();
        QApplication::clipboard()->setText(text);
        textBox(*dialog)->paste();
        settle();
        EXPECT_EQ(decodeSymbol(previewPixels(*dialog)).value_or("<none>"), expected) << "pasted";
    }
}

TEST_F(WindowTest, TypedLineBreaksReachTheSymbolAsCrLf) {
    // Enter starts a paragraph; Shift+Enter breaks the line inside it (U+2028 in the text box).
    const auto dialog = openDialog();
    QPlainTextEdit* text = textBox(*dialog);
    text->clear();
    QTest::keyClicks(text, "ab");
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(text, "c");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "d");
    QTest::keyClick(text, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::keyClicks(text, "e");
    ASSERT_EQ(text->document()->toRawText(), QString("ab\u2028c\u2029d\u2028e"));
    settle();
    EXPECT_EQ(decodeSymbol(previewPixels(*dialog)).value_or("<none>"), "ab\r\nc\r\nd\r\ne");
}

TEST_F(WindowTest, ForegroundColourPaintsTheDarkModules) {
    const auto dialog = openDialog();
    auto* button = qobject_cast<QAbstractButton*>(control(*dialog, IDC_FORECOLOR));
    m_seam.colors.push_back(QColor(200, 0, 0));
    button->click();
    ASSERT_EQ(m_seam.initialColors.size(), 1u);
    EXPECT_EQ(m_seam.initialColors.back(), QColor(Qt::black));
    QImage preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(finderCentre(preview, VERSION1_SIDE)), qRgb(200, 0, 0));
    EXPECT_EQ(preview.pixel(borderPixel(preview, VERSION1_SIDE)), qRgb(255, 255, 255));
    EXPECT_EQ(dialog->foreColor(), QColor(200, 0, 0));

    // Cancelling the colour dialog keeps the colour.
    button->click();
    ASSERT_EQ(m_seam.initialColors.size(), 2u);
    EXPECT_EQ(m_seam.initialColors.back(), QColor(200, 0, 0));
    preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(finderCentre(preview, VERSION1_SIDE)), qRgb(200, 0, 0));
}

TEST_F(WindowTest, BackgroundPictureFillsLightModulesAndBorderUntilAnUndecodableFileReplacesIt) {
    const auto dialog = openDialog();
    auto* button = qobject_cast<QAbstractButton*>(control(*dialog, IDC_BACKIMAGE));
    m_seam.openNames.push_back(writePicture("blue.png", QColor(0, 0, 255), {7, 31}));
    button->click();
    ASSERT_EQ(m_seam.opens.size(), 1u);
    EXPECT_EQ(m_seam.opens.front().filter, "(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;所有文件 (*)");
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
    ASSERT_TRUE(QDir(workingFolder()).mkdir("Image"));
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

    ASSERT_TRUE(QDir(workingFolder()).mkdir("Image"));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        m_seam.messages.clear();
        writeFile("Image/BackGrond.jpg", bytes);
        const auto dialog = openDialog();
        EXPECT_TRUE(dialog->backImage() == nullptr || dialog->backImage()->isNull());

        writeFile(QString(name) + ".png", bytes);
        m_seam.openNames.push_back(path(QString(name) + ".png"));
        qobject_cast<QAbstractButton*>(control(*dialog, IDC_LOGO))->click();
        combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(3);
        ASSERT_NE(dialog->logoImage(), nullptr);
        EXPECT_TRUE(dialog->logoImage()->isNull());
        EXPECT_EQ(decodeSymbol(previewPixels(*dialog)), "hello,Orvelle!");
        EXPECT_TRUE(m_seam.messages.empty());
    }
}

// The logo is a square of 2 * (list index + 5) pixels at the centre of the preview, whatever the
// size of the symbol.
TEST_F(WindowTest, LogoSizeSetsTheSideOfTheSquareItCovers) {
    const std::pair<QString, int> cases[] = {{"5", 12}, {"6", 14}, {"40", 82}};
    const auto dialog = openDialog();
    m_seam.openNames.push_back(writePicture("green.png", QColor(0, 160, 0), {81, 80}));
    qobject_cast<QAbstractButton*>(control(*dialog, IDC_LOGO))->click();
    const QRgb green = qRgb(0, 160, 0);
    for (const auto& [size, side] : cases) {
        SCOPED_TRACE(size.toStdString());
        QComboBox* list = combo(*dialog, IDC_LOGOSIZE);
        list->setCurrentIndex(list->findText(size));
        const QImage preview = previewPixels(*dialog);
        const int cx = preview.width() / 2;
        const int cy = preview.height() / 2;
        const QRect square(cx - side / 2, cy - side / 2, side, side);
        int greenInside = 0;
        int greenOutside = 0;
        for (int y = 0; y < preview.height(); ++y) {
            for (int x = 0; x < preview.width(); ++x) {
                if (preview.pixel(x, y) == green)
                    ++(square.contains(x, y) ? greenInside : greenOutside);
            }
        }
        EXPECT_EQ(greenInside, side * side);
        EXPECT_EQ(greenOutside, 0);
    }
    // The smallest logo hides a few modules; error correction at level L still reads the symbol.
    combo(*dialog, IDC_LOGOSIZE)->setCurrentIndex(1);
    EXPECT_EQ(decodeSymbol(previewPixels(*dialog)), "hello,Orvelle!");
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
        control(*dialog, IDC_PREVIEW)->repaint();
        settle();
    }
    combo(*dialog, IDC_LEVEL)->setCurrentIndex(2);
    settle();
    EXPECT_EQ(m_seam.messages.size(), 1u);

    EXPECT_TRUE(showsNoSymbol(previewPixels(*dialog)));

    // A text that encodes ends the failure; the next failure is told again.
    textBox(*dialog)->setPlainText("A");
    textBox(*dialog)->clear();
    EXPECT_EQ(m_seam.messages.size(), 2u);
}

TEST_F(WindowTest, TextTooLongForTheSymbolIsReportedOnce) {
    const auto dialog = openDialog();
    combo(*dialog, IDC_LEVEL)->setCurrentIndex(3);
    textBox(*dialog)->setPlainText(QString(1300, QLatin1Char('x'))); // version 40-H holds 1273 bytes
    textBox(*dialog)->appendPlainText("more");
    settle();
    EXPECT_EQ(m_seam.messages.size(), 1u);
    combo(*dialog, IDC_LEVEL)->setCurrentIndex(0); // level L holds it
    EXPECT_EQ(m_seam.messages.size(), 1u);
    const QImage preview = previewPixels(*dialog);
    EXPECT_EQ(preview.pixel(finderCentre(preview, 4 * 27 + 17 + 4)), qRgb(0, 0, 0));
}

// A text the symbol can't hold: empty, holding a zero character (the encoder's text would end
// there, and the symbol would show "abc"), or too long for version 40-L (2953 bytes). Each is told
// once as "编码失败" and draws nothing; Save tells it again and asks for no file.
TEST_F(WindowTest, TextThatCannotBeEncodedDrawsNothingAndSavesNothing) {
    const QString cases[] = {QString(), QString::fromUtf8("abc\0def", 7), QString::fromUtf8("\0", 1),
                             QString(2954, QLatin1Char('x'))};
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(8).toStdString());
        m_seam.messages.clear();
        m_seam.saves.clear();
        const auto dialog = openDialog();
        textBox(*dialog)->setPlainText(text);
        settle();
        ASSERT_EQ(m_seam.messages.size(), 1u);
        EXPECT_EQ(m_seam.messages[0].text, "编码失败");
        EXPECT_EQ(m_seam.messages[0].caption, "错误");
        EXPECT_TRUE(showsNoSymbol(previewPixels(*dialog)));

        m_seam.saveNames.push_back(path("symbol.bmp"));
        qobject_cast<QAbstractButton*>(control(*dialog, IDOK))->click();
        ASSERT_EQ(m_seam.messages.size(), 2u);
        EXPECT_EQ(m_seam.messages[1].text, "编码失败");
        EXPECT_EQ(m_seam.messages[1].caption, "错误");
        EXPECT_TRUE(m_seam.saves.empty());
        m_seam.saveNames.clear();
        EXPECT_EQ(QDir(workingFolder()).entryList(QDir::Files), QStringList{});
    }
}

TEST_F(WindowTest, EnterInTheTextBoxStartsANewLineAndDoesNotSave) {
    const auto dialog = openDialog();
    QPlainTextEdit* text = textBox(*dialog);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "x");
    EXPECT_EQ(text->toPlainText(), "hello,Orvelle!\nx");
    EXPECT_TRUE(m_seam.saves.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WindowTest, EnterOutsideTheTextBoxSaves) {
    const auto dialog = openDialog();
    combo(*dialog, IDC_ZOOM)->setFocus();
    QTest::keyClick(combo(*dialog, IDC_ZOOM), Qt::Key_Return);
    EXPECT_EQ(m_seam.saves.size(), 1u);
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
            qobject_cast<QAbstractButton*>(control(*dialog, IDCANCEL))->click();
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << way;
    }
    EXPECT_TRUE(m_seam.saves.empty());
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

    // Each way opens one About box, with its texts, and closing it leaves the main window open.
    const std::function<void()> ways[] = {[&] { about->trigger(); },
                                          [&] { QTest::keyClick(dialog.get(), Qt::Key_F1); }};
    for (const auto& open : ways) {
        QStringList seen;
        int boxes = 0;
        const auto closeAboutBox = [&] {
            auto* box = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            ++boxes;
            seen.append(box->windowTitle());
            for (const QLabel* label : box->findChildren<QLabel*>())
                seen.append(label->text());
            box->findChild<QAbstractButton*>(QString::number(IDOK))->click();
        };
        dialog->activateWindow(); // F1 works in the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTimer::singleShot(0, closeAboutBox);
        open();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(seen, (QStringList{"About Tessara", "", "Tessara, Version 2.0"}));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(dialog->isVisible());
    }
}

} // namespace
