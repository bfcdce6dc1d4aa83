/*
 * Draws pages of QR symbols, and the symbols by themselves, with a QPainter. drawPage is the
 * centre: it paints the white page, then the lines and label numbers, then encodes each text,
 * draws its symbol and logo and adds the caption; drawPreview and renderPageInto only choose its
 * target. Where things go is worked out apart from the painting, in functions such as pageSymbols
 * and pageLines, which return plain rectangles and lines in the page's own units. Two caches live
 * per thread, the encoder and the stretch maps, so threads can draw different pages at the same
 * time without locks.
 */
#include "PageRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "QrEncoder.h"

using PageLayout::PageLine;
using PageLayout::PixelRect;

namespace {

QRect toQRect(const PixelRect& rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

// Horizontal and vertical lines only, as a page has: the pixels from `from` up to lastPixel().
void drawPageLine(QPainter& dc, const PageLine& line) {
    if (line.isEmpty())
        return;
    const PageLayout::PixelPoint last = line.lastPixel();
    // Outline lines may run leftwards or upwards, so the corners are sorted first. This QRect
    // constructor counts both corners as inside, which is why the last pixel is passed and not the
    // end point: from x = 10 to a last pixel at x = 3 fills 8 pixels.
    const QPoint topLeft(std::min(line.from.x, last.x), std::min(line.from.y, last.y));
    const QPoint bottomRight(std::max(line.from.x, last.x), std::max(line.from.y, last.y));
    dc.fillRect(QRect(topLeft, bottomRight), PAGE_LINE_COLOR);
}

// The symbol of encoder as symbolBitmap draws it; null when the memory can't be had.
QImage bitmapOf(const CQrEncoder& encoder, const SymbolStyle& style) {
    const int n = encoder.moduleCount;
    const int margin = std::max(0, style.margin);
    const int side = PageLayout::symbolBitmapSide(n, margin);
    QImage bitmap(side, side, QImage::Format_RGB32);
    if (bitmap.isNull())
        return {};
    // The fill makes the margin and the light modules; the loops below write the dark ones only.
    bitmap.fill(Qt::white);
    const QRgb dark = style.foreColor.rgb();
    for (int y = 0; y < n; ++y) {
        // The pointer starts past the left margin, so x counts modules from here on. The encoder's
        // array is indexed column first, modules[x][y], although the picture is filled row by row.
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(margin + y)) + margin;
        for (int x = 0; x < n; ++x) {
            if (encoder.modules[x][y] != 0)
                line[x] = dark;
        }
    }
    return bitmap;
}

// Stretches the symbol's bitmap onto cell without smoothing, as drawItemSymbol does; false when its
// bitmap can't be had.
bool stretchSymbol(QPainter& dc, const CQrEncoder& encoder, const PixelRect& cell, const SymbolStyle& style) {
    const QImage bitmap = bitmapOf(encoder, style);
    if (bitmap.isNull())
        return false;
    // An empty cell counts as success: there is nothing to paint, and false would make drawPage
    // report the text as failed.
    if (cell.width() <= 0 || cell.height() <= 0)
        return true;
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(toQRect(cell), bitmap);
    dc.restore();
    return true;
}

// Which of `side` pixels each of `length` pixels takes when the painter stretches a picture without
// smoothing: learnt once from the painter itself, by stretching a row of numbered pixels. One axis
// of a stretched picture does not depend on the other, nor on where the whole pixels of its target
// begin.
class StretchMap {
public:
    // Keeps one map per axis, for the last side and length asked for, and learns it again when
    // either changes. The returned reference shows the new map after such a change; fillSymbol can
    // hold a column map and a row map together because the axes have separate entries.
    const std::vector<std::uint16_t>& of(int side, int length, bool vertical) {
        Known& known = m_known[vertical ? 1 : 0];
        if (known.side != side || known.length != length) {
            known.side = side;
            known.length = length;
            known.map = learn(side, length, vertical);
        }
        return known.map;
    }

private:
    struct Known {
        // With -1 no real size matches, so the first call for an axis always learns.
        int side = -1;
        int length = -1;
        std::vector<std::uint16_t> map;
    };

