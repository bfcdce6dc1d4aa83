#include "PagePdf.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTransform>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "PdfPrintScaling.h"
#include "QrEncoder.h"
#include "SymbolPath.h"

using PageLayout::PageLine;
using PageLayout::PixelRect;

namespace {

constexpr int PDF_RESOLUTION = PDF_UNITS_PER_MM * 254 / 10; // dots per inch

// A line of a page as the rectangle its pixels would cover, PDF_LINE_WIDTH across.
void fillPageLine(QPainter& dc, const PageLine& line) {
    if (line.isEmpty())
        return;
    const int left = std::min(line.from.x, line.to.x);
    const int top = std::min(line.from.y, line.to.y);
    const bool horizontal = line.from.y == line.to.y;
    const int width = horizontal ? std::abs(line.to.x - line.from.x) : PDF_LINE_WIDTH;
    const int height = horizontal ? PDF_LINE_WIDTH : std::abs(line.to.y - line.from.y);
    // The pixels of a line run from `from` up to `to`; a leftward or upward line starts one step in.
    const int shiftX = horizontal && line.to.x < line.from.x ? 1 : 0;
    const int shiftY = !horizontal && line.to.y < line.from.y ? 1 : 0;
    dc.fillRect(QRect(left + shiftX, top + shiftY, width, height), PAGE_LINE_COLOR);
}

bool fillSymbol(QPainter& dc, const std::string& text, const PixelRect& cell, const SymbolStyle& style) {
    const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, style);
    if (!encoder)
        return false;
    if (cell.width() <= 0 || cell.height() <= 0)
        return true;
    const int margin = std::max(0, style.margin);
    const double side = PageLayout::symbolBitmapSide(encoder->moduleCount, margin);
    QTransform toCell;
    toCell.translate(cell.left, cell.top);
    toCell.scale(cell.width() / side, cell.height() / side);
    toCell.translate(margin, margin);
    QPainterPath path = toCell.map(darkModulesPath(*encoder));
    path.setFillRule(Qt::WindingFill);
    dc.fillPath(path, style.foreColor);
    return true;
}

constexpr double POINTS_PER_MM = 72.0 / 25.4;

// QPdfWriter states the page size in whole points ("/MediaBox [0 0 595.000000 842.000000]" for
// A4). Its numbers are rewritten to the paper's exact size in the same number of bytes, so that no
// byte offset of the file moves.
struct MediaBoxFix {
    std::string written;
    std::string exact;
};

std::string mediaBox(double width, double height) {
    char text[96];
    std::snprintf(text, sizeof text, "/MediaBox [0 0 %.6f %.6f]", width, height);
    return text;
}

std::optional<MediaBoxFix> mediaBoxFix(int paperWidthMm, int paperHeightMm, QSize writtenPoints) {
    MediaBoxFix fix{mediaBox(writtenPoints.width(), writtenPoints.height()),
                    mediaBox(paperWidthMm * POINTS_PER_MM, paperHeightMm * POINTS_PER_MM)};
    if (fix.exact.size() != fix.written.size())
        return std::nullopt; // a digit more or fewer: never for whole millimetres from 1 to 499
    return fix;
}

// The PDF's bytes go straight to a descriptor, the page size fixed on the way (the few bytes that
// may start it are held back until the next write). The first failing write is kept with its errno
// and every later write fails, so that a full disk is noticed after the page that met it.
class DescriptorDevice : public QIODevice {
public:
    DescriptorDevice(int fd, std::optional<MediaBoxFix> fix) : m_fd(fd), m_fix(std::move(fix)) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int error() const { return m_error; }
    bool isSequential() const override { return true; }
    // Writes what is held back; returns error().
    int finish() {
        put(m_pending);
        m_pending.clear();
        return m_error;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!m_fix) {
            put(std::string_view(data, static_cast<std::size_t>(size)));
        } else {
            m_pending.append(data, static_cast<std::size_t>(size));
            for (std::size_t at = m_pending.find(m_fix->written); at != std::string::npos;
                 at = m_pending.find(m_fix->written, at + m_fix->written.size()))
                m_pending.replace(at, m_fix->written.size(), m_fix->exact);
            const std::size_t keep = std::min(m_pending.size(), m_fix->written.size() - 1);
            put(std::string_view(m_pending).substr(0, m_pending.size() - keep));
            m_pending.erase(0, m_pending.size() - keep);
        }
        return m_error == 0 ? size : -1;
    }

private:
    void put(std::string_view bytes) {
        if (m_error == 0 && !bytes.empty())
            m_error = writeFully(m_fd, bytes);
    }

    int m_fd;
    std::optional<MediaBoxFix> m_fix;
    std::string m_pending;
    int m_error = 0;
};

// A temporary file beside the target, removed when this object goes unless kept().
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        std::filesystem::path folder = target.parent_path();
        if (folder.empty())
            folder = ".";
        m_path = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        m_error = m_fd < 0 ? errno : 0;
    }
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_error == 0 && !m_kept)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_error; }
    const std::string& path() const { return m_path; }
    // Closes the descriptor; returns 0 or the errno of close().
    int close() {
        const int result = ::close(m_fd) == 0 ? 0 : errno;
        m_fd = -1;
        return result;
    }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_kept = false;
};

