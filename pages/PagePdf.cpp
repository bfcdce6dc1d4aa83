#include "PagePdf.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <zlib.h>

#include "AtomicFile.h"
#include "QrEncoder.h"
#include "SymbolPath.h"
#include "WorkerPool.h"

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

// The bytes of the file go through a buffer to the temporary file; the first failing write is kept
// with its errno and every later write is dropped.
class PdfFile {
public:
    explicit PdfFile(AtomicFile& file) : m_file(file) { m_buffer.reserve(BUFFER_SIZE); }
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
            m_error = m_file.write(bytes);
        m_written += bytes.size();
    }

    AtomicFile& m_file;
    std::string m_buffer;
    std::uint64_t m_written = 0;
    std::vector<std::uint64_t> m_offsets{0};
    int m_error = 0;
};

// Pieces of a page's contents go to the compressor once they pass this many bytes.
constexpr std::size_t CONTENT_PIECE = 64 << 10;
// Compressed bytes of the pages of a round: the workers take no further page once the round holds
// ROUND_BYTES, and a page that would take it past ROUND_MOST_BYTES is not held: it is only
// measured while it is made, and made again as it is written, straight into the file.
constexpr std::uint64_t ROUND_BYTES = 64 << 20;
constexpr std::uint64_t ROUND_MOST_BYTES = 256 << 20;

// Where the compressed contents of a page go: into stream while the round's pages (roundHeld, the
// bytes reserved for them) stay within ROUND_MOST_BYTES, past that only counted (held turning
// false); or straight into file.
struct ContentSink {
    std::vector<char>* stream = nullptr;
    std::atomic<std::uint64_t>* roundHeld = nullptr;
    PdfFile* file = nullptr;
    std::uint64_t length = 0;
    bool held = true;

    void put(std::string_view bytes) {
        length += bytes.size();
        if (file != nullptr) {
            *file << bytes;
        } else if (held && (stream->size() + bytes.size() <= stream->capacity() || grow(bytes.size()))) {
            stream->insert(stream->end(), bytes.begin(), bytes.end());
        } else if (held) {
            held = false;
            *roundHeld -= stream->capacity();
            std::vector<char>().swap(*stream);
        }
    }

private:
    // Room in stream for `more` bytes, by half again as many as it has; false past ROUND_MOST_BYTES.
    bool grow(std::size_t more) {
        const std::size_t capacity = stream->capacity();
        const std::size_t wanted = std::max(stream->size() + more, capacity + capacity / 2);
        const std::uint64_t added = wanted - capacity;
        if (roundHeld->fetch_add(added) + added > ROUND_MOST_BYTES) {
            *roundHeld -= added;
            return false;
        }
        stream->reserve(wanted);
        return true;
    }
};

// Compresses the contents of a page a piece at a time (zlib, CONTENT_COMPRESSION): the same bytes
// as compressing them whole, as the input's pieces only feed the compressor's window.
class ContentDeflater {
public:
    ContentDeflater() = default;
    ~ContentDeflater() {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    ContentDeflater(const ContentDeflater&) = delete;
    ContentDeflater& operator=(const ContentDeflater&) = delete;

    // Starts a page whose compressed bytes go to sink; false when the memory can't be had.
    bool begin(ContentSink& sink) {
        m_sink = &sink;
        if (m_ready)
            return deflateReset(&m_stream) == Z_OK;
        m_stream = {};
        m_ready = deflateInit(&m_stream, CONTENT_COMPRESSION) == Z_OK;
        return m_ready;
    }
    // Compresses text and empties it; with finish, ends the page. False when zlib fails.
    bool add(std::string& text, bool finish) {
        m_stream.next_in = reinterpret_cast<Bytef*>(text.data());
        m_stream.avail_in = static_cast<uInt>(text.size());
        int result = Z_OK;
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out);
            m_stream.avail_out = sizeof m_out;
            result = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                return false;
            m_sink->put(std::string_view(m_out, sizeof m_out - m_stream.avail_out));
        } while (m_stream.avail_out == 0 || (finish && result != Z_STREAM_END));
        text.clear();
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
    ContentSink* m_sink = nullptr;
    char m_out[CONTENT_PIECE];
};

