// The short dialog "导入设置" after a file is chosen in 导入: the sheet (not for a text file), the
// column, the header rows left out, how numbers are written, and templates of the code's text and
// the caption built from several columns, with the first texts (and captions) that these choices
// give; all but the sheet are kept in [Tessara] when it is accepted.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "ImportOptions.h"
#include "JobLabels.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The columns offered for the texts and the captions: A to AZ.
inline constexpr int OFFERED_COLUMNS = 52;
// The letters of the offered columns, "A" to "AZ".
QStringList columnItems();
// An index kept under key in [Tessara], within 0 .. count - 1, else fallback.
int storedIndex(const char* key, int count, int fallback);

// Pieces of the window's short dialogs (导入设置, 序列号), laid out by a QFormLayout: a spin box of
// low .. high showing value (clamped); a field of text; the word-wrapped line that says why the
// choices are refused; and 确定 and 取消 at the end of form, which then keeps the dialog at its size
// (确定 returned).
QSpinBox* formSpinBox(QWidget* parent, int id, int low, int high, int value);
QLineEdit* formField(QWidget* parent, int id, const QString& text, const QString& placeholder, const QString& tip);
QLabel* refusalLine(QWidget* parent, int id);
QPushButton* addAcceptButtons(QDialog& dialog, QFormLayout& form);

class ImportSettingsDlg : public QDialog {
public:
    // path: the file chosen; sheets: its worksheets; textFile: a .csv file, which has none.
    ImportSettingsDlg(QWidget* parent, const QString& path, const std::vector<std::string>& sheets, bool textFile);

    // The choices as they stand, with the sheet by name (empty: Sheet1, for a .csv file).
    ImportOptions options() const;
    // The templates as they stand (none where a field is empty), or nothing when one is refused.
    std::optional<LabelRecipe> recipe() const;
    // Keeps the column, the rows left out and the numbers for the next import.
    void remember() const;

    // The texts the preview shows at most, from the first row after the header rows.
    static constexpr int PREVIEW_ROWS = 5;

private:
    // The column list as "B – SKU" with the first row's cells of the sheet when header rows are
    // left out, else as the letters; the selected column stays.
    void showHeaderNames();
    // The first texts that the choices give, in the preview list, after the templates' refusal is
    // said (确定 disabled while there is one).
    void showPreview();
    // Why the templates are refused, as the command line says it; empty when they are not.
    QString templateRefusal() const;

    const std::string m_file;
    const bool m_textFile;
    const std::vector<std::string> m_sheetNames;
    QComboBox* m_sheet = nullptr;
    QComboBox* m_column = nullptr;
    QSpinBox* m_skip = nullptr;
    QComboBox* m_numbers = nullptr;
    QLineEdit* m_dataTemplate = nullptr;
    QLineEdit* m_captionTemplate = nullptr;
    QLabel* m_templateError = nullptr;
    QSpinBox* m_copies = nullptr;
    QPushButton* m_accept = nullptr;
    QLabel* m_previewTitle = nullptr;
    QListWidget* m_preview = nullptr;
    // The first row's cells of each offered column, of the sheet m_headerSheet (-1: not read yet).
    QStringList m_headers;
    int m_headerSheet = -1;
};
