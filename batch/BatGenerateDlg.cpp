/*
 * Drives the batch window: it arranges one QR symbol per text on pages of a grid or a label sheet,
 * previews the current page, and saves either numbered BMP pages, one PDF or one file per symbol.
 * The controls and a few fields hold the state; CurrentStyle() gathers them into a PageStyle from
 * which the preview, the page count and the saves are all worked out. A handler for a layout
 * choice stores it in the profile and calls Repaint(), which refreshes the dependent controls and
 * schedules painting. A save runs in a fixed order: settle the target, copy the texts, take the
 * folder, run the job under a progress dialog, close that dialog, then report.
 */
#include "BatGenerateDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include <sys/stat.h>

#include "BatGenerateParts.h"
#include "BatchFolder.h"
#include "BatchWriter.h"
#include "BmpFile.h"
#include "CheckTexts.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "LabelSheet.h"
#include "PageCheck.h"
#include "PageJob.h"
#include "PagePdf.h"
#include "PageProgress.h"
#include "Paper.h"
#include "PerCodeNames.h"
#include "PrintedOutput.h"
#include "ProfileFile.h"
#include "QrEncoder.h"
#include "RememberedFolder.h"
#include "TessaraDlg.h"
#include "WorkbookReader.h"
#include "WriteFailure.h"

using namespace ControlIds;

namespace {

// QT_TRANSLATE_NOOP only marks these texts for the translation tools and leaves them unchanged, so
// each use has to pass them through tr().
const char* const FOLDER_TITLE = QT_TRANSLATE_NOOP("CBatGenerateDlg", "请选择需要保存的目录：");
const char* const SAVED_MESSAGE = QT_TRANSLATE_NOOP("CBatGenerateDlg", "保存成功");
// The second line after 保存成功 of a PDF: its pages and where it is.
const char* const SAVED_PDF_MESSAGE = QT_TRANSLATE_NOOP("CBatGenerateDlg", "已写入 1 个文件（共 %1 页）：%2");
const char* const PDF_FILTER = QT_TRANSLATE_NOOP("CBatGenerateDlg", "PDF 文档(*.pdf)");
// Why a page or a per-code file could not be made, as MadeFile::error says it.
const char* const NO_MEMORY = "not enough memory for the page";
// Indexed by the position in the per-code format list, the same number that selects the case in
// OnBnClickedSavePerCode(), so the order here must stay in step with the PER_CODE_ constants.
const char* const PER_CODE_EXTENSIONS[] = {".png", ".svg", ".pdf", ".bmp"};
// A failure message lists at most this many file names, then how many more failed.
constexpr qsizetype LISTED_FAILURES = 10;

using PageLayout::MAX_OFFSET_MM;

// The numbered page files in folder, as the save names them: regular files 1.bmp, 2.bmp ... with
// their numbers (a number beyond 64 bits counts as the largest).
std::map<QString, unsigned long long> numberedPageFiles(const QString& folder) {
    // Leading zeros and other letter cases are left out: 1.bmp and 12.bmp match, 01.bmp and 1.BMP
    // do not.
    static const QRegularExpression pageName(QStringLiteral("^[1-9][0-9]*\\.bmp$"));
    std::map<QString, unsigned long long> files;
    const QDir dir(folder);
    // QDir leaves hidden and special entries out unless asked; the lstat() below then sorts out
    // what is no regular file.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pageName.match(name).hasMatch())
            continue;
        // lstat() looks at the entry itself, so a symbolic link called 3.bmp is neither counted
        // nor later deleted as an old page.
        struct stat entry {};
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &entry) != 0 || !S_ISREG(entry.st_mode))
            continue;
        bool ok = false;
        // Dropping the four characters of ".bmp" turns 12.bmp into 12. The pattern admits nothing
        // but digits, so the conversion can fail only by overflow, and ULLONG_MAX then keeps the
        // file above any real page count.
        const unsigned long long number = name.chopped(4).toULongLong(&ok);
        files.emplace(name, ok ? number : ULLONG_MAX);
    }
    return files;
}

// Why the PDF at path can't be written before it is tried: an errno or NOT_A_REGULAR_FILE for a
// folder, device or pipe of that name, which would never be replaced; else 0.
int pdfTargetProblem(const QString& path) {
    struct stat existing {};
    // stat() follows links, so a link to a regular file is accepted. When stat() itself fails,
    // usually because nothing has that name yet, 0 is returned and any real trouble is left for
    // the write to report.
    if (::stat(QFile::encodeName(path).constData(), &existing) != 0 || S_ISREG(existing.st_mode))
        return 0;
    return S_ISDIR(existing.st_mode) ? EISDIR : NOT_A_REGULAR_FILE;
}

// Takes folder for this save (BatchFolder.h): while another batch writes there the save waits
// silently, 取消 of its progress dialog giving up, then removes the temporary files of names that an
// earlier save left. False when given up.
bool takeSaveFolder(BatchFolder& taken, const std::string& folder, const BatchNames& names, PageProgress& progress) {
    if (!taken.lock(
            folder, [] {}, [&] { return progress.keepGoing(); }))
        return false;
    // This has to come after the lock: while another batch holds the folder, its temporary files
    // may still be in use.
    taken.removeTemporaries(names);
    return true;
}

