// The batch window's 导入设置 and what an import tells before its texts are used: the number styles
// (the choice kept in [Tessara]), the preview of the first texts, the header names of the columns,
// and the warning of error cells and the note of numbers the sheet shows otherwise.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "BatchWindowFixture.h"
#include "ControlIds.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "JobLabels.h"
#include "NumberFormat.h"
#include "ProfileFile.h"
#include "ScriptedSeam.h"
#include "TessaraDlg.h"
#include "TestFiles.h"
#include "WindowLanguage.h"
#include "WorkingFolder.h"

namespace {

using namespace ControlIds;

// Sheet1: a header row, then A texts and B a number, a boolean, an error and a date; Data: other
// headers.
std::string writeStock(const std::string& file) {
    // The tests count on these rows: the error cells of B stand in rows 4 and 6, which the
    // warnings name, and row 7 has no B cell at all. The cells carry no references, so their order
    // in a row decides their column. Moving a row changes the expected previews, row numbers and
    // counts below.
    std::vector<ZipEntry> parts = simpleXlsxParts(
        R"(<row r="1"><c t="inlineStr"><is><t>SKU</t></is></c><c t="inlineStr"><is><t>Qty</t></is></c></row>)"
        R"(<row r="2"><c t="inlineStr"><is><t>s-1</t></is></c><c><v>12</v></c></row>)"
        R"(<row r="3"><c t="inlineStr"><is><t>s-2</t></is></c><c t="b"><v>1</v></c></row>)"
        R"(<row r="4"><c t="inlineStr"><is><t>s-3</t></is></c><c t="e"><v>#N/A</v></c></row>)"
        R"(<row r="5"><c t="inlineStr"><is><t>s-4</t></is></c><c><v>3.5</v></c></row>)"
        R"(<row r="6"><c t="inlineStr"><is><t>s-5</t></is></c><c t="e"><v>#DIV/0!</v></c></row>)"
        R"(<row r="7"><c t="inlineStr"><is><t>s-6</t></is></c></row>)");
    // A single column, so that after a switch to this sheet B has no header to show.
    addSecondWorksheet(parts, "Data",
                       R"(<row r="1"><c t="inlineStr"><is><t>名称</t></is></c></row>)"
                       R"(<row r="2"><c t="inlineStr"><is><t>d-a</t></is></c></row>)");
    // The file name is returned so that a test can make the book and name it in one line.
    writeZip(file, parts);
    return file;
}

// Adds the import itself to the shown batch window. The result can be read from m_window, m_seam
// or the settings file as soon as importFile returns.
class ImportSettingsTest : public BatchWindowFixture {
protected:
    // Imports file, the settings dialog handed to settings and accepted (or cancelled).
    void importFile(const std::string& file, const std::function<void(QDialog&)>& settings, bool accept = true) {
        // The file name and the dialog's answer must be queued before the click, because the click
        // runs the whole import and takes both from the seam.
        m_seam.openNames.push_back(QString::fromStdString(file));
        // The returned value stands for the button pressed: true accepts the dialog, false cancels
        // it. The dialog belongs to the import, so a test should copy what it needs out of it and
        // keep no pointer to its controls.
        m_seam.dialogAnswers.push_back([settings, accept](QDialog& dialog) {
            settings(dialog);
            return accept;
        });
        m_window->findChild<QPushButton*>(QString::number(IDC_IMPORT))->click();
        // If the import ended before its settings were asked for, the unused answer would
        // otherwise be taken by the next import.
        m_seam.dialogAnswers.clear();
    }
    // The controls carry their numeric id as object name. The result is null when the dialog has
    // no combo box of that id.
    static QComboBox* combo(QDialog& dialog, int id) { return dialog.findChild<QComboBox*>(QString::number(id)); }
    static QStringList previewed(QDialog& dialog) {
        QStringList texts;
        // Without the list the result is empty, so a comparison fails instead of the test
        // crashing.
        const auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ImportPreview"));
        for (int i = 0; list && i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
};

// Two halves: an accepted import stores the chosen style and uses it, then different stored values
// are tried on a newly opened dialog.
TEST_F(ImportSettingsTest, TheNumberStyleIsKeptAndAStoredIndexPastTheListFallsBack) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    QStringList items;
    importFile(book, [&](QDialog& settings) {
        QComboBox* numbers = combo(settings, IDC_IMPORT_NUMBERS);
        // Read in order, because the stored setting is the index: 0 is two decimals, 1 the plain
        // value, 2 as the sheet shows it.
        for (int i = 0; i < numbers->count(); ++i)
            items.append(numbers->itemText(i));
        // Column B holds the number and the boolean; together with one skipped header row, the
        // first text comes from B2.
        combo(settings, IDC_IMPORT_COLUMN)->setCurrentIndex(1);
        settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_SKIP))->setValue(1);
        numbers->setCurrentIndex(2);
    });
    EXPECT_EQ(items, (QStringList{"两位小数 (12.00)", "原数值 (12)", "如表格中显示"}));
    // The default of -1 is not an index of the list, so a setting that was never written fails.
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportNumbers, -1), 2);
    // Stops the test here when there are too few texts, since the next lines index into them.
    ASSERT_GE(m_window->itemTexts().size(), 3u);
    // B2 holds 12 and B3 the boolean 1, which this style gives as TRUE; the other two styles give
    // -1 for it, as the preview test shows.
    EXPECT_EQ(m_window->itemTexts()[0], "12");
    EXPECT_EQ(m_window->itemTexts()[1], "TRUE");

    // Pairs of stored and opened index. The list ends at 2, so 3 is just past it and -1 just
    // before it, and both must open as 0.
    for (const auto& [stored, opened] : {std::pair{2, 2}, std::pair{1, 1}, std::pair{3, 0}, std::pair{-1, 0}}) {
        SCOPED_TRACE(stored);
        // Written before the dialog opens, replacing what the previous round or the accepted
        // import left.
        WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportNumbers, stored);
        int index = -1;
        // Cancelled, since only the style selected on opening matters here.
        importFile(
            book, [&](QDialog& settings) { index = combo(settings, IDC_IMPORT_NUMBERS)->currentIndex(); }, false);
        EXPECT_EQ(index, opened);
    } // namespace
}

