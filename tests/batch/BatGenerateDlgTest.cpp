// The batch window under the offscreen platform, every dialog answered by the test kit's scripted
// seam: its controls and lists, the settings each list writes, the preview, import, Save (BMP pages
// at the preview's size or at a resolution), Save PDF and Print.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "BatGenerateDlg.h"
#include "BatGenerateParts.h"
#include "BatchTestSupport.h"
#include "BmpFile.h"
#include "CheckTexts.h"
#include "ControlIds.h"
#include "DialogLayout.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "FileSizeLimit.h"
#include "LabelSheet.h"
#include "PageCheck.h"
#include "PageLayout.h"
#include "PagePdf.h"
#include "PageRenderer.h"
#include "PrintedOutput.h"
#include "ProfileFile.h"
#include "QrEncoder.h"
#include "QtSymbolReader.h"
#include "ScriptedSeam.h"
#include "TessaraDlg.h"
#include "TestFiles.h"
#include "WorkingFolder.h"

namespace {

using namespace ControlIds;

// Every test runs in a fresh working directory (no SetInfo.ini), where the main window is made too,
// with the scripted seam installed and a display depth of 24 bits.
class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDialogs(&m_seam);
        DisplayDepth::setFixed(24);
    }
    void TearDown() override {
        setDialogs(nullptr);
        DisplayDepth::setProvider({});
    }

    std::string path(const std::string& name) const { return m_folder.file(name); }
    QString csv(const std::vector<std::string>& texts, const std::string& name = "texts.csv") const {
        writeCsv(path(name), texts);
        return QString::fromStdString(path(name));
    }
    std::unique_ptr<CBatGenerateDlg> open() {
        auto dialog = std::make_unique<CBatGenerateDlg>(m_main);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Imports file, the import's settings dialog accepted as it opens, or after settings has set
    // its controls.
    void import(
        CBatGenerateDlg& dialog, const QString& file, const std::function<void(QDialog&)>& settings = [](QDialog&) {}) {
        m_seam.openNames.push_back(file);
        m_seam.dialogAnswers.push_back([settings](QDialog& answered) {
            settings(answered);
            return true;
        });
        button(dialog, IDC_IMPORT)->click();
        m_seam.dialogAnswers.clear(); // not asked when the file could not be read
    }
    static QComboBox* combo(const QWidget& dialog, int id) { return dialog.findChild<QComboBox*>(QString::number(id)); }
    static QPushButton* button(const QWidget& dialog, int id) {
        return dialog.findChild<QPushButton*>(QString::number(id));
    }
    static QWidget* frame(const QWidget& dialog) {
        return dialog.findChild<QWidget*>(QString::number(IDC_PAGE_PREVIEW));
    }
    static QImage previewPixels(const QWidget& dialog) {
        return frame(dialog)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The style the window is to hand to the page renderer: the main window's version, level and
    // colour with these rows, columns and margin. For the wiring checks.
    PageStyle style(int rows, int cols, int margin = 1) const {
        PageStyle style;
        style.rows = rows;
        style.cols = cols;
        style.symbol.margin = margin;
        style.symbol.requestedVersion = std::max(0, m_main.versionIndex());
        style.symbol.level = std::max(0, m_main.levelIndex());
        style.symbol.foreColor = m_main.foreColor();
        return style;
    }

    testkit::WorkingFolder m_folder;
    testkit::ScriptedSeam m_seam;
    CTessaraDlg m_main;
};

QRect toQRect(const PageLayout::PixelRect& rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

QStringList numbers(int first, int last) {
    QStringList items;
    for (int n = first; n <= last; ++n)
        items.append(QString::number(n));
    return items;
}

QStringList items(const QComboBox& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list.append(combo.itemText(i));
    return list;
}

// "无", then every preset label sheet by name.
QStringList sheetItems() {
    QStringList items{QStringLiteral("无")};
    for (const PageLayout::LabelSheet& sheet : PageLayout::labelSheetPresets())
        items.append(QString::fromStdString(sheet.name));
    return items;
}

// The columns offered: A to Z, then AA to AZ.
QStringList columnLetterItems() {
    QStringList items;
    for (int n = 0; n < 52; ++n)
        items.append(QString(n < 26 ? "" : "A") + QChar(char16_t(u'A' + n % 26)));
    return items;
}

const QStringList DPI_ITEMS{QStringLiteral("预览大小"), QStringLiteral("150 dpi"), QStringLiteral("200 dpi"),
                            QStringLiteral("300 dpi"), QStringLiteral("600 dpi")};

std::vector<std::string> numberedTexts(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back("batch window text " + std::to_string(i));
    return texts;
}

TEST_F(BatchWindowTest, OpensWithItsControlsListsAndHelpText) {
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("批量生成"));
    EXPECT_TRUE(dialog->isModal());

    struct Expected {
        int id;
        QStringList items;
        bool visible;
    };
    const QStringList counts = numbers(1, 99);
    for (const Expected& e :
         {Expected{IDC_LEFT_MARGIN, counts, false}, Expected{IDC_TOP_MARGIN, counts, false},
          Expected{IDC_ROWS, counts, true}, Expected{IDC_COLS, counts, true},
          Expected{IDC_MARGIN, numbers(1, 10), true}, Expected{IDC_PAPER_WIDTH, numbers(100, 499), true},
          Expected{IDC_PAPER_HEIGHT, numbers(100, 499), true}}) {
        SCOPED_TRACE(e.id);
        QComboBox* list = combo(*dialog, e.id);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(items(*list), e.items);
        EXPECT_EQ(list->currentIndex(), 0); // no settings file: the first item of every list
        EXPECT_EQ(list->isVisible(), e.visible);
        EXPECT_TRUE(list->isEditable());
    }
    EXPECT_EQ(button(*dialog, IDOK)->text(), QStringLiteral("保存"));
    EXPECT_TRUE(button(*dialog, IDOK)->isDefault());
    EXPECT_EQ(button(*dialog, IDCANCEL)->text(), QStringLiteral("取消"));
    EXPECT_EQ(button(*dialog, IDC_IMPORT)->text(), QStringLiteral("导入"));

    auto* help = dialog->findChild<QPlainTextEdit*>(QString::number(IDC_HELP_TEXT));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isReadOnly());
    EXPECT_EQ(help->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")),
              QStringLiteral(
                  "1.导入功能能只能导入EXCEL一列数据,\r\n\r\n2.通过调整行列数边距  来让二维码满足打印  要求\r\n\r\n3."
                  "保存的时候选择一个  文件夹，会自动将  EXCEL中第一列的所有  数据全部生成二维码\r\n\r\n4."
                  "生成的多个BMP文件  大小是按照纸张的高度  和宽度进行配置的\r\n\r\n5."
                  "将生成的BMP根据需要  铺在WORD中进行放大或  缩小打印"));

    // The preview frame is square, so the page has the paper's proportions.
    EXPECT_EQ(frame(*dialog)->width(), frame(*dialog)->height());
    EXPECT_GT(frame(*dialog)->width(), 100);

    // Tab order: the order in which the controls are made, hidden lists skipped (a list's own line edit counts as the
    // list).
    const QList<QWidget*> expected{
        button(*dialog, IDOK),           button(*dialog, IDCANCEL),        button(*dialog, IDC_IMPORT),
        combo(*dialog, IDC_ROWS),        combo(*dialog, IDC_COLS),         combo(*dialog, IDC_MARGIN),
        combo(*dialog, IDC_PAPER_WIDTH), combo(*dialog, IDC_PAPER_HEIGHT), help,
        button(*dialog, IDC_SAVE_PDF),   button(*dialog, IDC_PRINT_PAGES), combo(*dialog, IDC_PAGE_DPI)};
    QList<QWidget*> chain;
    QWidget* widget = expected.front();
    for (int step = 0; step < 200 && chain.size() < expected.size(); ++step, widget = widget->nextInFocusChain()) {
        for (QWidget* control : expected) {
            if ((control == widget || control->isAncestorOf(widget)) && (chain.isEmpty() || chain.back() != control))
                chain.append(control);
        }
    }
    EXPECT_EQ(chain, expected);

    EXPECT_FALSE(QFile::exists(QStringLiteral("SetInfo.ini"))); // opening writes nothing
}

TEST_F(BatchWindowTest, ListsAreSelectedFromTheSettings) {
    std::ofstream("SetInfo.ini") << "[BatInfo]\r\nRow=2\r\nCol=98\r\nDis=9\r\nWidth=110\r\nHight=400\r\n";
    const auto dialog = open();
    EXPECT_EQ(combo(*dialog, IDC_ROWS)->currentIndex(), 2);
    EXPECT_EQ(combo(*dialog, IDC_COLS)->currentIndex(), 98);
    EXPECT_EQ(combo(*dialog, IDC_MARGIN)->currentIndex(), 9);
    EXPECT_EQ(combo(*dialog, IDC_PAPER_WIDTH)->currentIndex(), 110);
    EXPECT_EQ(combo(*dialog, IDC_PAPER_HEIGHT)->currentIndex(), -1); // beyond the list: no selection
    EXPECT_EQ(combo(*dialog, IDC_LEFT_MARGIN)->currentIndex(), 0);
    EXPECT_EQ(combo(*dialog, IDC_TOP_MARGIN)->currentIndex(), 0);
}

TEST_F(BatchWindowTest, EachListWritesItsKeyAtOnceAndCancelWritesNothing) {
    const auto dialog = open();
    struct Case {
        int id;
        const char* key;
        int index;
    };
    for (const Case c : {Case{IDC_ROWS, SettingsKeys::Row, 2}, Case{IDC_COLS, SettingsKeys::Col, 98},
                         Case{IDC_MARGIN, SettingsKeys::Dis, 9}, Case{IDC_PAPER_WIDTH, SettingsKeys::Width, 110},
                         Case{IDC_PAPER_HEIGHT, SettingsKeys::Hight, 197}}) {
        SCOPED_TRACE(c.key);
        combo(*dialog, c.id)->setCurrentIndex(c.index);
        EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::BatInfo, c.key, -7), c.index);
    }
    // The hidden lists are not remembered.
    combo(*dialog, IDC_LEFT_MARGIN)->setCurrentIndex(5);
    std::ifstream file("SetInfo.ini");
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("=5"), std::string::npos) << content;

    ASSERT_TRUE(QFile::remove(QStringLiteral("SetInfo.ini")));
    button(*dialog, IDCANCEL)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(QStringLiteral("SetInfo.ini")));
}