// What one page of the PDF needs, made on a worker thread.
struct PageContent {
    std::vector<char> stream; // the compressed content stream, when held
    std::uint64_t length = 0; // its length in bytes
    bool held = true;         // false: too large to hold, made again as it is written
    std::vector<std::size_t> failedTexts;
    bool madeIt = false; // false: no memory for it
};

// Memory a worker keeps from page to page.
struct PageScratch {
    ModuleOutline outline;
    std::string text;
    std::unique_ptr<CQrEncoder> encoder; // every symbol of the worker's pages, one after the other
    std::unique_ptr<ContentDeflater> deflater;
};

// The content stream of page pageIndex, drawing what drawVectorPage draws: units of 1/100 mm, y
// down from the page's top-left corner (pageHeightPoints, as the MediaBox states it), every
// symbol one filled outline under its own transform from module units. Compressed into sink a
// piece at a time; false when the memory can't be had.
bool makePageContent(std::size_t pageIndex, const std::vector<std::string>& texts, const PageStyle& style,
                     const PixelRect& page, const std::vector<QRect>& lines, double pageHeightPoints,
                     PageScratch& scratch, ContentSink& sink, std::vector<std::size_t>& failedTexts) {
    if (!scratch.deflater)
        scratch.deflater = std::make_unique<ContentDeflater>();
    ContentDeflater& deflater = *scratch.deflater;
    if (!deflater.begin(sink))
        return false;
    std::string& text = scratch.text;
    text.clear();
    const auto piece = [&] { return text.size() < CONTENT_PIECE || deflater.add(text, false); };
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
            failedTexts.push_back(symbol.textIndex);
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
        if (!piece())
            return false;
    }
    if (!captioned.empty()) {
        const QFont font = captionFont(page, style);
        out.colour(Qt::black);
        for (const PageLayout::SymbolPlacement* symbol : captioned) {
            appendPath(out, text, captionPath((*style.captions)[symbol->textIndex], symbol->caption, font));
            if (!piece())
                return false;
        }
    }
    return deflater.add(text, true);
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

PdfOutcome failure(std::size_t pages, int error, std::string message = {}) {
    return {PdfOutcome::End::Failed, pages, error, std::move(message)};
}

// What every page of one PDF shares.
struct PdfPages {
    PdfPages(const std::vector<std::string>& pageTexts, const PageStyle& pageStyle, double widthMm, double heightMm)
        : texts(pageTexts), style(pageStyle), count(pageCountOf(texts.size(), style)),
          page(pdfPageRect(widthMm, heightMm)), lines(pageLineRects(page, style)),
          heightPoints(heightMm * POINTS_PER_MM),
          mediaBox("/MediaBox [0 0 " + pointsText(widthMm * POINTS_PER_MM) + " " + pointsText(heightPoints) + "]") {}
    const std::vector<std::string>& texts;
    const PageStyle style;
    const std::size_t count;
    const PixelRect page;
    const std::vector<QRect> lines;
    const double heightPoints;
    const std::string mediaBox;
};

// The logo's image (object `image`) and its soft mask (image + 1), and the pages' resources that
// name it. False when the memory can't be had.
bool writeLogo(PdfFile& file, const QImage& picture, std::size_t image, std::string& resources) {
    LogoImage logo;
    if (!logoImageOf(picture, logo))
        return false;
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
    return true;
}

// Makes the pages from first on into contents, up to contents.size() of them, the workers of the
// pool taking the next page in turn while the round holds less than ROUND_BYTES. Returns how many
// pages it made, 1 or more.
std::size_t makeRound(WorkerPool& pool, const PdfPages& pages, std::size_t first, std::vector<PageContent>& contents,
                      std::vector<PageScratch>& scratch, PdfPageObserver& observer) {
    const std::size_t count = contents.size();
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> held{0}; // bytes reserved for the streams of the round
    const auto work = [&](std::size_t worker) {
        while (held.load() < ROUND_BYTES) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            PageContent& content = contents[i];
            content.failedTexts.clear();
            content.madeIt = false;
            try {
                ContentSink sink{.stream = &content.stream, .roundHeld = &held};
                content.madeIt = makePageContent(first + i, pages.texts, pages.style, pages.page, pages.lines,
                                                 pages.heightPoints, scratch[worker], sink, content.failedTexts);
                content.length = sink.length;
                content.held = sink.held;
                if (content.madeIt)
                    observer.pageMade(first + i);
            } catch (const std::bad_alloc&) {
                content.madeIt = false;
            }
        }
    };
    if (pool.threads() == 0 || count == 1)
        work(0);
    else
        pool.run(work);
    return std::min(next.load(), count);
}