    static std::vector<std::uint16_t> learn(int side, int length, bool vertical) {
        QImage numbered(vertical ? 1 : side, vertical ? side : 1, QImage::Format_RGB32);
        // Each pixel's colour is its own index, low byte in red and high byte in green: 299
        // becomes red 43, green 1, and is read back below as 43 | 1 << 8 = 299. Two bytes are
        // enough for the 16-bit entries of the map.
        for (int k = 0; k < side; ++k)
            numbered.setPixel(vertical ? 0 : k, vertical ? k : 0, qRgb(k & 0xFF, k >> 8, 0));
        QImage stretched(vertical ? 1 : length, vertical ? length : 1, QImage::Format_RGB32);
        stretched.fill(Qt::white);
        {
            // The inner block ends the painter before the stretched pixels are read.
            QPainter painter(&stretched);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(stretched.rect(), numbered);
        }
        std::vector<std::uint16_t> map(static_cast<std::size_t>(length));
        for (int k = 0; k < length; ++k) {
            const QRgb pixel = stretched.pixel(vertical ? 0 : k, vertical ? k : 0);
            map[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(qRed(pixel) | qGreen(pixel) << 8);
        }
        return map;
    }

    Known m_known[2];
};

// The painter's pixels when it draws straight onto a picture of 32-bit pixels, unmoved, unclipped,
// covering what it draws (as a saved page's painter does): null otherwise.
QImage* plainTarget(QPainter& dc, const PixelRect& cell) {
    // Each condition here rules out a case where writing pixels directly would differ from drawing
    // through the painter: another kind of device or pixel, a moved or scaled picture, clipping,
    // blending or smoothing. A null result is no failure; drawSymbol then stretches a bitmap
    // instead.
    if (dc.device() == nullptr || dc.device()->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(dc.device());
    if (image->format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0 || !dc.transform().isIdentity() ||
        dc.hasClipping() || dc.compositionMode() != QPainter::CompositionMode_SourceOver || dc.opacity() != 1.0 ||
        dc.testRenderHint(QPainter::SmoothPixmapTransform))
        return nullptr;
    // right and bottom lie one past the last pixel, so they may equal the picture's size.
    // fillSymbol checks no bounds itself and relies on this test.
    if (cell.left < 0 || cell.top < 0 || cell.right > image->width() || cell.bottom > image->height())
        return nullptr;
    return image;
}

// Stretches the symbol of encoder onto cell of image as stretchSymbol does, pixel for pixel, by
// filling each row of the cell from the module row it takes: rows that take the same module row
// are copies of the first.
void fillSymbol(QImage& image, const CQrEncoder& encoder, const PixelRect& cell, const SymbolStyle& style) {
    // One map cache per thread, so no lock is needed. While symbols keep the same module count,
    // margin and cell size, the painter is asked only once per axis.
    thread_local StretchMap stretch;
    const int n = encoder.moduleCount;
    const int margin = std::max(0, style.margin);
    const int side = PageLayout::symbolBitmapSide(n, margin);
    const int width = cell.width();
    const std::vector<std::uint16_t>& columns = stretch.of(side, width, false);
    const std::vector<std::uint16_t>& rows = stretch.of(side, cell.height(), true);
    const QRgb light = qRgb(255, 255, 255);
    const QRgb dark = style.foreColor.rgb() | 0xFF000000u;
    std::vector<QRgb> moduleColours(static_cast<std::size_t>(side), light);
    // No row has the number -1, so the first row is always computed and `above` is set before
    // anything is copied from it.
    int filledFrom = -1; // the module row of the row above
    QRgb* above = nullptr;
    for (int y = 0; y < cell.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(cell.top + y)) + cell.left;
        const int row = rows[static_cast<std::size_t>(y)];
        if (row == filledFrom) {
            std::copy(above, above + width, line);
        } else {
            // Negative values and values from n upwards are margin. With 21 modules and a margin
            // of 4, row 4 is module row 0, row 24 is module row 20, and rows 3 and 25 are light.
            const int moduleRow = row - margin;
            for (int x = 0; x < side; ++x) {
                const int moduleColumn = x - margin;
                const bool isDark = moduleRow >= 0 && moduleRow < n && moduleColumn >= 0 && moduleColumn < n &&
                                    encoder.modules[moduleColumn][moduleRow] != 0;
                moduleColours[static_cast<std::size_t>(x)] = isDark ? dark : light;
            }
            // Colours are worked out once per bitmap column and then spread over the pixels
            // through the column map, so a wide cell costs no extra module lookups.
            for (int x = 0; x < width; ++x)
                line[x] = moduleColours[columns[static_cast<std::size_t>(x)]];
            filledFrom = row;
        }
        above = line;
    }
}

// Draws the symbol of encoder onto cell: its bitmap stretched, then the logo over it.
bool drawSymbol(QPainter& dc, const CQrEncoder& encoder, const PixelRect& cell, const SymbolStyle& style) {
    // Writes the pixels directly where plainTarget allows it and goes through the painter
    // otherwise; both give the same pixels. Only the second way can fail, when its bitmap gets no
    // memory.
    if (QImage* image = cell.width() > 0 && cell.height() > 0 ? plainTarget(dc, cell) : nullptr)
        fillSymbol(*image, encoder, cell, style);
    else if (!stretchSymbol(dc, encoder, cell, style))
        return false;
    if (style.drawsLogo() && cell.width() > 0 && cell.height() > 0) {
        dc.save();
        // The logo is a picture and is scaled smoothly, unlike the modules. The restore matters
        // beyond tidiness: plainTarget refuses a painter with smoothing on, so the next symbol
        // would lose the direct way.
        dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
        dc.drawImage(symbolLogoRect(encoder, cell, style), style.logo);
        dc.restore();
    }
    return true;
}

// 6 pt in millimetres.
constexpr double CAPTION_MM = CAPTION_POINTS * PageLayout::MM_PER_INCH / 72;
// Room between a symbol and its caption, and the caption's distance from the sides of its line, as
// a share of the caption's size.
constexpr double CAPTION_GAP = 0.25;

// The page's units per millimetre of paper, or 0 when not known.
double unitsPerMm(const PixelRect& page, const PageStyle& style) {
    // A sheet brings its own paper size, so paperWidthMm counts only for pages without one. A page
    // 21000 units wide on 210 mm paper gives 100; a result of 0 makes captionFont fall back to its
    // minimum size.
    if (style.sheet)
        return PageLayout::SheetGeometry{page, *style.sheet, style.fill}.unitsPerMmX();
    return style.paperWidthMm > 0 ? page.width() / style.paperWidthMm : 0;
}

// The outline of rect as the grid's outline runs: top, right, bottom, left.
void appendOutline(std::vector<PageLine>& lines, const PixelRect& rect) {
    const PageLayout::PixelPoint topLeft{rect.left, rect.top};
    const PageLayout::PixelPoint topRight{rect.right, rect.top};
    const PageLayout::PixelPoint bottomRight{rect.right, rect.bottom};
    const PageLayout::PixelPoint bottomLeft{rect.left, rect.bottom};
    lines.insert(lines.end(),
                 {{topLeft, topRight}, {topRight, bottomRight}, {bottomRight, bottomLeft}, {bottomLeft, topLeft}});
}

// style.sheet must be set, since it is dereferenced unchecked; callers test it first.
PageLayout::SheetGeometry sheetOn(const PixelRect& page, const PageStyle& style) {
    return {page, *style.sheet, style.fill};
}

// The digits 0 to 9 on a grid 3 wide and 5 high, a row of three bits each, top row first.
constexpr unsigned char DIGIT_ROWS[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
// Size of one square of a digit: at most this, and no more than a fifteenth of the label's height.
constexpr double DIGIT_SQUARE_MM = 0.8;

} // namespace

// Rows and columns below 1 count as 1 on a plain page, so its result is at least 1: 0 rows and 3
// columns give 3 places.
std::size_t placesPerPage(const PageStyle& style) {
    return style.sheet
               ? style.sheet->labelCount()
               : static_cast<std::size_t>(std::max(1, style.rows)) * static_cast<std::size_t>(std::max(1, style.cols));
}

// A test page is one page whatever the number of texts, since it carries label numbers and no
// symbols. testPage has no effect without a sheet.
std::size_t pageCountOf(std::size_t textCount, const PageStyle& style) {
    if (!style.sheet)
        return PageLayout::filledPageCount(textCount, placesPerPage(style), style.fill.startAt);
    if (style.testPage)
        return 1;
    return PageLayout::filledPageCount(textCount, style.sheet->labelCount(), style.fill.startAt);
}

// The layout first assigns texts to cells and places the symbols. With captions on, each symbol's
// rectangle is then replaced by a placement that shares the cell with a caption line. This happens
// for the whole page, even for texts that later turn out to have no caption.
std::vector<PageLayout::SymbolPlacement> pageSymbols(const PixelRect& page, std::size_t pageIndex,
                                                     std::size_t textCount, const PageStyle& style) {
    if (style.sheet && style.testPage)
        return {};
    const PageLayout::PageGrid grid = PageLayout::pageGrid(page, style.rows, style.cols);
    std::vector<PageLayout::SymbolPlacement> symbols =
        style.sheet ? sheetOn(page, style).symbols(pageIndex, textCount)
                    : grid.symbols(pageIndex, textCount, style.fill.order, style.fill.startAt);
    if (style.captions == nullptr || symbols.empty())
        return symbols;
    const QFont font = captionFont(page, style);
    const double height = QFontMetricsF(font).height();
    const double gap = CAPTION_GAP * font.pixelSize();
    for (PageLayout::SymbolPlacement& symbol : symbols) {
        PageLayout::CaptionedSymbol both;
        if (style.sheet) {
            const PageLayout::SheetGeometry sheet = sheetOn(page, style);
            // The smaller of the two scales keeps the square symbol within its size in millimetres
            // in both directions when the page is stretched unevenly.
            const double side = sheet.sheet.symbolSide() * std::min(sheet.unitsPerMmX(), sheet.unitsPerMmY());
            both = PageLayout::captionedSymbol(sheet.contentRect(symbol.column, symbol.row), side, height, gap);
        } else {
            // Kept off the cell's lines, which the symbol's light margin would otherwise cover.
            PixelRect cell = grid.cellRect(symbol.column, symbol.row);
            // Rounded up to whole units: a 10-unit font has a gap of 2.5 and so a room of 3, and a
            // cell from 100 to 200 shrinks to 103 to 197. The max calls below stop a tiny cell
            // from turning inside out; one 5 wide ends up with width 0.
            const int room = static_cast<int>(std::ceil(gap));
            cell = {cell.left + room, cell.top + room, std::max(cell.left + room, cell.right - room),
                    std::max(cell.top + room, cell.bottom - room)};
            both = PageLayout::captionedSymbol(cell, grid.symbolSide, height, gap);
        }
        symbol.rect = both.symbol;
        symbol.caption = both.caption;
    }
    return symbols;
}

// The size is set in pixels, which are the page's units here, so captions scale with the page and
// not with the device's resolution. It is rounded up because setPixelSize takes whole numbers.
// pageSymbols measures with this same font, so the reserved line fits the text drawn later.
QFont captionFont(const PixelRect& page, const PageStyle& style) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::ceil(std::max(MIN_CAPTION_UNITS, CAPTION_MM * unitsPerMm(page, style)))));
    return font;
}

