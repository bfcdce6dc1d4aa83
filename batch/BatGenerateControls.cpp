/*
 * Builds the batch window and brings it to its starting state. OnInitDialog runs the steps in a
 * fixed order: the two Create methods make and place the controls, SetTabOrder chains them,
 * LoadSettings fills and selects the lists, and ConnectControls attaches the handlers last. The
 * starting values come from the settings file, except the version, level and dark colour, which
 * are taken from the main window. Several lists are tied by position to an array, an index range
 * or a count used in LoadSettings, so entries and loading code have to change together.
 */
#include "BatGenerateDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "BatGenerateParts.h"
#include "ChoiceList.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "ImportSettingsDlg.h"
#include "LabelSheet.h"
#include "Paper.h"
#include "ProfileFile.h"
#include "SymbolLists.h"
#include "TessaraDlg.h"

using namespace ControlIds;
using PageLayout::MAX_OFFSET_MM;

namespace {

// Size of the window in dialog units: the specified controls and the preview in the first 499
// units, the column of the symbols' settings, the label sheet, the import and the page beside them.
constexpr int DIALOG_WIDTH = 640;
// Both sizes leave 7 units beyond the outermost controls: the side column ends at 460 + 173 = 633
// of 640, the preview at 7 + 294 = 301 of 308.
constexpr int DIALOG_HEIGHT = 308;

// The macro only marks the text for translation under the context CBatGenerateDlg; the lookup
// happens in LoadSettings through tr(HELP_TEXT). The context has to stay the name of the class
// whose tr is called, or the translation isn't found.
const char* const HELP_TEXT = QT_TRANSLATE_NOOP(
    "CBatGenerateDlg", "1.导入功能能只能导入EXCEL一列数据,\r\n\r\n"
                       "2.通过调整行列数边距  来让二维码满足打印  要求\r\n\r\n"
                       "3.保存的时候选择一个  文件夹，会自动将  EXCEL中第一列的所有  数据全部生成二维码\r\n\r\n"
                       "4.生成的多个BMP文件  大小是按照纸张的高度  和宽度进行配置的\r\n\r\n"
                       "5.将生成的BMP根据需要  铺在WORD中进行放大或  缩小打印");
// A length in millimetres kept in [Tessara]: a plain decimal number within +-MAX_OFFSET_MM, else 0.
double storedOffset(const char* key) {
    const std::string text = GetPrivateProfileString(SettingsKeys::Tessara, key, "");
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so the decimal sign is a point on every desktop. The fixed
    // format takes no exponent: "1e1" stops at the "e" and is refused below. A leading "+" is an
    // error as well.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The whole text must be a number: "1.5" gives 1.5, while "1.5mm" leaves stop before end and
    // gives 0. The isfinite test is needed because from_chars accepts "nan", and a comparison with
    // NaN is false, so the range test alone would let it through.
    if (error != std::errc() || stop != end || !std::isfinite(value) || std::abs(value) > MAX_OFFSET_MM)
        return 0;
    return value;
}

// The entries follow PAGE_DPIS one to one, so an index in the list is an index in the array;
// LoadSettings relies on this when it selects the stored resolution. PREVIEW_SIZE is an element of
// its own that is shown in words instead of as a number.
QStringList pageDpiItems() {
    QStringList items;
    for (const int dpi : PAGE_DPIS)
        items.append(dpi == PREVIEW_SIZE ? CBatGenerateDlg::tr("预览大小") : QStringLiteral("%1 dpi").arg(dpi));
    return items;
}

} // namespace