// Asks what becomes of the files of the names a per-code save would write (each
// folderPrefix + names[item]) that are there already: false when cancelled, else items without
// them when they are to be skipped (left as they are), or as it was when they are to be replaced.
bool settleExistingFiles(QWidget* parent, const std::string& folderPrefix, const std::vector<std::string>& names,
                         std::vector<std::size_t>& items) {
    std::vector<std::size_t> absent;
    for (const std::size_t item : items) {
        std::error_code ec;
        // symlink_status() doesn't follow links, so even a dangling link counts as an existing
        // file. An entry that can't be examined gives a type other than not_found and is treated
        // as existing too.
        if (std::filesystem::symlink_status(folderPrefix + names[item], ec).type() ==
            std::filesystem::file_type::not_found)
            absent.push_back(item);
    }
    // Nothing is in the way, so no question is asked and items stays as it is.
    if (absent.size() == items.size())
        return true;
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    CBatGenerateDlg::tr("文件夹中已有 %1 个与本次保存同名的文件（本次共 %2 个）。\n"
                                        "替换这些文件，还是跳过它们、保留原文件？")
                        .arg(items.size() - absent.size())
                        .arg(items.size()),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ExistingFiles"));
    // Replace and skip share a role, so the result of running the box can't tell them apart; the
    // code below compares clickedButton() instead.
    QPushButton* replace = box.addButton(CBatGenerateDlg::tr("替换"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(CBatGenerateDlg::tr("跳过"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(CBatGenerateDlg::tr("取消"), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("replace"));
    skip->setObjectName(QStringLiteral("skip"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Pressing Enter skips, which leaves existing files as they are; Escape or closing the box
    // counts as cancel.
    box.setDefaultButton(skip);
    box.setEscapeButton(cancel);
    dialogs().runDialog(box);
    // If every file exists already, skipping leaves items empty and the function still returns
    // true, so callers must accept an empty list afterwards.
    if (box.clickedButton() == skip)
        items = std::move(absent);
    return box.clickedButton() == replace || box.clickedButton() == skip;
}

} // namespace

QString millimetres(double mm) {
    return QString::fromStdString(PageLayout::millimetresText(mm));
}

// Why a page or a per-code file could not be made or written, in the window's words.
QString failureWords(int error, const MadeFile& file) {
    // NO_MEMORY is an internal marker and not text for the user. It must be tested before the next
    // branch, which would show the English words as they are.
    if (file.error == NO_MEMORY)
        return CBatGenerateDlg::tr("内存不足");
    if (!file.error.empty())
        return QString::fromStdString(file.error); // the window's own words
    return writeFailureReason(error);
}

// The check of the saved symbols, for the message after 保存成功: "已检查 N 个二维码，全部可扫描", or
// the count of each verdict ("已检查 N 个二维码：A 个可扫描，B 个余量小，C 个无法扫描") with the first
// rows that do not fully scan and the first one's reason, and on a line of its own the change that
// would help most. Empty when no symbol was checked.
QString checkSummary(const PageChecker& checker) {
    const std::size_t checked = checker.checked();
    if (checked == 0)
        return {};
    // Symbols with little margin count as not fully scanning: with 100 checked, 2 failures and 3
    // of little margin, this is 5 and the text reports 95 as scannable.
    const std::size_t notScanning = checker.failureCount() + checker.littleMarginCount();
    if (notScanning == 0)
        return CBatGenerateDlg::tr("已检查 %1 个二维码，").arg(checked) + CBatGenerateDlg::tr("全部可扫描");
    QString text = CBatGenerateDlg::tr("已检查 %1 个二维码：%2 个可扫描，%3 个余量小，%4 个无法扫描")
                       .arg(checked)
                       .arg(checked - notScanning)
                       .arg(checker.littleMarginCount())
                       .arg(checker.failureCount());
    const std::vector<PageSymbolFailure> first = checker.firstFailures();
    QStringList rows;
    // textIndex counts from 0 while the message counts from 1, so index 4 is listed as 5.
    for (const PageSymbolFailure& failure : first)
        rows.append(QString::number(failure.textIndex + 1));
    if (!first.empty())
        text += CBatGenerateDlg::tr("；需注意第 %1 行").arg(rows.join(CBatGenerateDlg::tr("、")));
    // firstFailures() may hold fewer entries than there are troubled symbols; the dots tell that
    // the list goes on.
    if (notScanning > first.size())
        text += QStringLiteral("……");
    if (!first.empty()) {
        const SymbolCheck& check = first.front().check;
        // Not every check yields a main reason; the verdict line then stands in, so that the
        // brackets below are not left without an explanation.
        QString reason = mainReason(check, PageChecker::context());
        if (reason.isEmpty())
            reason = verdictLine(check, PageChecker::context());
        text += CBatGenerateDlg::tr("（第 %1 行：%2）").arg(first.front().textIndex + 1).arg(reason);
    }
    if (const std::vector<CheckFix> fixes = checker.fixes(); !fixes.empty())
        text += CBatGenerateDlg::tr("\n建议：") + fixWords(fixes.front());
    return text;
}

// Builds the list of files that could not be saved, cut at LISTED_FAILURES: 13 failures give a
// heading with 13, ten lines, and a last line saying 3 more. Each entry is expected to hold path
// and reason already.
QString failureMessage(const QStringList& failed) {
    QString text = CBatGenerateDlg::tr("以下 %1 个文件未能保存：").arg(failed.size());
    for (qsizetype i = 0; i < failed.size() && i < LISTED_FAILURES; ++i)
        text += QStringLiteral("\n") + failed[i];
    if (failed.size() > LISTED_FAILURES)
        text += CBatGenerateDlg::tr("\n……以及另外 %1 个文件").arg(failed.size() - LISTED_FAILURES);
    return text;
}

// The preview keeps a reference to its dialog and asks it for the page at each paint, so the
// dialog must outlive it.
CPagePreview::CPagePreview(CBatGenerateDlg& owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

void CPagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame itself, then the page over it.
    painter.setPen(Qt::black);
    // An outline one pixel wide reaches one pixel past the rectangle's width and height, so both
    // are reduced by 1: in a widget 200 wide the right edge falls on column 199 and isn't clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    m_owner.DrawPreview(painter, width(), height());
}

// The main dialog is the Qt parent and also the source of the logo, the ECI setting and the print
// size, all read through the reference whenever they are needed, so it must outlive this window.
CBatGenerateDlg::CBatGenerateDlg(CTessaraDlg& mainDlg) : QDialog(&mainDlg), m_mainDlg(mainDlg) {
    OnInitDialog();
}

CBatGenerateDlg::~CBatGenerateDlg() = default;

// Hands the main window a function that opens this dialog. The dialog lives on the stack for the
// length of exec(), so whatever should last beyond it must go to the profile or, in done(), to the
// main window.
void CBatGenerateDlg::install() {
    CTessaraDlg::setBatchDialogRunner([](CTessaraDlg& mainDlg) {
        CBatGenerateDlg dialog(mainDlg);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.exec();
    });
}

// Reads the list positions afresh on each call and lets BatchChoices turn them into rows, columns,
// margin and paper size; nothing is cached, so a caller gets what the controls show at that
// moment.
PageLayout::BatchChoices CBatGenerateDlg::Choices() const {
    return PageLayout::BatchChoices::fromListIndexes(m_comboRows->currentIndex(), m_comboCols->currentIndex(),
                                                     m_comboMargin->currentIndex(), m_comboPaperWidth->currentIndex(),
                                                     m_comboPaperHeight->currentIndex());
}

// Collects everything that decides how a page looks. The captions pointer in the result refers to
// this dialog's own vectors, so a style must not be kept across an import; code that needs it
// longer takes copies, as PageRequest() and the saves do.
PageStyle CBatGenerateDlg::CurrentStyle() const {
    const PageLayout::BatchChoices choices = Choices();
    PageStyle style;
    style.rows = choices.rows;
    style.cols = choices.cols;
    // A combo box without a selection reports -1, which is taken as the first entry here and for
    // the level below.
    style.symbol.requestedVersion = std::max(0, m_comboVersion->currentIndex());
    style.symbol.level = std::max(0, m_comboLevel->currentIndex());
    style.symbol.foreColor = m_foreColor;
    style.symbol.margin = choices.margin;
    style.symbol.eci = m_mainDlg.eciEnabled() ? ECI_UTF8 : 0;
    // A label sheet brings its own rows and columns and overrides the two lists; the symbol margin
    // still comes from its list.
    if (const PageLayout::LabelSheet* sheet = CurrentSheet()) {
        style.sheet = *sheet;
        style.rows = sheet->rows;
        style.cols = sheet->cols;
    }
    style.fill.order =
        m_comboFillOrder->currentIndex() == 1 ? PageLayout::FillOrder::Rows : PageLayout::FillOrder::Columns;
    style.fill.startAt = std::max(1, m_spinStartAt->value());
    style.gridLines = m_gridLines;
    style.labelOutlines = m_labelOutlines;
    const CaptionSource captions = Captions();
    if (captions == CaptionSource::Texts)
        style.captions = &m_itemTexts;
    else if (captions == CaptionSource::Column)
        style.captions = &m_captions;
    // The paper width goes into the style only when captions are drawn.
    if (style.captions != nullptr)
        style.paperWidthMm = PaperWidthMm();
    const QImage* logo = m_mainDlg.logoImage();
    // A ticked box alone draws no logo: the main window must have a usable picture and a size
    // other than its first entry, which stands for none.
    if (m_checkLogo->isChecked() && logo != nullptr && !logo->isNull() && m_mainDlg.logoSizeIndex() > 0) {
        style.symbol.logo = *m_mainDlg.logoImage();
        // Version, level and ECI must be set in style.symbol before this call, because they
        // influence the module count from which the percentage is worked out.
        style.symbol.logoPercent = LogoPercent(style.symbol);
    }
    return style;
}

// Tells which captions can be drawn now, which may differ from what the list asks for: captions of
// a column count only if the import has read that very column.
CaptionSource CBatGenerateDlg::Captions() const {
    if (m_comboCaption->currentIndex() == TEXT_CAPTION)
        return CaptionSource::Texts;
    // The import's caption template stands for another column.
    if (m_recipe.caption && m_comboCaption->currentIndex() == COLUMN_CAPTION)
        return CaptionSource::Column;
    // If column 2 is chosen but the import read column 1, the result is None, so captions of the
    // wrong column are not printed. The >= 0 test keeps a -1 on both sides from passing as a
    // match.
    if (WantedCaptionColumn() >= 0 && m_importOptions.captionColumn == WantedCaptionColumn())
        return CaptionSource::Column;
    return CaptionSource::None;
}

// Describes a save without pointing into the dialog: the captions pointer is cleared and only the
// kind of caption is passed, the texts being given to the job separately through setTexts().
BatchRequest CBatGenerateDlg::PageRequest(PageFormat format) const {
    BatchRequest request;
    request.style = CurrentStyle();
    request.style.captions = nullptr; // the job's copy of the texts or captions
    request.captions = Captions();
    request.paperWidthMm = PaperWidthMm();
    request.paperHeightMm = PaperHeightMm();
    request.format = format;
    request.check = true;
    if (format != PageFormat::Pdf) {
        request.dpi = PageDpi();
        // PREVIEW_SIZE is no resolution but a request for pages as large as the preview, so the
        // widget's present size in pixels goes along with it.
        if (request.dpi == PREVIEW_SIZE)
            request.frame = FrameSize{m_pagePreview->width(), m_pagePreview->height()};
    }
    return request;
}

// Works out the logo's share from the first text that can be encoded and uses it for the whole
// page; the per-code save works it out for each symbol instead. The result is 0 when no text can
// be encoded.
int CBatGenerateDlg::LogoPercent(const SymbolStyle& symbol) const {
    SymbolStyle plain = symbol;
    plain.logo = QImage();
    // Usually the first text succeeds and the loop ends there. CurrentStyle() runs this for each
    // repaint and paint with a logo, so a long run of texts that can't be encoded is tried again
    // each time.
    for (const std::string& text : m_itemTexts) {
        if (const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, plain))
            return previewLogoPercent(m_mainDlg.logoSizeIndex(), encoder->moduleCount);
    }
    return 0;
}

// Gives the zero-based column chosen for captions, 0 being column A, or -1 when captions don't
// come from a column.
int CBatGenerateDlg::WantedCaptionColumn() const {
    return m_comboCaption->currentIndex() == COLUMN_CAPTION ? std::max(0, m_comboCaptionColumn->currentIndex()) : -1;
}

// Entry 0 of the list means no label sheet, so entry 3 is presets[2]. Both entry 0 and no
// selection give an index below 0 and so nullptr. The pointer refers to the preset table, and
// callers must not delete it.
const PageLayout::LabelSheet* CBatGenerateDlg::CurrentSheet() const {
    const std::span<const PageLayout::LabelSheet> presets = PageLayout::labelSheetPresets();
    const int index = m_comboLabelSheet->currentIndex() - 1;
    return index >= 0 && index < static_cast<int>(presets.size()) ? &presets[static_cast<std::size_t>(index)] : nullptr;
}

// The paper of a chosen sheet takes precedence over the paper lists; the height below follows the
// same rule.
double CBatGenerateDlg::PaperWidthMm() const {
    const PageLayout::LabelSheet* sheet = CurrentSheet();
    return sheet != nullptr ? sheet->paperWidth : Choices().paperWidthMm;
}

double CBatGenerateDlg::PaperHeightMm() const {
    const PageLayout::LabelSheet* sheet = CurrentSheet();
    return sheet != nullptr ? sheet->paperHeight : Choices().paperHeightMm;
}

std::size_t CBatGenerateDlg::pageCount() const {
    return pageCountOf(m_itemTexts.size(), CurrentStyle());
}

// A list position outside PAGE_DPIS, including no selection, stands for the size of the preview,
// so callers must compare with PREVIEW_SIZE before using the result as a resolution.
int CBatGenerateDlg::PageDpi() const {
    const int index = m_comboPageDpi->currentIndex();
    return index >= 0 && index < static_cast<int>(std::size(PAGE_DPIS)) ? PAGE_DPIS[index] : PREVIEW_SIZE;
}

// Brings the dependent controls into line with the current choices and schedules painting. Code
// that changes texts, layout or page index calls it afterwards, as this is where the page index is
// brought back into range.
void CBatGenerateDlg::Repaint() {
    const PageStyle style = CurrentStyle();
    const std::size_t pages = pageCountOf(m_itemTexts.size(), style);
    // Fewer texts or more places can shrink the page count: index 4 with 3 pages left becomes 2.
    // The subtraction needs a page count of at least 1, because the type is unsigned.
    m_pageIndex = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(m_pageIndex), pages - 1));
    m_labelPageNumber->setText(tr("第 %1/%2 页").arg(m_pageIndex + 1).arg(pages));
    m_buttonPrevPage->setEnabled(m_pageIndex > 0);
    m_buttonNextPage->setEnabled(static_cast<std::size_t>(m_pageIndex) + 1 < pages);
    QString summary;
    // Generated texts take precedence over an imported file's name; with neither, the summary is
    // cleared.
    if (m_generated) {
        summary = tr("序列号：已生成 %1 条，共 %2 页").arg(m_itemTexts.size()).arg(pages);
    } else if (!m_importedFile.isEmpty()) {
        summary = tr("%1：已导入 %2 条，共 %3 页").arg(m_importedFile).arg(m_itemTexts.size()).arg(pages);
        // Where the texts came from, when that is not column A of Sheet1 from the first row.
        QStringList source;
        if (!m_importOptions.sheet.empty() && m_importOptions.sheet != IMPORT_SHEET_NAME)
            source.append(tr("工作表“%1”").arg(QString::fromStdString(m_importOptions.sheet)));
        // The column counts from 0 and columnLetters() from 1, hence the + 1: column 2 is shown as
        // C.
        if (m_importOptions.column != 0)
            source.append(tr("%1 列").arg(QString::fromStdString(columnLetters(m_importOptions.column + 1))));
        if (m_firstRow > 1)
            source.append(tr("从第 %1 行起").arg(m_firstRow));
        if (!source.isEmpty())
            summary += tr("（") + source.join(tr("，")) + tr("）");
    }
    m_labelImportSummary->setText(summary);
    m_comboCaptionColumn->setEnabled(m_comboCaption->currentIndex() == COLUMN_CAPTION);
    const QImage* logo = m_mainDlg.logoImage();
    const bool haveLogo = logo != nullptr && !logo->isNull();
    // Disabling the box leaves its tick alone, so the choice returns once the main window has a
    // logo again. CurrentStyle() therefore tests the same conditions itself.
    m_checkLogo->setEnabled(haveLogo && m_mainDlg.logoSizeIndex() > 0);
    m_checkLogo->setToolTip(!haveLogo ? tr("主窗口没有商标：请先在主窗口用“商标”按钮选择图片")
                            : m_mainDlg.logoSizeIndex() <= 0 ? tr("主窗口的“LoGo大小”为“无”")
                                                             : QString());

    // A sheet has its own paper and places; the printer offset and the test page are for sheets.
    const bool sheet = style.sheet.has_value();
    // The lists are disabled but keep their positions, so the grid comes back unchanged when the
    // sheet is deselected.
    for (QWidget* gridOnly :
         std::initializer_list<QWidget*>{m_comboRows, m_comboCols, m_comboPaperWidth, m_comboPaperHeight})
        gridOnly->setEnabled(!sheet);
    for (QWidget* sheetOnly : std::initializer_list<QWidget*>{m_spinOffsetX, m_spinOffsetY, m_buttonPrintTestPage})
        sheetOnly->setEnabled(sheet);
    m_labelSheetInfo->setText(sheet ? QString::fromStdString(PageLayout::describeLabelSheet(*style.sheet))
                                    : tr("按行数、列数和纸张尺寸排列"));
    ShowOffsetWarning();
    // One check box serves two settings, so it has to be reloaded whenever the layout may have
    // switched between grid and sheet.
    m_checkGridLines->setChecked(sheet ? m_labelOutlines : m_gridLines);
    const std::size_t places = placesPerPage(style);
    {
        // setRange() pulls a value above the new limit down, for example from 20 to 12 on a page
        // of 12 places. The blocked signal keeps that from being handled as an edit, which would
        // be stored and start another Repaint().
        const QSignalBlocker quiet(m_spinStartAt); // a narrower range is no choice of the user's
        m_spinStartAt->setRange(1, static_cast<int>(places));
    }

    update();
    // update() only queues a paint event; the drawing, and with it the new m_pageRect, comes later
    // through CPagePreview::paintEvent().
    m_pagePreview->update();
}

// Shows the symbol colour on its button as a swatch as high as the text and half as wide again: a
// height of 16 gives 24 × 16.
void CBatGenerateDlg::ShowForeColor() {
    const int side = m_buttonForeColor->fontMetrics().height();
    QPixmap swatch(side * 3 / 2, side);
    swatch.fill(m_foreColor);
    {
        // The painter has its own block because it must be finished with the pixmap before the
        // icon is made from it.
        QPainter frame(&swatch);
        frame.setPen(Qt::black);
        frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    m_buttonForeColor->setIcon(QIcon(swatch));
    m_buttonForeColor->setIconSize(swatch.size());
    m_buttonForeColor->setToolTip(m_foreColor.name().toUpper());
}

// QDialog's accept(), reject() and the close button all end here, so version, level and colour
// reach the main window however the dialog is closed.
void CBatGenerateDlg::done(int result) {
    m_mainDlg.setSymbolChoices(m_comboVersion->currentIndex(), m_comboLevel->currentIndex(), m_foreColor);
    QDialog::done(result);
}

// The conditions are tested here as well as through the button's state, so m_pageIndex can't fall
// below 0.
void CBatGenerateDlg::OnBnClickedPrevPage() {
    if (m_pageIndex > 0 && m_buttonPrevPage->isEnabled()) {
        --m_pageIndex;
        Repaint();
    }
}

void CBatGenerateDlg::OnBnClickedNextPage() {
    // The index is zero-based: on index 2 of 3 pages, 2 + 1 < 3 fails and the page stays.
    if (static_cast<std::size_t>(m_pageIndex) + 1 < pageCount() && m_buttonNextPage->isEnabled()) {
        ++m_pageIndex;
        Repaint();
    }
}

void CBatGenerateDlg::OnCbnSelchangeVersion() {
    WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Version, m_comboVersion->currentIndex());
    Repaint();
}

void CBatGenerateDlg::OnCbnSelchangeLevel() {
    WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Level, m_comboLevel->currentIndex());
    Repaint();
}

// A cancelled colour dialog returns no value and leaves everything as it was. The colour isn't
// written to the profile here; done() hands it to the main window.
void CBatGenerateDlg::OnBnClickedForeColor() {
    if (const std::optional<QColor> chosen = dialogs().chooseColor(this, m_foreColor)) {
        m_foreColor = *chosen;
        ShowForeColor();
        Repaint();
    }
}

void CBatGenerateDlg::OnCbnSelchangeLabelSheet() {
    const PageLayout::LabelSheet* sheet = CurrentSheet();
    // The sheet is stored by name and not by list position, so adding or reordering presets
    // doesn't change what was remembered.
    WritePrivateProfileString(SettingsKeys::Tessara, SettingsKeys::LabelSheet, sheet != nullptr ? sheet->name : "");
    Repaint();
}

void CBatGenerateDlg::OnCbnSelchangeFillOrder() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::FillOrder,
                           m_comboFillOrder->currentIndex() == 1 ? 1 : 0);
    Repaint();
}