QPainterPath captionPath(const std::string& caption, const PixelRect& line, const QFont& font) {
    QPainterPath path;
    if (caption.empty())
        return path;
    const QFontMetricsF metrics(font);
    const double pad = CAPTION_GAP * font.pixelSize();
    const QString text =
        metrics.elidedText(QString::fromStdString(caption), Qt::ElideRight, std::max(0.0, line.width() - 2 * pad));
    const double width = metrics.horizontalAdvance(text);
    // addText takes the baseline, not the top, hence the ascent added to the line's top.
    path.addText(QPointF(line.left + 0.5 * (line.width() - width), line.top + metrics.ascent()), font, text);
    // A path's default odd-even rule would leave holes where outlines within a glyph overlap.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// logoPercent is a share of the modules without the margin. With 25 modules and 20 percent the
// logo spans 5; if the bitmap's side is 33 and the cell is 330 wide, that is 50 units, starting
// 140 from the left. Width and height scale separately, as the modules do.
QRectF symbolLogoRect(const CQrEncoder& encoder, const PixelRect& cell, const SymbolStyle& style) {
    const double side = PageLayout::symbolBitmapSide(encoder.moduleCount, std::max(0, style.margin));
    const double logoModules = encoder.moduleCount * style.logoPercent / 100.0;
    const double width = logoModules * cell.width() / side;
    const double height = logoModules * cell.height() / side;
    return {cell.left + 0.5 * (cell.width() - width), cell.top + 0.5 * (cell.height() - height), width, height};
}

std::vector<PageLine> pageLines(const PixelRect& page, const PageStyle& style) {
    std::vector<PageLine> lines;
    if (!style.sheet) {
        if (!style.gridLines)
            return lines;
        const PageLayout::PageGrid grid = PageLayout::pageGrid(page, style.rows, style.cols);
        for (const auto& part : {grid.outline(), grid.horizontalLines(), grid.verticalLines()})
            lines.insert(lines.end(), part.begin(), part.end());
        return lines;
    }
    // A test page shows the label outlines even when they are switched off, so its numbers can be
    // matched to labels.
    if (!style.labelOutlines && !style.testPage)
        return lines;
    const PageLayout::SheetGeometry sheet = sheetOn(page, style);
    for (int row = 0; row < sheet.sheet.rows; ++row) {
        for (int column = 0; column < sheet.sheet.cols; ++column)
            appendOutline(lines, sheet.labelRect(column, row));
    }
    return lines;
}

// Numbers each label of a test page from 1, in fill order and regardless of the start position.
// Positions are worked out in millimetres and become page units only at the end.
std::vector<PixelRect> pageNumberMarks(const PixelRect& page, const PageStyle& style) {
    std::vector<PixelRect> marks;
    if (!style.sheet || !style.testPage)
        return marks;
    const PageLayout::SheetGeometry sheet = sheetOn(page, style);
    // A digit is 5 squares high, so it takes at most a third of the label: a 9 mm label gets
    // squares of 0.6 mm and digits of 3 mm, while from 12 mm upwards the 0.8 mm limit holds.
    const double square = std::min(DIGIT_SQUARE_MM, sheet.sheet.height / 15);
    const double ux = sheet.unitsPerMmX();
    const double uy = sheet.unitsPerMmY();
    const auto units = [](double value) { return static_cast<int>(std::lround(value)); };
    for (std::size_t slot = 0; slot < sheet.sheet.labelCount(); ++slot) {
        const PageLayout::LabelCell cell =
            PageLayout::fillCell(slot, sheet.sheet.cols, sheet.sheet.rows, style.fill.order);
        const double left = sheet.sheet.originX + cell.column * sheet.sheet.pitchX + style.fill.offsetX +
                            PageLayout::LABEL_SAFETY_INSET_MM;
        const double top = sheet.sheet.originY + cell.row * sheet.sheet.pitchY + style.fill.offsetY +
                           PageLayout::LABEL_SAFETY_INSET_MM;
        const std::string number = std::to_string(slot + 1);
        for (std::size_t d = 0; d < number.size(); ++d) {
            // Four squares per digit: three for its width and one as the space to the next.
            const double digitLeft = left + static_cast<double>(d) * 4 * square;
            for (int y = 0; y < 5; ++y) {
                const unsigned bits = DIGIT_ROWS[number[d] - '0'][y];
                for (int x = 0; x < 3; ++x) {
                    if ((bits & (4u >> x)) == 0)
                        continue;
                    int run = 1; // squares lit side by side make one rectangle
                    while (x + run < 3 && (bits & (4u >> (x + run))) != 0)
                        ++run;
                    // Each edge is rounded from its own position rather than adding a rounded
                    // size, so one row's bottom and the next row's top are the same number and
                    // leave no gap.
                    marks.push_back({page.left + units((digitLeft + x * square) * ux),
                                     page.top + units((top + y * square) * uy),
                                     page.left + units((digitLeft + (x + run) * square) * ux),
                                     page.top + units((top + (y + 1) * square) * uy)});
                    // Skips the squares already covered; the loop's own ++x takes the last step.
                    x += run - 1;
                }
            }
        }
    }
    return marks;
}

// On success the symbol stays in the caller's encoder, replacing the one before. After false its
// contents must not be drawn.
bool encodePageSymbol(CQrEncoder& encoder, const std::string& text, const SymbolStyle& style) {
    // The encoder's text ends at a zero byte; a text holding one would lose its tail unseen.
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    return encoder.EncodeText(text.c_str(), style.requestedVersion, style.level, KanjiMode::Off, style.eci);
}

std::unique_ptr<CQrEncoder> encodePageSymbol(const std::string& text, const SymbolStyle& style) {
    auto encoder = std::make_unique<CQrEncoder>(); // about 75 KB: on the heap
    if (!encodePageSymbol(*encoder, text, style))
        return nullptr;
    return encoder;
}

// A null picture means either that the text can't be encoded or that memory ran out; the caller
// can't tell which.
QImage symbolBitmap(const std::string& text, const SymbolStyle& style) {
    const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, style);
    return encoder ? bitmapOf(*encoder, style) : QImage();
}