TEST_F(BatchWindowTest, LayoutTextsAndLists) {
    const QStringList counts = numbers(1, 99);
    const QStringList paperSizes = numbers(100, 499);
    const LaidOut layout[] = {
        {LaidOut::Kind::Control, IDOK, "保存", {7, 115, 50, 14}},
        {LaidOut::Kind::Control, IDCANCEL, "取消", {7, 134, 50, 14}},
        {LaidOut::Kind::Control, IDC_IMPORT, "导入", {7, 10, 55, 14}},
        {LaidOut::Kind::Group, 0, "左边距", {7, 241, 53, 27}},
        {LaidOut::Kind::List, IDC_LEFT_MARGIN, {}, {13, 251, 42, 91}, counts},
        {LaidOut::Kind::Group, 0, "上边距", {7, 267, 53, 27}},
        {LaidOut::Kind::List, IDC_TOP_MARGIN, {}, {13, 278, 42, 88}, counts},
        {LaidOut::Kind::Group, 0, "行数", {8, 25, 53, 27}},
        {LaidOut::Kind::List, IDC_ROWS, {}, {13, 36, 42, 103}, counts},
        {LaidOut::Kind::Group, 0, "列数", {8, 52, 53, 27}},
        {LaidOut::Kind::List, IDC_COLS, {}, {13, 63, 42, 99}, counts},
        {LaidOut::Kind::Square, IDC_PAGE_PREVIEW, {}, {159, 7, 333, 294}},
        {LaidOut::Kind::Group, 0, "纸张尺寸设置", {68, 7, 88, 44}},
        {LaidOut::Kind::Label, 0, "宽度(mm):", {71, 20, 36, 8}},
        {LaidOut::Kind::Label, 0, "高度(mm):", {72, 34, 36, 8}},
        {LaidOut::Kind::Group, 0, "边距", {7, 79, 53, 27}},
        {LaidOut::Kind::List, IDC_MARGIN, {}, {13, 89, 42, 73}, numbers(1, 10)},
        {LaidOut::Kind::List, IDC_PAPER_WIDTH, {}, {112, 18, 37, 117}, paperSizes},
        {LaidOut::Kind::List, IDC_PAPER_HEIGHT, {}, {112, 32, 37, 125}, paperSizes},
        {LaidOut::Kind::Control, IDC_HELP_TEXT, {}, {63, 59, 92, 195}},
        {LaidOut::Kind::Control, IDC_SAVE_PDF, "保存PDF", {7, 153, 50, 14}},
        {LaidOut::Kind::Control, IDC_PRINT_PAGES, "打印", {7, 172, 50, 14}},
        {LaidOut::Kind::Group, 0, "分辨率", {7, 191, 53, 27}},
        {LaidOut::Kind::List, IDC_PAGE_DPI, {}, {13, 201, 42, 73}, DPI_ITEMS, 47},
        {LaidOut::Kind::Control, IDC_SERIAL, "序列号...", {7, 223, 55, 14}},
        // The column beside the preview.
        {LaidOut::Kind::Group, 0, "版本号", {460, 7, 50, 27}},
        {LaidOut::Kind::List, IDC_BATCH_VERSION, {}, {465, 17, 40, 80}, QStringList{"自动"} + numbers(1, 40)},
        {LaidOut::Kind::Group, 0, "纠错等级", {516, 7, 50, 27}},
        {LaidOut::Kind::List, IDC_BATCH_LEVEL, {}, {521, 17, 40, 67}, {"L(%7)", "M(%15)", "Q(%25)", "H(%30)"}, 46},
        {LaidOut::Kind::Control, IDC_BATCH_FORECOLOR, "前景色", {573, 16, 60, 14}},
        {LaidOut::Kind::Group, 0, "标签纸", {460, 38, 173, 148}},
        {LaidOut::Kind::List, IDC_LABEL_SHEET, {}, {466, 49, 161, 120}, sheetItems()},
        {LaidOut::Kind::Control, IDC_LABEL_SHEET_INFO, {}, {466, 64, 161, 26}},
        {LaidOut::Kind::Label, 0, "填充顺序:", {466, 96, 44, 8}},
        {LaidOut::Kind::List, IDC_FILL_ORDER, {}, {512, 94, 50, 40}, {"按列", "按行"}},
        {LaidOut::Kind::Label, 0, "从第", {466, 112, 16, 8}},
        {LaidOut::Kind::Control, IDC_START_AT, {}, {484, 110, 40, 12}},
        {LaidOut::Kind::Label, 0, "个标签开始", {528, 112, 50, 8}},
        {LaidOut::Kind::Label, 0, "打印偏移 X/Y (mm):", {466, 128, 72, 8}},
        {LaidOut::Kind::Control, IDC_OFFSET_X, {}, {540, 126, 42, 12}},
        {LaidOut::Kind::Control, IDC_OFFSET_Y, {}, {585, 126, 42, 12}},
        {LaidOut::Kind::Control, IDC_OFFSET_WARNING, {}, {530, 144, 97, 38}},
        {LaidOut::Kind::Control, IDC_GRID_LINES, "网格线", {466, 146, 60, 10}},
        {LaidOut::Kind::Control, IDC_PRINT_TEST_PAGE, "打印测试页", {466, 164, 60, 14}},
        {LaidOut::Kind::Control, IDC_IMPORT_SUMMARY, {}, {460, 194, 173, 34}},
        {LaidOut::Kind::Label, 0, "标题:", {460, 233, 22, 8}},
        {LaidOut::Kind::List, IDC_CAPTION, {}, {484, 231, 72, 50}, {"无", "二维码内容", "其他列"}},
        {LaidOut::Kind::List, IDC_CAPTION_COLUMN, {}, {560, 231, 36, 100}, columnLetterItems()},
        {LaidOut::Kind::Control, IDC_BATCH_LOGO, "在二维码上加商标", {460, 248, 173, 10}},
        {LaidOut::Kind::Control, IDC_SAVE_PER_CODE, "逐个保存...", {460, 264, 55, 14}},
        {LaidOut::Kind::List, IDC_PER_CODE_FORMAT, {}, {519, 265, 40, 60}, {"PNG", "SVG", "PDF", "BMP"}},
        {LaidOut::Kind::List, IDC_PER_CODE_NAMING, {}, {563, 265, 70, 40}, {"按行号 (0001)", "按内容"}},
        {LaidOut::Kind::Control, IDC_PREV_PAGE, "上一页", {460, 287, 45, 14}},
        {LaidOut::Kind::Control, IDC_PAGE_NUMBER, {}, {507, 290, 79, 8}},
        {LaidOut::Kind::Control, IDC_NEXT_PAGE, "下一页", {588, 287, 45, 14}},
    };
    const auto dialog = open();
    expectLaidOut(*dialog, layout);
    EXPECT_EQ(dialog->size(), expectedRect(expectedUnits(dialog->font()), 0, 0, 640, 308).size());
    // The column lies right of the preview.
    EXPECT_LT(frame(*dialog)->geometry().right(), combo(*dialog, IDC_LABEL_SHEET)->x());
    expectGroupsClear(*dialog);
}

// Text typed into a list selects an item only when it equals one exactly, as a click would: the
// list's handler runs and writes its key. Anything else goes back to the selected item when the
// list loses focus or on Enter, so the lists never show a count or a size the page does not use.
TEST_F(BatchWindowTest, TypedTextInAListSelectsAnItemOnlyWhenItEqualsOne) {
    struct Case {
        int id;
        const char* typed;
        const char* shown; // afterwards
        int index;         // selected afterwards, and held by the key
    };
    const std::map<int, std::pair<const char*, int>> keyAndStart{
        {IDC_ROWS, {SettingsKeys::Row, 4}},           {IDC_COLS, {SettingsKeys::Col, 0}},
        {IDC_MARGIN, {SettingsKeys::Dis, 0}},         {IDC_PAPER_WIDTH, {SettingsKeys::Width, 0}},
        {IDC_PAPER_HEIGHT, {SettingsKeys::Hight, 0}},
    };
    const Case cases[] = {
        {IDC_ROWS, "150", "5", 4},
        {IDC_ROWS, "12", "12", 11},
        {IDC_COLS, "0", "1", 0},
        {IDC_COLS, "99", "99", 98},
        {IDC_MARGIN, "11", "1", 0},
        {IDC_MARGIN, "3", "3", 2},
        {IDC_PAPER_WIDTH, "600", "100", 0},
        {IDC_PAPER_WIDTH, "2", "100", 0}, // no completion to "200"
        {IDC_PAPER_WIDTH, "210", "210", 110},
        {IDC_PAPER_HEIGHT, "297.0", "100", 0},
        {IDC_PAPER_HEIGHT, "297", "297", 197},
    };
    const auto dialog = open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (const bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byEnter ? " and Enter" : " and focus elsewhere"));
            const auto& [key, start] = keyAndStart.at(c.id);
            QComboBox* list = combo(*dialog, c.id);
            list->setCurrentIndex(start);
            list->setFocus();
            list->lineEdit()->selectAll();
            QTest::keyClick(list, Qt::Key_Delete);
            QTest::keyClicks(list, c.typed);
            ASSERT_EQ(list->currentText(), c.typed);
            if (byEnter)
                QTest::keyClick(list, Qt::Key_Return);
            else
                button(*dialog, IDC_IMPORT)->setFocus();
            EXPECT_EQ(list->currentText(), c.shown);
            EXPECT_EQ(list->currentIndex(), c.index);
            EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::BatInfo, key, start), c.index);
        }
    }
    // The page is the one the lists show: 210 x 297 mm.
    const int side = frame(*dialog)->width();
    previewPixels(*dialog);
    const int inset = (side - 210 * side / 297) / 2;
    EXPECT_EQ(dialog->pageRect(), (PageLayout::PixelRect{inset, 0, side - inset, side}));
}

TEST_F(BatchWindowTest, PreviewShowsTheFirstPageAndFollowsTheLists) {
    const auto dialog = open();
    const std::vector<std::string> texts = numberedTexts(7);
    import(*dialog, csv(texts));
    ASSERT_EQ(dialog->itemTexts(), texts);
    combo(*dialog, IDC_ROWS)->setCurrentIndex(1);   // 2 rows
    combo(*dialog, IDC_COLS)->setCurrentIndex(2);   // 3 columns
    combo(*dialog, IDC_MARGIN)->setCurrentIndex(2); // margin 3

    // Paper 100 x 100 mm: the page fills the square frame.
    const int side = frame(*dialog)->width();
    QImage preview = previewPixels(*dialog);
    EXPECT_EQ(dialog->pageRect(), (PageLayout::PixelRect{0, 0, side, side}));
    // Wiring: the preview is the page renderer's first page for the window's texts and lists (the
    // renderer's own tests check its drawing); the symbols decoded below check the page itself.
    EXPECT_EQ(preview, renderPage(side, side, 0, texts, style(2, 3, 3)));
    const PageLayout::PageGrid grid = PageLayout::pageGrid(dialog->pageRect(), 2, 3);
    const std::vector<PageLayout::SymbolPlacement> symbols = grid.symbols(0, texts.size());
    ASSERT_EQ(symbols.size(), 6u); // the first page only
    for (const PageLayout::SymbolPlacement& symbol : symbols) {
        const auto decoded = decodeArea(preview, toQRect(symbol.rect));
        ASSERT_TRUE(decoded) << symbol.textIndex;
        EXPECT_EQ(decoded->text, texts[symbol.textIndex]);
    }
    EXPECT_TRUE(isBlue(preview.pixel(0, side / 2)));
    EXPECT_TRUE(isBlue(preview.pixel(side / 3, 1)));

    // Paper 210 x 297 mm: the longer side spans the frame, the page is 210 * side / 297 whole
    // pixels wide and centred across it.
    combo(*dialog, IDC_PAPER_WIDTH)->setCurrentIndex(110);
    combo(*dialog, IDC_PAPER_HEIGHT)->setCurrentIndex(197);
    preview = previewPixels(*dialog);
    const int inset = (side - 210 * side / 297) / 2;
    const PageLayout::PixelRect page{inset, 0, side - inset, side};
    EXPECT_EQ(dialog->pageRect(), page);
    EXPECT_GT(page.left, 0);
    EXPECT_EQ(preview.copy(toQRect(page)), renderPage(page.width(), page.height(), 0, texts, style(2, 3, 3)));
}

TEST_F(BatchWindowTest, SymbolsTakeVersionLevelAndColourFromTheMainWindow) {
    m_seam.colors.push_back(QColor(0x80, 0x00, 0x20));
    button(m_main, IDC_FORECOLOR)->click();
    ASSERT_EQ(m_main.foreColor(), QColor(0x80, 0x00, 0x20));
    combo(m_main, IDC_VERSION)->setCurrentIndex(10);
    combo(m_main, IDC_LEVEL)->setCurrentIndex(3);

    const auto dialog = open();
    import(*dialog, csv({"main window choices"}));
    const int side = frame(*dialog)->width();
    const QImage preview = previewPixels(*dialog);
    PageStyle expected = style(1, 1);
    ASSERT_EQ(expected.symbol.requestedVersion, 10);
    ASSERT_EQ(expected.symbol.level, 3);
    // Wiring: the page is the renderer's, drawn with the main window's version, level and colour.
    EXPECT_EQ(preview, renderPage(side, side, 0, {"main window choices"}, expected));
    // A version 10 symbol (57 modules) with margin 1 is drawn from a 59 x 59 bitmap.
    EXPECT_EQ(symbolBitmap("main window choices", expected.symbol).width(), 59);
    const auto decoded = decodeArea(preview, QRect(0, 0, side, side));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ecLevel, "H");
    // Every dark module is in the main window's colour: all that is neither the white page nor its
    // blue lines is exactly that colour, and there is some.
    int coloured = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            coloured += (preview.pixel(x, y) & 0xFFFFFF) == 0x800020 ? 1 : 0;
    }
    EXPECT_GT(coloured, 0);
    EXPECT_EQ(coloured, inkPixels(preview, QRect(0, 0, side, side)));
}

