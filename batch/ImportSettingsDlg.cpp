/*
 * Asks how a workbook or text file is to be imported and shows the first labels that the choices
 * would give. The constructor fills the controls from the settings kept in [Tessara]; after that,
 * each change runs the preview again, which imports the first rows of the file with the choices as
 * they stand. options() and recipe() read the controls afresh on each call, so there is no second
 * copy of the choices to keep in step. A refused template disables the accept button, and
 * remember() writes the choices back. The free functions at the top build lists, fields and
 * buttons for a form.
 */
#include "ImportSettingsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <optional>

#include "BatGenerateDlg.h"
#include "ChoiceList.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "ImportMessages.h"
#include "PageJob.h"
#include "ProfileFile.h"
#include "WorkbookReader.h"

// An item's index is the column number counted from 0, which options() and the stored setting rely
// on; the order must stay that of the columns.
QStringList columnItems() {
    QStringList items;
    for (int column = 0; column < OFFERED_COLUMNS; ++column)
        items.append(QString::fromStdString(columnLetters(column + 1))); // the letters count from 1
    return items;
}

// The fallback serves both a missing key and a stored number outside the list: with 3 items, a
// stored 5 gives the fallback. The fallback itself is not checked, so it must be a valid index.
int storedIndex(const char* key, int count, int fallback) {
    const int value = GetPrivateProfileInt(SettingsKeys::Tessara, key, fallback);
    return value >= 0 && value < count ? value : fallback;
}

QSpinBox* formSpinBox(QWidget* parent, int id, int low, int high, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::number(id));
    // The range comes before the value, because a new spin box stops at 99 and would cut a larger
    // value. low must not exceed high, or std::clamp is undefined.
    spin->setRange(low, high);
    spin->setValue(std::clamp(value, low, high));
    return spin;
}

QLineEdit* formField(QWidget* parent, int id, const QString& text, const QString& placeholder, const QString& tip) {
    auto* field = new QLineEdit(text, parent);
    // The control's number serves as its object name, by which findChild can reach it.
    field->setObjectName(QString::number(id));
    field->setPlaceholderText(placeholder);
    field->setToolTip(tip);
    return field;
}

