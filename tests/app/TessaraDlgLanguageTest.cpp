// The windows' language: which one a desktop gets, and everything the main window, its About box
// and its messages show in it. English shows no Chinese character anywhere; Chinese shows the texts
// exactly as they are written.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <optional>

#include "AboutDlg.h"
#include "SaveFormats.h"
#include "ShownTexts.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"
#include "WindowLanguage.h"

namespace {

using namespace ControlIds;

constexpr int LOGO_40 = 36; // the logo list's item "40": too much logo for the symbol to scan

TEST(WindowLanguage, FirstDesktopLanguageChoosesChineseOrEnglish) {
    struct Case {
        QStringList uiLanguages;
        WindowLanguage expected;
    };
    const Case cases[] = {
        {{"zh-CN"}, WindowLanguage::Chinese},
        {{"zh-Hans-CN", "zh-CN", "zh"}, WindowLanguage::Chinese},
        {{"zh-TW"}, WindowLanguage::Chinese},
        {{"zh-Hant-HK"}, WindowLanguage::Chinese},
        {{"zh-SG"}, WindowLanguage::Chinese},
        {{"zh"}, WindowLanguage::Chinese},
        {{"zh-CN", "en-US"}, WindowLanguage::Chinese},
        {{"en-US", "zh-CN"}, WindowLanguage::English},
        {{"de-DE"}, WindowLanguage::English},
        {{"ja-JP"}, WindowLanguage::English},
        {{"C"}, WindowLanguage::English},
        {{}, WindowLanguage::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowLanguageFor(c.uiLanguages), c.expected) << c.uiLanguages.join(',').toStdString();
}

using testkit::hasCjk;
using testkit::shownTexts;

class WindowLanguageTest : public WindowTest {
protected:
    // What the main window shows: its controls with a verdict that carries advice, the About box,
    // and every dialog and message of opening a picture, saving (a symbol that won't scan, a file
    // that exists, a folder that does not) and a text that can't be encoded.
    struct Shown {
        QStringList window;
        QStringList about;
        QString verdict;
        QString saveFilters;
        std::vector<testkit::ScriptedSeam::Message> messages;
        std::vector<testkit::ScriptedSeam::Message> questions;
        QStringList dialogTexts; // the open and save dialogs' captions and filters
    };

    Shown everythingShown() {
        Shown shown;
        const auto dialog = openDialog();
        auto* logoSize = qobject_cast<QComboBox*>(control(*dialog, IDC_LOGOSIZE));
        logoSize->setCurrentIndex(LOGO_40);
        QTest::qWait(400); // the verdict follows a pause after the last change
        shown.verdict = qobject_cast<QLabel*>(control(*dialog, IDC_SCAN_VERDICT))->text();
        shown.window = shownTexts(*dialog);
        CAboutDlg about(dialog.get());
        shown.about = shownTexts(about);

        click(*dialog, IDC_BACKIMAGE); // cancelled
        // Too much logo: asked, and answered No.
        m_seam.saveNames.push_back(path("refused.png"));
        click(*dialog, IDOK);
        logoSize->setCurrentIndex(0);
        // A name without its suffix, saved as PNG through the filter, over a file that exists.
        shown.saveFilters = saveFilters();
        writeFile("replaced.png", "old");
        m_seam.saveNames.push_back(path("replaced"));
        m_seam.saveFilters.push_back(shown.saveFilters.split(";;").at(1));
        m_seam.answers.push_back(true);
        click(*dialog, IDOK);
        QFile replaced(path("replaced.png"));
        EXPECT_TRUE(replaced.open(QIODevice::ReadOnly) && replaced.readAll().startsWith("\x89PNG"));
        // A folder that does not exist.
        m_seam.saveNames.push_back(path("missing/symbol.png"));
        click(*dialog, IDOK);
        // No text to encode.
        dialog->findChild<QPlainTextEdit*>(QString::number(IDC_TEXT))->clear();
        settle();

        shown.messages = m_seam.messages;
        shown.questions = m_seam.questions;
        for (const auto& open : m_seam.opens)
            shown.dialogTexts << open.caption << open.filter;
        for (const auto& save : m_seam.saves)
            shown.dialogTexts << save.caption << save.filter;
        return shown;
    }

    static void click(const CTessaraDlg& dialog, int id) {
        qobject_cast<QAbstractButton*>(control(dialog, id))->click();
        settle();
    }
};

TEST_F(WindowLanguageTest, EnglishShowsNoChineseAnywhere) {
    const WindowTranslators english(WindowLanguage::English);
    const Shown shown = everythingShown();
    ASSERT_EQ(shown.messages.size(), 2u);
    ASSERT_EQ(shown.questions.size(), 2u);
    ASSERT_EQ(shown.dialogTexts.size(), 2 + 3 * 2);

    QStringList all = shown.window + shown.about + shown.dialogTexts;
    for (const auto& message : shown.messages)
        all << message.text << message.caption;
    for (const auto& question : shown.questions)
        all << question.text << question.caption;
    // A placeholder left in a text means its translation lost one.
    const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const QString& text : all) {
        EXPECT_FALSE(hasCjk(text)) << text.toStdString();
        EXPECT_FALSE(text.contains(placeholder)) << text.toStdString();
    }

    // The English of the controls, and of the texts assembled from pieces.
    for (const char* text :
         {"Save",       "Cancel",     "Version",      "EC level",         "Zoom",         "Text",
          "Foreground", "Background", "Logo",         "Logo size",        "Batch",        "Size (mm)",
          "DPI",        "Copy",       "Print",        "Scan check",       "Auto",         "None",
          "L(7%)",      "H(30%)",     "Copy QR Code", "Print QR Code...", "About Tessara"})
        EXPECT_TRUE(all.contains(text)) << text;
    EXPECT_EQ(shown.verdict, "Will not scan:\nthe logo covers too much");
    const QString tip = shown.window.filter(QStringLiteral("Suggestions:")).value(0);
    EXPECT_TRUE(tip.startsWith("Will not scan: the logo covers too much\nSuggestions:\n")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Make the logo smaller")) << tip.toStdString();
    EXPECT_EQ(shown.saveFilters, "Bitmap (*.bmp);;PNG image (*.png);;SVG vector image (*.svg);;PDF document (*.pdf)");
    EXPECT_EQ(shown.questions[0].text, "The QR code may not scan: the logo covers too much.\nSave anyway?");
    EXPECT_EQ(shown.questions[0].caption, "Scan check");
    EXPECT_EQ(shown.questions[1].text, "“" + path("replaced.png") + "” already exists.\nDo you want to replace it?");
    EXPECT_EQ(shown.messages[0].text,
              "Cannot save the file “" + path("missing/symbol.png") + "”.\nThe folder does not exist");
    EXPECT_EQ(shown.messages[0].caption, "Error");
    EXPECT_EQ(shown.messages[1].text, "Encoding failed");
}

TEST_F(WindowLanguageTest, ChineseShowsTheTextsAsWritten) {
    // Without any translator: the texts as the sources hold them.
    const Shown written = everythingShown();
    ASSERT_TRUE(QFile::remove(path("SetInfo.ini"))); // the second run starts as the first did
    m_seam.messages.clear();
    m_seam.questions.clear();
    m_seam.opens.clear();
    m_seam.saves.clear();
    const WindowTranslators chinese(WindowLanguage::Chinese);
    const Shown shown = everythingShown();
    EXPECT_EQ(shown.window, written.window);
    EXPECT_EQ(shown.about, written.about);
    EXPECT_EQ(shown.dialogTexts, written.dialogTexts);

    EXPECT_EQ(shown.verdict, "无法扫描：\n商标遮挡过多");
    EXPECT_EQ(shown.saveFilters, "位图格式(*.bmp);;PNG 图片(*.png);;SVG 矢量图(*.svg);;PDF 文档(*.pdf)");
    EXPECT_EQ(shown.dialogTexts.mid(0, 3),
              (QStringList{"打开", "(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;所有文件 (*)", "另存为"}));
    ASSERT_EQ(shown.questions.size(), 2u);
    EXPECT_EQ(shown.questions[0].text, "二维码可能无法扫描，仍然保存？\n商标遮挡过多");
    EXPECT_EQ(shown.questions[0].caption, "扫描检查");
    EXPECT_EQ(shown.questions[1].text, "“" + path("replaced.png") + "”已存在。\n要替换它吗？");
    EXPECT_EQ(shown.questions[1].caption, "确认另存为");
    ASSERT_EQ(shown.messages.size(), 2u);
    EXPECT_EQ(shown.messages[0].text, "无法保存文件“" + path("missing/symbol.png") + "”。\n文件夹不存在");
    EXPECT_EQ(shown.messages[0].caption, "错误");
    EXPECT_EQ(shown.messages[1].text, "编码失败");
}

} // namespace
