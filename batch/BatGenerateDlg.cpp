#include "BatGenerateDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "BatchWriter.h"
#include "BmpFile.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "ImportMessages.h"
#include "ProfileFile.h"
#include "TessaraDlg.h"
#include "WorkbookReader.h"

using namespace ControlIds;

namespace {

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

// Why a file could not be written, in the window's words.
QString writeFailureText(int error, const MadeFile& file) {
    if (!file.error.empty())
        return QStringLiteral("内存不足");
    switch (error) {
    case NOT_A_REGULAR_FILE:
        return QStringLiteral("同名的设备或管道已存在");
    case EISDIR:
        return QStringLiteral("同名的文件夹已存在");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("只读的文件系统");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Keeps the window alive while the batch writer works, shows the progress and gathers the
// files that could not be written.
class PageFileSaver : public BatchObserver {
public:
    PageFileSaver(QProgressDialog& progress, std::size_t pages) : m_progress(progress), m_pages(pages) {}

    const QStringList& failures() const { return m_failures; }

    bool keepGoing() override {
        // Until the progress dialog shows (and blocks the window), no input reaches the window.
        QCoreApplication::processEvents(m_progress.isVisible() ? QEventLoop::AllEvents
                                                               : QEventLoop::ExcludeUserInputEvents);
        return !m_progress.wasCanceled();
    }
    void written(std::size_t index, const std::string&, const MadeFile&) override { advance(index); }
    void failed(std::size_t index, const std::string& path, int error, const MadeFile& file) override {
        m_failures.append(QFile::decodeName(QByteArray::fromStdString(path)) + QStringLiteral("：") +
                          writeFailureText(error, file));
        advance(index);
    }

private:
    void advance(std::size_t index) {
        m_progress.setValue(static_cast<int>(index + 1));
        if (index + 1 < m_pages)
            m_progress.setLabelText(QStringLiteral("正在保存第 %1 页，共 %2 页").arg(index + 2).arg(m_pages));
    }

    QProgressDialog& m_progress;
    const std::size_t m_pages;
    QStringList m_failures;
};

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
    builder.place(m_pagePreview, IDC_PAGE_PREVIEW, 159, 7, 333, 294);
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
    ImportResult result = importWorkbookColumnA(QFile::encodeName(path).toStdString());
    if (!result.ok()) {
        // The texts of the earlier import stay. The values of the file that the message quotes may
        // look like markup, which a message box would render: such a message goes as its HTML.
        QString message = importFailureMessage(*result.failure);
        if (Qt::mightBeRichText(message))
            message = Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal);
        dialogs().message(this, message, QString(), DialogSeam::Icon::Warning);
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
    const int bitCount = bmpBitCountForDepth(DisplayDepth::current());
    if (bitCount == 0) {
        dialogs().message(this, QStringLiteral("unKnown"), QString(), DialogSeam::Icon::Warning);
        return;
    }

    // The page size is that of the preview's page, worked out afresh so that a choice made just
    // before pressing the button counts even if the preview has not been painted since.
    const PageLayout::BatchChoices choices = Choices();
    m_pageRect = PageLayout::previewPageRect(m_pagePreview->width(), m_pagePreview->height(), choices.paperWidthMm,
                                             choices.paperHeightMm);
    const PageLayout::PixelRect page = PageLayout::savedPageRect(m_pageRect);
    // The save works on its own copy of the texts and of the page's settings, and the controls
    // that could change them are disabled while it runs.
    const std::vector<std::string> texts = m_itemTexts;
    const PageStyle style = CurrentStyle();
    const std::size_t pages = PageLayout::pageCount(texts.size(), choices.rows, choices.cols);
    const QList<QWidget*> locked = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QList<QWidget*> disabled;
    for (QWidget* control : locked) {
        if (control->isEnabled() && (qobject_cast<QComboBox*>(control) || qobject_cast<QPushButton*>(control))) {
            control->setEnabled(false);
            disabled.append(control);
        }
    }

    QProgressDialog progress(QStringLiteral("正在保存……"), QStringLiteral("取消"), 0, static_cast<int>(pages), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    PageFileSaver saver(progress, pages);
    BatchJob job;
    job.fileCount = pages;
    job.fileName = [&](std::size_t index) {
        return QFile::encodeName(folder + QStringLiteral("/") + QString::number(index + 1) + QStringLiteral(".bmp"))
            .toStdString();
    };
    job.makeFile = [&](std::size_t index) {
        MadeFile file;
        const QImage image = renderPage(page.width(), page.height(), index, texts, style, &file.itemNotes);
        const QByteArray bytes = image.isNull() ? QByteArray() : bmpFileBytes(image, bitCount);
        if (bytes.isEmpty())
            file.error = "not enough memory for the page";
        else
            file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return file;
    };
    job.bytesPerFile = 4ull * static_cast<std::uint64_t>(page.width()) * static_cast<std::uint64_t>(page.height()) +
                       static_cast<std::uint64_t>(bmpFileSize(page.width(), page.height(), bitCount));
    const BatchOutcome outcome = writeBatch(job, saver);
    progress.reset();
    for (QWidget* control : disabled)
        control->setEnabled(true);
    Repaint();

    const QString count = QStringLiteral("已保存 %1 页，共 %2 页。").arg(outcome.written).arg(pages);
    if (!saver.failures().isEmpty()) {
        QString text = failureMessage(saver.failures());
        if (outcome.end == BatchOutcome::End::Stopped)
            text += QStringLiteral("\n磁盘已满或无法写入，保存已停止：") + count;
        dialogs().message(this, text, QString(), DialogSeam::Icon::Warning);
    } else if (outcome.end == BatchOutcome::End::Cancelled) {
        dialogs().message(this, QStringLiteral("保存已取消：") + count, QString(), DialogSeam::Icon::Information);
    } else {
        dialogs().message(this, QString::fromUtf8(SAVED_MESSAGE), QString(), DialogSeam::Icon::Information);
    }
}