void CBatGenerateDlg::OnInitDialog() {
    setWindowTitle(tr("批量生成"));
    // CustomizeWindowHint drops the default decorations, so the window has just those named here:
    // a title, a system menu and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(dialogFont());
    DialogBuilder builder(this);
    CreatePageControls(builder);
    CreateSideControls(builder);
    // Comes after both Create methods, so that the group boxes of either are already there.
    builder.lowerFrames();
    SetTabOrder();
    setFixedSize(dialogUnitsToPixels(builder.units(), 0, 0, DIALOG_WIDTH, DIALOG_HEIGHT).size());

    // The frame is made square, keeping its top-left corner, so that the page drawn in it has the
    // paper's proportions.
    const QRect frame = m_pagePreview->geometry();
    // Taking the shorter side keeps the square within the rectangle laid out for it: 500 x 478
    // pixels would become 478 x 478.
    const int side = std::min(frame.width(), frame.height());
    m_pagePreview->setGeometry(frame.x(), frame.y(), side, side);

    // Loading before connecting keeps the handlers quiet. Filling an empty combo box already emits
    // currentIndexChanged, so with the connections in place handlers would run while later lists
    // are still empty.
    LoadSettings();
    ConnectControls();
}

void CBatGenerateDlg::CreatePageControls(DialogBuilder& builder) {
    m_buttonSave = builder.button(IDOK, tr("保存"), 7, 115, 50, 14);
    m_buttonSave->setDefault(true);
    m_buttonCancel = builder.button(IDCANCEL, tr("取消"), 7, 134, 50, 14);
    m_buttonImport = builder.button(IDC_IMPORT, tr("导入"), 7, 10, 55, 14);
    // The left and top margin lists are created and filled but stay hidden, with their frames.
    // LoadSettings puts both on their first entry and reads no setting for them, and
    // ConnectControls gives them no handler.
    builder.groupBox(tr("左边距"), 7, 241, 53, 27)->hide();
    m_comboLeftMargin = builder.comboBox(IDC_LEFT_MARGIN, 13, 251, 42, 91);
    m_comboLeftMargin->hide();
    builder.groupBox(tr("上边距"), 7, 267, 53, 27)->hide();
    m_comboTopMargin = builder.comboBox(IDC_TOP_MARGIN, 13, 278, 42, 88);
    m_comboTopMargin->hide();
    builder.groupBox(tr("行数"), 8, 25, 53, 27);
    m_comboRows = builder.comboBox(IDC_ROWS, 13, 36, 42, 103);
    builder.groupBox(tr("列数"), 8, 52, 53, 27);
    m_comboCols = builder.comboBox(IDC_COLS, 13, 63, 42, 99);
    m_pagePreview = new CPagePreview(*this, this);
    // This rectangle reaches to 159 + 333 = 492, past the side column's left edge at 460;
    // OnInitDialog then cuts it down to a square. Moving either one means checking the result
    // after that cut.
    builder.place(m_pagePreview, IDC_PAGE_PREVIEW, 159, 7, 333, 294);
    builder.groupBox(tr("纸张尺寸设置"), 68, 7, 88, 44);
    builder.label(tr("宽度(mm):"), 71, 20, 36, 8);
    builder.label(tr("高度(mm):"), 72, 34, 36, 8);
    builder.groupBox(tr("边距"), 7, 79, 53, 27);
    m_comboMargin = builder.comboBox(IDC_MARGIN, 13, 89, 42, 73);
    // Filled here, unlike the row, column and paper lists, which LoadSettings fills; it has to be
    // done before LoadSettings selects the stored margin.
    m_comboMargin->addItems(numberItems(PageLayout::MIN_MARGIN, PageLayout::MAX_MARGIN));
    m_comboPaperWidth = builder.comboBox(IDC_PAPER_WIDTH, 112, 18, 37, 117);
    m_comboPaperHeight = builder.comboBox(IDC_PAPER_HEIGHT, 112, 32, 37, 125);
    m_editHelp = new QPlainTextEdit(this);
    m_editHelp->setReadOnly(true);
    m_editHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editHelp->setTabChangesFocus(true);
    builder.place(m_editHelp, IDC_HELP_TEXT, 63, 59, 92, 195);
    m_buttonSavePdf = builder.button(IDC_SAVE_PDF, tr("保存PDF"), 7, 153, 50, 14);
    m_buttonPrint = builder.button(IDC_PRINT_PAGES, tr("打印"), 7, 172, 50, 14);
    builder.groupBox(tr("分辨率"), 7, 191, 53, 27);
    m_comboPageDpi = builder.comboBox(IDC_PAGE_DPI, 13, 201, 42, 73, pageDpiItems());
    // The 47 units reach from the list's left edge at 13 to the group's right edge at 7 + 53 = 60.
    widenToItems(m_comboPageDpi, dialogUnitsToPixels(builder.units(), 0, 0, 47, 0).width()); // the group is 53 wide
    m_buttonSerial = builder.button(IDC_SERIAL, tr("序列号..."), 7, 223, 55, 14);
}