void CBatGenerateDlg::OnChangeStartAt() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::StartAt, m_spinStartAt->value());
    Repaint();
}

// Offsets are stored as text because they may have fractions. They are no part of CurrentStyle(),
// so the preview stays the same and only the warning needs refreshing.
void CBatGenerateDlg::OnChangeOffset() {
    WritePrivateProfileString(SettingsKeys::Tessara, SettingsKeys::OffsetX,
                              PageLayout::millimetresText(m_spinOffsetX->value()));
    WritePrivateProfileString(SettingsKeys::Tessara, SettingsKeys::OffsetY,
                              PageLayout::millimetresText(m_spinOffsetY->value()));
    ShowOffsetWarning();
}

void CBatGenerateDlg::ShowOffsetWarning() {
    const PageLayout::LabelSheet* sheet = CurrentSheet();
    const std::size_t off =
        sheet ? PageLayout::labelsOffPaper(*sheet, m_spinOffsetX->value(), m_spinOffsetY->value()) : 0;
    // Without a sheet off is 0, which clears the label; sheet is used only in the other branch,
    // where it can't be null.
    m_labelOffsetWarning->setText(
        off == 0 ? QString() : tr("按此偏移打印时，%1 个标签中有 %2 个部分超出纸张").arg(sheet->labelCount()).arg(off));
}