TEST_F(BatchWindowTest, ImportCancelKeepsTheListAndASecondImportReplacesIt) {
    const auto dialog = open();
    import(*dialog, csv({"one", "two", "three"}));
    EXPECT_EQ(dialog->itemTexts().size(), 3u);
    ASSERT_EQ(m_seam.opens.size(), 1u);
    EXPECT_EQ(m_seam.opens.front().filter,
              QStringLiteral("(*.xlsx;*.xls) (*.xlsx *.xls);;CSV (*.csv);;OpenDocument (*.ods *.fods);;所有文件 (*)"));

    button(*dialog, IDC_IMPORT)->click(); // cancelled
    EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"one", "two", "three"}));

    import(*dialog, csv({"four"}, "second.csv"));
    EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"four"}));
    EXPECT_TRUE(m_seam.messages.empty());

    // A file that can't be imported says so, naming the file and why, and keeps the texts and the
    // preview of the import before.
    const QImage before = previewPixels(*dialog);
    ASSERT_GT(inkPixels(before, QRect(QPoint(0, 0), frame(*dialog)->size())), 0);
    std::ofstream(path("broken.xlsx")) << "PK not a workbook";
    import(*dialog, QString::fromStdString(path("broken.xlsx")));
    EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"four"}));
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_EQ(m_seam.messages.front().text,
              QStringLiteral("导入失败：") + QString::fromStdString(path("broken.xlsx")) +
                  QStringLiteral("：该文件不是工作簿（.xlsx、.xls、.ods 或 .csv）。未导入任何内容。"));
    EXPECT_EQ(previewPixels(*dialog), before);
}

// The message of a failed import is one line: the file, the reason in the window's words, and that
// nothing was imported. A value of the file that looks like markup is shown as it stands.
TEST_F(BatchWindowTest, AFailedImportSaysWhatFailedInWhichFile) {
    // A workbook that lists no worksheet: nothing to choose, and Sheet1 is not there.
    std::vector<ZipEntry> noSheet1 = simpleXlsxParts(R"(<row r="1"><c><v>1</v></c></row>)");
    const std::string sheetEntry = R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)";
    noSheet1[2].content.erase(noSheet1[2].content.find(sheetEntry), sheetEntry.size());
    writeZip(path("nosheet.xlsx"), noSheet1);
    writeZip(path("markup.xlsx"),
             simpleXlsxParts(R"(<row r="1"/><row r="2"><c><v>&lt;b&gt;12&lt;/b&gt;</v></c></row>)"));
    const std::pair<std::string, QString> cases[] = {
        {"nosheet.xlsx", QStringLiteral("该工作簿没有名为“Sheet1”的工作表")},
        {"markup.xlsx", QStringLiteral("第 2 行 A 列的值“<b>12</b>”不是数字")},
    };
    // What a message box shows of a text: it renders one that looks like rich text.
    const auto shown = [](const QString& text) {
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    };
    const auto dialog = open();
    import(*dialog, csv({"kept"}));
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        m_seam.messages.clear();
        import(*dialog, QString::fromStdString(path(file)));
        EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"kept"}));
        ASSERT_EQ(m_seam.messages.size(), 1u);
        EXPECT_EQ(shown(m_seam.messages.front().text), QStringLiteral("导入失败：") +
                                                           QString::fromStdString(path(file)) + QStringLiteral("：") +
                                                           reason + QStringLiteral("。未导入任何内容。"));
    }
}

// Formula results that may be out of date, and a text file that is not UTF-8, are told before the
// texts are used; the texts are imported all the same.
TEST_F(BatchWindowTest, ImportTellsOfStaleFormulaResultsAndOfTheEncoding) {
    const auto dialog = open();
    const std::string gbk = path("gbk.csv");
    std::ofstream(gbk, std::ios::binary) << "\xC3\xFB\xB3\xC6\r\nSKU-1\r\n"; // "名称" in GBK
    import(*dialog, QString::fromStdString(gbk));
    EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"名称", "SKU-1"}));
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_TRUE(m_seam.messages.front().text.startsWith(
        QStringLiteral("此 CSV 文件不是 UTF-8 编码，已按 GB 18030（GBK）编码读取")));

    // A workbook that asks to be recalculated when opened, with formulas in column A.
    std::vector<ZipEntry> parts = simpleXlsxParts(R"(<row r="1"><c t="inlineStr"><is><t>SKU</t></is></c></row>)"
                                                  R"(<row r="2"><c><f>"SKU-"&amp;B2</f><v>0</v></c></row>)");
    parts[2].content.insert(parts[2].content.find("</workbook>"), R"(<calcPr fullCalcOnLoad="1"/>)");
    const std::string stale = path("stale.xlsx");
    writeZip(stale, parts);
    m_seam.messages.clear();
    import(*dialog, QString::fromStdString(stale));
    EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"SKU", "0.00"}));
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_TRUE(m_seam.messages.front().text.startsWith(QStringLiteral("A 列有 1 个单元格含有公式（第一个是 A2）")))
        << m_seam.messages.front().text.toStdString();

    m_seam.messages.clear();
    import(*dialog, csv({"plain"}));
    EXPECT_TRUE(m_seam.messages.empty());
}

TEST_F(BatchWindowTest, SaveWritesEveryPageAsThePreviewShowsIt) {
    const auto dialog = open();
    const std::vector<std::string> texts = numberedTexts(5);
    import(*dialog, csv(texts));
    combo(*dialog, IDC_ROWS)->setCurrentIndex(1); // 2 rows, 1 column: 3 pages
    combo(*dialog, IDC_PAPER_WIDTH)->setCurrentIndex(50);
    const QImage preview = previewPixels(*dialog);
    const PageLayout::PixelRect page = dialog->pageRect();

    const QString folder = QString::fromStdString(path("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::ofstream(path("out/7.bmp")) << "earlier run";
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();

    EXPECT_EQ(m_seam.folderTitles, QStringList{QStringLiteral("请选择需要保存的目录：")});
    EXPECT_EQ(m_seam.messageTexts(), QStringList{QStringLiteral("保存成功\n已写入 3 个文件，位于 ") + folder +
                                                 QStringLiteral("\n已检查 5 个二维码，全部可扫描")});
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const QImage saved = readPicture(path("out/" + std::to_string(p) + ".bmp"));
        ASSERT_EQ(saved.size(), QSize(page.width(), page.height()));
        EXPECT_EQ(bmpBitCount(path("out/" + std::to_string(p) + ".bmp")), 24);
        if (p == 1) {
            EXPECT_EQ(saved, preview.copy(toQRect(page))); // the first page is the preview's page
        }
        const auto decoded = decodeArea(saved, QRect(0, 0, saved.width(), saved.height() / 2));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->text, texts[static_cast<std::size_t>(2 * (p - 1))]);
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/4.bmp")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/0.bmp")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/7.bmp"))); // left alone
    // The preview shows page 0 again.
    EXPECT_EQ(previewPixels(*dialog), preview);

    // Cancelling the folder dialog writes nothing and says nothing.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/1.bmp")));
    button(*dialog, IDOK)->click();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/1.bmp")));
    EXPECT_EQ(m_seam.messages.size(), 1u);
}

TEST_F(BatchWindowTest, SaveIntoAFolderThatCannotBeWrittenNamesTheFiles) {
    const auto dialog = open();
    import(*dialog, csv(numberedTexts(2)));
    combo(*dialog, IDC_ROWS)->setCurrentIndex(0); // 1 row, 1 column: 2 pages
    std::ofstream(path("not-a-folder")) << "x";
    for (const std::string name : {"not-a-folder", "missing-folder"}) {
        SCOPED_TRACE(name);
        m_seam.messages.clear();
        const QString folder = QString::fromStdString(path(name));
        m_seam.folders.push_back(folder);
        button(*dialog, IDOK)->click();
        ASSERT_EQ(m_seam.messages.size(), 1u);
        const QString message = m_seam.messages.front().text;
        EXPECT_NE(message, QStringLiteral("保存成功"));
        EXPECT_TRUE(message.contains(folder + QStringLiteral("/1.bmp"))) << message.toStdString();
        EXPECT_TRUE(message.contains(folder + QStringLiteral("/2.bmp"))) << message.toStdString();
    }
}

// While a save runs the window's import button, lists and buttons are disabled and the preview
// keeps showing the first page; Cancel stops it, the pages written so far stay whole, nothing else
// is left in the folder, and the message says how many were saved.
TEST_F(BatchWindowTest, CancelledSaveKeepsWholePagesAndSaysHowMany) {
    const auto dialog = open();
    import(*dialog, csv(numberedTexts(300)));
    const QImage before = previewPixels(*dialog);
    const QString folder = QString::fromStdString(path("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);

    bool controlsLocked = true;
    bool previewKept = true;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Pages count once made; they go to their names together, when the save ends.
        auto* progress = dialog->findChild<QProgressDialog*>();
        if (progress == nullptr || progress->value() < 2)
            return;
        for (const int id :
             {IDOK, IDCANCEL, IDC_IMPORT, IDC_ROWS, IDC_COLS, IDC_MARGIN, IDC_PAPER_WIDTH, IDC_PAPER_HEIGHT})
            controlsLocked = controlsLocked && !dialog->findChild<QWidget*>(QString::number(id))->isEnabled();
        previewKept = previewPixels(*dialog) == before;
        progress->cancel();
        watcher.stop();
    });
    watcher.start(5);
    button(*dialog, IDOK)->click();

    EXPECT_TRUE(controlsLocked);
    EXPECT_TRUE(previewKept);
    EXPECT_TRUE(button(*dialog, IDC_IMPORT)->isEnabled());
    EXPECT_TRUE(combo(*dialog, IDC_ROWS)->isEnabled());
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_GE(files.size(), 2);
    ASSERT_LT(files.size(), 300);
    const PageLayout::PixelRect page = dialog->pageRect();
    for (int p = 1; p <= files.size(); ++p) {
        SCOPED_TRACE(p);
        const QString name = QString::number(p) + QStringLiteral(".bmp");
        ASSERT_TRUE(files.contains(name)); // 1.bmp ... n.bmp, no temporary file beside them
        EXPECT_EQ(readPicture(path("out/" + name.toStdString())).size(), QSize(page.width(), page.height()));
    }
    EXPECT_EQ(
        m_seam.messageTexts(),
        QStringList{QStringLiteral("保存已取消：已保存 %1 页，共 300 页。\n已写入 %1 个文件，位于 ").arg(files.size()) +
                    folder});
}