// One dialog is taken through all the steps, and each step starts from the choices of the one
// before, so they can't be reordered freely.
TEST_F(ImportSettingsTest, ThePreviewFollowsSheetColumnHeaderRowsAndNumbers) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    // Fixes the starting point, as the first expected preview begins with the header row.
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportSkipRows, 0);
    importFile(book, [&](QDialog& settings) {
        QComboBox* column = combo(settings, IDC_IMPORT_COLUMN);
        auto* skip = settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_SKIP));
        QComboBox* numbers = combo(settings, IDC_IMPORT_NUMBERS);
        const auto* title = settings.findChild<QLabel*>(QStringLiteral("ImportPreviewTitle"));
        // Inside the lambda a failed ASSERT leaves only the lambda; the test goes on after
        // importFile.
        ASSERT_NE(title, nullptr);
        // Five of the seven rows: the preview stops there.
        EXPECT_EQ(previewed(settings), (QStringList{"SKU", "s-1", "s-2", "s-3", "s-4"}));
        EXPECT_EQ(title->text(), QStringLiteral("前 5 条（从第 1 行起）:"));
        EXPECT_EQ(column->itemText(1), QStringLiteral("B")); // no header rows: the letters alone

        // Changing the value is enough: preview, title and column names must all follow without a
        // further call.
        skip->setValue(1);
        EXPECT_EQ(previewed(settings), (QStringList{"s-1", "s-2", "s-3", "s-4", "s-5"}));
        EXPECT_EQ(title->text(), QStringLiteral("前 5 条（从第 2 行起）:"));
        // Once a header row is skipped, its cells name the columns. C has no header cell and keeps
        // its letter alone.
        EXPECT_EQ(column->itemText(0), QStringLiteral("A – SKU"));
        EXPECT_EQ(column->itemText(1), QStringLiteral("B – Qty"));
        EXPECT_EQ(column->itemText(2), QStringLiteral("C"));
        // Renaming the entries must not move the selection.
        EXPECT_EQ(column->currentIndex(), 0);

        column->setCurrentIndex(1);
        // B2 to B6: 12 and 3.5 get two decimals, the boolean becomes -1, and the two error cells
        // are empty but keep their places.
        EXPECT_EQ(previewed(settings), (QStringList{"12.00", "-1", "", "3.50", ""}));
        numbers->setCurrentIndex(1);
        // Only the numbers lose their decimals; the boolean and the errors stay as in the style
        // before.
        EXPECT_EQ(previewed(settings), (QStringList{"12", "-1", "", "3.5", ""}));
        numbers->setCurrentIndex(2);
        // Kept in a variable, as the size has to be checked before the fourth entry is read.
        const QStringList shown = previewed(settings);
        ASSERT_EQ(shown.size(), 5);
        EXPECT_EQ(shown.mid(0, 2), (QStringList{"12", "TRUE"}));
        EXPECT_EQ(shown[3], QStringLiteral("3.5"));

        // Leaves rows 6 and 7. Row 7 has no B cell but still counts as an entry.
        skip->setValue(5);
        EXPECT_EQ(previewed(settings).size(), 2); // the sheet ends at row 7

        combo(settings, IDC_IMPORT_SHEET)->setCurrentIndex(1); // Data
        // The skip count was last set to 5, more than the two rows of this sheet, yet the expected
        // name is the text of its first row.
        EXPECT_EQ(column->itemText(0), QStringLiteral("A – 名称"));
        EXPECT_EQ(column->itemText(1), QStringLiteral("B"));
        // B was chosen on the other sheet; the texts of this one are in A.
        column->setCurrentIndex(0);
        skip->setValue(1);
        EXPECT_EQ(previewed(settings), (QStringList{"d-a"}));
        // More than the sheet's two rows: the list then holds one line that says so, rather than
        // nothing.
        skip->setValue(3);
        EXPECT_EQ(previewed(settings), (QStringList{"（没有内容）"}));
    });
    // The column chosen by its header name is kept by its index.
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportColumn, -1), 0);
}