void CBatGenerateDlg::OnBnClickedGridLines() {
    const bool on = m_checkGridLines->isChecked();
    // The tick belongs to whichever layout is active, and each has its own field and profile key,
    // so changing the label outlines leaves the grid lines as they were.
    if (CurrentSheet() != nullptr) {
        m_labelOutlines = on;
        WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::LabelOutlines, on ? 1 : 0);
    } else {
        m_gridLines = on;
        WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::GridLines, on ? 1 : 0);
    }
    Repaint();
}

// Shared by the paper and grid lists. It stores the list position and not the value, so changing
// the order of those lists would give stored settings another meaning.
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

// Stores the resolution itself, or PREVIEW_SIZE, instead of the list position. There is no
// Repaint() because the preview doesn't depend on it.
void CBatGenerateDlg::OnCbnSelchangePageDpi() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PageDpi, PageDpi());
}

// Fits the page into the widget and keeps the result in m_pageRect before drawing, so that field
// reflects the latest paint or the latest save at preview size.
void CBatGenerateDlg::DrawPreview(QPainter& dc, int clientWidth, int clientHeight) {
    const PageLayout::BatchChoices choices = Choices();
    if (const PageLayout::LabelSheet* sheet = CurrentSheet())
        // The sheet's paper in hundredths of a millimetre: only the proportions count.
        m_pageRect = PageLayout::previewPageRect(clientWidth, clientHeight,
                                                 static_cast<int>(std::lround(sheet->paperWidth * 100)),
                                                 static_cast<int>(std::lround(sheet->paperHeight * 100)));
    else
        m_pageRect =
            PageLayout::previewPageRect(clientWidth, clientHeight, choices.paperWidthMm, choices.paperHeightMm);
    DrawPage(dc, m_pageRect);
}