// The labels' sheet: 13 texts at 3 x 2 on A4.
class PrintReadyTest : public BatchWindowTest {
protected:
    // Files named with a leading dot in the working folder, as temporary files are.
    QStringList hiddenFiles() const {
        return QDir(QString::fromStdString(path(""))).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }
    // No texts: nothing imported.
    std::unique_ptr<CBatGenerateDlg> openWithLabels(const std::vector<std::string>& texts) {
        auto dialog = open();
        if (!texts.empty())
            import(*dialog, csv(texts));
        combo(*dialog, IDC_ROWS)->setCurrentIndex(2);           // 3 rows
        combo(*dialog, IDC_COLS)->setCurrentIndex(1);           // 2 columns
        combo(*dialog, IDC_PAPER_WIDTH)->setCurrentIndex(110);  // 210 mm
        combo(*dialog, IDC_PAPER_HEIGHT)->setCurrentIndex(197); // 297 mm
        return dialog;
    }
    // The pages of pdf: each of the paper's size within toleranceMm, without any raster picture,
    // and every symbol read back from the page rendered at 150 dpi.
    void expectLabelPages(const std::string& pdf, const std::vector<std::string>& texts, std::size_t pages,
                          double toleranceMm) {
        const PdfFacts facts = pdfFacts(pdf);
        ASSERT_TRUE(facts.readable) << facts.info;
        ASSERT_EQ(facts.pageSizesMm.size(), pages) << facts.info;
        for (const QSizeF& size : facts.pageSizesMm) {
            EXPECT_NEAR(size.width(), 210.0, toleranceMm) << facts.info;
            EXPECT_NEAR(size.height(), 297.0, toleranceMm) << facts.info;
        }
        EXPECT_EQ(facts.pictures, 0);
        const std::vector<QImage> rendered = renderPdfPages(pdf, 150);
        ASSERT_EQ(rendered.size(), pages);
        for (std::size_t page = 0; page < pages; ++page) {
            SCOPED_TRACE(page);
            EXPECT_NEAR(rendered[page].width(), 210 * 150 / 25.4, 1.0);
            // The outline's left edge and the line between the columns lie where they belong on
            // the paper, within a few tenths of a millimetre.
            const int y = rendered[page].height() / 2;
            const auto lineNear = [&](double mm) {
                const int x = static_cast<int>(std::lround(mm * 150 / 25.4));
                for (int dx = std::max(0, x - 2); dx <= x + 2; ++dx) {
                    const QRgb pixel = rendered[page].pixel(dx, y);
                    if (qBlue(pixel) > 200 && qRed(pixel) < 200)
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(lineNear(0));
            EXPECT_TRUE(lineNear(105));
            EXPECT_FALSE(lineNear(10));
            if (!texts.empty())
                expectPageSymbols(rendered[page], page, texts, 3, 2);
        }
    }
};

TEST_F(PrintReadyTest, SavePdfWritesEveryPageAtThePapersSizeAsVectors) {
    const std::vector<std::string> texts = numberedTexts(13);
    const auto dialog = openWithLabels(texts);
    m_seam.saveNames.push_back(QString::fromStdString(path("labels"))); // no suffix: .pdf is added
    button(*dialog, IDC_SAVE_PDF)->click();

    ASSERT_EQ(m_seam.saves.size(), 1u);
    EXPECT_EQ(m_seam.saves.front().filter, QStringLiteral("PDF 文档(*.pdf)"));
    EXPECT_EQ(m_seam.saves.front().defaultSuffix, QStringLiteral("pdf"));
    const QString pdf = QString::fromStdString(path("labels.pdf"));
    EXPECT_EQ(m_seam.messageTexts(), QStringList{QStringLiteral("保存成功\n已写入 1 个文件（共 3 页）：") + pdf +
                                                 QStringLiteral("\n已检查 13 个二维码，全部可扫描")});
    EXPECT_EQ(hiddenFiles(), QStringList{}); // no temporary file is left
    expectLabelPages(pdf.toStdString(), texts, 3, 0.01);

    // Cancelled: nothing written, nothing said.
    ASSERT_TRUE(QFile::remove(pdf));
    button(*dialog, IDC_SAVE_PDF)->click();
    EXPECT_EQ(m_seam.saves.size(), 2u);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(m_seam.messages.size(), 1u);

    // No texts: one empty page, as Save writes.
    const auto empty = openWithLabels({});
    m_seam.saveNames.push_back(pdf);
    button(*empty, IDC_SAVE_PDF)->click();
    EXPECT_EQ(m_seam.messages.back().text, QStringLiteral("保存成功\n已写入 1 个文件（共 1 页）：") + pdf);
    expectLabelPages(pdf.toStdString(), {}, 1, 0.01);
}

// A PDF that can't be written leaves the file of that name as it was and says why.
TEST_F(PrintReadyTest, AFailedPdfLeavesTheOldFileAndSaysWhy) {
    const auto dialog = openWithLabels(numberedTexts(40));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("folder.pdf"))));
    std::ofstream(path("old.pdf")) << "earlier PDF";
    struct Case {
        std::string name;
        QString reason;
        std::uint64_t fileSizeLimit; // 0: none
    };
    const Case cases[] = {
        {"old.pdf", QStringLiteral("文件太大"), 4096}, // a full disk, as the file size limit makes it
        // Both windows word a failed write alike.
        {"folder.pdf", QStringLiteral("已有同名的文件夹"), 0},
        {"missing/labels.pdf", QStringLiteral("文件夹不存在"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seam.messages.clear();
        m_seam.saveNames.push_back(QString::fromStdString(path(c.name)));
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0) {
                limit.emplace(c.fileSizeLimit);
                ASSERT_TRUE(limit->active());
            }
            button(*dialog, IDC_SAVE_PDF)->click();
        }
        ASSERT_EQ(m_seam.messages.size(), 1u);
        EXPECT_EQ(m_seam.messages.front().text, QStringLiteral("以下 1 个文件未能保存：\n") +
                                                    QString::fromStdString(path(c.name)) + QStringLiteral("：") +
                                                    c.reason);
        EXPECT_EQ(m_seam.messages.front().icon, DialogSeam::Icon::Warning);
    }
    std::ifstream old(path("old.pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()), "earlier PDF");
    EXPECT_EQ(hiddenFiles(), QStringList{});
    EXPECT_TRUE(button(*dialog, IDC_SAVE_PDF)->isEnabled());
}

// The printer of the scripted seam writes what it gets as a PDF. Here it is set up as a real
// printer is, with the margins of its printable area, and with other paper when asked to.
class PrinterSeam : public testkit::ScriptedSeam {
public:
    bool choosePrinter(QWidget* parent, QPrinter& printer) override {
        const bool chosen = ScriptedSeam::choosePrinter(parent, printer);
        offered = printer.pageLayout();
        if (paper)
            printer.setPageSize(*paper);
        if (range) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(range->first, range->second);
        }
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return chosen;
    }
    std::optional<QPageSize> paper;
    std::optional<std::pair<int, int>> range; // pages chosen, from 1
    QPageLayout offered;                      // the page the window asked for
};

// One page of the paper's size per page of the window, the symbols drawn as vectors at their true
// size from the paper's corner, whatever margins the printer has.
TEST_F(PrintReadyTest, PrintSendsEveryPageAtThePapersSize) {
    struct Case {
        int texts;
        std::size_t pages;
    };
    PrinterSeam printer;
    for (const Case c : {Case{13, 3}, Case{12, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.texts);
        const std::vector<std::string> texts = numberedTexts(c.texts);
        const auto dialog = openWithLabels(texts);
        const std::string printed = path("printed-" + std::to_string(c.texts) + ".pdf");
        printer.printerFiles.push_back(QString::fromStdString(printed));
        setDialogs(&printer);
        button(*dialog, IDC_PRINT_PAGES)->click();
        setDialogs(&m_seam);
        EXPECT_EQ(printer.offered.fullRect(QPageLayout::Millimeter), QRectF(0, 0, 210, 297));
        EXPECT_EQ(printer.offered.orientation(), QPageLayout::Portrait);
        EXPECT_TRUE(printer.messages.empty()) << printer.messageTexts().join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(printer.questions.empty()); // the printer has the chosen paper
        // Qt's printer states the page in whole points: A4 is 595 x 842 pt.
        expectLabelPages(printed, texts, c.pages, 0.4);
        EXPECT_TRUE(button(*dialog, IDC_PRINT_PAGES)->isEnabled());
    }

    // Cancelling the print dialog prints nothing.
    const auto dialog = openWithLabels(numberedTexts(2));
    button(*dialog, IDC_PRINT_PAGES)->click();
    EXPECT_EQ(m_seam.printDialogs, 1);
    EXPECT_TRUE(m_seam.messages.empty());
    EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList({QStringLiteral("*.pdf")}).size(), 3);
}

// A PDF file has no paper of its own: it takes the page's, whatever paper the print dialog left
// (it offers its default paper in place of a custom size). (A printer with other paper is asked
// about first; the scripted printer is always a PDF file, so that is seen on screen only.)
TEST_F(PrintReadyTest, PrintToAFileKeepsThePagesPaper) {
    const std::vector<std::string> texts = numberedTexts(3);
    const auto dialog = openWithLabels(texts);
    PrinterSeam printer;
    printer.paper = QPageSize(QPageSize::Letter);
    printer.printerFiles.push_back(QString::fromStdString(path("letter.pdf")));
    setDialogs(&printer);
    button(*dialog, IDC_PRINT_PAGES)->click();
    setDialogs(&m_seam);
    EXPECT_TRUE(printer.questions.empty());
    EXPECT_TRUE(printer.messages.empty());
    expectLabelPages(path("letter.pdf"), texts, 1, 0.4);
}

// The pages chosen in the print dialog are printed; a printer that can't start says so.
TEST_F(PrintReadyTest, PrintOfChosenPagesAndAPrinterThatCannotStart) {
    const std::vector<std::string> texts = numberedTexts(13);
    const auto dialog = openWithLabels(texts);
    PrinterSeam printer;
    printer.range = {2, 3};
    printer.printerFiles.push_back(QString::fromStdString(path("pages-2-3.pdf")));
    const QString unwritable = QString::fromStdString(path("missing/printed.pdf"));
    printer.printerFiles.push_back(unwritable);
    setDialogs(&printer);
    button(*dialog, IDC_PRINT_PAGES)->click();
    EXPECT_TRUE(printer.messages.empty());
    button(*dialog, IDC_PRINT_PAGES)->click();
    setDialogs(&m_seam);
    EXPECT_EQ(printer.messageTexts(),
              QStringList{QStringLiteral("以下 1 个文件未能保存：\n") + unwritable + QStringLiteral("：无法写入")});

    const std::vector<QImage> printed = renderPdfPages(path("pages-2-3.pdf"), 150);
    ASSERT_EQ(printed.size(), 2u);
    expectPageSymbols(printed[0], 1, texts, 3, 2);
    expectPageSymbols(printed[1], 2, texts, 3, 2);
    EXPECT_TRUE(button(*dialog, IDC_PRINT_PAGES)->isEnabled());
}

// Cancel in the progress dialog stops the PDF, leaving no file, and the print job; the window's
// controls come back.
TEST_F(PrintReadyTest, CancelStopsThePdfAndThePrint) {
    const auto dialog = open();
    import(*dialog, csv(numberedTexts(300))); // 1 x 1: 300 pages
    const std::string pdf = path("cancelled.pdf");
    struct Case {
        int button;
        QString message;
    };
    for (const Case& c : {Case{IDC_SAVE_PDF, QStringLiteral("保存已取消：未写入 PDF 文件。")},
                          Case{IDC_PRINT_PAGES, QStringLiteral("打印已取消。")}}) {
        SCOPED_TRACE(c.button);
        m_seam.messages.clear();
        m_seam.saveNames.push_back(QString::fromStdString(pdf));
        m_seam.printerFiles.push_back(QString::fromStdString(path("printed.pdf")));
        bool controlsLocked = true;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* progress = dialog->findChild<QProgressDialog*>();
            if (progress == nullptr || progress->value() < 2)
                return;
            for (const int id : {IDOK, IDC_IMPORT, IDC_SAVE_PDF, IDC_PRINT_PAGES, IDC_PAGE_DPI, IDC_ROWS})
                controlsLocked = controlsLocked && !dialog->findChild<QWidget*>(QString::number(id))->isEnabled();
            progress->cancel();
            watcher.stop();
        });
        watcher.start(5);
        button(*dialog, c.button)->click();
        EXPECT_TRUE(controlsLocked);
        EXPECT_EQ(m_seam.messageTexts(), QStringList{c.message});
        for (const int id : {IDOK, IDC_IMPORT, IDC_SAVE_PDF, IDC_PRINT_PAGES, IDC_PAGE_DPI, IDC_ROWS})
            EXPECT_TRUE(dialog->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_EQ(hiddenFiles(), QStringList{});
}

// With a resolution chosen, every BMP page is the paper at its true size with the resolution in
// its header; the choice is kept in [Tessara] and comes back with the next window.
TEST_F(PrintReadyTest, BmpPagesAtAResolutionHaveThePapersTrueSize) {
    const std::vector<std::string> texts = numberedTexts(7);
    {
        const auto dialog = openWithLabels(texts);
        ASSERT_EQ(items(*combo(*dialog, IDC_PAGE_DPI)), DPI_ITEMS);
        EXPECT_EQ(combo(*dialog, IDC_PAGE_DPI)->currentIndex(), 0); // the preview's size
        combo(*dialog, IDC_PAGE_DPI)->setCurrentIndex(3);
        EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PageDpi, -1), 300);
    }
    const auto dialog = openWithLabels(texts);
    ASSERT_EQ(combo(*dialog, IDC_PAGE_DPI)->currentText(), QStringLiteral("300 dpi"));
    const QString folder = QString::fromStdString(path("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();
    EXPECT_EQ(m_seam.messageTexts(), QStringList{QStringLiteral("保存成功\n已写入 2 个文件，位于 ") + folder +
                                                 QStringLiteral("\n已检查 7 个二维码，全部可扫描")});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("1.bmp"), QStringLiteral("2.bmp")}));
    for (std::size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const std::string file = path("out/" + std::to_string(page + 1) + ".bmp");
        EXPECT_EQ(bmpBitCount(file), 24);
        EXPECT_EQ(bmpPixelsPerMetre(file), 11811);
        const QImage saved = readPicture(file);
        ASSERT_EQ(saved.size(), QSize(2480, 3508));
        // Wiring: the page renderer's page at that size (its own tests check its drawing).
        EXPECT_EQ(saved, renderPage(2480, 3508, page, texts, style(3, 2)));
        expectPageSymbols(saved, page, texts, 3, 2);
    }
}

TEST_F(PrintReadyTest, StoredResolutionsAndPagesTooLargeForOne) {
    struct Stored {
        const char* value; // PageDpi in the settings file
        int index;
    };
    for (const Stored stored : {Stored{"0", 0}, Stored{"150", 1}, Stored{"600", 4}, Stored{"301", 0}, Stored{"x", 0}}) {
        SCOPED_TRACE(stored.value);
        std::ofstream("SetInfo.ini") << "[Tessara]\r\nPageDpi=" << stored.value << "\r\n";
        EXPECT_EQ(combo(*open(), IDC_PAGE_DPI)->currentIndex(), stored.index);
    }

    // At 600 dpi, 499 mm are 11787 pixels: more than a page may have. Refused before the folder is
    // asked for.
    const auto dialog = open();
    combo(*dialog, IDC_PAGE_DPI)->setCurrentIndex(4);
    combo(*dialog, IDC_PAPER_WIDTH)->setCurrentIndex(399);
    m_seam.folders.push_back(QString::fromStdString(path("")));
    button(*dialog, IDOK)->click();
    EXPECT_TRUE(m_seam.folderTitles.isEmpty());
    EXPECT_EQ(m_seam.messageTexts(),
              QStringList{QStringLiteral("499 × 100 mm 的纸张在 600 dpi 下为 11787 × 2362 像素，超过了每边最多 8192 "
                                         "像素的限制。请选择较低的分辨率。")});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("1.bmp"))));
}