// An error cell never stops the import; the number style decides what its label shows, and the
// warning has to say which it is.
TEST_F(ImportSettingsTest, ErrorCellsAreWarnedOfInEveryNumberStyle) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    struct Case {
        int numbers;
        QString warning;
    };
    // Styles 0 and 1 leave the labels of error cells empty and share their words; style 2 puts the
    // error's own text on them.
    const Case cases[] = {
        {0, QStringLiteral("B 列有 2 个单元格是错误值（第 4、6 行）：它们的标签为空。")},
        {1, QStringLiteral("B 列有 2 个单元格是错误值（第 4、6 行）：它们的标签为空。")},
        {2, QStringLiteral("B 列有 2 个单元格是错误值（第 4、6 行）：它们的标签显示错误值本身（如 #N/A）。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers);
        // The messages pile up in the seam, so they are cleared for the count to be that of this
        // import.
        m_seam.messages.clear();
        importFile(book, [&](QDialog& settings) {
            combo(settings, IDC_IMPORT_COLUMN)->setCurrentIndex(1);
            combo(settings, IDC_IMPORT_NUMBERS)->setCurrentIndex(c.numbers);
        });
        ASSERT_EQ(m_seam.messages.size(), 1u);
        // Compares the beginning only, which leaves room for more text after the warning.
        EXPECT_TRUE(m_seam.messages.front().text.startsWith(c.warning)) << m_seam.messages.front().text.toStdString();
        EXPECT_EQ(m_seam.messages.front().icon, DialogSeam::Icon::Warning);
        EXPECT_EQ(m_window->itemTexts().size(), 7u); // the texts are used all the same
    }
    // Column A holds none: nothing to say.
    const auto columnA = [](QDialog& settings) { combo(settings, IDC_IMPORT_COLUMN)->setCurrentIndex(0); };
    // Drops the warning of the loop's last round, which would otherwise be counted here.
    m_seam.messages.clear();
    importFile(book, columnA);
    EXPECT_TRUE(m_seam.messages.empty());

    // In English, with the caption column's error cells: only the column that holds them is named.
    const WindowTranslators english(WindowLanguage::English);
    // Takes the captions from another column, which the next line sets to B, while the texts come
    // from A.
    m_window->findChild<QComboBox*>(QString::number(IDC_CAPTION))->setCurrentIndex(2);
    m_window->findChild<QComboBox*>(QString::number(IDC_CAPTION_COLUMN))->setCurrentIndex(1);
    m_seam.messages.clear();
    // The number style is not set here, so the 2 kept from the loop's last round applies; that is
    // why the expected message speaks of labels that show the error's text.
    importFile(book, columnA);
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_EQ(m_seam.messages.front().text.toStdString(),
              "Column B: 2 error cells (rows 4, 6); their labels show the error's text (such as #N/A).");
}

// Once the formats are read, a column of dates is told of with fixed and plain, never with shown.
TEST_F(ImportSettingsTest, NumbersThatTheSheetShowsOtherwiseAreToldOf) {
    // The message depends on the program recognising a date format. As long as this one counts as
    // plain, there is nothing to tell of, and the test is skipped.
    if (shownKind("yyyy-mm-dd") == ShownKind::Plain)
        GTEST_SKIP() << "the format language is not read yet";
    // s="1" picks the second cell format of the styles part written below. The value 45356 is the
    // day number of 2024-03-05.
    std::vector<ZipEntry> parts = simpleXlsxParts(R"(<row r="1"><c s="1"><v>45356</v></c></row>)");
    // A reference into the vector: the push_back below may move the parts, so it must not be used
    // after that. The index 3 depends on the order in which simpleXlsxParts returns them.
    std::string& rels = parts[3].content; // xl/_rels/workbook.xml.rels names the styles part
    // Goes before the closing tag, so that the new relationship is a child of the root element.
    rels.insert(rels.rfind("</Relationships>"),
                R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                R"(relationships/styles" Target="styles.xml"/>)");
    // The part name is the relationship's target seen from the xl folder. Formats count from 0, so
    // the cell's index 1 is the entry with numFmtId 164, the date format declared just above it.
    parts.push_back({"xl/styles.xml",
                     R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                     R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
                     R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs>)"
                     R"(</styleSheet>)"});
    const std::string book = m_folder.file("dates.xlsx");
    writeZip(book, parts);
    for (const int numbers : {0, 1, 2}) {
        SCOPED_TRACE(numbers);
        m_seam.messages.clear();
        importFile(book, [&](QDialog& settings) { combo(settings, IDC_IMPORT_NUMBERS)->setCurrentIndex(numbers); });
        // Here the text is imported just as the sheet shows it, so nothing differs and nothing is
        // said.
        if (numbers == 2) {
            EXPECT_TRUE(m_seam.messages.empty());
            continue;
        }
        ASSERT_EQ(m_seam.messages.size(), 1u);
        // The compared part ends right after 45356, so it fits both remaining styles, whether or
        // not decimals follow.
        EXPECT_TRUE(m_seam.messages.front().text.startsWith(
            QStringLiteral("A 列的数字在表格中显示为日期（第 1 行：表格中显示为 2024-03-05，导入为 45356")))
            << m_seam.messages.front().text.toStdString();
        // A note and not a warning: no cell is in error, the number merely looks different from
        // the sheet.
        EXPECT_EQ(m_seam.messages.front().icon, DialogSeam::Icon::Information);
    }
}