// The cast needs m_pageIndex to be 0 or more, which the page buttons and Repaint() ensure.
void CBatGenerateDlg::DrawPage(QPainter& dc, const PageLayout::PixelRect& page) {
    drawPage(dc, page, static_cast<std::size_t>(m_pageIndex), m_itemTexts, CurrentStyle());
}

void CBatGenerateDlg::DrawItemSymbol(QPainter& dc, const std::string& text, const PageLayout::PixelRect& cell) {
    drawItemSymbol(dc, text, cell, CurrentStyle().symbol);
}

void CBatGenerateDlg::OnCbnSelchangeCaption() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Caption, std::max(0, m_comboCaption->currentIndex()));
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::CaptionColumn,
                           std::max(0, m_comboCaptionColumn->currentIndex()));
    // Captions of another column are read from the file of the texts, with the settings it was
    // imported with.
    const int column = WantedCaptionColumn();
    // The file is read again only when a column is wanted that the last import didn't read, the
    // texts came from a file, and no caption template of the import takes the column's place.
    if (column >= 0 && column != m_importOptions.captionColumn && !m_importedPath.isEmpty() && !m_recipe.caption) {
        ImportOptions options = m_importOptions;
        options.captionColumn = column;
        // Choosing a caption should not lose the page in view, so the index is put back after a
        // successful import; Repaint() then limits it to the pages there are.
        const int page = m_pageIndex;
        if (ImportFile(m_importedPath, options, m_recipe, false))
            m_pageIndex = page;
    }
    Repaint();
}

