// The short dialog "导入设置" after a file is chosen in 导入: the sheet (not for a text file), the
// column, the header rows left out and how numbers are written; the last three are kept in
// [Tessara] when it is accepted.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "ImportOptions.h"

class QComboBox;
class QSpinBox;

// The columns offered for the texts and the captions: A to AZ.
inline constexpr int OFFERED_COLUMNS = 52;
// The letters of the offered columns, "A" to "AZ".
QStringList columnItems();
// An index kept under key in [Tessara], within 0 .. count - 1, else fallback.
int storedIndex(const char* key, int count, int fallback);

class ImportSettingsDlg : public QDialog {
public:
    // sheets: the workbook's worksheets; textFile: a .csv file, which has none.
    ImportSettingsDlg(QWidget* parent, const QString& fileName, const std::vector<std::string>& sheets, bool textFile);

    // The choices as they stand, with the sheet by name (empty: Sheet1, for a .csv file).
    ImportOptions options() const;
    // Keeps the column, the rows left out and the numbers for the next import.
    void remember() const;

private:
    const bool m_textFile;
    const std::vector<std::string> m_sheetNames;
    QComboBox* m_sheet = nullptr;
    QComboBox* m_column = nullptr;
    QSpinBox* m_skip = nullptr;
    QComboBox* m_numbers = nullptr;
};