void CBatGenerateDlg::CreateSideControls(DialogBuilder& builder) {
    // The column beside the preview: the symbols' settings, the label sheet, the import, the page.
    builder.groupBox(tr("版本号"), 460, 7, 50, 27);
    // LoadSettings selects the main window's version and level indexes in these two lists as they
    // are, so an index has to mean the same entry in both windows.
    m_comboVersion = builder.comboBox(IDC_BATCH_VERSION, 465, 17, 40, 80, versionItems());
    builder.groupBox(tr("纠错等级"), 516, 7, 50, 27);
    m_comboLevel = builder.comboBox(IDC_BATCH_LEVEL, 521, 17, 40, 67, levelItems());
    widenToItems(m_comboLevel, dialogUnitsToPixels(builder.units(), 0, 0, 46, 0).width());
    m_buttonForeColor = builder.button(IDC_BATCH_FORECOLOR, tr("前景色"), 573, 16, 60, 14);
    builder.groupBox(tr("标签纸"), 460, 38, 173, 148);
    // The entry for no sheet comes first, so preset i stands at index i + 1. The preset names are
    // shown untranslated.
    QStringList sheets{tr("无")};
    for (const PageLayout::LabelSheet& sheet : PageLayout::labelSheetPresets())
        sheets.append(QString::fromStdString(sheet.name));
    m_comboLabelSheet = builder.comboBox(IDC_LABEL_SHEET, 466, 49, 161, 120, sheets);
    m_labelSheetInfo = new QLabel(this);
    m_labelSheetInfo->setWordWrap(true);
    m_labelSheetInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    builder.place(m_labelSheetInfo, IDC_LABEL_SHEET_INFO, 466, 64, 161, 26);
    builder.label(tr("填充顺序:"), 466, 96, 44, 8);
    m_comboFillOrder = builder.comboBox(IDC_FILL_ORDER, 512, 94, 50, 40, {tr("按列"), tr("按行")});
    builder.label(tr("从第"), 466, 112, 16, 8);
    // No range is set here, so Qt's default of 0 to 99 holds until the first Repaint in
    // LoadSettings.
    m_spinStartAt = new QSpinBox(this);
    builder.place(m_spinStartAt, IDC_START_AT, 484, 110, 40, 12);
    builder.label(tr("个标签开始"), 528, 112, 50, 8);
    builder.label(tr("打印偏移 X/Y (mm):"), 466, 128, 72, 8);
    m_spinOffsetX = new QDoubleSpinBox(this);
    builder.place(m_spinOffsetX, IDC_OFFSET_X, 540, 126, 42, 12);
    m_spinOffsetY = new QDoubleSpinBox(this);
    builder.place(m_spinOffsetY, IDC_OFFSET_Y, 585, 126, 42, 12);
    for (QDoubleSpinBox* offset : {m_spinOffsetX, m_spinOffsetY}) {
        // The same bound as in storedOffset, so a stored offset that passed there isn't clipped
        // here. With two decimals the box rounds what it is given to hundredths of a millimetre.
        offset->setRange(-MAX_OFFSET_MM, MAX_OFFSET_MM);
        offset->setDecimals(2);
        offset->setSingleStep(0.1);
    }
    m_labelOffsetWarning = new QLabel(this);
    m_labelOffsetWarning->setWordWrap(true);
    m_labelOffsetWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    builder.place(m_labelOffsetWarning, IDC_OFFSET_WARNING, 530, 144, 97, 38);
    m_checkGridLines = new QCheckBox(tr("网格线"), this);
    builder.place(m_checkGridLines, IDC_GRID_LINES, 466, 146, 60, 10);
    m_buttonPrintTestPage = builder.button(IDC_PRINT_TEST_PAGE, tr("打印测试页"), 466, 164, 60, 14);
    m_labelImportSummary = new QLabel(this);
    m_labelImportSummary->setWordWrap(true);
    m_labelImportSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    builder.place(m_labelImportSummary, IDC_IMPORT_SUMMARY, 460, 194, 173, 34);
    builder.label(tr("标题:"), 460, 233, 22, 8);
    // LoadSettings passes the number of entries, 3 here and 4 for the file formats below, to
    // storedIndex as a literal; adding an entry means raising that number too.
    m_comboCaption = builder.comboBox(IDC_CAPTION, 484, 231, 72, 50, {tr("无"), tr("二维码内容"), tr("其他列")});
    m_comboCaptionColumn = builder.comboBox(IDC_CAPTION_COLUMN, 560, 231, 36, 100, columnItems());
    m_checkLogo = new QCheckBox(tr("在二维码上加商标"), this);
    builder.place(m_checkLogo, IDC_BATCH_LOGO, 460, 248, 173, 10);
    m_buttonSavePerCode = builder.button(IDC_SAVE_PER_CODE, tr("逐个保存..."), 460, 264, 55, 14);
    m_comboPerCodeFormat =
        builder.comboBox(IDC_PER_CODE_FORMAT, 519, 265, 40, 60,
                         {QStringLiteral("PNG"), QStringLiteral("SVG"), QStringLiteral("PDF"), QStringLiteral("BMP")});
    m_comboPerCodeNaming = builder.comboBox(IDC_PER_CODE_NAMING, 563, 265, 70, 40, {tr("按行号 (0001)"), tr("按内容")});
    m_buttonPrevPage = builder.button(IDC_PREV_PAGE, tr("上一页"), 460, 287, 45, 14);
    m_labelPageNumber = new QLabel(this);
    m_labelPageNumber->setAlignment(Qt::AlignCenter);
    builder.place(m_labelPageNumber, IDC_PAGE_NUMBER, 507, 290, 79, 8);
    m_buttonNextPage = builder.button(IDC_NEXT_PAGE, tr("下一页"), 588, 287, 45, 14);
}