// Save and Save PDF check every symbol they write, at its output size, and say so after 保存成功.
// 100 labels at 10 x 10 on A4 are too small at the preview's size, where many may not scan; at
// 300 dpi and in the PDF (rendered at 300 dpi) they all do.
TEST_F(PrintReadyTest, SavedSymbolsAreCheckedAtTheirOutputSize) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 100; ++i)
        texts.push_back("https://example.com/item/" + std::to_string(10000 + i));
    const auto dialog = open();
    import(*dialog, csv(texts));
    combo(*dialog, IDC_ROWS)->setCurrentIndex(9);           // 10 rows
    combo(*dialog, IDC_COLS)->setCurrentIndex(9);           // 10 columns
    combo(*dialog, IDC_PAPER_WIDTH)->setCurrentIndex(110);  // 210 mm
    combo(*dialog, IDC_PAPER_HEIGHT)->setCurrentIndex(197); // 297 mm
    const auto save = [&](const std::string& name) {
        m_seam.messages.clear();
        const QString folder = QString::fromStdString(path(name));
        EXPECT_TRUE(QDir().mkpath(folder));
        m_seam.folders.push_back(folder);
        button(*dialog, IDOK)->click();
        EXPECT_EQ(m_seam.messages.size(), 1u);
        return m_seam.messages.empty() ? testkit::ScriptedSeam::Message{} : m_seam.messages.front();
    };

    // The preview's size: how many may not scan, the first ten rows and why the first fails, and
    // the change that helps, as a warning.
    const testkit::ScriptedSeam::Message preview = save("preview");
    QStringList lines = preview.text.split(u'\n');
    ASSERT_EQ(lines.size(), 4) << preview.text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("保存成功"));
    EXPECT_EQ(lines.takeAt(1), QStringLiteral("已写入 1 个文件，位于 ") + QString::fromStdString(path("preview")));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^已检查 100 个二维码：(\\d+) 个可扫描，0 个余量小，(\\d+) 个无法扫描；"
                                          "需注意第 ([0-9、]+) 行(……)?（第 (\\d+) 行：(.+)）$"))
            .match(lines[1]);
    ASSERT_TRUE(match.hasMatch()) << lines[1].toStdString();
    const int failing = match.captured(2).toInt();
    EXPECT_GT(failing, 10);
    EXPECT_LT(failing, 100);
    EXPECT_EQ(match.captured(1).toInt(), 100 - failing);
    const QStringList rows = match.captured(3).split(QStringLiteral("、"));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_FALSE(match.captured(4).isEmpty()); // more rows than are named
    int previous = 0;
    for (const QString& row : rows) {
        EXPECT_GT(row.toInt(), previous); // rows of the imported column, from 1, in order
        previous = row.toInt();
    }
    EXPECT_LE(previous, 100);
    EXPECT_EQ(match.captured(5), rows.front());
    // The reason is what is wrong with the symbol, never the narrow margin the pages keep on purpose.
    QStringList reasons;
    for (const CheckFinding finding :
         {CheckFinding::NotDecoded, CheckFinding::LittleCorrectionLeft, CheckFinding::DamagedPatterns,
          CheckFinding::FewPixelsPerModule, CheckFinding::SmallModules, CheckFinding::LowModulation})
        reasons.append(findingWords(finding));
    EXPECT_TRUE(reasons.contains(match.captured(6))) << match.captured(6).toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("建议：减少每页的二维码数量或使用更大的纸张"));
    EXPECT_EQ(preview.icon, DialogSeam::Icon::Warning);

    // 300 dpi: all scan, and every symbol reads back.
    combo(*dialog, IDC_PAGE_DPI)->setCurrentIndex(3);
    const testkit::ScriptedSeam::Message print = save("print");
    EXPECT_EQ(print.text, QStringLiteral("保存成功\n已写入 1 个文件，位于 ") + QString::fromStdString(path("print")) +
                              QStringLiteral("\n已检查 100 个二维码，全部可扫描"));
    EXPECT_EQ(print.icon, DialogSeam::Icon::Information);
    expectPageSymbols(readPicture(path("print/1.bmp")), 0, texts, 10, 10);

    // The PDF: each symbol rendered from its vectors.
    m_seam.messages.clear();
    const QString pdf = QString::fromStdString(path("labels.pdf"));
    m_seam.saveNames.push_back(pdf);
    button(*dialog, IDC_SAVE_PDF)->click();
    EXPECT_EQ(m_seam.messageTexts(), QStringList{QStringLiteral("保存成功\n已写入 1 个文件（共 1 页）：") + pdf +
                                                 QStringLiteral("\n已检查 100 个二维码，全部可扫描")});
    const std::vector<QImage> rendered = renderPdfPages(pdf.toStdString(), 300);
    ASSERT_EQ(rendered.size(), 1u);
    expectPageSymbols(rendered.front(), 0, texts, 10, 10);
}

// With the main window's ECI choice, the symbols of texts beyond ASCII name UTF-8, so that a reader
// that would guess the character set (zbar) reads them right; ASCII texts are as they were.
TEST_F(PrintReadyTest, TheMainWindowsEciChoiceReachesThePages) {
    if (!haveZbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    std::ofstream("SetInfo.ini") << "[Tessara]\r\nEci=1\r\nPageDpi=300\r\n";
    const std::vector<std::string> texts{"仓库A", "你好", "SKU-0001"};
    CTessaraDlg main; // takes the choice from the settings
    ASSERT_TRUE(main.eciEnabled());
    auto dialog = std::make_unique<CBatGenerateDlg>(main);
    dialog->show();
    import(*dialog, csv(texts));
    combo(*dialog, IDC_ROWS)->setCurrentIndex(2);           // 3 rows
    combo(*dialog, IDC_COLS)->setCurrentIndex(1);           // 2 columns
    combo(*dialog, IDC_PAPER_WIDTH)->setCurrentIndex(110);  // 210 mm
    combo(*dialog, IDC_PAPER_HEIGHT)->setCurrentIndex(197); // 297 mm
    const QString folder = QString::fromStdString(path("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();
    EXPECT_EQ(m_seam.messageTexts(), QStringList{QStringLiteral("保存成功\n已写入 1 个文件，位于 ") + folder +
                                                 QStringLiteral("\n已检查 3 个二维码，全部可扫描")});

    PageStyle eci = style(3, 2);
    eci.symbol.eci = 26;
    const QImage saved = readPicture(path("out/1.bmp"));
    EXPECT_EQ(saved, renderPage(2480, 3508, 0, texts, eci));
    EXPECT_NE(saved, renderPage(2480, 3508, 0, texts, style(3, 2)));
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(zbarTexts(path("out/1.bmp")), sorted);
}

// After an import the window names the file and counts its texts and pages, for every layout; the
// preview shows any page, chosen with 上一页 / 下一页 or PageUp / PageDown, within the pages.
TEST_F(BatchWindowTest, ImportSummaryAndPageNavigation) {
    const auto dialog = open();
    auto* summary = dialog->findChild<QLabel*>(QString::number(IDC_IMPORT_SUMMARY));
    auto* pageNumber = dialog->findChild<QLabel*>(QString::number(IDC_PAGE_NUMBER));
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(pageNumber, nullptr);
    EXPECT_EQ(summary->text(), QString());
    EXPECT_EQ(pageNumber->text(), QStringLiteral("第 1/1 页"));
    const std::vector<std::string> texts = numberedTexts(25);
    import(*dialog, csv(texts, "labels.csv"));
    struct Layout {
        int rows;
        int cols;
        int pages;
    };
    for (const Layout l : {Layout{3, 3, 3}, Layout{5, 5, 1}, Layout{2, 1, 13}}) {
        SCOPED_TRACE(std::to_string(l.rows) + " x " + std::to_string(l.cols));
        combo(*dialog, IDC_ROWS)->setCurrentIndex(l.rows - 1);
        combo(*dialog, IDC_COLS)->setCurrentIndex(l.cols - 1);
        EXPECT_EQ(summary->text(), QStringLiteral("labels.csv：已导入 25 条，共 %1 页").arg(l.pages));
        EXPECT_EQ(dialog->pageCount(), static_cast<std::size_t>(l.pages));
    }

    combo(*dialog, IDC_ROWS)->setCurrentIndex(2); // 3 x 3: 3 pages
    combo(*dialog, IDC_COLS)->setCurrentIndex(2);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    button(*dialog, IDC_IMPORT)->setFocus();
    const int side = frame(*dialog)->width();
    struct Step {
        const char* how;
        int page; // afterwards, from 1
    };
    const Step steps[] = {{"next", 2}, {"next", 3},     {"next", 3},     {"PageUp", 2},  {"prev", 1},
                          {"prev", 1}, {"PageDown", 2}, {"PageDown", 3}, {"PageDown", 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        const std::string how = step.how;
        if (how == "next")
            dialog->OnBnClickedNextPage();
        else if (how == "prev")
            dialog->OnBnClickedPrevPage();
        else
            QTest::keyClick(QApplication::focusWidget(), how == "PageUp" ? Qt::Key_PageUp : Qt::Key_PageDown);
        EXPECT_EQ(dialog->pageIndex(), step.page - 1);
        EXPECT_EQ(pageNumber->text(), QStringLiteral("第 %1/3 页").arg(step.page));
        EXPECT_EQ(button(*dialog, IDC_PREV_PAGE)->isEnabled(), step.page > 1);
        EXPECT_EQ(button(*dialog, IDC_NEXT_PAGE)->isEnabled(), step.page < 3);
    }
    // The last page, with its 7 texts: the page renderer's page 2.
    EXPECT_EQ(previewPixels(*dialog), renderPage(side, side, 2, texts, style(3, 3)));
    const auto decoded = decodeArea(previewPixels(*dialog), QRect(0, 0, side / 3, side / 3));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, texts[18]);

    // Fewer pages keep the page within them; a new import starts at the first page.
    combo(*dialog, IDC_ROWS)->setCurrentIndex(3); // 4 x 3: 3 pages, still page 3
    EXPECT_EQ(pageNumber->text(), QStringLiteral("第 3/3 页"));
    combo(*dialog, IDC_ROWS)->setCurrentIndex(4); // 5 x 3: 2 pages
    EXPECT_EQ(pageNumber->text(), QStringLiteral("第 2/2 页"));
    import(*dialog, csv(numberedTexts(40), "more.csv"));
    EXPECT_EQ(pageNumber->text(), QStringLiteral("第 1/3 页"));
    EXPECT_EQ(summary->text(), QStringLiteral("more.csv：已导入 40 条，共 3 页"));
}

// Numbered pages of an earlier save in the folder are told before the save, with what would become
// of them; Yes removes exactly those, No keeps them, and a folder without any is not asked about.
TEST_F(BatchWindowTest, OldNumberedPagesAreToldAndRemovedOnlyWhenAsked) {
    const auto dialog = open();
    import(*dialog, csv(numberedTexts(3))); // 1 x 1: 3 pages
    const QString question = QStringLiteral("文件夹中已有 12 个编号页面文件，本次将写入 3 页：其中 3 个会被覆盖，9 "
                                            "个会留在新页面旁。\n是否先删除这些旧的编号页面？");
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        const std::string name = yes ? "yes" : "no";
        const QString folder = QString::fromStdString(path(name));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/20.bmp"))); // a folder, not a page
        for (int n = 1; n <= 12; ++n)
            std::ofstream(path(name + "/" + std::to_string(n) + ".bmp")) << "old page";
        for (const char* other : {"other.bmp", "13.txt", "01.bmp", "4.BMP"})
            std::ofstream(path(name + "/" + other)) << "not a page";
        m_seam.questions.clear();
        m_seam.answers.push_back(yes);
        m_seam.folders.push_back(folder);
        button(*dialog, IDOK)->click();
        ASSERT_EQ(m_seam.questions.size(), 1u);
        EXPECT_EQ(m_seam.questions.front().text, question);

        QStringList expected{QStringLiteral("01.bmp"), QStringLiteral("1.bmp"),    QStringLiteral("13.txt"),
                             QStringLiteral("2.bmp"),  QStringLiteral("20.bmp"),   QStringLiteral("3.bmp"),
                             QStringLiteral("4.BMP"),  QStringLiteral("other.bmp")};
        if (!yes) {
            for (int n = 4; n <= 12; ++n)
                expected.append(QString::number(n) + QStringLiteral(".bmp"));
        }
        QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        files.sort();
        expected.sort();
        EXPECT_EQ(files, expected);
        for (int n = 1; n <= 3; ++n) // the new pages
            EXPECT_EQ(readPicture(path(name + "/" + std::to_string(n) + ".bmp")).isNull(), false) << n;
    }

    // An empty folder, and one whose pages are all overwritten or all left, as the counts say.
    struct Case {
        std::vector<int> old;
        QString fates; // empty: no question
    };
    const Case cases[] = {
        {{}, {}}, {{1, 2}, QStringLiteral("其中 2 个会被覆盖")}, {{7}, QStringLiteral("其中 1 个会留在新页面旁")}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fates.toStdString());
        const std::string name = "case" + std::to_string(run++);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path(name))));
        for (const int n : c.old)
            std::ofstream(path(name + "/" + std::to_string(n) + ".bmp")) << "old page";
        m_seam.questions.clear();
        m_seam.folders.push_back(QString::fromStdString(path(name)));
        button(*dialog, IDOK)->click();
        if (c.fates.isEmpty()) {
            EXPECT_TRUE(m_seam.questions.empty());
        } else {
            ASSERT_EQ(m_seam.questions.size(), 1u);
            EXPECT_TRUE(m_seam.questions.front().text.contains(QStringLiteral("本次将写入 3 页：") + c.fates +
                                                               QStringLiteral("。")))
                << m_seam.questions.front().text.toStdString();
        }
    }
}

