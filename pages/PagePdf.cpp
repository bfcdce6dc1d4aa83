#include "PagePdf.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include "AtomicFile.h"
#include "QrEncoder.h"
#include "SymbolPath.h"

using PageLayout::PageLine;
using PageLayout::PixelRect;

namespace {

// A line of a page as the rectangle its pixels would cover, PDF_LINE_WIDTH across; empty for an
// empty line.
QRect pageLineRect(const PageLine& line) {
    if (line.isEmpty())
        return {};
    const int left = std::min(line.from.x, line.to.x);
    const int top = std::min(line.from.y, line.to.y);
    const bool horizontal = line.from.y == line.to.y;
    const int width = horizontal ? std::abs(line.to.x - line.from.x) : PDF_LINE_WIDTH;
    const int height = horizontal ? PDF_LINE_WIDTH : std::abs(line.to.y - line.from.y);
    // The pixels of a line run from `from` up to `to`; a leftward or upward line starts one step in.
    const int shiftX = horizontal && line.to.x < line.from.x ? 1 : 0;
    const int shiftY = !horizontal && line.to.y < line.from.y ? 1 : 0;
    return QRect(left + shiftX, top + shiftY, width, height);
}

// The lines of a page (pageLines), then its number marks (pageNumberMarks), as rectangles.
std::vector<QRect> pageLineRects(const PixelRect& page, const PageStyle& style) {
    std::vector<QRect> rects;
    for (const PageLine& line : pageLines(page, style)) {
        if (const QRect rect = pageLineRect(line); !rect.isEmpty())
            rects.push_back(rect);
    }
    for (const PixelRect& mark : pageNumberMarks(page, style))
        rects.emplace_back(mark.left, mark.top, mark.width(), mark.height());
    return rects;
}

// The transform that puts a symbol's module units onto its cell, as drawItemSymbol stretches the
// symbol's bitmap: the symbol and its margin fill the cell.
QTransform symbolToCell(const CQrEncoder& encoder, const PixelRect& cell, int margin) {
    const double side = PageLayout::symbolBitmapSide(encoder.moduleCount, margin);
    QTransform toCell;
    toCell.translate(cell.left, cell.top);
    toCell.scale(cell.width() / side, cell.height() / side);
    toCell.translate(margin, margin);
    return toCell;
}

// ---- The PDF file (ISO 32000-1), written here rather than through QPdfWriter: the pages are
// mostly symbol outlines, which this writes in whole module units under one transform per symbol,
// about a fifth of the bytes that a general writer spends on them, and compresses page by page on
// every core.

constexpr double POINTS_PER_MM = 72.0 / 25.4;
constexpr double POINTS_PER_UNIT = POINTS_PER_MM / PDF_UNITS_PER_MM;
// Deflate level of the page contents. Measured on pages of 100-byte texts: level 1 makes them
// 14 % larger than level 3 at half its time, level 6 a quarter smaller at five times its time.
constexpr int CONTENT_COMPRESSION = 3;

// Appends numbers and operators of a content stream. Reals are written in fixed notation (PDF has
// no exponents) with at most six decimals, trailing zeros dropped.
class ContentText {
public:
    explicit ContentText(std::string& out) : m_out(out) {}
    ContentText& operator<<(long long value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(digits, end);
        m_out += ' ';
        return *this;
    }
    ContentText& operator<<(int value) { return *this << static_cast<long long>(value); }
    ContentText& operator<<(double value) {
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
        const std::string_view text(digits, static_cast<std::size_t>(end - digits));
        std::size_t length = text.find_last_not_of('0') + 1;
        if (text[length - 1] == '.')
            --length;
        m_out.append(text.substr(0, length) == "-0" ? "0" : text.substr(0, length));
        m_out += ' ';
        return *this;
    }
    ContentText& operator<<(const char* op) {
        m_out += op;
        m_out += '\n';
        return *this;
    }
    ContentText& colour(const QColor& colour) {
        return *this << colour.redF() << colour.greenF() << colour.blueF() << "rg";
    }

private:
    std::string& m_out;
};

// The name of the logo's image XObject in the pages' resources.
constexpr const char* LOGO_NAME = "/Logo";

// Appends the outline of path (page units) as path operators, filled by the nonzero winding rule.
// Coordinates to a hundredth of a unit.
void appendPath(ContentText& out, std::string& text, const QPainterPath& path) {
    if (path.isEmpty())
        return;
    const auto at = [](double value) { return std::round(value * 100) / 100; };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            out << at(element.x) << at(element.y) << "m";
        } else if (element.isLineTo()) {
            out << at(element.x) << at(element.y) << "l";
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element second = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out << at(element.x) << at(element.y) << at(second.x) << at(second.y) << at(end.x) << at(end.y) << "c";
            i += 2;
        }
    }
    text += "f\n";
}