void CBatGenerateDlg::SetTabOrder() {
    // Tab order follows the order of the controls above.
    const QList<QWidget*> tabOrder{
        m_buttonSave,         m_buttonCancel,       m_buttonImport,    m_buttonSerial,      m_comboLeftMargin,
        m_comboTopMargin,     m_comboRows,          m_comboCols,       m_comboMargin,       m_comboPaperWidth,
        m_comboPaperHeight,   m_editHelp,           m_buttonSavePdf,   m_buttonPrint,       m_comboPageDpi,
        m_comboVersion,       m_comboLevel,         m_buttonForeColor, m_comboLabelSheet,   m_comboFillOrder,
        m_spinStartAt,        m_spinOffsetX,        m_spinOffsetY,     m_checkGridLines,    m_buttonPrintTestPage,
        m_comboCaption,       m_comboCaptionColumn, m_checkLogo,       m_buttonSavePerCode, m_comboPerCodeFormat,
        m_comboPerCodeNaming, m_buttonPrevPage,     m_buttonNextPage};
    // Each call puts the second widget right after the first, so the pairs must run from front to
    // back: (0, 1), (1, 2) and so on. A new control has to be entered in the list above; its place
    // there decides, not the order of creation: the serial number button is created last in
    // CreatePageControls but follows Import.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void CBatGenerateDlg::LoadSettings() {
    // The lists, filled and selected from the settings file.
    using namespace SettingsKeys;
    // The row range serves the column list and the two hidden margin lists as well.
    const QStringList counts = numberItems(PageLayout::MIN_ROWS, PageLayout::MAX_ROWS);
    for (QComboBox* combo : {m_comboLeftMargin, m_comboTopMargin, m_comboRows, m_comboCols})
        combo->addItems(counts);
    m_comboLeftMargin->setCurrentIndex(0);
    m_comboTopMargin->setCurrentIndex(0);
    // The settings hold positions in the lists, not the numbers shown: 0, also the default for a
    // missing key, stands for the entry MIN_ROWS. Changing a list's lower bound would therefore
    // change what a stored value means.
    selectStored(m_comboRows, GetPrivateProfileInt(BatInfo, Row, 0));
    selectStored(m_comboCols, GetPrivateProfileInt(BatInfo, Col, 0));
    selectStored(m_comboMargin, GetPrivateProfileInt(BatInfo, Dis, 0));
    const QStringList paperSizes = numberItems(PageLayout::MIN_PAPER_MM, PageLayout::MAX_PAPER_MM);
    m_comboPaperWidth->addItems(paperSizes);
    m_comboPaperHeight->addItems(paperSizes);
    selectStored(m_comboPaperWidth, GetPrivateProfileInt(BatInfo, Width, 0));
    selectStored(m_comboPaperHeight, GetPrivateProfileInt(BatInfo, Hight, 0));
    m_editHelp->setPlainText(tr(HELP_TEXT));
    // The resolution is stored as its value, not as an index, so it has to be searched for. A
    // value that isn't in PAGE_DPIS selects the first entry.
    const int storedDpi = GetPrivateProfileInt(Tessara, SettingsKeys::PageDpi, PREVIEW_SIZE);
    const int* const dpi = std::find(std::begin(PAGE_DPIS), std::end(PAGE_DPIS), storedDpi);
    m_comboPageDpi->setCurrentIndex(dpi != std::end(PAGE_DPIS) ? static_cast<int>(dpi - std::begin(PAGE_DPIS)) : 0);
    // The symbols as the main window makes them now.
    selectStored(m_comboVersion, m_mainDlg.versionIndex());
    selectStored(m_comboLevel, m_mainDlg.levelIndex());
    m_foreColor = m_mainDlg.foreColor();
    ShowForeColor();
    const std::string sheetName = GetPrivateProfileString(Tessara, LabelSheet, "");
    const std::span<const PageLayout::LabelSheet> presets = PageLayout::labelSheetPresets();
    // The sheet is stored by name, so reordering the presets doesn't change the user's choice. The
    // third preset is found at offset 2 and selected at index 3; a name that matches no preset
    // selects index 0, no sheet.
    const auto preset = std::find_if(presets.begin(), presets.end(),
                                     [&](const PageLayout::LabelSheet& sheet) { return sheet.name == sheetName; });
    m_comboLabelSheet->setCurrentIndex(preset != presets.end() ? static_cast<int>(preset - presets.begin()) + 1 : 0);
    // Only a stored 1 means filling by rows; another number, such as 7, falls back to filling by
    // columns.
    m_comboFillOrder->setCurrentIndex(GetPrivateProfileInt(Tessara, FillOrder, 0) == 1 ? 1 : 0);
    // Grid lines are on and label outlines off when nothing is stored, and for both a number other
    // than 0 means on. They go into members here, not into the check box.
    m_gridLines = GetPrivateProfileInt(Tessara, GridLines, 1) != 0;
    m_labelOutlines = GetPrivateProfileInt(Tessara, LabelOutlines, 0) != 0;
    m_spinOffsetX->setValue(storedOffset(OffsetX));
    m_spinOffsetY->setValue(storedOffset(OffsetY));
    m_comboCaption->setCurrentIndex(storedIndex(Caption, 3, NO_CAPTION));
    m_comboCaptionColumn->setCurrentIndex(storedIndex(CaptionColumn, OFFERED_COLUMNS, 1));
    m_checkLogo->setChecked(GetPrivateProfileInt(Tessara, BatchLogo, 0) == 1);
    m_comboPerCodeFormat->setCurrentIndex(storedIndex(SettingsKeys::PerCodeFormat, 4, PER_CODE_PNG));
    m_comboPerCodeNaming->setCurrentIndex(GetPrivateProfileInt(Tessara, SettingsKeys::PerCodeNaming, 0) == 1 ? 1 : 0);
    Repaint(); // the first label's range, before it is selected
    // setValue clips to the range in force. Without the Repaint before it, Qt's default range
    // would turn a stored 120 into 99.
    m_spinStartAt->setValue(GetPrivateProfileInt(Tessara, StartAt, 1));
    // The spin box isn't connected yet, so its new value reaches the window only through this
    // second call.
    Repaint();
}