// The batch window shows the main window's version, level and colour and changes them: a list
// writes the main window's key at once, the pages follow, and the main window takes all three
// when the batch window closes.
TEST_F(BatchWindowTest, VersionLevelAndColourChangedHereReachTheMainWindow) {
    combo(m_main, IDC_VERSION)->setCurrentIndex(4);
    combo(m_main, IDC_LEVEL)->setCurrentIndex(1);
    const auto dialog = open();
    EXPECT_EQ(combo(*dialog, IDC_BATCH_VERSION)->currentIndex(), 4);
    EXPECT_EQ(combo(*dialog, IDC_BATCH_LEVEL)->currentIndex(), 1);
    for (const int id : {IDC_BATCH_VERSION, IDC_BATCH_LEVEL})
        EXPECT_EQ(items(*combo(*dialog, id)), items(*combo(m_main, id == IDC_BATCH_VERSION ? IDC_VERSION : IDC_LEVEL)));
    import(*dialog, csv({"chosen in the batch window"}));

    combo(*dialog, IDC_BATCH_VERSION)->setCurrentIndex(10);
    combo(*dialog, IDC_BATCH_LEVEL)->setCurrentIndex(3);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Version, -1), 10);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Level, -1), 3);
    m_seam.colors.push_back(QColor(0x10, 0x60, 0x30));
    button(*dialog, IDC_BATCH_FORECOLOR)->click();
    ASSERT_EQ(m_seam.initialColors.size(), 1u);
    EXPECT_EQ(m_seam.initialColors.front(), QColor(Qt::black)); // the main window's
    m_seam.colors.push_back(std::nullopt);                      // cancelled: the colour stays
    button(*dialog, IDC_BATCH_FORECOLOR)->click();

    const int side = frame(*dialog)->width();
    PageStyle expected = style(1, 1);
    expected.symbol.requestedVersion = 10;
    expected.symbol.level = 3;
    expected.symbol.foreColor = QColor(0x10, 0x60, 0x30);
    const QImage preview = previewPixels(*dialog);
    EXPECT_EQ(preview, renderPage(side, side, 0, {"chosen in the batch window"}, expected));
    const auto decoded = decodeArea(preview, QRect(0, 0, side, side));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ecLevel, "H");
    EXPECT_EQ(combo(m_main, IDC_VERSION)->currentIndex(), 4); // until the batch window closes

    dialog->reject();
    EXPECT_EQ(combo(m_main, IDC_VERSION)->currentIndex(), 10);
    EXPECT_EQ(combo(m_main, IDC_LEVEL)->currentIndex(), 3);
    EXPECT_EQ(m_main.foreColor(), QColor(0x10, 0x60, 0x30));
    // The next batch window starts from them.
    const auto next = open();
    EXPECT_EQ(combo(*next, IDC_BATCH_VERSION)->currentIndex(), 10);
    EXPECT_EQ(combo(*next, IDC_BATCH_LEVEL)->currentIndex(), 3);
}

