// The batch window's 打印 and 打印测试页: the pages at the paper's true size on a printer.
#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <cmath>

#include "BatGenerateDlg.h"
#include "BatGenerateParts.h"
#include "Dialogs.h"
#include "PagePdf.h"
#include "PageProgress.h"

namespace {

// A printer's paper differing from the chosen paper by more than this, in millimetres, is told.
constexpr double PAPER_TOLERANCE_MM = 1.0;

} // namespace

void CBatGenerateDlg::OnBnClickedPrint() {
    PageStyle style = CurrentStyle();
    style.fill.offsetX = m_spinOffsetX->value();
    style.fill.offsetY = m_spinOffsetY->value();
    PrintPages(m_itemTexts, style, tr("批量生成"));
}

void CBatGenerateDlg::OnBnClickedPrintTestPage() {
    PageStyle style = CurrentStyle();
    if (!style.sheet)
        return;
    style.testPage = true;
    style.fill.offsetX = m_spinOffsetX->value();
    style.fill.offsetY = m_spinOffsetY->value();
    PrintPages({}, style, tr("测试页"));
}

void CBatGenerateDlg::PrintPages(const std::vector<std::string>& texts, const PageStyle& style,
                                 const QString& docName) {
    const double paperWidthMm = PaperWidthMm();
    const double paperHeightMm = PaperHeightMm();
    const std::size_t pages = pageCountOf(texts.size(), style);

    // The whole paper is the page, with no printable-area margin moving the drawing, at the size of
    // the chosen paper.
    const QPageSize paper(QSizeF(paperWidthMm, paperHeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(docName);
    printer.setFromTo(1, static_cast<int>(std::min<std::size_t>(pages, INT_MAX)));
    if (!dialogs().choosePrinter(this, printer))
        return;

    // The pages are drawn at the paper's true size whatever paper the printer has: a different
    // one would cut them off or misplace the labels. A PDF file has no paper of its own and takes
    // the chosen one (the print dialog offers a custom size as its default paper).
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setPageSize(paper);
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    const QRectF paperMm = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    if (std::abs(paperMm.width() - paperWidthMm) > PAPER_TOLERANCE_MM ||
        std::abs(paperMm.height() - paperHeightMm) > PAPER_TOLERANCE_MM) {
        const QString question = tr("打印机的纸张为 %1 × %2 mm，与页面的 %3 × %4 mm 不同。页面按实际尺寸打印，"
                                    "标签的位置可能不对，或有部分印不出来。\n仍要打印吗？")
                                     .arg(std::lround(paperMm.width()))
                                     .arg(std::lround(paperMm.height()))
                                     .arg(millimetres(paperWidthMm))
                                     .arg(millimetres(paperHeightMm));
        if (!dialogs().question(this, question, QString()))
            return;
    }

    // The pages chosen in the print dialog, all of them by default.
    std::size_t first = 0;
    std::size_t last = pages - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(pages, static_cast<std::size_t>(printer.fromPage())) - 1;
        last =
            std::clamp(static_cast<std::size_t>(std::max(printer.toPage(), printer.fromPage())), first + 1, pages) - 1;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        QString text = tr("无法开始打印。");
        if (!printer.outputFileName().isEmpty())
            text = failureMessage({printer.outputFileName() + tr("：无法写入")});
        dialogs().message(this, text, QString(), DialogSeam::Icon::Warning);
        return;
    }
    // Drawing units (1/100 mm) to the printer's device pixels, from the paper in both.
    const QRectF paperPixels = printer.paperRect(QPrinter::DevicePixel);
    const double scaleX = paperPixels.width() / (paperMm.width() * PDF_UNITS_PER_MM);
    const double scaleY = paperPixels.height() / (paperMm.height() * PDF_UNITS_PER_MM);
    const PageLayout::PixelRect page = pdfPageRect(paperWidthMm, paperHeightMm);
    bool cancelled = false;
    bool failed = false;
    {
        PageProgress progress(*this, tr("正在打印……"), tr("正在打印第 %1 页，共 %2 页"), last - first + 1);
        for (std::size_t index = first; index <= last; ++index) {
            if (!progress.keepGoing()) {
                printer.abort();
                cancelled = true;
                break;
            }
            if (index > first && !printer.newPage()) {
                failed = true;
                break;
            }
            painter.resetTransform();
            painter.scale(scaleX, scaleY);
            drawVectorPage(painter, page, index, texts, style);
            progress.pageDone(index - first);
        }
        painter.end();
    }
    Repaint();

    if (cancelled)
        dialogs().message(this, tr("打印已取消。"), QString(), DialogSeam::Icon::Information);
    else if (failed || printer.printerState() == QPrinter::Error)
        dialogs().message(this, tr("打印失败：打印机未能接收全部页面。"), QString(), DialogSeam::Icon::Warning);
}