// The preview lies under the choices, inside the dialog, and shows its rows whole, in every locale
// the tests run under.
TEST_F(ImportSettingsTest, LayoutOfThePreview) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    importFile(book, [&](QDialog& settings) {
        // The controls get their final places only when the dialog is laid out, so it is shown and
        // waited for before any geometry is read.
        settings.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        auto* list = settings.findChild<QListWidget*>(QStringLiteral("ImportPreview"));
        // With fewer entries the loop below would check less than a full preview.
        ASSERT_EQ(list->count(), 5);
        const QRect inside = settings.rect();
        const QRect numbers = combo(settings, IDC_IMPORT_NUMBERS)->geometry();
        EXPECT_TRUE(inside.contains(list->geometry())) << list->geometry().width();
        EXPECT_GE(list->geometry().top(), numbers.bottom());
        // visualItemRect is given in the viewport's coordinates, so it is compared with the
        // viewport and not with the list's frame. A row that is cut off or would need scrolling
        // fails.
        for (int i = 0; i < list->count(); ++i)
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i)))) << i;
        // Goes over whichever buttons the dialog has, so that a new one is checked too.
        for (QPushButton* button : settings.findChildren<QPushButton*>()) {
            EXPECT_TRUE(inside.contains(button->geometry()));
            EXPECT_FALSE(button->geometry().intersects(list->geometry()));
        }
        // Ends the showing done above before the answer is handed back to the import.
        settings.hide();
    });
}