PdfOutcome failure(std::size_t pages, int error, std::string message = {}) {
    return {PdfOutcome::End::Failed, pages, error, std::move(message)};
}

} // namespace

PixelRect pdfPageRect(int paperWidthMm, int paperHeightMm) {
    return {0, 0, paperWidthMm * PDF_UNITS_PER_MM, paperHeightMm * PDF_UNITS_PER_MM};
}

std::size_t drawVectorPage(QPainter& dc, const PixelRect& page, std::size_t pageIndex,
                           const std::vector<std::string>& texts, const PageStyle& style,
                           std::vector<std::size_t>* failedTexts) {
    dc.save();
    if (page.width() > 0 && page.height() > 0)
        dc.fillRect(QRect(page.left, page.top, page.width(), page.height()), Qt::white);
    const PageLayout::PageGrid grid = PageLayout::pageGrid(page, style.rows, style.cols);
    for (const PageLine& line : grid.outline())
        fillPageLine(dc, line);
    for (const PageLine& line : grid.horizontalLines())
        fillPageLine(dc, line);
    for (const PageLine& line : grid.verticalLines())
        fillPageLine(dc, line);
    std::size_t failed = 0;
    for (const PageLayout::SymbolPlacement& symbol : grid.symbols(pageIndex, texts.size())) {
        if (!fillSymbol(dc, texts[symbol.textIndex], symbol.rect, style.symbol)) {
            ++failed;
            if (failedTexts != nullptr)
                failedTexts->push_back(symbol.textIndex);
        }
    }
    dc.restore();
    return failed;
}

PdfOutcome writePagesPdf(const std::string& path, const std::vector<std::string>& texts, const PageStyle& style,
                         int paperWidthMm, int paperHeightMm, PdfPageObserver& observer) {
    std::filesystem::path target(path);
    std::error_code ignored;
    if (std::filesystem::path resolved = std::filesystem::canonical(target, ignored); !resolved.empty())
        target = std::move(resolved);

    // The pages as QPdfWriter writes them.
    TemporaryFile pages(target);
    if (pages.error() != 0)
        return failure(0, pages.error());
    const std::size_t pageCount = PageLayout::pageCount(texts.size(), style.rows, style.cols);
    std::size_t drawn = 0;
    {
        const QPageSize paper(QSizeF(paperWidthMm, paperHeightMm), QPageSize::Millimeter, QString(),
                              QPageSize::ExactMatch);
        const QPageLayout layout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        const QSize writtenPoints = layout.fullRectPoints().size();
        DescriptorDevice device(pages.fd(), mediaBoxFix(paperWidthMm, paperHeightMm, writtenPoints));
        QPdfWriter writer(&device);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6); // /PrintScaling needs PDF 1.6
        writer.setCreator(QStringLiteral("Tessara"));
        writer.setResolution(PDF_RESOLUTION);
        writer.setPageLayout(layout);
        // The writer places the top of the page at its whole-point height; the drawing moves down by
        // the difference so that it stands on the exact page.
        const double shift =
            (writtenPoints.height() - paperHeightMm * POINTS_PER_MM) * PDF_UNITS_PER_MM / POINTS_PER_MM;
        QPainter painter;
        if (!painter.begin(&writer))
            return failure(0, device.error(), device.error() == 0 ? "cannot start the PDF" : "");
        const PixelRect page = pdfPageRect(paperWidthMm, paperHeightMm);
        std::vector<std::size_t> failedTexts;
        for (std::size_t index = 0; index < pageCount; ++index) {
            if (!observer.keepGoing()) {
                painter.end();
                return {PdfOutcome::End::Cancelled, drawn, 0, {}};
            }
            if (index > 0 && !writer.newPage())
                break;
            failedTexts.clear();
            painter.resetTransform();
            painter.translate(0, shift);
            drawVectorPage(painter, page, index, texts, style, &failedTexts);
            if (device.error() != 0)
                break;
            ++drawn;
            observer.pageDrawn(index, failedTexts);
        }
        painter.end();
        if (device.finish() != 0)
            return failure(drawn, device.error());
        if (drawn != pageCount)
            return failure(drawn, 0, "the PDF writer stopped at page " + std::to_string(drawn + 1));
    }

    // The same PDF with the viewer preference, durable, then renamed onto the target.
    TemporaryFile whole(target);
    if (whole.error() != 0)
        return failure(drawn, whole.error());
    std::ifstream in(pages.path(), std::ios::binary);
    int writeError = 0;
    const std::string problem = copyPdfWithPrintScalingNone(in, [&](std::string_view bytes) {
        writeError = writeFully(whole.fd(), bytes);
        return writeError == 0;
    });
    if (writeError != 0)
        return failure(drawn, writeError);
    if (!problem.empty())
        return failure(drawn, 0, "unexpected PDF from the PDF writer: " + problem);
    int error = ::fchmod(whole.fd(), static_cast<mode_t>(fileModeFor(target.string()))) == 0 ? 0 : errno;
    if (error == 0 && ::fsync(whole.fd()) != 0)
        error = errno;
    if (const int closed = whole.close(); error == 0)
        error = closed;
    if (error == 0 && ::rename(whole.path().c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        return failure(drawn, error);
    whole.keep();
    return {PdfOutcome::End::Done, drawn, 0, {}};
}
