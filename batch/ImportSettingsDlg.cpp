#include "ImportSettingsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "BatGenerateDlg.h"
#include "ChoiceList.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "ProfileFile.h"
#include "WorkbookReader.h"

QStringList columnItems() {
    QStringList items;
    for (int column = 0; column < OFFERED_COLUMNS; ++column)
        items.append(QString::fromStdString(columnLetters(column + 1))); // the letters count from 1
    return items;
}

int storedIndex(const char* key, int count, int fallback) {
    const int value = GetPrivateProfileInt(SettingsKeys::Tessara, key, fallback);
    return value >= 0 && value < count ? value : fallback;
}

ImportSettingsDlg::ImportSettingsDlg(QWidget* parent, const QString& fileName, const std::vector<std::string>& sheets,
                                     bool textFile)
    : QDialog(parent), m_textFile(textFile), m_sheetNames(sheets) {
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
    m_sheet->setCurrentIndex(sheets.empty()           ? -1
                             : sheet1 != sheets.end() ? static_cast<int>(sheet1 - sheets.begin())
                                                      : 0);
    m_sheet->setEnabled(!sheets.empty());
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
    m_skip->setValue(std::max(0, GetPrivateProfileInt(Tessara, ImportSkipRows, 0)));
    form->addRow(CBatGenerateDlg::tr("跳过表头行数:"), m_skip);
    m_numbers = new QComboBox(this);
    m_numbers->setObjectName(QString::number(ControlIds::IDC_IMPORT_NUMBERS));
    m_numbers->addItems({CBatGenerateDlg::tr("两位小数 (12.00)"), CBatGenerateDlg::tr("按表格显示 (12)")});
    m_numbers->setCurrentIndex(GetPrivateProfileInt(Tessara, ImportNumbers, 0) == 1 ? 1 : 0);
    form->addRow(CBatGenerateDlg::tr("数字格式:"), m_numbers);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(CBatGenerateDlg::tr("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(CBatGenerateDlg::tr("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
}

ImportOptions ImportSettingsDlg::options() const {
    ImportOptions options;
    const int sheet = m_sheet->currentIndex();
    if (!m_textFile && sheet >= 0 && sheet < static_cast<int>(m_sheetNames.size()))
        options.sheet = m_sheetNames[static_cast<std::size_t>(sheet)];
    options.column = std::max(0, m_column->currentIndex());
    options.skipRows = m_skip->value();
    options.numbers = m_numbers->currentIndex() == 1 ? NumberStyle::Plain : NumberStyle::Fixed;
    return options;
}

void ImportSettingsDlg::remember() const {
    using namespace SettingsKeys;
    WritePrivateProfileInt(Tessara, ImportColumn, std::max(0, m_column->currentIndex()));
    WritePrivateProfileInt(Tessara, ImportSkipRows, m_skip->value());
    WritePrivateProfileInt(Tessara, ImportNumbers, m_numbers->currentIndex() == 1 ? 1 : 0);
}