// A preset label sheet: the pages are the sheet's A4 paper with one symbol centred on each label,
// in the fill order from the first label chosen; the choices are kept in [Tessara] and come back.
// The preview's size is refused with a pointer to the ways that keep the true size.
TEST_F(PrintReadyTest, ALabelSheetInTheSavedPdfAndItsSettings) {
    const std::vector<std::string> texts = numberedTexts(25);
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    {
        const auto dialog = open();
        import(*dialog, csv(texts));
        QComboBox* sheets = combo(*dialog, IDC_LABEL_SHEET);
        sheets->setCurrentIndex(sheets->findText(QString::fromStdString(sheet.name)));
        combo(*dialog, IDC_FILL_ORDER)->setCurrentIndex(1); // across the rows
        dialog->findChild<QSpinBox*>(QString::number(IDC_START_AT))->setValue(5);
        dialog->findChild<QDoubleSpinBox*>(QString::number(IDC_OFFSET_X))->setValue(-1.25);
        EXPECT_FALSE(combo(*dialog, IDC_ROWS)->isEnabled()); // the sheet has its own places and paper
        EXPECT_TRUE(button(*dialog, IDC_PRINT_TEST_PAGE)->isEnabled());
        EXPECT_EQ(dialog->findChild<QLabel*>(QString::number(IDC_LABEL_SHEET_INFO))->text(),
                  QString::fromStdString(PageLayout::describeLabelSheet(sheet)));
        EXPECT_EQ(dialog->pageCount(), 2u); // 4 + 25 places of 21
    }
    EXPECT_EQ(GetPrivateProfileString(SettingsKeys::Tessara, SettingsKeys::LabelSheet, ""), sheet.name);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::FillOrder, -1), 1);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::StartAt, -1), 5);
    EXPECT_EQ(GetPrivateProfileString(SettingsKeys::Tessara, SettingsKeys::OffsetX, ""), "-1.25");

    const auto dialog = open();
    EXPECT_EQ(combo(*dialog, IDC_LABEL_SHEET)->currentText(), QString::fromStdString(sheet.name));
    EXPECT_EQ(combo(*dialog, IDC_FILL_ORDER)->currentIndex(), 1);
    EXPECT_EQ(dialog->findChild<QSpinBox*>(QString::number(IDC_START_AT))->value(), 5);
    EXPECT_EQ(dialog->findChild<QDoubleSpinBox*>(QString::number(IDC_OFFSET_X))->value(), -1.25);
    import(*dialog, csv(texts));

    m_seam.folders.push_back(QString::fromStdString(path("")));
    button(*dialog, IDOK)->click(); // at the preview's size
    EXPECT_TRUE(m_seam.folderTitles.isEmpty());
    EXPECT_EQ(m_seam.messageTexts(),
              QStringList{QStringLiteral("标签纸需要按实际尺寸输出，无法按“预览大小”保存 BMP 页面。\n"
                                         "请在“分辨率”中选择 150～600 dpi，或使用“保存PDF”或“打印”。")});
    m_seam.folders.clear();

    m_seam.messages.clear();
    const QString pdf = QString::fromStdString(path("sheet.pdf"));
    m_seam.saveNames.push_back(pdf);
    button(*dialog, IDC_SAVE_PDF)->click();
    EXPECT_EQ(m_seam.messageTexts(), QStringList{QStringLiteral("保存成功\n已写入 1 个文件（共 2 页）：") + pdf +
                                                 QStringLiteral("\n已检查 25 个二维码，全部可扫描")});
    const PdfFacts facts = pdfFacts(pdf.toStdString());
    ASSERT_EQ(facts.pageSizesMm.size(), 2u) << facts.info;
    for (const QSizeF& size : facts.pageSizesMm) {
        EXPECT_NEAR(size.width(), 210.0, 0.01);
        EXPECT_NEAR(size.height(), 297.0, 0.01);
    }
    // Every symbol where the sheet's geometry puts it (no printer offset in a file), read back.
    const std::vector<QImage> rendered = renderPdfPages(pdf.toStdString(), 150);
    ASSERT_EQ(rendered.size(), 2u);
    PageLayout::SheetFill fill;
    fill.order = PageLayout::FillOrder::Rows;
    fill.startAt = 5;
    for (std::size_t page = 0; page < 2; ++page) {
        const PageLayout::SheetGeometry geometry{{0, 0, rendered[page].width(), rendered[page].height()}, sheet, fill};
        const std::vector<PageLayout::SymbolPlacement> symbols = geometry.symbols(page, texts.size());
        ASSERT_EQ(symbols.size(), page == 0 ? 17u : 8u);
        EXPECT_EQ(symbols.front().textIndex, page == 0 ? 0u : 17u);
        if (page == 0) {
            EXPECT_EQ(symbols.front().column, 1); // label 5 across the rows: second row, second column
            EXPECT_EQ(symbols.front().row, 1);
        }
        for (const PageLayout::SymbolPlacement& symbol : symbols) {
            SCOPED_TRACE(symbol.textIndex);
            const auto decoded = decodeArea(rendered[page], toQRect(symbol.rect));
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->text, texts[symbol.textIndex]);
        }
    }

    // BMP pages at a resolution: the sheet's paper at its true size.
    m_seam.messages.clear();
    combo(*dialog, IDC_PAGE_DPI)->setCurrentIndex(1); // 150 dpi
    const QString folder = QString::fromStdString(path("bmp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();
    EXPECT_EQ(readPicture(path("bmp/2.bmp")).size(), QSize(1240, 1754));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/3.bmp")));

    // The test page goes to the printer: one page of the sheet's paper, with the printer offset.
    PrinterSeam printer;
    printer.printerFiles.push_back(QString::fromStdString(path("test-page.pdf")));
    setDialogs(&printer);
    button(*dialog, IDC_PRINT_TEST_PAGE)->click();
    setDialogs(&m_seam);
    EXPECT_TRUE(printer.messages.empty());
    const PdfFacts test = pdfFacts(path("test-page.pdf"));
    ASSERT_EQ(test.pageSizesMm.size(), 1u) << test.info;
    EXPECT_NEAR(test.pageSizesMm.front().width(), 210.0, 0.4);
    // The first label's outline 1.25 mm left of where the sheet has it.
    const std::vector<QImage> testPage = renderPdfPages(path("test-page.pdf"), 300);
    ASSERT_EQ(testPage.size(), 1u);
    const auto blueAt = [&](double xMm) {
        const int x = static_cast<int>(std::lround(xMm * 300 / 25.4));
        const int y = static_cast<int>(std::lround((sheet.originY + sheet.height / 2) * 300 / 25.4));
        for (int dx = x - 2; dx <= x + 2; ++dx) {
            const QRgb pixel = testPage.front().pixel(dx, y);
            if (qBlue(pixel) > 200 && qRed(pixel) < 200)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(blueAt(sheet.originX - 1.25));
    EXPECT_FALSE(blueAt(sheet.originX));
}

// The printer offset that moves labels off the paper is told beside it, and the first label keeps to
// the places of a page, of a sheet or of the grid.
TEST_F(BatchWindowTest, TheOffsetWarnsOfLabelsOffThePaperAndTheFirstLabelKeepsToAPage) {
    const auto dialog = open();
    QComboBox* sheets = combo(*dialog, IDC_LABEL_SHEET);
    auto* warning = dialog->findChild<QLabel*>(QString::number(IDC_OFFSET_WARNING));
    auto* startAt = dialog->findChild<QSpinBox*>(QString::number(IDC_START_AT));
    ASSERT_NE(warning, nullptr);
    sheets->setCurrentIndex(sheets->findText(QStringLiteral("a4-3x7-63.5x38.1")));
    EXPECT_EQ(warning->text(), QString());
    dialog->findChild<QDoubleSpinBox*>(QString::number(IDC_OFFSET_X))->setValue(50);
    dialog->findChild<QDoubleSpinBox*>(QString::number(IDC_OFFSET_Y))->setValue(50);
    EXPECT_EQ(warning->text(), QStringLiteral("按此偏移打印时，21 个标签中有 9 个部分超出纸张"));
    EXPECT_EQ(startAt->maximum(), 21);
    startAt->setValue(22);
    EXPECT_EQ(startAt->value(), 21);

    sheets->setCurrentIndex(0); // the grid: the offset is not used
    EXPECT_EQ(warning->text(), QString());
    combo(*dialog, IDC_ROWS)->setCurrentIndex(0);
    combo(*dialog, IDC_COLS)->setCurrentIndex(0);
    EXPECT_EQ(startAt->maximum(), 1);
    EXPECT_EQ(startAt->value(), 1);
    combo(*dialog, IDC_ROWS)->setCurrentIndex(1);
    combo(*dialog, IDC_COLS)->setCurrentIndex(2);
    EXPECT_EQ(startAt->maximum(), 6);
}

// The summary counts each verdict: symbols with little margin are never "全部可扫描", and the first
// rows named are those that do not fully scan, either verdict.
TEST(BatchCheckSummary, CountsEachVerdict) {
    const std::vector<std::string> texts = numberedTexts(4);
    const PageStyle style;
    const auto checked = [](bool decodes, Grade grade) {
        SymbolCheck check;
        check.decodes = check.zxing.found = check.zxing.asMeant = check.zbar.found = check.zbar.asMeant = decodes;
        check.overall = grade;
        if (grade <= Grade::D)
            check.findings.push_back(CheckFinding::LittleCorrectionLeft);
        return check;
    };
    struct Case {
        std::vector<std::pair<bool, Grade>> symbols;
        QString expected;
    };
    const QString littleCorrection = findingWords(CheckFinding::LittleCorrectionLeft);
    for (const Case& c :
         {Case{{{true, Grade::A}, {true, Grade::B}}, QStringLiteral("已检查 2 个二维码，全部可扫描")},
          Case{{{true, Grade::A}, {true, Grade::D}, {true, Grade::A}, {true, Grade::D}},
               QStringLiteral("已检查 4 个二维码：2 个可扫描，2 个余量小，0 个无法扫描；需注意第 2、4 行（第 2 行：") +
                   littleCorrection + QStringLiteral("）")},
          Case{{{true, Grade::D}, {false, Grade::F}, {true, Grade::A}},
               QStringLiteral("已检查 3 个二维码：1 个可扫描，1 个余量小，1 个无法扫描；需注意第 1、2 行（第 1 行：") +
                   littleCorrection + QStringLiteral("）")}}) {
        PageChecker checker(texts, style);
        for (std::size_t k = 0; k < c.symbols.size(); ++k)
            checker.countSymbol(k, checked(c.symbols[k].first, c.symbols[k].second));
        EXPECT_EQ(checkSummary(checker), c.expected);
        EXPECT_EQ(checker.anyFailed(), !c.symbols[1].first);
    }
}

// A symbol that the paper's edge cuts fails the check, in the window's words, whatever its pixels or
// its vectors show of it.
TEST(BatchCheckSummary, SymbolsCutByThePapersEdgeFailForThatReason) {
    const std::vector<std::string> texts = numberedTexts(21);
    PageStyle style;
    style.sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    style.fill.offsetX = 50;
    style.fill.offsetY = 50;
    const QString expected =
        QStringLiteral("已检查 21 个二维码：12 个可扫描，0 个余量小，9 个无法扫描；需注意第 7、14、15、16、17、18、19、"
                       "20、21 行（第 7 行：二维码超出了纸张边缘：请调整打印偏移）");
    {
        PageChecker pixels(texts, style);
        ASSERT_FALSE(pixels.renderCheckedPage(1240, 1754, 0, 25.4 / 150).isNull());
        EXPECT_EQ(checkSummary(pixels), expected);
    }
    PageChecker vectors(texts, style);
    vectors.checkVectorPage(0, 210, 297, 150);
    EXPECT_EQ(checkSummary(vectors), expected);
}

// Without a touch of the new controls the files are those of the page renderer and the PDF writer
// at the specified settings, byte for byte.
TEST_F(PrintReadyTest, UntouchedNewControlsLeaveTheFilesAsTheyWere) {
    const std::vector<std::string> texts = numberedTexts(13);
    const auto dialog = openWithLabels(texts); // 3 x 2 on 210 x 297 mm: 3 pages
    const QString folder = QString::fromStdString(path("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();
    const PageLayout::PixelRect page = dialog->pageRect();
    for (std::size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        QFile file(folder + QStringLiteral("/%1.bmp").arg(p + 1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bmpFileBytes(renderPage(page.width(), page.height(), p, texts, style(3, 2)), 24));
    }

    const std::string pdf = path("window.pdf");
    m_seam.saveNames.push_back(QString::fromStdString(pdf));
    button(*dialog, IDC_SAVE_PDF)->click();
    PdfPageObserver quiet;
    const std::string reference = path("reference.pdf");
    ASSERT_EQ(writePagesPdf(reference, texts, style(3, 2), 210, 297, quiet).end, PdfOutcome::End::Done);
    const auto bytes = [](const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_FALSE(bytes(pdf).empty());
    EXPECT_EQ(bytes(pdf), bytes(reference));
}

// A workbook of two sheets: Sheet1 (a header row, a number) and Data (a header row, texts in A and
// numbers in B).
void writeTwoSheets(const std::string& file) {
    std::vector<ZipEntry> parts = simpleXlsxParts(
        R"(<row r="1"><c t="inlineStr"><is><t>head</t></is></c><c t="inlineStr"><is><t>note</t></is></c></row>)"
        R"(<row r="2"><c><v>12</v></c><c t="inlineStr"><is><t>x</t></is></c></row>)");
    addSecondWorksheet(
        parts, "Data",
        R"(<row r="1"><c t="inlineStr"><is><t>名称</t></is></c><c t="inlineStr"><is><t>值</t></is></c></row>)"
        R"(<row r="2"><c t="inlineStr"><is><t>d-a</t></is></c><c><v>7</v></c></row>)"
        R"(<row r="3"><c t="inlineStr"><is><t>d-b</t></is></c><c><v>3.5</v></c></row>)");
    writeZip(file, parts);
}

// Sets the import's settings dialog: the sheet by name (empty: as it opens), the column's index,
// the header rows and the numbers' item.
std::function<void(QDialog&)> importSettings(const QString& sheet, int column, int skip, int numbers) {
    return [=](QDialog& settings) {
        if (!sheet.isEmpty()) {
            QComboBox* sheets = settings.findChild<QComboBox*>(QString::number(IDC_IMPORT_SHEET));
            sheets->setCurrentIndex(sheets->findText(sheet));
        }
        settings.findChild<QComboBox*>(QString::number(IDC_IMPORT_COLUMN))->setCurrentIndex(column);
        settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_SKIP))->setValue(skip);
        settings.findChild<QComboBox*>(QString::number(IDC_IMPORT_NUMBERS))->setCurrentIndex(numbers);
    };
}

TEST_F(BatchWindowTest, TheImportsSettingsChooseSheetColumnHeaderRowsAndNumbers) {
    const std::string book = path("book.xlsx");
    writeTwoSheets(book);
    struct Case {
        QString sheet;
        int column, skip, numbers;
        std::vector<std::string> texts;
        QString summary;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, {"head", "12.00"}, QStringLiteral("book.xlsx：已导入 2 条，共 2 页")},
        {QStringLiteral("Data"),
         0,
         0,
         0,
         {"名称", "d-a", "d-b"},
         QStringLiteral("book.xlsx：已导入 3 条，共 3 页（工作表“Data”）")},
        {QStringLiteral("Data"),
         1,
         1,
         1,
         {"7", "3.5"},
         QStringLiteral("book.xlsx：已导入 2 条，共 2 页（工作表“Data”，B 列，从第 2 行起）")},
        {QStringLiteral("Sheet1"), 1, 0, 0, {"note", "x"}, QStringLiteral("book.xlsx：已导入 2 条，共 2 页（B 列）")},
    };
    const auto dialog = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        QStringList sheets;
        QString preselected;
        import(*dialog, QString::fromStdString(book), [&](QDialog& settings) {
            EXPECT_EQ(settings.windowTitle(), QStringLiteral("导入设置"));
        const QComboBox* list = settings.findChild<QComboBox*>(QString::number(IDC_IMPORT_SHEET));
        sheets = items(*list);
        preselected = list->currentText();
        importSettings(c.sheet, c.column, c.skip, c.numbers)(settings);
    });
    EXPECT_EQ(sheets, (QStringList{"Sheet1", "Data"}));
    EXPECT_EQ(preselected, QStringLiteral("Sheet1")); // the sheet is not kept: it belongs to the file
    EXPECT_EQ(dialog->itemTexts(), c.texts);
    EXPECT_EQ(dialog->findChild<QLabel*>(QString::number(IDC_IMPORT_SUMMARY))->text(), c.summary);
}
EXPECT_TRUE(m_seam.messages.empty());
EXPECT_EQ(m_seam.dialogNames, QStringList(std::size(cases), QStringLiteral("ImportSettings")));

// The column, the header rows and the numbers are kept for the next import; a text file has no
// sheets to choose, and the field counts from the first.
EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportColumn, -1), 1);
EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportSkipRows, -1), 0);
std::ofstream(path("two.csv"), std::ios::binary) << "t,c\r\n1,one\r\n2,two\r\n";
bool sheetShown = true;
int column = -1;
    import(*dialog, QString::fromStdString(path("two.csv")), [&](QDialog& settings) {
        sheetShown = settings.findChild<QComboBox*>(QString::number(IDC_IMPORT_SHEET))->isVisibleTo(&settings);
    column = settings.findChild<QComboBox*>(QString::number(IDC_IMPORT_COLUMN))->currentIndex();
    } // namespace
);
EXPECT_FALSE(sheetShown);
EXPECT_EQ(column, 1);
EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"c", "one", "two"}));

// Cancel in the settings imports nothing; a workbook without Sheet1 offers its first sheet.
m_seam.openNames.push_back(QString::fromStdString(book));
button(*dialog, IDC_IMPORT)->click();
EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"c", "one", "two"}));
std::vector<ZipEntry> other = simpleXlsxParts(R"(<row r="1"><c t="inlineStr"><is><t>only</t></is></c></row>)");
other[2].content.replace(other[2].content.find("Sheet1"), 6, "Liste");
writeZip(path("other.xlsx"), other);
import(*dialog, QString::fromStdString(path("other.xlsx")), importSettings({}, 0, 0, 0));
EXPECT_EQ(dialog->itemTexts(), (std::vector<std::string>{"only"}));
}

// A picture file of a solid red square, as the main window's 商标 button loads it.
QString writeLogo(const std::string& file) {
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    logo.save(QString::fromStdString(file), "PNG");
    return QString::fromStdString(file);
}

bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Captions, the text or another column, are drawn under the symbols of the saved PDF exactly as
// the page writer draws them, and the symbols still read.
TEST_F(PrintReadyTest, CaptionsReachTheSavedPdf) {
    std::ofstream(path("pairs.csv"), std::ios::binary)
        << "SKU-001,Bolt M3\r\nSKU-002,\xE8\x9E\xBA\xE6\xAF\x8D M4\r\nSKU-003,Washer\r\n";
    const std::vector<std::string> texts{"SKU-001", "SKU-002", "SKU-003"};
    const std::vector<std::string> column{"Bolt M3", "螺母 M4", "Washer"};
    struct Case {
        int caption;
        const std::vector<std::string>* captions;
    };
    for (const Case& c : {Case{1, &texts}, Case{2, &column}}) {
        SCOPED_TRACE(c.caption);
        const auto dialog = openWithLabels({});
        import(*dialog, QString::fromStdString(path("pairs.csv")), importSettings({}, 0, 0, 0));
        combo(*dialog, IDC_CAPTION)->setCurrentIndex(c.caption); // column B is offered first
        EXPECT_EQ(combo(*dialog, IDC_CAPTION_COLUMN)->isEnabled(), c.caption == 2);
        EXPECT_EQ(dialog->itemTexts(), texts);
        const std::string pdf = path("captions.pdf");
        m_seam.saveNames.push_back(QString::fromStdString(pdf));
        button(*dialog, IDC_SAVE_PDF)->click();

        PageStyle reference = style(3, 2);
        reference.captions = c.captions;
        reference.paperWidthMm = 210;
        PdfPageObserver quiet;
        ASSERT_EQ(writePagesPdf(path("reference.pdf"), texts, reference, 210, 297, quiet).end, PdfOutcome::End::Done);
        const auto bytes = [](const std::string& name) {
            std::ifstream file(name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        };
        EXPECT_EQ(bytes(pdf), bytes(path("reference.pdf")));

        // Read back: every symbol decodes and ink lies under it, inside its cell.
        const std::vector<QImage> rendered = renderPdfPages(pdf, 150);
        ASSERT_EQ(rendered.size(), 1u);
        const PageLayout::PixelRect page{0, 0, rendered[0].width(), rendered[0].height()};
        reference.paperWidthMm = 210;
        for (const PageLayout::SymbolPlacement& symbol : pageSymbols(page, 0, texts.size(), reference)) {
            SCOPED_TRACE(symbol.textIndex);
            const auto decoded = decodeArea(rendered[0], toQRect(symbol.rect));
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->text, texts[symbol.textIndex]);
            EXPECT_GT(inkPixels(rendered[0], toQRect(symbol.caption)), 20);
            EXPECT_GT(symbol.caption.top, symbol.rect.bottom - 2);
        }
    }
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Caption, -1), 2);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::CaptionColumn, -1), 1);
    const auto dialog = open();
    EXPECT_EQ(combo(*dialog, IDC_CAPTION)->currentIndex(), 2);
}