// Text fields are found by their numeric id, like the combo boxes; null when there is none.
QLineEdit* field(QDialog& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id));
}
// Gives the refusal that a user would see, or empty text when there is none.
QString templateRefusal(QDialog& dialog) {
    const auto* error = dialog.findChild<QLabel*>(QString::number(IDC_IMPORT_TEMPLATE_ERROR));
    // isHidden tells whether the label itself was hidden. isVisible would be false for any child
    // of a dialog that is not on screen, and most tests here never show it.
    return error->isHidden() ? QString() : error->text();
}
// Finds the button by its Chinese caption, so it works only while no English translator is
// installed.
bool acceptEnabled(QDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("确定"))
            return button->isEnabled();
    }
    // A missing button reads as disabled; a test should therefore also see true once, as the
    // template errors test does.
    return false;
}

// Three steps: the preview follows the templates while they are typed, the import uses and stores
// them, and a second import shows them again and then clears them.
TEST_F(ImportSettingsTest, TemplatesOfSeveralColumnsArePreviewedImportedAndKept) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    importFile(book, [&](QDialog& settings) {
        // With nothing stored, both templates start empty.
        EXPECT_EQ(field(settings, IDC_IMPORT_DATA_TEMPLATE)->text(), QString());
        EXPECT_EQ(field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->text(), QString());
        settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_SKIP))->setValue(1);
        combo(settings, IDC_IMPORT_NUMBERS)->setCurrentIndex(1); // plain
        // The braces are replaced by the cells of the same row: row 2 gives s-1 and 12, row 3
        // gives s-2 and the boolean as -1.
        field(settings, IDC_IMPORT_DATA_TEMPLATE)->setText(QStringLiteral("https://inv.example/{A}?q={B}"));
        EXPECT_EQ(previewed(settings).mid(0, 2),
                  (QStringList{"https://inv.example/s-1?q=12", "https://inv.example/s-2?q=-1"}));
        // The preview joins text and caption with a dash. The template's own leading space is
        // kept, hence the two spaces after the dash. For the first label {row} is 2, its row in
        // the sheet, while {n:03} is 001, its running number in three digits.
        field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->setText(QStringLiteral(" {A} ({row}) {n:03}"));
        EXPECT_EQ(previewed(settings).mid(0, 2), (QStringList{"https://inv.example/s-1?q=12 —  s-1 (2) 001",
                                                              "https://inv.example/s-2?q=-1 —  s-2 (3) 002"}));
        combo(settings, IDC_IMPORT_NUMBERS)->setCurrentIndex(0); // two decimals, in the template too
        EXPECT_TRUE(previewed(settings).front().startsWith(QStringLiteral("https://inv.example/s-1?q=12.00")));
        EXPECT_TRUE(acceptEnabled(settings));
    });
    // Rows 2 to 7, one text each.
    ASSERT_EQ(m_window->itemTexts().size(), 6u);
    EXPECT_EQ(m_window->itemTexts()[0], "https://inv.example/s-1?q=12.00");
    // Row 7 has no B cell: its field becomes empty and the label is still made.
    EXPECT_EQ(m_window->itemTexts()[5], "https://inv.example/s-6?q=");
    ASSERT_EQ(m_window->importedCaptions().size(), 6u);
    // The sixth label comes from sheet row 7, so the two numbers differ by the skipped header row.
    EXPECT_EQ(m_window->importedCaptions()[5], " s-6 (7) 006");
    // The default "-" tells a setting that was never written from one stored empty.
    EXPECT_EQ(GetPrivateProfileString(SettingsKeys::Tessara, SettingsKeys::ImportDataTemplate, "-"),
              "https://inv.example/{A}?q={B}");
    // The leading space has to survive the settings file as well.
    EXPECT_EQ(GetPrivateProfileString(SettingsKeys::Tessara, SettingsKeys::ImportCaptionTemplate, "-"),
              " {A} ({row}) {n:03}");

    // Opened again the templates stand; emptied, the column is imported as it is.
    importFile(book, [&](QDialog& settings) {
        EXPECT_EQ(field(settings, IDC_IMPORT_DATA_TEMPLATE)->text(), QStringLiteral("https://inv.example/{A}?q={B}"));
        EXPECT_EQ(field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->text(), QStringLiteral(" {A} ({row}) {n:03}"));
        // Cleared after the stored texts were checked, so that this import runs without templates.
        field(settings, IDC_IMPORT_DATA_TEMPLATE)->clear();
        field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->clear();
    });
    // The header row is still skipped, as that setting was kept from the first import.
    ASSERT_EQ(m_window->itemTexts().size(), 6u);
    EXPECT_EQ(m_window->itemTexts()[0], "s-1");
    // Without a caption template no captions of the earlier import may remain.
    EXPECT_TRUE(m_window->importedCaptions().empty());
    for (const QString& message : m_seam.messageTexts()) // only the error cells' warning
        EXPECT_EQ(message.indexOf(QStringLiteral("模板")), -1) << message.toStdString();
}