void CBatGenerateDlg::OnBnClickedLogo() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::BatchLogo, m_checkLogo->isChecked() ? 1 : 0);
    Repaint();
}

// Format and naming affect only the per-code files, so the preview needs no Repaint().
void CBatGenerateDlg::OnCbnSelchangePerCode() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PerCodeFormat,
                           std::max(0, m_comboPerCodeFormat->currentIndex()));
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PerCodeNaming,
                           m_comboPerCodeNaming->currentIndex() == 1 ? 1 : 0);
}

void CBatGenerateDlg::OnBnClickedSave() {
    // The page size: the paper's at the chosen resolution, or that of the preview's page.
    BatchRequest request = PageRequest(PageFormat::Bmp);
    // This first plan serves to turn down impossible settings before the user is asked for a
    // folder.
    PagePlan plan = planPages(request);
    if (plan.problem == PagePlanProblem::SheetNeedsTrueSize) {
        // The preview's size has no true size, so the symbols would miss the labels.
        dialogs().message(this,
                          tr("标签纸需要按实际尺寸输出，无法按“预览大小”保存 BMP 页面。\n"
                             "请在“分辨率”中选择 150～600 dpi，或使用“保存PDF”或“打印”。"),
                          QString(), DialogSeam::Icon::Warning);
        return;
    }
    if (plan.problem == PagePlanProblem::TooLarge) {
        dialogs().message(this,
                          tr("%1 × %2 mm 的纸张在 %3 dpi 下为 %4 × %5 像素，超过了每边最多 %6 "
                             "像素的限制。请选择较低的分辨率。")
                              .arg(millimetres(request.paperWidthMm))
                              .arg(millimetres(request.paperHeightMm))
                              .arg(request.dpi)
                              .arg(plan.width)
                              .arg(plan.height)
                              .arg(PageLayout::MAX_PAGE_SIDE),
                          QString(), DialogSeam::Icon::Warning);
        return;
    }

    const QString folder =
        dialogs().existingDirectory(this, tr(FOLDER_TITLE), rememberedFolder(SettingsKeys::LastPagesFolder));
    if (folder.isEmpty())
        return;
    // Remembered before anything is written, so the next save starts in this folder even if this
    // one is cancelled or fails.
    rememberFolder(SettingsKeys::LastPagesFolder, folder);
    request.depth = bmpBitCountForDepth(DisplayDepth::current());
    // A depth of 0 means that the display's colour depth has no BMP bit count here, so the save
    // ends before any file is touched.
    if (request.depth == 0) {
        dialogs().message(this, QStringLiteral("unKnown"), QString(), DialogSeam::Icon::Warning);
        return;
    }
    // Worked out afresh so that a choice made just before pressing the button counts even if the
    // preview has not been painted since.
    plan = planPages(request);
    if (request.dpi == PREVIEW_SIZE)
        m_pageRect = plan.previewPage;
    // The output is a prefix to which page names are added directly, so the slash is part of it;
    // encodeName() turns it into the bytes the file system expects.
    request.output = QFile::encodeName(folder + QStringLiteral("/")).toStdString();
    // The save works on its own copy of the texts and of the page's settings.
    const std::vector<std::string> texts = m_itemTexts;
    const std::vector<std::string> captions = m_captions;
    const std::size_t pages = pageCountOf(texts.size(), request.style);
    // False comes back when old pages could not be removed; this is asked before the progress
    // dialog opens.
    if (!OfferToRemoveOldPages(folder, pages))
        return;

    // Every symbol is checked on the page's pixels as the page is made.
    std::optional<PageProgress> progress(std::in_place, *this, tr("正在保存……"), tr("正在保存第 %1 页，共 %2 页"),
                                         pages);
    PageFileSaver saver(*progress, failureWords);
    PageJob job(request, plan, saver);
    job.setTexts(texts, captions);
    BatchFolder taken;
    const BatchNames pageNames{BatchNames::Kind::Pages, request.format == PageFormat::Png ? ".png" : ".bmp"};
    // Giving up the wait for the folder counts as a cancelled save, and the job is never started.
    const BatchOutcome outcome = takeSaveFolder(taken, request.output, pageNames, *progress)
                                     ? job.finish(job.writePages())
                                     : BatchOutcome{.end = BatchOutcome::End::Cancelled};
    // Closes the progress dialog before the message appears. The saver was built on it, so from
    // here on it may only be asked for the failures it has collected.
    progress.reset();
    Repaint();

    WrittenMessage(outcome, saver.failures(), tr("已保存 %1 页，共 %2 页。").arg(outcome.written).arg(pages), folder,
                   job.checker());
}