// Page `index` and its contents: those held, or else made again straight into the file with
// scratch. False when they can't be made again as they were.
bool writePage(PdfFile& file, const PdfPages& pages, const std::string& resources, std::size_t index,
               const PageContent& content, PageScratch& scratch) {
    file.beginObject(pageObject(index));
    file << "<< /Type /Page /Parent 2 0 R " << pages.mediaBox << " /Resources " << resources << " /Contents "
         << static_cast<std::uint64_t>(pageObject(index) + 1) << " 0 R >>\nendobj\n";
    file.beginObject(pageObject(index) + 1);
    file << "<< /Length " << content.length << " /Filter /FlateDecode >>\nstream\n";
    if (content.held) {
        file << std::string_view(content.stream.data(), content.stream.size());
    } else {
        ContentSink sink{.file = &file};
        std::vector<std::size_t> failedTexts;
        if (!makePageContent(index, pages.texts, pages.style, pages.page, pages.lines, pages.heightPoints, scratch,
                             sink, failedTexts) ||
            sink.length != content.length)
            return false;
    }
    file << "\nendstream\nendobj\n";
    return true;
}

// Makes and writes every page, counting them in drawn. Pages are made in rounds on the pool and
// written in order; a round is small enough that Cancel answers at once and memory stays flat.
// Returns the outcome of a cancel or a failure, or nothing when every page is written.
std::optional<PdfOutcome> writePages(PdfFile& file, const PdfPages& pages, const std::string& resources,
                                     PdfPageObserver& observer, std::size_t& drawn) {
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const std::size_t round = 8 * static_cast<std::size_t>(workers);
    WorkerPool pool(pages.count > 1 ? workers - 1 : 0);
    std::vector<PageContent> contents;
    std::vector<PageScratch> scratch(pool.threads() + 1);
    for (std::size_t first = 0; first < pages.count;) {
        contents.resize(std::min(round, pages.count - first));
        const std::size_t made = makeRound(pool, pages, first, contents, scratch, observer);
        for (std::size_t i = 0; i < made; ++i) {
            if (!observer.keepGoing())
                return PdfOutcome{PdfOutcome::End::Cancelled, drawn, 0, {}};
            if (!contents[i].madeIt)
                return failure(drawn, ENOMEM);
            if (!writePage(file, pages, resources, first + i, contents[i], scratch[0]))
                return failure(drawn, ENOMEM);
            std::vector<char>().swap(contents[i].stream); // a later round holds its own
            if (file.error() != 0)
                return failure(drawn, file.error());
            ++drawn;
            observer.pageDrawn(first + i, contents[i].failedTexts);
        }
        first += made;
    }
    return std::nullopt;
}

// The page tree, the cross-reference table and the trailer.
void writePageTreeAndTrailer(PdfFile& file, std::size_t pageCount) {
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
    AtomicFile temporary;
    if (const int error = temporary.open(path); error != 0)
        return failure(0, error);

    const PdfPages pages(texts, withPaperWidth(givenStyle, paperWidthMm), paperWidthMm, paperHeightMm);
    PdfFile file(temporary);
    file << "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
    // The catalog asks viewers to print at actual size (ISO 32000-1, 12.2, table 150): without it
    // most print dialogs shrink the page to the printer's printable area, and labels drift off
    // their sheet.
    file.beginObject(CATALOG);
    file << "<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /PrintScaling /None >> >>\nendobj\n";
    file.beginObject(INFO);
    file << "<< /Creator (Tessara) /Producer (Tessara) >>\nendobj\n";
    std::string resources = "<< >>";
    if (pages.style.symbol.drawsLogo() && !writeLogo(file, pages.style.symbol.logo, pageObject(pages.count), resources))
        return failure(0, ENOMEM);

    std::size_t drawn = 0;
    if (const std::optional<PdfOutcome> stopped = writePages(file, pages, resources, observer, drawn))
        return *stopped;
    writePageTreeAndTrailer(file, pages.count);

    int error = file.flush();
    if (error == 0)
        error = temporary.commit();
    if (error != 0)
        return failure(drawn, error);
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