// Each faulty template is tried twice over: the dialog must disable its accept button, and the
// import must refuse the template even if the dialog is accepted regardless.
TEST_F(ImportSettingsTest, TemplateErrorsAreNamedAndRefusedAndAnEmptyColumnIsWarnedOf) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    // The field to fill, the template, and the beginning of the refusal, which names the field as
    // content or caption.
    struct Case {
        int id;
        const char* text;
        const char* said; // in the refusal
    };
    // {data} is unknown in the content template, though a caption template may use it, as the last
    // test does. For the two templates with unbalanced braces only the opening words are compared,
    // not the explanation after them.
    for (const Case& c : {Case{IDC_IMPORT_DATA_TEMPLATE, "{A}-{x}", "内容模板有误：unknown field {x}"},
                          Case{IDC_IMPORT_DATA_TEMPLATE, "{data}", "内容模板有误：unknown field {data}"},
                          Case{IDC_IMPORT_DATA_TEMPLATE, "{A", "内容模板有误："},
                          Case{IDC_IMPORT_CAPTION_TEMPLATE, "}{data}", "标题模板有误："}}) {
        SCOPED_TRACE(c.text);
        importFile(book, [&](QDialog& settings) {
            field(settings, c.id)->setText(QString::fromUtf8(c.text));
            EXPECT_TRUE(templateRefusal(settings).startsWith(QString::fromUtf8(c.said)))
                << templateRefusal(settings).toStdString();
            EXPECT_FALSE(acceptEnabled(settings));
            // While the template is wrong, a single line takes the place of the previewed texts.
            EXPECT_EQ(previewed(settings), (QStringList{"（模板有误）"}));
            // A correct template must clear the refusal and enable the button at once, in the same
            // dialog.
            field(settings, c.id)->setText(QStringLiteral("{A}"));
            EXPECT_EQ(templateRefusal(settings), QString());
            EXPECT_TRUE(acceptEnabled(settings));
            field(settings, c.id)->setText(QString::fromUtf8(c.text)); // accepted all the same: refused
        });
        // No import has succeeded so far in this test, so a single text here means that a faulty
        // template got through.
        EXPECT_TRUE(m_window->itemTexts().empty());
    }
    // A column past the sheet's last: its labels are made, and the column is named.
    importFile(book, [&](QDialog& settings) {
        field(settings, IDC_IMPORT_DATA_TEMPLATE)->setText(QStringLiteral("{A}{Z}"));
        // Leaves the content template as the only one in use.
        field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->clear();
    });
    // No header row is skipped, so all seven rows give a label.
    EXPECT_EQ(m_window->itemTexts().size(), 7u);
    // The messages are not cleared in this test, so this count also shows that the refused imports
    // added none.
    ASSERT_EQ(m_seam.messages.size(), 1u);
    EXPECT_EQ(m_seam.messages.front().text,
              QStringLiteral("模板中的 Z 列在每一行都是空的（是否超出了工作表的最后一列？）"));
}

// The templates and their refusal lie between the choices and the preview, inside the dialog, in
// every locale the tests run under.
TEST_F(ImportSettingsTest, LayoutOfTheTemplates) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    importFile(
        book,
        [&](QDialog& settings) {
            // A faulty template makes the refusal appear, so that its place can be measured too.
            field(settings, IDC_IMPORT_DATA_TEMPLATE)->setText(QStringLiteral("{x}"));
            settings.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
            const QRect inside = settings.rect();
            const QRect numbers = combo(settings, IDC_IMPORT_NUMBERS)->geometry();
            const QRect data = field(settings, IDC_IMPORT_DATA_TEMPLATE)->geometry();
            const QRect caption = field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->geometry();
            const QRect error = settings.findChild<QLabel*>(QString::number(IDC_IMPORT_TEMPLATE_ERROR))->geometry();
            const QRect preview = settings.findChild<QListWidget*>(QStringLiteral("ImportPreview"))->geometry();
            // Checked apart from the order below: a control could be in the right order and still
            // reach past the dialog's edge.
            for (const QRect& rect : {data, caption, error})
                EXPECT_TRUE(inside.contains(rect));
            // From here on each control is compared with the one above it: number style, content
            // template, caption template, refusal, preview.
            EXPECT_GE(data.top(), numbers.bottom());
            EXPECT_GE(caption.top(), data.bottom());
            EXPECT_GE(error.top(), caption.bottom());
            EXPECT_LE(error.bottom(), preview.top());
            settings.hide();
        },
        false);
}