void CBatGenerateDlg::OnBnClickedSavePerCode() {
    // No selection counts as the first format, PNG, and the upper limit keeps the index inside
    // PER_CODE_EXTENSIONS.
    const int format = std::clamp(m_comboPerCodeFormat->currentIndex(), 0, static_cast<int>(PER_CODE_BMP));
    const PerCodeNaming naming = m_comboPerCodeNaming->currentIndex() == 1 ? PerCodeNaming::Text : PerCodeNaming::Row;
    // The work's own copy of the texts and of the symbols' settings.
    const std::vector<std::string> texts = m_itemTexts;
    // Files named by row count from the row where the import began, so they agree with the
    // workbook; when the recipe numbers the labels itself, counting starts at 1.
    const std::vector<std::string> names = perCodeFileNames(texts, m_recipe.numbersLabels() ? 1 : m_firstRow, naming,
                                                            PER_CODE_EXTENSIONS[static_cast<std::size_t>(format)]);
    std::vector<std::size_t> items; // the texts that get a file
    // An empty name marks a text that gets no file. With the names "", "2.png" and "3.png", items
    // becomes {1, 2}, and the job's file 0 is text 1; texts and names must therefore be reached
    // through items.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (!names[k].empty())
            items.push_back(k);
    if (items.empty()) {
        dialogs().message(this, tr("没有可保存的二维码：请先导入含有内容的表格。"), QString(),
                          DialogSeam::Icon::Warning);
        return;
    }
    const QString folder =
        dialogs().existingDirectory(this, tr(FOLDER_TITLE), rememberedFolder(SettingsKeys::LastPerCodeFolder));
    if (folder.isEmpty())
        return;
    rememberFolder(SettingsKeys::LastPerCodeFolder, folder);
    const int bitCount = bmpBitCountForDepth(DisplayDepth::current());
    // The display's depth matters only to BMP files; the other formats go ahead even when it is 0.
    if (format == PER_CODE_BMP && bitCount == 0) {
        dialogs().message(this, QStringLiteral("unKnown"), QString(), DialogSeam::Icon::Warning);
        return;
    }
    const std::string folderPrefix = QFile::encodeName(folder + QStringLiteral("/")).toStdString();
    // May shorten items, so it has to run before the job and its progress take their count from
    // it.
    if (!settleExistingFiles(this, folderPrefix, names, items))
        return;
    const SymbolStyle style = CurrentStyle().symbol;
    // The printed symbol as the main window's Save writes it: its size and resolution, this
    // window's colour, and the logo at the main window's share of each symbol.
    PrintedSymbol printed;
    printed.foreground = style.foreColor;
    printed.logo = style.logo;
    printed.sizeMm = m_mainDlg.printSizeMm();
    const int dpi = m_mainDlg.printDpi();
    const int logoIndex = m_mainDlg.logoSizeIndex();
    // Symbols are encoded without the logo, whose share depends on the module count and is thus
    // known only after encoding.
    SymbolStyle plain = style;
    plain.logo = QImage();

    BatchOutcome outcome;
    QStringList failures;
    {
        PageProgress progress(*this, tr("正在保存……"), tr("正在保存第 %1 个，共 %2 个"), items.size());
        PageFileSaver saver(progress, failureWords);
        BatchJob job;
        job.fileCount = items.size();
        job.fileName = [&](std::size_t index) { return folderPrefix + names[items[index]]; };
        // Makes one file in memory and leaves the writing to the saver. It reads the captured
        // settings but changes only its own locals, so one file doesn't depend on another or on
        // their order.
        job.makeFile = [&](std::size_t index) {
            MadeFile file;
            const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(texts[items[index]], plain);
            if (!encoder) {
                file.error = tr("无法编码（内容过长或含有零字符）").toStdString();
                // The note carries the index of the text and not that of the file, as the two
                // differ once texts have been left out or skipped.
                file.itemNotes.push_back(items[index]);
                return file;
            }
            QByteArray bytes;
            QString reason;
            // Each symbol gets its own copy because the logo percentage changes with its module
            // count.
            PrintedSymbol symbol = printed;
            if (style.drawsLogo())
                symbol.logoPercent = previewLogoPercent(logoIndex, encoder->moduleCount);
            switch (format) {
            case PER_CODE_PNG: {
                const QImage picture = printedPicture(*encoder, symbol, dpi, reason);
                if (!picture.isNull())
                    bytes = pngBytes(picture);
                break;
            }
            case PER_CODE_SVG:
                bytes = printedSymbolSvg(*encoder, symbol, symbol.sizeMm);
                break;
            case PER_CODE_PDF:
                bytes = printedSymbolPdf(*encoder, symbol);
                break;
            // Unlike the formats above, the bitmap is drawn from the symbol style and not from the
            // printed size and resolution, and its bit depth follows the display.
            default: {
                const QImage bitmap = symbolBitmap(*encoder, plain);
                if (!bitmap.isNull())
                    bytes = bmpFileBytes(bitmap, bitCount);
                break;
            }
            }
            // A given reason goes first. Empty bytes without a reason are taken as a lack of
            // memory, so an empty result is reported as a failure instead of passing as a finished
            // file.
            if (!reason.isEmpty())
                file.error = reason.toStdString();
            else if (bytes.isEmpty())
                file.error = NO_MEMORY;
            else
                file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            return file;
        };
        // A PNG at the printed size and resolution, twice over while it is made and written.
        const auto side = static_cast<std::uint64_t>(printed.sizeMm / 25.4 * dpi) + 64;
        // For 50 mm at 300 dpi, side is 590 + 64 = 654 and the estimate 8 × 654 × 654 = 3,421,728
        // bytes. The same figure is used whatever the format.
        job.bytesPerFile = 8 * side * side;
        BatchFolder taken;
        if (takeSaveFolder(taken, QFile::encodeName(folder).toStdString(),
                           {BatchNames::Kind::PerCode, PER_CODE_EXTENSIONS[static_cast<std::size_t>(format)]},
                           progress))
            outcome = writeJobFiles(job, saver);
        else
            outcome.end = BatchOutcome::End::Cancelled;
        // Copied out now because the saver ends with this block.
        failures = saver.failures();
    }
    Repaint();

    WrittenMessage(outcome, failures, tr("已保存 %1 个，共 %2 个。").arg(outcome.written).arg(items.size()), folder,
                   nullptr);
}

// Chooses one message, failures taking precedence over a cancelled save and that over success. The
// count of saved items is shown only for a stopped or cancelled save; a null checker means that no
// check results are reported.
void CBatGenerateDlg::WrittenMessage(const BatchOutcome& outcome, const QStringList& failures, const QString& count,
                                     const QString& folder, const PageChecker* checker) {
    const QString written = tr("已写入 %1 个文件，位于 %2").arg(outcome.written).arg(QDir::toNativeSeparators(folder));
    if (!failures.isEmpty()) {
        QString text = failureMessage(failures);
        if (outcome.end == BatchOutcome::End::Stopped)
            text += tr("\n磁盘已满或无法写入，保存已停止：") + count;
        dialogs().message(this, text + QStringLiteral("\n") + written, QString(), DialogSeam::Icon::Warning);
    } else if (outcome.end == BatchOutcome::End::Cancelled) {
        dialogs().message(this, tr("保存已取消：") + count + QStringLiteral("\n") + written, QString(),
                          DialogSeam::Icon::Information);
    } else if (checker != nullptr) {
        savedMessage(tr(SAVED_MESSAGE) + QStringLiteral("\n") + written, *checker);
    } else {
        dialogs().message(this, tr(SAVED_MESSAGE) + QStringLiteral("\n") + written, QString(),
                          DialogSeam::Icon::Information);
    }
}

