#include "BatGenerateDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

#include "BitmapEx.h"
#include "DialogUnits.h"
#include "Dialogs.h"
#include "ProfileFile.h"
#include "TessaraDlg.h"
#include "WorkbookReader.h"

namespace {

// Control numbers of the batch window.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_HELP_TEXT = 1005;
constexpr int IDC_IMPORT = 1009;
constexpr int IDC_LEFT_MARGIN = 1010;
constexpr int IDC_TOP_MARGIN = 1011;
constexpr int IDC_ROWS = 1012;
constexpr int IDC_COLS = 1013;
constexpr int IDC_MARGIN = 1014;
constexpr int IDC_PREVIEW = 1015;
constexpr int IDC_PAPER_WIDTH = 1016;
constexpr int IDC_PAPER_HEIGHT = 1017;

// Size of the window in dialog units.
constexpr int DIALOG_WIDTH = 499;
constexpr int DIALOG_HEIGHT = 308;

const char* const HELP_TEXT = "1.导入功能能只能导入EXCEL一列数据,\r\n\r\n"
                              "2.通过调整行列数边距  来让二维码满足打印  要求\r\n\r\n"
                              "3.保存的时候选择一个  文件夹，会自动将  EXCEL中第一列的所有  数据全部生成二维码\r\n\r\n"
                              "4.生成的多个BMP文件  大小是按照纸张的高度  和宽度进行配置的\r\n\r\n"
                              "5.将生成的BMP根据需要  铺在WORD中进行放大或  缩小打印";
const char* const WORKBOOK_FILTER = "(*.xlsx;*.xls) (*.xlsx *.xls);;CSV (*.csv);;所有文件 (*)";
const char* const FOLDER_TITLE = "请选择需要保存的目录：";
const char* const SAVED_MESSAGE = "保存成功";
// A failure message lists at most this many file names, then how many more failed.
constexpr qsizetype LISTED_FAILURES = 10;

QString failureMessage(const QStringList& failed) {
    QString text = QStringLiteral("以下 %1 个文件未能保存：").arg(failed.size());
    for (qsizetype i = 0; i < failed.size() && i < LISTED_FAILURES; ++i)
        text += QStringLiteral("\n") + failed[i];
    if (failed.size() > LISTED_FAILURES)
        text += QStringLiteral("\n……以及另外 %1 个文件").arg(failed.size() - LISTED_FAILURES);
    return text;
}

} // namespace

CPagePreview::CPagePreview(CBatGenerateDlg& owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

void CPagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame itself, then the page over it.
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    m_owner.DrawPreview(painter, width(), height());
}

CBatGenerateDlg::CBatGenerateDlg(CTessaraDlg& mainDlg) : QDialog(&mainDlg), m_mainDlg(mainDlg) {
    OnInitDialog();
}

CBatGenerateDlg::~CBatGenerateDlg() = default;

void CBatGenerateDlg::install() {
    CTessaraDlg::setBatchDialogRunner([](CTessaraDlg& mainDlg) {
        CBatGenerateDlg dialog(mainDlg);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.exec();
    });
}

void CBatGenerateDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("批量生成"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(dialogFont());
    DialogBuilder builder(this);

    QPushButton* save = builder.button(IDOK, "保存", 7, 115, 50, 14);
    save->setDefault(true);
    QPushButton* cancel = builder.button(IDCANCEL, "取消", 7, 134, 50, 14);
    QPushButton* importButton = builder.button(IDC_IMPORT, "导入", 7, 10, 55, 14);
    builder.groupBox("左边距", 7, 241, 53, 27)->hide();
    m_comboLeftMargin = builder.comboBox(IDC_LEFT_MARGIN, 13, 251, 42, 91);
    m_comboLeftMargin->hide();
    builder.groupBox("上边距", 7, 267, 53, 27)->hide();
    m_comboTopMargin = builder.comboBox(IDC_TOP_MARGIN, 13, 278, 42, 88);
    m_comboTopMargin->hide();
    builder.groupBox("行数", 8, 25, 53, 27);
    m_comboRows = builder.comboBox(IDC_ROWS, 13, 36, 42, 103);
    builder.groupBox("列数", 8, 52, 53, 27);
    m_comboCols = builder.comboBox(IDC_COLS, 13, 63, 42, 99);
    m_pagePreview = new CPagePreview(*this, this);
    builder.place(m_pagePreview, IDC_PREVIEW, 159, 7, 333, 294);
    builder.groupBox("纸张尺寸设置", 68, 7, 88, 44);
    builder.label("宽度(mm):", 71, 20, 36, 8);
    builder.label("高度(mm):", 72, 34, 36, 8);
    builder.groupBox("边距", 7, 79, 53, 27);
    m_comboMargin = builder.comboBox(IDC_MARGIN, 13, 89, 42, 73);
    m_comboMargin->addItems(numberItems(PageLayout::MIN_MARGIN, PageLayout::MAX_MARGIN));
    m_comboPaperWidth = builder.comboBox(IDC_PAPER_WIDTH, 112, 18, 37, 117);
    m_comboPaperHeight = builder.comboBox(IDC_PAPER_HEIGHT, 112, 32, 37, 125);
    m_editHelp = new QPlainTextEdit(this);
    m_editHelp->setReadOnly(true);
    m_editHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editHelp->setTabChangesFocus(true);
    builder.place(m_editHelp, IDC_HELP_TEXT, 63, 59, 92, 195);
    builder.lowerFrames();

    // Tab order follows the order of the controls above.
    const QList<QWidget*> tabOrder{save,        cancel,      importButton,  m_comboLeftMargin, m_comboTopMargin,
                                   m_comboRows, m_comboCols, m_comboMargin, m_comboPaperWidth, m_comboPaperHeight,
                                   m_editHelp};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    setFixedSize(dialogUnitsToPixels(builder.units(), 0, 0, DIALOG_WIDTH, DIALOG_HEIGHT).size());

    // The frame is made square, keeping its top-left corner, so that the page drawn in it has the
    // paper's proportions.
    const QRect frame = m_pagePreview->geometry();
    const int side = std::min(frame.width(), frame.height());
    m_pagePreview->setGeometry(frame.x(), frame.y(), side, side);

    // The lists, filled and selected from the settings file.
    using namespace SettingsKeys;
    const QStringList counts = numberItems(PageLayout::MIN_ROWS, PageLayout::MAX_ROWS);
    for (QComboBox* combo : {m_comboLeftMargin, m_comboTopMargin, m_comboRows, m_comboCols})
        combo->addItems(counts);
    m_comboLeftMargin->setCurrentIndex(0);
    m_comboTopMargin->setCurrentIndex(0);
    selectStored(m_comboRows, GetPrivateProfileInt(BatInfo, Row, 0));
    selectStored(m_comboCols, GetPrivateProfileInt(BatInfo, Col, 0));
    selectStored(m_comboMargin, GetPrivateProfileInt(BatInfo, Dis, 0));
    const QStringList paperSizes = numberItems(PageLayout::MIN_PAPER_MM, PageLayout::MAX_PAPER_MM);
    m_comboPaperWidth->addItems(paperSizes);
    m_comboPaperHeight->addItems(paperSizes);
    selectStored(m_comboPaperWidth, GetPrivateProfileInt(BatInfo, Width, 0));
    selectStored(m_comboPaperHeight, GetPrivateProfileInt(BatInfo, Hight, 0));
    m_editHelp->setPlainText(QString::fromUtf8(HELP_TEXT));

    connect(save, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(importButton, &QPushButton::clicked, this, &CBatGenerateDlg::OnBnClickedImport);
    connect(m_comboPaperWidth, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePaperWidth);
    connect(m_comboPaperHeight, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangePaperHeight);
    connect(m_comboRows, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeRows);
    connect(m_comboCols, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeCols);
    connect(m_comboMargin, &QComboBox::currentIndexChanged, this, &CBatGenerateDlg::OnCbnSelchangeMargin);
}

PageLayout::BatchChoices CBatGenerateDlg::Choices() const {
    return PageLayout::BatchChoices::fromListIndexes(m_comboRows->currentIndex(), m_comboCols->currentIndex(),
                                                     m_comboMargin->currentIndex(), m_comboPaperWidth->currentIndex(),
                                                     m_comboPaperHeight->currentIndex());
}

PageStyle CBatGenerateDlg::CurrentStyle() const {
    const PageLayout::BatchChoices choices = Choices();
    PageStyle style;
    style.rows = choices.rows;
    style.cols = choices.cols;
    style.symbol.requestedVersion = std::max(0, m_mainDlg.versionIndex());
    style.symbol.level = std::max(0, m_mainDlg.levelIndex());
    style.symbol.foreColor = m_mainDlg.foreColor();
    style.symbol.margin = choices.margin;
    return style;
}

void CBatGenerateDlg::Repaint() {
    update();
    m_pagePreview->update();
}

void CBatGenerateDlg::Remember(const char* key, int index) {
    WritePrivateProfileInt(SettingsKeys::BatInfo, key, index);
    Repaint();
}

void CBatGenerateDlg::OnCbnSelchangePaperWidth() {
    Remember(SettingsKeys::Width, m_comboPaperWidth->currentIndex());
}

void CBatGenerateDlg::OnCbnSelchangePaperHeight() {
    Remember(SettingsKeys::Hight, m_comboPaperHeight->currentIndex());
}

void CBatGenerateDlg::OnCbnSelchangeRows() {
    Remember(SettingsKeys::Row, m_comboRows->currentIndex());
}

void CBatGenerateDlg::OnCbnSelchangeCols() {
    Remember(SettingsKeys::Col, m_comboCols->currentIndex());
}

void CBatGenerateDlg::OnCbnSelchangeMargin() {
    Remember(SettingsKeys::Dis, m_comboMargin->currentIndex());
}

void CBatGenerateDlg::DrawPreview(QPainter& dc, int clientWidth, int clientHeight) {
    const PageLayout::BatchChoices choices = Choices();
    m_pageRect = PageLayout::previewPageRect(clientWidth, clientHeight, choices.paperWidthMm, choices.paperHeightMm);
    DrawPage(dc, m_pageRect);
}

void CBatGenerateDlg::DrawPage(QPainter& dc, const PageLayout::PixelRect& page) {
    // The main window is disabled while this one is open, so its choices hold for the whole page.
    drawPage(dc, page, static_cast<std::size_t>(m_pageIndex), m_itemTexts, CurrentStyle());
}

void CBatGenerateDlg::DrawItemSymbol(QPainter& dc, const std::string& text, const PageLayout::PixelRect& cell) {
    drawItemSymbol(dc, text, cell, CurrentStyle().symbol);
}

void CBatGenerateDlg::OnBnClickedImport() {
    const QString path = dialogs().openFileName(this, QString(), QString::fromUtf8(WORKBOOK_FILTER));
    if (path.isEmpty())
        return;
    m_itemTexts.clear();
    ImportResult result = importWorkbookColumnA(QFile::encodeName(path).toStdString());
    if (!result.ok()) {
        Repaint();
        dialogs().message(this, QStringLiteral("导入失败：\n") + QString::fromStdString(result.error), QString(),
                          DialogSeam::Icon::Warning);
        return;
    }
    // What the user should know before the texts are used.
    if (result.staleFormulaCells > 0)
        dialogs().message(
            this,
            QStringLiteral("A 列有 %1 个单元格含有公式（第一个是 A%2），而此工作簿要求在打开时重新计算公式。"
                           "Tessara 不计算公式，导入的是文件中保存的结果，它们可能已经过时。\n"
                           "请先用电子表格程序打开并保存该文件，再重新导入。")
                .arg(result.staleFormulaCells)
                .arg(result.firstStaleFormulaRow),
            QString(), DialogSeam::Icon::Warning);
    else if (result.encoding == TextEncoding::Gb18030)
        dialogs().message(this, QStringLiteral("此 CSV 文件不是 UTF-8 编码，已按 GB 18030（GBK）编码读取：\n") + path,
                          QString(), DialogSeam::Icon::Information);
    m_itemTexts = std::move(result.texts);
    Repaint();
}

void CBatGenerateDlg::OnBnClickedSave() {
    const QString folder = dialogs().existingDirectory(this, QString::fromUtf8(FOLDER_TITLE));
    if (folder.isEmpty())
        return;

    // The page size is that of the preview's page, worked out afresh so that a choice made just
    // before pressing the button counts even if the preview has not been painted since.
    const PageLayout::BatchChoices choices = Choices();
    m_pageRect = PageLayout::previewPageRect(m_pagePreview->width(), m_pagePreview->height(), choices.paperWidthMm,
                                             choices.paperHeightMm);
    const PageLayout::PixelRect page = PageLayout::savedPageRect(m_pageRect);
    const std::size_t pages = PageLayout::pageCount(m_itemTexts.size(), choices.rows, choices.cols);

    QProgressDialog progress(QStringLiteral("正在保存……"), QStringLiteral("取消"), 0, static_cast<int>(pages), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The pages are drawn on worker threads while this one writes them and keeps the window alive.
    PageRenderQueue queue(page.width(), page.height(), m_itemTexts, CurrentStyle(), pages);
    QStringList failed;
    bool cancelled = false;
    for (std::size_t p = 0; p < pages; ++p) {
        progress.setLabelText(QStringLiteral("正在保存第 %1 页，共 %2 页").arg(p + 1).arg(pages));
        // Until the progress dialog shows (and blocks this window), no input may reach the window:
        // an import or a second save would change what the workers are drawing.
        while (!queue.nextReady(std::chrono::milliseconds(20)) && !progress.wasCanceled())
            QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                                 : QEventLoop::ExcludeUserInputEvents);
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        m_pageIndex = static_cast<int>(p);
        const QString name = folder + QStringLiteral("/") + QString::number(p + 1) + QStringLiteral(".bmp");
        CBitmapEx bitmap;
        bitmap.setImage(queue.next().image);
        if (!bitmap.SaveBmp(name))
            failed.append(name);
        progress.setValue(static_cast<int>(p + 1));
    }
    m_pageIndex = 0;
    progress.reset();
    Repaint(); // the preview shows page 0 again

    if (!failed.isEmpty())
        dialogs().message(this, failureMessage(failed), QString(), DialogSeam::Icon::Warning);
    else if (!cancelled)
        dialogs().message(this, QString::fromUtf8(SAVED_MESSAGE), QString(), DialogSeam::Icon::Information);
}