// data compressed into out (zlib, CONTENT_COMPRESSION); false when the memory can't be had.
bool deflated(const std::string& data, std::string& out) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    out.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), CONTENT_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

// What one page of the PDF needs, made on a worker thread.
struct PageContent {
    std::string stream; // the compressed content stream
    std::vector<std::size_t> failedTexts;
    bool madeIt = false; // false: no memory for it
};

// Memory a worker keeps from page to page.
struct PageScratch {
    ModuleOutline outline;
    std::string text;
    std::unique_ptr<CQrEncoder> encoder; // every symbol of the worker's pages, one after the other
};

// The content stream of page pageIndex, drawing what drawVectorPage draws: units of 1/100 mm, y
// down from the page's top-left corner (pageHeightPoints, as the MediaBox states it), every
// symbol one filled outline under its own transform from module units.
void makePageContent(std::size_t pageIndex, const std::vector<std::string>& texts, const PageStyle& style,
                     const PixelRect& page, const std::vector<QRect>& lines, double pageHeightPoints,
                     PageScratch& scratch, PageContent& content) {
    std::string& text = scratch.text;
    text.clear();
    ContentText out(text);
    out << POINTS_PER_UNIT << 0 << 0 << -POINTS_PER_UNIT << 0 << pageHeightPoints << "cm";
    out.colour(Qt::white) << page.left << page.top << page.width() << page.height() << "re\nf";
    if (!lines.empty()) {
        out.colour(PAGE_LINE_COLOR);
        for (const QRect& line : lines)
            out << line.x() << line.y() << line.width() << line.height() << "re";
        out << "f";
    }
    const int margin = std::max(0, style.symbol.margin);
    bool colourSet = false;
    const std::vector<PageLayout::SymbolPlacement> symbols = pageSymbols(page, pageIndex, texts.size(), style);
    std::vector<const PageLayout::SymbolPlacement*> captioned; // drawn after the symbols, in black
    if (!scratch.encoder && !symbols.empty())
        scratch.encoder = std::make_unique<CQrEncoder>(); // about 75 KB: on the heap
    for (const PageLayout::SymbolPlacement& symbol : symbols) {
        CQrEncoder* const encoder = scratch.encoder.get();
        if (!encodePageSymbol(*encoder, texts[symbol.textIndex], style.symbol)) {
            content.failedTexts.push_back(symbol.textIndex);
            continue;
        }
        if (style.captions != nullptr && symbol.textIndex < style.captions->size())
            captioned.push_back(&symbol);
        if (symbol.rect.width() <= 0 || symbol.rect.height() <= 0)
            continue;
        traceDarkModules(*encoder, scratch.outline);
        if (scratch.outline.loopEnds.empty())
            continue;
        if (!colourSet) {
            out.colour(style.symbol.foreColor);
            colourSet = true;
        }
        const QTransform toCell = symbolToCell(*encoder, symbol.rect, margin);
        out << "q" << toCell.m11() << 0 << 0 << toCell.m22() << toCell.dx() << toCell.dy() << "cm";
        const std::vector<std::int16_t>& xy = scratch.outline.coordinates;
        std::size_t point = 0;
        for (const std::uint32_t end : scratch.outline.loopEnds) {
            out << xy[2 * point] << xy[2 * point + 1] << "m";
            for (++point; point < end; ++point)
                out << xy[2 * point] << xy[2 * point + 1] << "l";
            text += "h\n";
        }
        text += "f\nQ\n";
        if (style.symbol.drawsLogo()) {
            // An image fills the unit square with its first row at the top: flipped into the y-down page.
            const QRectF logo = symbolLogoRect(*encoder, symbol.rect, style.symbol);
            out << "q" << logo.width() << 0 << 0 << -logo.height() << logo.left() << logo.bottom() << "cm";
            text += LOGO_NAME;
            text += " Do\nQ\n";
        }
    }
    if (!captioned.empty()) {
        const QFont font = captionFont(page, style);
        out.colour(Qt::black);
        for (const PageLayout::SymbolPlacement* symbol : captioned)
            appendPath(out, text, captionPath((*style.captions)[symbol->textIndex], symbol->caption, font));
    }

    content.madeIt = deflated(text, content.stream);
}