// Copies are made after the templates are filled in, so the copies of one text have the same
// caption and number.
TEST_F(ImportSettingsTest, CopiesRepeatEveryLabelWithItsCaptionAndAreKept) {
    const std::string book = writeStock(m_folder.file("stock.xlsx"));
    importFile(book, [&](QDialog& settings) {
        auto* copies = settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_COPIES));
        ASSERT_NE(copies, nullptr);
        // One copy is the default when nothing is stored.
        EXPECT_EQ(copies->value(), 1);
        EXPECT_EQ(copies->maximum(), MAX_COPIES);
        settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_SKIP))->setValue(1);
        // {n} shows whether texts or labels are counted.
        field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->setText(QStringLiteral("{n}"));
        copies->setValue(2);
        // Copies stand next to each other and share their number. The preview's limit of five
        // counts labels, so the third text appears with its first copy only.
        EXPECT_EQ(previewed(settings), (QStringList{"s-1 — 1", "s-1 — 1", "s-2 — 2", "s-2 — 2", "s-3 — 3"}));
    });
    // Six texts after the header row, two labels each.
    ASSERT_EQ(m_window->itemTexts().size(), 12u);
    // The last two entries are both copies of the sixth text.
    EXPECT_EQ(m_window->itemTexts()[10], "s-6");
    EXPECT_EQ(m_window->itemTexts()[11], "s-6");
    ASSERT_EQ(m_window->importedCaptions().size(), 12u);
    EXPECT_EQ(m_window->importedCaptions()[11], "6"); // copies of a text share its number
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::ImportCopies, -1), 2);
}

// Labels of copies are numbered in the job, as the command line numbers them; the caption template
// stands for the caption column, which a change of that column does not read again.
TEST_F(ImportSettingsTest, CopiesAreFiledByTheirRunningNumberAndTheCaptionTemplateStaysTheCaption) {
    const std::string texts = m_folder.file("texts.csv");
    // Three rows in one column, of which the first is the header.
    writeCsv(texts, {"SKU", "a", "b"});
    importFile(texts, [&](QDialog& settings) {
        settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_SKIP))->setValue(1);
        settings.findChild<QSpinBox*>(QString::number(IDC_IMPORT_COPIES))->setValue(2);
        // {data} stands for the label's own text, so a caption shows at once which text it belongs
        // to.
        field(settings, IDC_IMPORT_CAPTION_TEMPLATE)->setText(QStringLiteral("[{data}]"));
    });
    // Two texts with two copies each, in the order of the file.
    EXPECT_EQ(m_window->itemTexts(), (std::vector<std::string>{"a", "a", "b", "b"}));
    EXPECT_EQ(m_window->importedCaptions(), (std::vector<std::string>{"[a]", "[a]", "[b]", "[b]"}));
    m_window->findChild<QComboBox*>(QString::number(IDC_CAPTION))->setCurrentIndex(2); // 其他列
    // The file has a single column, so captions read again from this one could not be the ones
    // expected below.
    m_window->findChild<QComboBox*>(QString::number(IDC_CAPTION_COLUMN))->setCurrentIndex(3);
    EXPECT_EQ(m_window->importedCaptions(), (std::vector<std::string>{"[a]", "[a]", "[b]", "[b]"}));

    const QString folder = QString::fromStdString(m_folder.file("codes"));
    // The folder has to exist before the seam hands it out as the user's choice.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Queued before the click, which asks for the folder and saves at once.
    m_seam.folders.push_back(folder);
    m_window->findChild<QPushButton*>(QString::number(IDC_SAVE_PER_CODE))->click();
    // The file number counts labels, not texts: the two copies of "a" are 0001 and 0002. Numbered
    // by {n} they would share a name, and two files would be left instead of four. entryList sorts
    // by name, so the order of writing does not matter.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"0001.png", "0002.png", "0003.png", "0004.png"}));
}

} // namespace