// Starts empty; the dialog sets its text and visibility. The text can be selected, so that the
// user can copy the refusal.
QLabel* refusalLine(QWidget* parent, int id) {
    auto* line = new QLabel(parent);
    line->setObjectName(QString::number(id));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

// Call this after the other rows are added, as the buttons become the last row. The accept button
// is returned so that the dialog can disable it; the button box keeps ownership.
QPushButton* addAcceptButtons(QDialog& dialog, QFormLayout& form) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* accept = buttons->addButton(CBatGenerateDlg::tr("确定"), QDialogButtonBox::AcceptRole);
    accept->setDefault(true);
    buttons->addButton(CBatGenerateDlg::tr("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form.addRow(buttons);
    // Ties the dialog's size to the form's size hint, so it grows and shrinks as the refusal line
    // appears and goes, and the user cannot resize it.
    form.setSizeConstraint(QLayout::SetFixedSize);
    return accept;
}

namespace {

// The number styles of the list, in its order: the index is kept in [Tessara].
constexpr NumberStyle NUMBER_STYLES[] = {NumberStyle::Fixed, NumberStyle::Plain, NumberStyle::Shown};
constexpr int NUMBER_ITEMS = static_cast<int>(std::size(NUMBER_STYLES));

// What the preview shows: captions belong to the texts of the same index and may be fewer, and a
// failure is shown in place of both.
struct Look {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::optional<ImportFailure> failure;
};

// The first `rows` labels (and captions) of the import of file that options and recipe choose: the
// readers stop at the first row past them (an .xls workbook, whose cells may come out of order, is
// read whole).
Look firstRows(const std::string& file, ImportOptions options, const LabelRecipe& recipe, std::size_t rows) {
    // The options are a copy, so this limit and the columns chosen by the recipe do not reach the
    // caller's options.
    options.maxRows = static_cast<std::int64_t>(rows);
    ImportResult result;
    if (recipe.makesLabels()) {
        // The recipe sets the columns it needs in the options, so this must come before the
        // reading that uses them.
        recipe.chooseColumns(options);
        result = readLabels(recipe, file, options, recipe.caption.has_value(), false).imported;
    } else {
        // Without a recipe that makes labels, the chosen column is imported as it stands.
        result = importWorkbook(file, options);
    }
    return Look{
        .texts = std::move(result.texts), .captions = std::move(result.captions), .failure = std::move(result.failure)};
}

// A template kept under key: in quotes, which the reading takes off, so that blanks at its ends stay.
QString storedTemplate(const char* key) {
    // A key that was not stored yet gives an empty text, which parseField takes as no template.
    return QString::fromStdString(GetPrivateProfileString(SettingsKeys::Tessara, key, ""));
}
void keepTemplate(const char* key, const QLineEdit* field) {
    WritePrivateProfileString(SettingsKeys::Tessara, key, '"' + field->text().toStdString() + '"');
}

// The template of field for use, none when it is empty; false with error when it is refused.
bool parseField(const QLineEdit* field, LabelTemplate::Use use, std::optional<LabelTemplate>& parsed,
                std::string& error) {
    // Clears what an earlier call left, as templateRefusal passes the same variable for both
    // fields.
    parsed.reset();
    // An empty field is valid: the result is true with nothing parsed, so callers must test the
    // template itself and not only the result.
    if (field->text().isEmpty())
        return true;
    parsed = LabelTemplate::parse(field->text().toStdString(), use, error);
    return parsed.has_value();
}

} // namespace

// The order matters: controls are made and given their stored values, then shown once, and only
// then connected. Connected earlier, setting a value would start a preview that reads controls not
// made yet.
ImportSettingsDlg::ImportSettingsDlg(QWidget* parent, const QString& path, const std::vector<std::string>& sheets,
                                     bool textFile)
    : QDialog(parent), m_file(QFile::encodeName(path).toStdString()), m_textFile(textFile), m_sheetNames(sheets) {
    const QString fileName = QFileInfo(path).fileName();
    setObjectName(QStringLiteral("ImportSettings"));
    setWindowTitle(CBatGenerateDlg::tr("导入设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    auto* form = new QFormLayout(this);
    auto* file = new QLabel(fileName, this);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(CBatGenerateDlg::tr("文件:"), file);
    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QString::number(ControlIds::IDC_IMPORT_SHEET));
    for (const std::string& name : sheets)
        m_sheet->addItem(QString::fromStdString(name));
    const auto sheet1 = std::find(sheets.begin(), sheets.end(), IMPORT_SHEET_NAME);
    // Prefers the sheet named IMPORT_SHEET_NAME and otherwise takes the first; with no sheets,
    // nothing is selected.
    m_sheet->setCurrentIndex(sheets.empty()           ? -1
                             : sheet1 != sheets.end() ? static_cast<int>(sheet1 - sheets.begin())
                                                      : 0);
    m_sheet->setEnabled(!sheets.empty());
    // For a text file the sheet list is hidden but still exists, so the other methods can read its
    // index without a null test.
    if (!textFile)
        form->addRow(CBatGenerateDlg::tr("工作表:"), m_sheet);
    else
        m_sheet->hide();
    using namespace SettingsKeys;
    m_column = new QComboBox(this);
    m_column->setObjectName(QString::number(ControlIds::IDC_IMPORT_COLUMN));
    m_column->addItems(columnItems());
    keepToItems(m_column);
    m_column->setCurrentIndex(storedIndex(ImportColumn, OFFERED_COLUMNS, 0));
    form->addRow(textFile ? CBatGenerateDlg::tr("列（第几个字段）:") : CBatGenerateDlg::tr("列:"), m_column);
    m_skip = new QSpinBox(this);
    m_skip->setObjectName(QString::number(ControlIds::IDC_IMPORT_SKIP));
    m_skip->setRange(0, 1000000);
    // A negative stored number becomes 0, and one above the range is cut to 1000000 by the spin
    // box.
    m_skip->setValue(std::max(0, GetPrivateProfileInt(Tessara, ImportSkipRows, 0)));
    form->addRow(CBatGenerateDlg::tr("跳过表头行数:"), m_skip);
    m_numbers = new QComboBox(this);
    m_numbers->setObjectName(QString::number(ControlIds::IDC_IMPORT_NUMBERS));
    // These items must stay in the order of NUMBER_STYLES, as the index selects the style and is
    // what gets stored.
    m_numbers->addItems({CBatGenerateDlg::tr("两位小数 (12.00)"), CBatGenerateDlg::tr("原数值 (12)"),
                         CBatGenerateDlg::tr("如表格中显示")});
    m_numbers->setCurrentIndex(storedIndex(ImportNumbers, NUMBER_ITEMS, 0));
    form->addRow(CBatGenerateDlg::tr("数字格式:"), m_numbers);
    m_dataTemplate = formField(
        this, ControlIds::IDC_IMPORT_DATA_TEMPLATE, storedTemplate(ImportDataTemplate),
        CBatGenerateDlg::tr("空：所选的列"),
        CBatGenerateDlg::tr("{A} … {XFD} 为各列，{row} 为行号，{n} 为序号（{n:06} 补零）；{{ 和 }} 为花括号"));
    form->addRow(CBatGenerateDlg::tr("内容模板:"), m_dataTemplate);
    m_captionTemplate =
        formField(this, ControlIds::IDC_IMPORT_CAPTION_TEMPLATE, storedTemplate(ImportCaptionTemplate),
                  CBatGenerateDlg::tr("可不填"),
                  CBatGenerateDlg::tr("同内容模板，另有 {data} 为二维码内容；在“标题”选“其他列”时使用"));
    form->addRow(CBatGenerateDlg::tr("标题模板:"), m_captionTemplate);
    m_copies =
        formSpinBox(this, ControlIds::IDC_IMPORT_COPIES, 1, MAX_COPIES, GetPrivateProfileInt(Tessara, ImportCopies, 1));
    form->addRow(CBatGenerateDlg::tr("份数:"), m_copies);
    m_templateError = refusalLine(this, ControlIds::IDC_IMPORT_TEMPLATE_ERROR);
    form->addRow(m_templateError);
    m_previewTitle = new QLabel(this);
    m_previewTitle->setObjectName(QStringLiteral("ImportPreviewTitle"));
    form->addRow(m_previewTitle);
    m_preview = new QListWidget(this);
    m_preview->setObjectName(QStringLiteral("ImportPreview"));
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->setTextElideMode(Qt::ElideRight);
    // Room for one line more than the rows previewed, plus the frame above and below, since the
    // scroll bars are off. With 5 rows, a font 16 pixels high and a frame of 1, that is 16 × 6 + 2
    // = 98.
    m_preview->setFixedHeight(m_preview->fontMetrics().height() * (PREVIEW_ROWS + 1) + 2 * m_preview->frameWidth());
    form->addRow(m_preview);
    // Must come before the first showPreview, which enables or disables this button.
    m_accept = addAcceptButtons(*this, *form);
    showHeaderNames();
    showPreview();
    // The sheet and the number of skipped rows also change the header names; the other controls
    // affect the preview only.
    const auto changed = [this] {
        showHeaderNames();
        showPreview();
    };
    connect(m_sheet, &QComboBox::currentIndexChanged, this, changed);
    connect(m_column, &QComboBox::currentIndexChanged, this, &ImportSettingsDlg::showPreview);
    connect(m_skip, &QSpinBox::valueChanged, this, changed);
    connect(m_numbers, &QComboBox::currentIndexChanged, this, &ImportSettingsDlg::showPreview);
    connect(m_dataTemplate, &QLineEdit::textChanged, this, &ImportSettingsDlg::showPreview);
    connect(m_captionTemplate, &QLineEdit::textChanged, this, &ImportSettingsDlg::showPreview);
    connect(m_copies, &QSpinBox::valueChanged, this, &ImportSettingsDlg::showPreview);
}

// Adds the sheet's first row to the column letters while rows are skipped, and takes it off again
// when none are.
void ImportSettingsDlg::showHeaderNames() {
    const int sheet = m_sheet->currentIndex();
    // The headers read last are kept with their sheet, so going from 1 skipped row to 5 does not
    // open the file again.
    if (m_skip->value() > 0 && m_headerSheet != sheet) {
        // Every offered column of the first row, in one reading that stops after it.
        m_headers = QStringList(OFFERED_COLUMNS, QString());
        ImportOptions options = this->options();
        // The header is itself among the skipped rows, so this reading starts at the very first
        // one. The lines after it replace the user's other choices, leaving the sheet and the
        // locale as chosen.
        options.skipRows = 0;
        options.numbers = NumberStyle::Shown;
        options.column = 0;
        options.captionColumn = -1;
        options.countColumn = -1;
        options.cellColumns.clear();
        for (int column = 0; column < OFFERED_COLUMNS; ++column)
            options.cellColumns.push_back(column);
        options.maxRows = 1;
        const ImportResult first = importWorkbook(m_file, options);
        // cells[k] belongs to cellColumns[k]. A failed reading skips the loop and leaves the names
        // blank; the preview reports the failure.
        for (std::size_t k = 0; first.ok() && k < first.cells.size() && k < options.cellColumns.size(); ++k) {
            if (!first.cells[k].empty())
                m_headers[options.cellColumns[k]] = QString::fromStdString(first.cells[k].front());
        }
        // Set after a failure too, so that a file that cannot be read is not tried again for the
        // header at each change of the skipped rows.
        m_headerSheet = sheet;
    }
    const QStringList letters = columnItems();
    for (int column = 0; column < OFFERED_COLUMNS; ++column) {
        // value() gives an empty text for an index outside the list, and simplified() turns line
        // breaks in a header into single blanks so that it fits one item.
        const QString header = m_skip->value() > 0 ? m_headers.value(column).simplified() : QString();
        // Changes only the text of the item, so the selected column stays as it is.
        m_column->setItemText(column,
                              header.isEmpty() ? letters[column] : letters[column] + QStringLiteral(" – ") + header);
    }
}

// Reads the file anew on each call and waits for it, so its cost is paid at every keystroke in a
// template; the row limit in firstRows keeps that down.
void ImportSettingsDlg::showPreview() {
    const ImportOptions options = this->options();
    // The first row read is the one after those skipped: with 2 skipped, the title says row 3.
    m_previewTitle->setText(
        CBatGenerateDlg::tr("前 %1 条（从第 %2 行起）:").arg(PREVIEW_ROWS).arg(options.skipRows + 1));
    m_preview->clear();
    const QString refusal = templateRefusal();
    m_templateError->setText(refusal);
    m_templateError->setVisible(!refusal.isEmpty());
    // Only the templates decide this; an import that fails in the preview leaves the button
    // enabled.
    m_accept->setEnabled(refusal.isEmpty());
    const std::optional<LabelRecipe> recipe = this->recipe();
    // Happens just when there is a refusal above, as both parse the same two fields.
    if (!recipe) {
        m_preview->addItem(CBatGenerateDlg::tr("（模板有误）"));
        return;
    }
    const Look look = firstRows(m_file, options, *recipe, PREVIEW_ROWS);
    if (look.failure) {
        m_preview->addItem(importFailureReason(*look.failure));
        return;
    }
    // Stops at PREVIEW_ROWS even if the import gives more texts, as the list has no scroll bar to
    // reach them.
    for (std::size_t k = 0; k < look.texts.size() && k < PREVIEW_ROWS; ++k) {
        QString item = QString::fromStdString(look.texts[k]);
        if (recipe->caption && k < look.captions.size())
            item += QStringLiteral(" — ") + QString::fromStdString(look.captions[k]);
        m_preview->addItem(item);
    }
    if (look.texts.empty())
        m_preview->addItem(CBatGenerateDlg::tr("（没有内容）"));
}

ImportOptions ImportSettingsDlg::options() const {
    ImportOptions options;
    const int sheet = m_sheet->currentIndex();
    // For a text file, or with no sheet selected, the sheet in the options keeps its default.
    if (!m_textFile && sheet >= 0 && sheet < static_cast<int>(m_sheetNames.size()))
        options.sheet = m_sheetNames[static_cast<std::size_t>(sheet)];
    // A list without a selection has index -1, which becomes the first column; the number style
    // below is held within its table in the same way.
    options.column = std::max(0, m_column->currentIndex());
    options.skipRows = m_skip->value();
    options.numbers = NUMBER_STYLES[std::clamp(m_numbers->currentIndex(), 0, NUMBER_ITEMS - 1)];
    options.locale = localeFromEnvironment();
    return options;
}

// The data template is checked first, so when both are wrong its message is the one shown. The
// parsed templates are dropped; recipe() parses them again for use.
QString ImportSettingsDlg::templateRefusal() const {
    std::optional<LabelTemplate> parsed;
    std::string error;
    if (!parseField(m_dataTemplate, LabelTemplate::Use::Data, parsed, error))
        return CBatGenerateDlg::tr("内容模板有误：%1").arg(QString::fromStdString(error));
    if (!parseField(m_captionTemplate, LabelTemplate::Use::Caption, parsed, error))
        return CBatGenerateDlg::tr("标题模板有误：%1").arg(QString::fromStdString(error));
    return {};
}

// Gives nothing if either template is refused. An empty field is no refusal and leaves its
// template unset in the recipe.
std::optional<LabelRecipe> ImportSettingsDlg::recipe() const {
    LabelRecipe recipe;
    std::string error;
    if (!parseField(m_dataTemplate, LabelTemplate::Use::Data, recipe.data, error) ||
        !parseField(m_captionTemplate, LabelTemplate::Use::Caption, recipe.caption, error))
        return std::nullopt;
    recipe.copies = m_copies->value();
    return recipe;
}

// Writes the keys that the constructor reads. The sheet is not kept, as the constructor selects it
// from the names in each file. Nothing is checked here, so a refused template would be stored as
// well.
void ImportSettingsDlg::remember() const {
    using namespace SettingsKeys;
    WritePrivateProfileInt(Tessara, ImportColumn, std::max(0, m_column->currentIndex()));
    WritePrivateProfileInt(Tessara, ImportSkipRows, m_skip->value());
    // Stored as a position in the list: reordering the number styles would change what settings
    // already stored mean.
    WritePrivateProfileInt(Tessara, ImportNumbers, std::clamp(m_numbers->currentIndex(), 0, NUMBER_ITEMS - 1));
    keepTemplate(ImportDataTemplate, m_dataTemplate);
    keepTemplate(ImportCaptionTemplate, m_captionTemplate);
    WritePrivateProfileInt(Tessara, ImportCopies, m_copies->value());
}