QImage symbolBitmap(const CQrEncoder& encoder, const SymbolStyle& style) {
    return bitmapOf(encoder, style);
}

bool drawItemSymbol(QPainter& dc, const std::string& text, const PixelRect& cell, const SymbolStyle& style) {
    const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, style);
    return encoder && drawSymbol(dc, *encoder, cell, style);
}

// The order matters: symbols come after the lines because their light margin is painted too and
// covers what lies below. failedTexts is only appended to, so a list reused for several pages
// gathers the failures of all of them.
std::size_t drawPage(QPainter& dc, const PixelRect& page, std::size_t pageIndex, const std::vector<std::string>& texts,
                     const PageStyle& style, std::vector<std::size_t>* failedTexts, const SymbolDrawn& symbolDrawn) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (page.width() > 0 && page.height() > 0)
        dc.fillRect(toQRect(page), Qt::white);

    for (const PageLine& line : pageLines(page, style))
        drawPageLine(dc, line);
    for (const PixelRect& mark : pageNumberMarks(page, style))
        dc.fillRect(toQRect(mark), PAGE_LINE_COLOR);

    std::size_t failed = 0;
    const std::vector<PageLayout::SymbolPlacement> symbols = pageSymbols(page, pageIndex, texts.size(), style);
    std::optional<QFont> font;
    if (style.captions != nullptr && !symbols.empty())
        font = captionFont(page, style);
    // One encoder per thread, used for every symbol it draws.
    thread_local const std::unique_ptr<CQrEncoder> threadEncoder = std::make_unique<CQrEncoder>();
    // Null only when there are no symbols, and then the loop that dereferences it doesn't run.
    CQrEncoder* const encoder = symbols.empty() ? nullptr : threadEncoder.get();
    for (const PageLayout::SymbolPlacement& symbol : symbols) {
        if (!encodePageSymbol(*encoder, texts[symbol.textIndex], style.symbol) ||
            !drawSymbol(dc, *encoder, symbol.rect, style.symbol)) {
            ++failed;
            if (failedTexts != nullptr)
                failedTexts->push_back(symbol.textIndex);
            // A failed symbol gets neither a caption nor a symbolDrawn call.
            continue;
        }
        // The caption list may be shorter than the texts; symbols beyond its end are drawn without
        // one.
        if (style.captions != nullptr && symbol.textIndex < style.captions->size()) {
            dc.setRenderHint(QPainter::Antialiasing, true);
            dc.fillPath(captionPath((*style.captions)[symbol.textIndex], symbol.caption, *font), Qt::black);
            dc.setRenderHint(QPainter::Antialiasing, false);
        }
        // Called once the symbol, logo and caption are all painted. The encoder is overwritten by
        // the next symbol, so the callee must copy what it wants to keep.
        if (symbolDrawn)
            symbolDrawn(symbol, *encoder);
    }
    dc.restore();
    return failed;
}

