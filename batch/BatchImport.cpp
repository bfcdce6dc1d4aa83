// The batch window's 导入: the file, its import settings, and the texts read from it.
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextDocument>

#include "BatGenerateDlg.h"
#include "Dialogs.h"
#include "ImportMessages.h"
#include "ImportSettingsDlg.h"
#include "PageJob.h"
#include "ProfileFile.h"
#include "RememberedFolder.h"
#include "WorkbookReader.h"

namespace {

const char* const WORKBOOK_FILTER =
    QT_TRANSLATE_NOOP("CBatGenerateDlg", "(*.xlsx;*.xls) (*.xlsx *.xls);;CSV (*.csv);;所有文件 (*)");
// LibreOffice's workbooks, offered after the CSV entry of the filter above.
const char* const OPEN_DOCUMENT_FILTER = "OpenDocument (*.ods *.fods)";

} // namespace

void CBatGenerateDlg::OnBnClickedImport() {
    QString filter = tr(WORKBOOK_FILTER);
    const QString csvEntry = QStringLiteral("CSV (*.csv)");
    filter.insert(filter.indexOf(csvEntry) + csvEntry.size(), QStringLiteral(";;") + OPEN_DOCUMENT_FILTER);
    const QString path =
        dialogs().openFileName(this, QString(), filter, rememberedFolder(SettingsKeys::LastImportFolder));
    if (path.isEmpty())
        return;
    rememberFolderOf(SettingsKeys::LastImportFolder, path);
    ImportOptions options;
    LabelRecipe recipe;
    if (!AskImportOptions(path, options, recipe))
        return;
    options.captionColumn = WantedCaptionColumn();
    ImportFile(path, options, recipe, true);
}

namespace {

// Tells that the import of a file failed; the texts of the earlier import stay.
void tellImportFailure(QWidget* window, const ImportFailure& failure) {
    // The values of the file that the message quotes may look like markup, which a message box
    // would render: such a message goes as its HTML.
    QString message = importFailureMessage(failure);
    if (Qt::mightBeRichText(message))
        message = Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal);
    dialogs().message(window, message, QString(), DialogSeam::Icon::Warning);
}

// What the user should know of a successful import before its texts are used: formula results that
// may be out of date, error cells and numbers that the sheet shows otherwise in one message, or the
// encoding a text file was read in.
void tellImportNotes(QWidget* window, const QString& path, const ImportResult& result) {
    QStringList warnings;
    if (result.staleFormulaCells > 0) {
        const QString column = QString::fromStdString(columnLetters(result.column + 1));
        warnings.append(
            CBatGenerateDlg::tr("%1 列有 %2 个单元格含有公式（第一个是 %3），而此工作簿要求在打开时重新计算公式。"
                                "Tessara 不计算公式，导入的是文件中保存的结果，它们可能已经过时。\n"
                                "请先用电子表格程序打开并保存该文件，再重新导入。")
                .arg(column)
                .arg(result.staleFormulaCells)
                .arg(column + QString::number(result.firstStaleFormulaRow)));
        if (result.numbers == NumberStyle::Shown)
            warnings.last().append(CBatGenerateDlg::tr(
                "\n数字格式为“如表格中显示”时，这些结果经单元格的数字格式显示，显示出的文字同样可能已经过时。"));
    }
    if (const QString errors = importErrorCellsWarning(result); !errors.isEmpty())
        warnings.append(errors);
    QStringList said = warnings;
    if (const QString note = shownDifferenceNote(result); !note.isEmpty())
        said.append(note);
    if (!said.isEmpty()) {
        dialogs().message(window, said.join(QStringLiteral("\n\n")), QString(),
                          warnings.isEmpty() ? DialogSeam::Icon::Information : DialogSeam::Icon::Warning);
    } else if (result.encoding == TextEncoding::Gb18030) {
        dialogs().message(window,
                          CBatGenerateDlg::tr("此 CSV 文件不是 UTF-8 编码，已按 GB 18030（GBK）编码读取：\n") + path,
                          QString(), DialogSeam::Icon::Information);
    }
}

// Warns of the templates' columns that hold no text in any row (past the sheet's last column?).
void tellEmptyColumns(QWidget* window, const std::vector<int>& columns) {
    QStringList names;
    for (const int column : columns)
        names.append(QString::fromStdString(columnName(column)));
    if (!names.isEmpty())
        dialogs().message(window,
                          CBatGenerateDlg::tr("模板中的 %1 列在每一行都是空的（是否超出了工作表的最后一列？）")
                              .arg(names.join(CBatGenerateDlg::tr("、"))),
                          QString(), DialogSeam::Icon::Warning);
}

} // namespace

bool CBatGenerateDlg::AskImportOptions(const QString& path, ImportOptions& options, LabelRecipe& recipe) {
    const std::string file = QFile::encodeName(path).toStdString();
    const bool textFile = detectWorkbookFormat(file) == WorkbookFormat::Csv;
    SheetList sheets;
    if (!textFile) {
        sheets = workbookSheetNames(file);
        if (!sheets.ok()) {
            tellImportFailure(this, *sheets.failure);
            return false;
        }
        // A workbook without worksheets: the import of Sheet1 says so.
        if (sheets.names.empty())
            return true;
    }
    ImportSettingsDlg settings(this, path, sheets.names, textFile);
    if (!dialogs().runDialog(settings))
        return false;
    const std::optional<LabelRecipe> templates = settings.recipe();
    if (!templates)
        return false; // refused, which the dialog says
    settings.remember();
    options = settings.options();
    recipe = *templates;
    return true;
}

bool CBatGenerateDlg::ImportFile(const QString& path, const ImportOptions& options, const LabelRecipe& recipe,
                                 bool tellNotes) {
    const std::string file = QFile::encodeName(path).toStdString();
    JobColumn column;
    if (recipe.makesLabels()) {
        ImportOptions gathered = options;
        recipe.chooseColumns(gathered);
        // Captions of their own: the template's, or the caption column's with each copy.
        column = readLabels(recipe, file, gathered, recipe.caption.has_value() || gathered.captionColumn >= 0, false);
    } else {
        column.imported = importWorkbook(file, options);
    }
    ImportResult& result = column.imported;
    if (!result.ok()) {
        tellImportFailure(this, *result.failure);
        return false;
    }
    if (!column.labelError.empty()) {
        dialogs().message(this, QString::fromStdString(column.labelError), QString(), DialogSeam::Icon::Warning);
        return false;
    }
    if (tellNotes) {
        tellImportNotes(this, path, result);
        tellEmptyColumns(this, column.emptyColumns);
    }
    m_itemTexts = std::move(result.texts);
    m_captions = std::move(result.captions);
    m_firstRow = result.firstRow;
    m_importedFile = QFileInfo(path).fileName();
    m_generated = false;
    m_importedPath = path;
    m_importOptions = options;
    m_recipe = recipe;
    m_pageIndex = 0;
    Repaint();
    return true;
}