// Returns true when the save may go on, which includes a folder without old pages and an answer of
// no; false means that some old page could not be deleted.
bool CBatGenerateDlg::OfferToRemoveOldPages(const QString& folder, std::size_t pages) {
    const std::map<QString, unsigned long long> old = numberedPageFiles(folder);
    if (old.empty())
        return true;
    // With 1.bmp to 12.bmp in the folder and 5 new pages, 5 files would be overwritten and 7 would
    // stay beside the new ones; a part that is zero is left out of the question.
    const auto overwritten = static_cast<std::size_t>(
        std::count_if(old.begin(), old.end(), [&](const auto& file) { return file.second <= pages; }));
    QStringList fates;
    if (overwritten > 0)
        fates.append(tr("%1 个会被覆盖").arg(overwritten));
    if (old.size() > overwritten)
        fates.append(tr("%1 个会留在新页面旁").arg(old.size() - overwritten));
    const QString question = tr("文件夹中已有 %1 个编号页面文件，本次将写入 %2 页：其中 %3。\n"
                                "是否先删除这些旧的编号页面？")
                                 .arg(old.size())
                                 .arg(pages)
                                 .arg(fates.join(tr("，")));
    if (!dialogs().question(this, question, QString()))
        return true;
    QStringList failed;
    const QDir dir(folder);
    for (const auto& [name, number] : old) {
        const QString path = dir.filePath(name);
        // ENOENT means that the file has gone meanwhile, which is the result wanted. After another
        // error the loop continues, so the remaining old pages are deleted even though the save
        // will then be called off.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            failed.append(path + tr("：") + writeFailureReason(errno));
    }
    if (failed.isEmpty())
        return true;
    QString text = tr("以下 %1 个旧的编号页面未能删除，未保存任何页面：").arg(failed.size());
    for (qsizetype i = 0; i < failed.size() && i < LISTED_FAILURES; ++i)
        text += QStringLiteral("\n") + failed[i];
    if (failed.size() > LISTED_FAILURES)
        text += tr("\n……以及另外 %1 个文件").arg(failed.size() - LISTED_FAILURES);
    dialogs().message(this, text, QString(), DialogSeam::Icon::Warning);
    return false;
}

// Adds the check's summary to the success message, if there is one. A save that worked still gets
// the warning icon when some symbol fails or has little margin.
void CBatGenerateDlg::savedMessage(const QString& saved, const PageChecker& checker) {
    const QString check = checkSummary(checker);
    dialogs().message(this, check.isEmpty() ? saved : saved + QStringLiteral("\n") + check, QString(),
                      checker.failureCount() + checker.littleMarginCount() > 0 ? DialogSeam::Icon::Warning
                                                                               : DialogSeam::Icon::Information);
}

void CBatGenerateDlg::OnBnClickedSavePdf() {
    QString path = dialogs()
                       .saveFile(this, tr("保存PDF"), QString(), tr(PDF_FILTER), QStringLiteral("pdf"),
                                 rememberedFolder(SettingsKeys::LastPdfFolder))
                       .path;
    if (path.isEmpty())
        return;
    rememberFolderOf(SettingsKeys::LastPdfFolder, path);
    // A name such as codes becomes codes.pdf, while codes.PDF is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");

    BatchRequest request = PageRequest(PageFormat::Pdf);
    request.output = QFile::encodeName(path).toStdString();
    const PagePlan plan = planPages(request);
    const std::vector<std::string> texts = m_itemTexts;
    const std::vector<std::string> captions = m_captions;
    const std::size_t pages = pageCountOf(texts.size(), request.style);
    // Every symbol is checked as the PDF draws it, rendered at the resolution a printer gives it.
    std::optional<PageProgress> progress;
    std::optional<PageFileSaver> saver;
    std::optional<PageJob> job;
    PdfOutcome outcome;
    // A folder, device or pipe of that name ends the save here, before a progress dialog opens or
    // the folder is taken.
    if (const int problem = pdfTargetProblem(path); problem != 0) {
        outcome.end = PdfOutcome::End::Failed;
        outcome.error = problem;
    } else {
        progress.emplace(*this, tr("正在保存……"), tr("正在保存第 %1 页，共 %2 页"), pages);
        saver.emplace(*progress, failureWords);
        job.emplace(request, plan, *saver);
        job->setTexts(texts, captions);
        // The lock covers the folder that holds the PDF, and clearing leftovers is limited to the
        // names that belong to this file.
        const FileFolder pdf = folderOfFile(request.output);
        BatchFolder taken;
        if (takeSaveFolder(taken, pdf.folder, pdf.names, *progress))
            outcome = job->writePdf();
        else
            outcome.end = PdfOutcome::End::Cancelled;
        progress.reset();
    }
    Repaint();

    switch (outcome.end) {
    case PdfOutcome::End::Done:
        // Done can only come from writePdf(), so job is certain to hold a value here.
        savedMessage(tr(SAVED_MESSAGE) + QStringLiteral("\n") +
                         tr(SAVED_PDF_MESSAGE).arg(pages).arg(QDir::toNativeSeparators(path)),
                     *job->checker());
        break;
    case PdfOutcome::End::Cancelled:
        dialogs().message(this, tr("保存已取消：未写入 PDF 文件。"), QString(), DialogSeam::Icon::Information);
        break;
    case PdfOutcome::End::Failed: {
        // An error of 0 means that the PDF failed for a reason other than a file error, so the
        // outcome's own message is shown instead of a write reason.
        const QString reason = outcome.error != 0
                                   ? writeFailureReason(outcome.error)
                                   : tr("无法生成 PDF（%1）").arg(QString::fromStdString(outcome.message));
        dialogs().message(this, failureMessage({path + tr("：") + reason}), QString(), DialogSeam::Icon::Warning);
        break;
    }
    }
}