// Shows the first page only and drops the count of failed texts. The returned rectangle tells the
// caller where in the client area the page lies.
PixelRect drawPreview(QPainter& dc, int clientWidth, int clientHeight, int paperWidthMm, int paperHeightMm,
                      const std::vector<std::string>& texts, const PageStyle& style) {
    const PixelRect page = PageLayout::previewPageRect(clientWidth, clientHeight, paperWidthMm, paperHeightMm);
    drawPage(dc, page, 0, texts, style);
    return page;
}

// True means the page was drawn, not that every text could be encoded; failedTexts tells that.
bool renderPageInto(QImage& image, int width, int height, std::size_t pageIndex, const std::vector<std::string>& texts,
                    const PageStyle& style, std::vector<std::size_t>* failedTexts,
                    const SymbolRendered& symbolRendered) {
    if (width < 1 || height < 1)
        return false;
    // A picture of the right size and format is reused, so a run of equal pages allocates once.
    // Its old contents don't matter, as drawPage first fills the whole page with white.
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32) {
        image = QImage(); // its memory first, then the new picture's
        image = QImage(width, height, QImage::Format_RGB32);
        if (image.isNull())
            return false;
    }
    QPainter painter(&image);
    // The painter draws straight into the image's pixels: what it has drawn can be read at once.
    const QImage& drawn = image;
    // Stays empty without a callback, and drawPage then skips the call. Capturing by reference is
    // fine because drawPage uses the function only while it runs.
    SymbolDrawn symbolDrawn;
    if (symbolRendered)
        symbolDrawn = [&](const PageLayout::SymbolPlacement& symbol, const CQrEncoder& encoder) {
            symbolRendered(drawn, symbol, encoder);
        };
    drawPage(painter, PageLayout::PixelRect{0, 0, width, height}, pageIndex, texts, style, failedTexts, symbolDrawn);
    painter.end();
    return true;
}

QImage renderPage(int width, int height, std::size_t pageIndex, const std::vector<std::string>& texts,
                  const PageStyle& style, std::vector<std::size_t>* failedTexts, const SymbolRendered& symbolRendered) {
    QImage image;
    if (!renderPageInto(image, width, height, pageIndex, texts, style, failedTexts, symbolRendered))
        return {};
    return image;
}