// The logo of the pages as an image XObject, written once and drawn by every symbol: its colours
// (8-bit RGB) and, for a picture with transparency, its alpha as a soft mask (ISO 32000-1, 11.6.5.3).
struct LogoImage {
    int width = 0;
    int height = 0;
    std::string colours; // compressed
    std::string alpha;   // compressed; empty: opaque
};

bool logoImageOf(const QImage& logo, LogoImage& image) {
    const QImage rgb = logo.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return false;
    image.width = rgb.width();
    image.height = rgb.height();
    std::string rows;
    rows.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < rgb.height(); ++y)
        rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<std::size_t>(image.width) * 3);
    if (!deflated(rows, image.colours))
        return false;
    if (!logo.hasAlphaChannel())
        return true;
    const QImage alpha = logo.convertToFormat(QImage::Format_Alpha8);
    if (alpha.isNull())
        return false;
    rows.clear();
    for (int y = 0; y < alpha.height(); ++y)
        rows.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), static_cast<std::size_t>(image.width));
    return deflated(rows, image.alpha);
}

// The bytes of the file go through a buffer to a descriptor; the first failing write is kept
// with its errno and every later write is dropped.
class PdfFile {
public:
    explicit PdfFile(int fd) : m_fd(fd) { m_buffer.reserve(BUFFER_SIZE); }
    std::uint64_t offset() const { return m_written + m_buffer.size(); }
    int error() const { return m_error; }
    PdfFile& operator<<(std::string_view bytes) {
        if (m_buffer.size() + bytes.size() > BUFFER_SIZE)
            flush();
        if (bytes.size() >= BUFFER_SIZE)
            put(bytes);
        else
            m_buffer.append(bytes);
        return *this;
    }
    PdfFile& operator<<(std::uint64_t value) { return *this << std::to_string(value); }
    // Starts object `number` (its offset kept for the cross-reference table).
    void beginObject(std::size_t number) {
        if (m_offsets.size() <= number)
            m_offsets.resize(number + 1, 0);
        m_offsets[number] = offset();
        *this << number << " 0 obj\n";
    }
    const std::vector<std::uint64_t>& offsets() const { return m_offsets; }
    int flush() {
        put(m_buffer);
        m_buffer.clear();
        return m_error;
    }

private:
    static constexpr std::size_t BUFFER_SIZE = 1 << 20;

    void put(std::string_view bytes) {
        if (m_error == 0 && !bytes.empty())
            m_error = writeFully(m_fd, bytes);
        m_written += bytes.size();
    }

    int m_fd;
    std::string m_buffer;
    std::uint64_t m_written = 0;
    std::vector<std::uint64_t> m_offsets{0};
    int m_error = 0;
};

// Objects: 1 the catalog, 2 the page tree, 3 the document information, then for page i the page
// 4 + 2i and its contents 5 + 2i; after the pages the logo's image and its soft mask.
constexpr std::size_t CATALOG = 1;
constexpr std::size_t PAGE_TREE = 2;
constexpr std::size_t INFO = 3;
std::size_t pageObject(std::size_t index) {
    return 4 + 2 * index;
}

std::string pointsText(double points) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", points);
    return text;
}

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

PageStyle withPaperWidth(const PageStyle& style, double paperWidthMm) {
    PageStyle result = style;
    if (!(result.paperWidthMm > 0))
        result.paperWidthMm = paperWidthMm;
    return result;
}

PixelRect pdfPageRect(double paperWidthMm, double paperHeightMm) {
    return {0, 0, static_cast<int>(std::lround(paperWidthMm * PDF_UNITS_PER_MM)),
            static_cast<int>(std::lround(paperHeightMm * PDF_UNITS_PER_MM))};
}