// The combo and spin box signals used here also fire when code changes a value, so a later
// setCurrentIndex or setValue runs the handler too. The check boxes use clicked, which setChecked
// doesn't emit, so code can set them without running theirs.
void CBatGenerateDlg::ConnectControls() {
    connect(m_buttonSave, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedSave);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttonImport, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedImport);
    connect(m_buttonSerial, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedSerial);
    connect(m_buttonSavePdf, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedSavePdf);
    connect(m_buttonPrint, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedPrint);
    connect(m_comboPageDpi, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePageDpi);
    connect(m_comboPaperWidth, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePaperWidth);
    connect(m_comboPaperHeight, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePaperHeight);
    connect(m_comboRows, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeRows);
    connect(m_comboCols, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeCols);
    connect(m_comboMargin, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeMargin);
    connect(m_buttonPrevPage, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedPrevPage);
    connect(m_buttonNextPage, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedNextPage);
    // The dialog is the shortcut's parent and deletes it. The page keys call the same handlers as
    // the two buttons, directly, so a disabled button doesn't stop them.
    connect(new QShortcut(QKeySequence::MoveToPreviousPage, this), &QShortcut::activated, this,
            &CBatGenerateDlg::OnBnClickedPrevPage);
    connect(new QShortcut(QKeySequence::MoveToNextPage, this), &QShortcut::activated, this,
            &CBatGenerateDlg::OnBnClickedNextPage);
    connect(m_comboVersion, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeVersion);
    connect(m_comboLevel, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeLevel);
    connect(m_buttonForeColor, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedForeColor);
    connect(m_comboLabelSheet, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeLabelSheet);
    connect(m_comboFillOrder, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeFillOrder);
    connect(m_spinStartAt, &QSpinBox::valueChanged, this, &CBatGenerateDlg::OnChangeStartAt);
    // Both offset boxes share one handler, as do the two caption lists and the two lists for
    // saving single codes below; such a handler can't tell from the connection which control
    // changed.
    connect(m_spinOffsetX, &QDoubleSpinBox::valueChanged, this, &CBatGenerateDlg::OnChangeOffset);
    connect(m_spinOffsetY, &QDoubleSpinBox::valueChanged, this, &CBatGenerateDlg::OnChangeOffset);
    connect(m_checkGridLines, &QCheckBox::clicked, this, &CBatGenerateDlg::OnBnClickedGridLines);
    connect(m_buttonPrintTestPage, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedPrintTestPage);
    connect(m_comboCaption, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeCaption);
    connect(m_comboCaptionColumn, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeCaption);
    connect(m_checkLogo, &QCheckBox::clicked, this, &CBatGenerateDlg::OnBnClickedLogo);
    connect(m_buttonSavePerCode, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedSavePerCode);
    connect(m_comboPerCodeFormat, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePerCode);
    connect(m_comboPerCodeNaming, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePerCode);
}