// The main window's logo on every symbol of the pages, at its share; the symbols still read. Without
// a logo in the main window the check box can't be ticked and says why.
TEST_F(PrintReadyTest, TheMainWindowsLogoOnEverySymbol) {
    const std::vector<std::string> texts = numberedTexts(6);
    {
        const auto dialog = openWithLabels(texts);
        QCheckBox* logo = dialog->findChild<QCheckBox*>(QString::number(IDC_BATCH_LOGO));
        EXPECT_FALSE(logo->isEnabled());
        EXPECT_FALSE(logo->toolTip().isEmpty());
    }
    m_seam.openNames.push_back(writeLogo(path("logo.png")));
    button(m_main, IDC_LOGO)->click();
    combo(m_main, IDC_LOGOSIZE)->setCurrentIndex(6); // "10"

    const auto dialog = openWithLabels(texts);
    QCheckBox* logo = dialog->findChild<QCheckBox*>(QString::number(IDC_BATCH_LOGO));
    ASSERT_TRUE(logo->isEnabled());
    EXPECT_FALSE(logo->isChecked());
    logo->click();
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::BatchLogo, -1), 1);

    combo(*dialog, IDC_BATCH_LEVEL)->setCurrentIndex(3); // H: room for the logo
    combo(*dialog, IDC_PAGE_DPI)->setCurrentIndex(1);    // 150 dpi
    const QString folder = QString::fromStdString(path("pages"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();
    EXPECT_EQ(m_seam.messageTexts().size(), 1);
    EXPECT_TRUE(m_seam.messageTexts().front().contains(QStringLiteral("全部可扫描")))
        << m_seam.messageTexts().front().toStdString();
    const QImage page = readPicture(path("pages/1.bmp"));
    expectPageSymbols(page, 0, texts, 3, 2);
    const PageLayout::PageGrid grid = PageLayout::pageGrid({0, 0, page.width(), page.height()}, 3, 2);
    for (const PageLayout::SymbolPlacement& symbol : grid.symbols(0, texts.size())) {
        const QRect area = toQRect(symbol.rect);
        EXPECT_TRUE(isRed(page.pixel(area.center()))) << symbol.textIndex;
    }
    // The logo's share is the main window's for this version: 2 * (6 + 5) preview pixels.
    SymbolStyle levelH;
    levelH.level = 3;
    const auto encoder = encodePageSymbol(texts[0], levelH);
    ASSERT_TRUE(encoder);
    const int percent = previewLogoPercent(6, encoder->moduleCount);
    const QRect first = toQRect(grid.symbols(0, texts.size()).front().rect);
    int red = 0;
    for (int x = first.left(); x <= first.right(); ++x)
        red += isRed(page.pixel(x, first.center().y())) ? 1 : 0;
    const double symbolSide = first.width() * encoder->moduleCount / (encoder->moduleCount + 2.0); // margin 1
    EXPECT_NEAR(red, symbolSide * percent / 100, 3);
}

// One file per non-empty text in a chosen folder, named by row or by text, each file the main
// window's printed symbol (PNG) or read back (PDF, SVG, BMP); the choices are kept.
TEST_F(BatchWindowTest, OneFilePerCode) {
    const std::vector<std::string> texts{"same", "", "same", "x/y"};
    const auto dialog = open();
    import(*dialog, csv(texts));
    const QString folder = QString::fromStdString(path("codes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDC_SAVE_PER_CODE)->click();
    EXPECT_EQ(m_seam.folderTitles, QStringList{QStringLiteral("请选择需要保存的目录：")});
    EXPECT_EQ(m_seam.messageTexts(),
              QStringList{QStringLiteral("保存成功\n已写入 3 个文件，位于 ") + QDir::toNativeSeparators(folder)});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"0001.png", "0003.png", "0004.png"}));
    // Byte for byte what the main window's Save as PNG writes for the text at its size and resolution.
    for (const auto& [name, text] : {std::pair{"0001.png", "same"}, std::pair{"0004.png", "x/y"}}) {
        SCOPED_TRACE(name);
        const auto encoder = encodePageSymbol(text, SymbolStyle{});
        ASSERT_TRUE(encoder);
        PrintedSymbol printed;
        printed.sizeMm = m_main.printSizeMm();
        QString reason;
        QFile file(folder + QStringLiteral("/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), pngBytes(printedPicture(*encoder, printed, m_main.printDpi(), reason)));
        const testkit::SymbolReading reading = testkit::readSymbol(QImage(file.fileName()));
        EXPECT_TRUE(reading.valid);
        EXPECT_EQ(reading.text, text);
    }

    // Named by text, the second "same" takes " (2)"; the other formats.
    combo(*dialog, IDC_PER_CODE_NAMING)->setCurrentIndex(1);
    for (const int format : {1, 2, 3}) {
        const QString suffix = QStringList{"png", "svg", "pdf", "bmp"}[format];
        SCOPED_TRACE(suffix.toStdString());
        combo(*dialog, IDC_PER_CODE_FORMAT)->setCurrentIndex(format);
        const QString into = QString::fromStdString(path("by-text-" + suffix.toStdString()));
        ASSERT_TRUE(QDir().mkpath(into));
        m_seam.folders.push_back(into);
        button(*dialog, IDC_SAVE_PER_CODE)->click();
        EXPECT_EQ(QDir(into).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"same (2)." + suffix, "same." + suffix, "x_y." + suffix}));
        const std::string second = (into + "/same (2)." + suffix).toStdString();
        QImage picture;
        if (format == 2) {
            const std::vector<QImage> pages = renderPdfPages(second, 300);
            ASSERT_EQ(pages.size(), 1u);
            picture = pages.front();
        } else if (format == 3) {
            picture = readPicture(second).scaled(QSize(29, 29) * 8); // one pixel a module
        } else {
            EXPECT_TRUE(QFile(QString::fromStdString(second)).size() > 0);
            continue; // the SVG writer is the main window's, read back in its own tests
        }
        const testkit::SymbolReading reading = testkit::readSymbol(picture, QRect(), 24, Qt::white);
        EXPECT_TRUE(reading.valid);
        EXPECT_EQ(reading.text, "same");
    }
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PerCodeFormat, -1), 3);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PerCodeNaming, -1), 1);

    // Nothing imported: nothing to save, and no folder asked.
    const auto empty = open();
    m_seam.messages.clear();
    button(*empty, IDC_SAVE_PER_CODE)->click();
    EXPECT_EQ(m_seam.folderTitles.size(), 4);
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_EQ(m_seam.messages.front().icon, DialogSeam::Icon::Warning);
    EXPECT_EQ(combo(*empty, IDC_PER_CODE_FORMAT)->currentIndex(), 3);
}

TEST_F(BatchWindowTest, PerCodeFilesThatExistAreReplacedOrSkippedAsAsked) {
    const auto dialog = open();
    import(*dialog, csv({"one", "two", "three"}));
    const QString folder = QString::fromStdString(path("codes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto contents = [&](const QString& name) {
        QFile file(folder + QStringLiteral("/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QString name : {"0001.png", "0003.png"}) {
        QFile file(folder + QStringLiteral("/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own " + name.toUtf8());
    }
    // Each save answered by the button of that name: cancel writes nothing, skip leaves the two
    // files and writes the third, replace replaces them.
    for (const QString answer : {"cancel", "skip", "replace"}) {
        SCOPED_TRACE(answer.toStdString());
        QString asked;
        m_seam.folders.push_back(folder);
        m_seam.dialogAnswers.push_back([&](QDialog& box) {
            asked = static_cast<QMessageBox&>(box).text();
            box.findChild<QPushButton*>(answer)->click();
            return answer != "cancel";
        });
        button(*dialog, IDC_SAVE_PER_CODE)->click();
        EXPECT_EQ(m_seam.dialogNames.last(), QStringLiteral("ExistingFiles"));
        // By the last save, the skip has written the third.
        EXPECT_EQ(asked, QStringLiteral("文件夹中已有 %1 个与本次保存同名的文件（本次共 3 个）。\n"
                                        "替换这些文件，还是跳过它们、保留原文件？")
                             .arg(answer == "replace" ? 3 : 2));
        const bool replaced = answer == "replace";
        EXPECT_EQ(contents("0001.png") == "the user's own 0001.png", !replaced);
        EXPECT_EQ(contents("0003.png") == "the user's own 0003.png", !replaced);
        EXPECT_EQ(QFile::exists(folder + "/0002.png"), answer != "cancel");
    }
    for (const auto& [name, text] : {std::pair{"0001.png", "one"}, std::pair{"0003.png", "three"}})
        EXPECT_EQ(testkit::readSymbol(QImage(folder + QStringLiteral("/") + name)).text, text);
    // No file of those names: nothing asked.
    const QString fresh = QString::fromStdString(path("fresh"));
    ASSERT_TRUE(QDir().mkpath(fresh));
    m_seam.folders.push_back(fresh);
    const qsizetype asked = m_seam.dialogNames.size();
    button(*dialog, IDC_SAVE_PER_CODE)->click();
    EXPECT_EQ(m_seam.dialogNames.size(), asked);
    EXPECT_EQ(QDir(fresh).entryList(QDir::Files).size(), 3);
}

TEST_F(BatchWindowTest, OpensModallyFromTheMainWindowsButton) {
    CBatGenerateDlg::install();
    bool opened = false;
    bool mainBlocked = false;
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        opened = modal != nullptr;
        mainBlocked = opened && modal != &m_main && modal->parentWidget() == &m_main;
        if (modal != nullptr) {
            title = modal->windowTitle();
            if (QPushButton* cancel = button(*modal, IDCANCEL))
                cancel->click();
        }
    });
    button(m_main, IDC_BATCH)->click();
    CTessaraDlg::setBatchDialogRunner({});
    ASSERT_TRUE(opened);
    EXPECT_TRUE(mainBlocked);
    EXPECT_EQ(title, QStringLiteral("批量生成"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
// Symbols that all scan with little margin (a large logo at H) are counted so after 保存成功, never
// "全部可扫描", and the message warns.
TEST_F(PrintReadyTest, SymbolsWithLittleMarginAreCountedSo) {
    const std::vector<std::string> texts = numberedTexts(6);
    m_seam.openNames.push_back(writeLogo(path("logo.png")));
    button(m_main, IDC_LOGO)->click();
    combo(m_main, IDC_LOGOSIZE)->setCurrentIndex(23); // "27"
    const auto dialog = openWithLabels(texts);
    dialog->findChild<QCheckBox*>(QString::number(IDC_BATCH_LOGO))->click();
    combo(*dialog, IDC_BATCH_LEVEL)->setCurrentIndex(3); // H
    combo(*dialog, IDC_PAGE_DPI)->setCurrentIndex(1);    // 150 dpi
    const QString folder = QString::fromStdString(path("pages"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_seam.folders.push_back(folder);
    button(*dialog, IDOK)->click();
    ASSERT_EQ(m_seam.messages.size(), 1u);
    const QStringList lines = m_seam.messages.front().text.split(u'\n');
    ASSERT_GE(lines.size(), 3) << m_seam.messages.front().text.toStdString();
    EXPECT_EQ(lines[2],
              QStringLiteral("已检查 6 个二维码：0 个可扫描，6 个余量小，0 个无法扫描；需注意第 1、2、3、4、5、6 "
                             "行（第 1 行：") +
                  findingWords(CheckFinding::LittleCorrectionLeft) + QStringLiteral("）"));
    EXPECT_EQ(m_seam.messages.front().icon, DialogSeam::Icon::Warning);
}