std::size_t drawVectorPage(QPainter& dc, const PixelRect& page, std::size_t pageIndex,
                           const std::vector<std::string>& texts, const PageStyle& style,
                           std::vector<std::size_t>* failedTexts) {
    dc.save();
    if (page.width() > 0 && page.height() > 0)
        dc.fillRect(QRect(page.left, page.top, page.width(), page.height()), Qt::white);
    for (const QRect& line : pageLineRects(page, style))
        dc.fillRect(line, PAGE_LINE_COLOR);
    std::size_t failed = 0;
    const std::vector<PageLayout::SymbolPlacement> symbols = pageSymbols(page, pageIndex, texts.size(), style);
    std::optional<QFont> font;
    if (style.captions != nullptr && !symbols.empty())
        font = captionFont(page, style);
    for (const PageLayout::SymbolPlacement& symbol : symbols) {
        if (!fillVectorSymbol(dc, texts[symbol.textIndex], symbol.rect, style.symbol)) {
            ++failed;
            if (failedTexts != nullptr)
                failedTexts->push_back(symbol.textIndex);
        } else if (font && symbol.textIndex < style.captions->size()) {
            dc.fillPath(captionPath((*style.captions)[symbol.textIndex], symbol.caption, *font), Qt::black);
        }
    }
    dc.restore();
    return failed;
}

