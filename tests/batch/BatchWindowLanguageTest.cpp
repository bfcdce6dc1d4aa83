// The batch window in the windows' language: its controls, lists, help text, the import's settings
// and every message and question of an import, a save and a refused label sheet. English shows no
// Chinese character anywhere; Chinese shows the texts exactly as they are written.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

#include "BatGenerateDlg.h"
#include "BatchTestSupport.h"
#include "ControlIds.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "ScriptedSeam.h"
#include "ShownTexts.h"
#include "TessaraDlg.h"
#include "WindowLanguage.h"
#include "WorkingFolder.h"

namespace {

using namespace ControlIds;
using testkit::hasCjk;
using testkit::shownTexts;

// What the batch window shows.
struct Shown {
    QStringList window;   // after an import, with a label sheet chosen
    QStringList settings; // the import's settings dialog
    QStringList messages; // texts and captions of the messages and questions, and the dialogs' titles
};

class BatchLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDialogs(&m_seam);
        DisplayDepth::setFixed(24);
    }
    void TearDown() override {
        setDialogs(nullptr);
        DisplayDepth::setProvider({});
    }

    // Each run in a fresh folder: a failed import, an import through its settings, a save into a
    // folder of old pages (kept), and a save refused for a label sheet at the preview's size.
    Shown everythingShown(const std::string& run) {
        Shown shown;
        testkit::ScriptedSeam seam;
        setDialogs(&seam);
        CTessaraDlg main;
        CBatGenerateDlg dialog(main);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto button = [&](int id) { return dialog.findChild<QPushButton*>(QString::number(id)); };

        seam.openNames.push_back(QString::fromStdString(m_folder.file(run + "-missing.xlsx")));
        button(IDC_IMPORT)->click();

        const std::string texts = m_folder.file(run + ".csv");
        writeCsv(texts, {"one", "two"});
        seam.openNames.push_back(QString::fromStdString(texts));
        seam.dialogAnswers.push_back([&](QDialog& settings) {
            shown.settings = shownTexts(settings);
            return true;
        });
        button(IDC_IMPORT)->click();

        const std::string folder = m_folder.file(run + "-pages");
        std::filesystem::create_directory(folder);
        for (const char* old : {"1.bmp", "2.bmp", "3.bmp"})
            std::ofstream(folder + "/" + old) << "old page";
        seam.folders.push_back(QString::fromStdString(folder));
        seam.answers.push_back(false);
        button(IDOK)->click();

        dialog.findChild<QComboBox*>(QString::number(IDC_LABEL_SHEET))->setCurrentIndex(1);
        button(IDOK)->click();
        shown.window = shownTexts(dialog);

        for (const auto& message : seam.messages)
            shown.messages << message.text << message.caption;
        for (const auto& question : seam.questions)
            shown.messages << question.text << question.caption;
        for (const auto& open : seam.opens)
            shown.messages << open.caption << open.filter;
        shown.messages << seam.folderTitles;
        shown.messages.removeAll(QString());
        setDialogs(&m_seam);
        dialog.done(QDialog::Rejected);
        return shown;
    }

    testkit::WorkingFolder m_folder;
    testkit::ScriptedSeam m_seam;
};

TEST_F(BatchLanguageTest, EnglishShowsNoChineseAnywhere) {
    const WindowTranslators english(WindowLanguage::English);
    const Shown shown = everythingShown("english");
    ASSERT_FALSE(shown.settings.isEmpty());
    ASSERT_EQ(shown.messages.filter(QStringLiteral("Import failed")).size(), 1);
    const QStringList all = shown.window + shown.settings + shown.messages;
    // A placeholder left in a text means its translation lost one.
    const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const QString& text : all) {
        EXPECT_FALSE(hasCjk(text)) << text.toStdString();
        EXPECT_FALSE(text.contains(placeholder)) << text.toStdString();
    }
    for (const char* text : {"Batch", "Import", "Rows", "Columns", "Margin", "Save PDF", "Resolution", "Preview",
                             "Label sheet", "By column", "Grid lines", "Previous", "Next", "Page 1/1", "L(7%)",
                             "Import settings", "Header rows to skip:", "Choose the folder to save in:"})
        EXPECT_TRUE(all.contains(text)) << text;
    EXPECT_TRUE(all.contains("Import failed: " + QString::fromStdString(m_folder.file("english-missing.xlsx")) +
                             ": The file cannot be opened: it does not exist. Nothing was imported."));
    EXPECT_TRUE(all.contains("The folder already holds 3 numbered page files, and 2 pages will be written: of the "
                             "old files 2 will be overwritten, 1 will stay beside the new pages.\nRemove these old "
                             "numbered pages first?"));
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^Saved\nWrote 2 files in .*english-pages\n"
                                                           "Checked 2 QR codes: all scan$")))
                  .size(),
              1);
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^1\\. Import reads one column"))).size(), 1);
    EXPECT_EQ(all.filter(QStringLiteral("cannot be saved as BMP pages at “Preview” size")).size(), 1);
}

TEST_F(BatchLanguageTest, ChineseShowsTheTextsAsWritten) {
    const Shown written = everythingShown("run"); // without a translator: the texts as the sources hold them
    std::filesystem::remove(m_folder.file("SetInfo.ini"));
    std::filesystem::remove_all(m_folder.file("run-pages"));
    const WindowTranslators chinese(WindowLanguage::Chinese);
    const Shown shown = everythingShown("run");
    EXPECT_EQ(shown.window, written.window);
    EXPECT_EQ(shown.settings, written.settings);
    EXPECT_EQ(shown.messages, written.messages);
    for (const char* text : {"批量生成", "导入", "保存PDF", "预览大小", "标签纸", "网格线", "第 1/1 页", "导入设置",
                             "跳过表头行数:", "请选择需要保存的目录："})
        EXPECT_TRUE(shown.window.contains(text) || shown.settings.contains(text) || shown.messages.contains(text))
            << text;
    EXPECT_TRUE(shown.messages.contains("导入失败：" + QString::fromStdString(m_folder.file("run-missing.xlsx")) +
                                        "：无法打开该文件：文件不存在。未导入任何内容。"));
    EXPECT_TRUE(
        shown.messages.contains(QStringLiteral("文件夹中已有 3 个编号页面文件，本次将写入 2 页：其中 2 "
                                               "个会被覆盖，1 个会留在新页面旁。\n是否先删除这些旧的编号页面？")));
}

} // namespace