PdfOutcome writePagesPdf(const std::string& path, const std::vector<std::string>& texts, const PageStyle& givenStyle,
                         double paperWidthMm, double paperHeightMm, PdfPageObserver& observer) {
    const PageStyle style = withPaperWidth(givenStyle, paperWidthMm);
    std::filesystem::path target(path);
    std::error_code ignored;
    if (std::filesystem::path resolved = std::filesystem::canonical(target, ignored); !resolved.empty())
        target = std::move(resolved);
    TemporaryFile temporary(target);
    if (temporary.error() != 0)
        return failure(0, temporary.error());

    const std::size_t pageCount = pageCountOf(texts.size(), style);
    const PixelRect page = pdfPageRect(paperWidthMm, paperHeightMm);
    const std::vector<QRect> lines = pageLineRects(page, style);
    const std::string mediaBox = "/MediaBox [0 0 " + pointsText(paperWidthMm * POINTS_PER_MM) + " " +
                                 pointsText(paperHeightMm * POINTS_PER_MM) + "]";

    PdfFile file(temporary.fd());
    file << "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
    // The catalog asks viewers to print at actual size (ISO 32000-1, 12.2, table 150): without it
    // most print dialogs shrink the page to the printer's printable area, and labels drift off
    // their sheet.
    file.beginObject(CATALOG);
    file << "<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /PrintScaling /None >> >>\nendobj\n";
    file.beginObject(INFO);
    file << "<< /Creator (Tessara) /Producer (Tessara) >>\nendobj\n";
    std::string resources = "<< >>";
    if (style.symbol.drawsLogo()) {
        LogoImage logo;
        if (!logoImageOf(style.symbol.logo, logo))
            return failure(0, ENOMEM);
        const std::size_t image = pageObject(pageCount);
        resources = "<< /XObject << " + std::string(LOGO_NAME) + " " + std::to_string(image) + " 0 R >> >>";
        const auto writeImage = [&](std::size_t number, const std::string& bytes, const char* colourSpace,
                                    const std::string& extra) {
            file.beginObject(number);
            file << "<< /Type /XObject /Subtype /Image /Width " << static_cast<std::uint64_t>(logo.width) << " /Height "
                 << static_cast<std::uint64_t>(logo.height) << " /ColorSpace " << colourSpace
                 << " /BitsPerComponent 8 /Interpolate true" << extra << " /Length "
                 << static_cast<std::uint64_t>(bytes.size()) << " /Filter /FlateDecode >>\nstream\n"
                 << bytes << "\nendstream\nendobj\n";
        };
        writeImage(image, logo.colours, "/DeviceRGB",
                   logo.alpha.empty() ? std::string() : " /SMask " + std::to_string(image + 1) + " 0 R");
        if (!logo.alpha.empty())
            writeImage(image + 1, logo.alpha, "/DeviceGray", {});
    }

    // Pages are made in rounds, each worker taking every workers-th page of the round, and written
    // in order; a round is small enough that Cancel answers at once and memory stays flat.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const std::size_t round = 8 * static_cast<std::size_t>(workers);
    std::vector<PageContent> contents(round);
    std::vector<PageScratch> scratch(workers);
    std::size_t drawn = 0;
    for (std::size_t first = 0; first < pageCount; first += round) {
        const std::size_t count = std::min(round, pageCount - first);
        const auto work = [&](unsigned worker) {
            for (std::size_t i = worker; i < count; i += workers) {
                PageContent& content = contents[i];
                content.failedTexts.clear();
                content.madeIt = false;
                try {
                    makePageContent(first + i, texts, style, page, lines, paperHeightMm * POINTS_PER_MM,
                                    scratch[worker], content);
                    if (content.madeIt)
                        observer.pageMade(first + i);
                } catch (const std::bad_alloc&) {
                    content.madeIt = false;
                }
            }
        };
        if (workers == 1 || count == 1) {
            for (unsigned worker = 0; worker < workers; ++worker)
                work(worker);
        } else {
            std::vector<std::thread> threads;
            for (unsigned worker = 1; worker < workers; ++worker) {
                try {
                    threads.emplace_back(work, worker);
                } catch (const std::system_error&) {
                    work(worker); // no thread to be had: this one does that share too
                }
            }
            work(0);
            for (std::thread& thread : threads)
                thread.join();
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = first + i;
            if (!observer.keepGoing())
                return {PdfOutcome::End::Cancelled, drawn, 0, {}};
            const PageContent& content = contents[i];
            if (!content.madeIt)
                return failure(drawn, ENOMEM);
            file.beginObject(pageObject(index));
            file << "<< /Type /Page /Parent 2 0 R " << mediaBox << " /Resources " << resources << " /Contents "
                 << static_cast<std::uint64_t>(pageObject(index) + 1) << " 0 R >>\nendobj\n";
            file.beginObject(pageObject(index) + 1);
            file << "<< /Length " << static_cast<std::uint64_t>(content.stream.size())
                 << " /Filter /FlateDecode >>\nstream\n"
                 << content.stream << "\nendstream\nendobj\n";
            if (file.error() != 0)
                return failure(drawn, file.error());
            ++drawn;
            observer.pageDrawn(index, content.failedTexts);
        }
    }

    file.beginObject(PAGE_TREE);
    file << "<< /Type /Pages /Count " << static_cast<std::uint64_t>(pageCount) << " /Kids [";
    for (std::size_t index = 0; index < pageCount; ++index)
        file << (index % 16 == 0 ? "\n" : " ") << static_cast<std::uint64_t>(pageObject(index)) << " 0 R";
    file << "\n] >>\nendobj\n";
    const std::uint64_t xref = file.offset();
    const std::vector<std::uint64_t>& offsets = file.offsets();
    file << "xref\n0 " << static_cast<std::uint64_t>(offsets.size()) << "\n0000000000 65535 f \n";
    for (std::size_t object = 1; object < offsets.size(); ++object) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets[object]));
        file << entry;
    }
    file << "trailer\n<< /Size " << static_cast<std::uint64_t>(offsets.size())
         << " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
         << xref << "\n%%EOF\n";

    int error = file.flush();
    if (error == 0 && ::fchmod(temporary.fd(), static_cast<mode_t>(fileModeFor(target.string()))) != 0)
        error = errno;
    if (error == 0 && ::fsync(temporary.fd()) != 0)
        error = errno;
    if (const int closed = temporary.close(); error == 0)
        error = closed;
    if (error == 0 && ::rename(temporary.path().c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        return failure(drawn, error);
    temporary.keep();
    return {PdfOutcome::End::Done, drawn, 0, {}};
}

bool fillVectorSymbol(QPainter& dc, const std::string& text, const PixelRect& cell, const SymbolStyle& style) {
    const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, style);
    if (!encoder)
        return false;
    if (cell.width() <= 0 || cell.height() <= 0)
        return true;
    QPainterPath path = symbolToCell(*encoder, cell, std::max(0, style.margin)).map(darkModulesPath(*encoder));
    path.setFillRule(Qt::WindingFill);
    dc.fillPath(path, style.foreColor);
    if (style.drawsLogo()) {
        dc.save();
        dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
        dc.drawImage(symbolLogoRect(*encoder, cell, style), style.logo);
        dc.restore();
    }
    return true;
}
