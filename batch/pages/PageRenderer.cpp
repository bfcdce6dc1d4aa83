/*
 * Turns texts into QR symbols and paints them through QPainter, singly or as whole pages with grid
 * lines. A text goes through encodePageSymbol to an encoder, through bitmapOf to an image with one
 * pixel per module, and through stretchSymbol onto its cell. drawPage does this for a page, and
 * both drawPreview and renderPage go through it, so the two share one drawing path.
 */
#include "PageRenderer.h"

#include <QPainter>
#include <QRect>
#include <algorithm>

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
    // A QRect made from two corners includes both, so ends at x 2 and 5 fill four pixels. Sorting
    // the coordinates lets a line run either way; swapped corners would make an invalid rectangle.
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
    bitmap.fill(Qt::white);
    const QRgb dark = style.foreColor.rgb();
    for (int y = 0; y < n; ++y) {
        // With a margin of 4, module (0,0) lands on pixel (4,4). The cast relies on Format_RGB32,
        // which stores each pixel as one QRgb; modules is indexed column first.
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
    // An empty cell counts as success: the text could be encoded, there is just nowhere to paint
    // it.
    if (cell.width() <= 0 || cell.height() <= 0)
        return true;
    dc.save();
    // Smoothing would blend dark and light modules into grey at their edges. The save and restore
    // around it leave the caller's painter settings as they were.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(toQRect(cell), bitmap);
    dc.restore();
    return true;
}

} // namespace

std::unique_ptr<CQrEncoder> encodePageSymbol(const std::string& text, const SymbolStyle& style) {
    // The encoder's text ends at a zero byte; a text holding one would lose its tail unseen.
    if (text.empty() || text.find('\0') != std::string::npos)
        return nullptr;
    auto encoder = std::make_unique<CQrEncoder>(); // about 75 KB: on the heap
    if (!encoder->EncodeText(text.c_str(), style.requestedVersion, style.level, KanjiMode::Off, style.eci))
        return nullptr;
    return encoder;
}

// A null image means either that the text was refused or that the bitmap's memory could not be
// had.
QImage symbolBitmap(const std::string& text, const SymbolStyle& style) {
    const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, style);
    return encoder ? bitmapOf(*encoder, style) : QImage();
}

bool drawItemSymbol(QPainter& dc, const std::string& text, const PixelRect& cell, const SymbolStyle& style) {
    const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, style);
    return encoder && stretchSymbol(dc, *encoder, cell, style);
}

std::size_t drawPage(QPainter& dc, const PixelRect& page, std::size_t pageIndex, const std::vector<std::string>& texts,
                     const PageStyle& style, std::vector<std::size_t>* failedTexts, const SymbolDrawn& symbolDrawn) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The order matters, as later painting covers earlier: white page first, then grid lines, then
    // symbols with their white margins.
    if (page.width() > 0 && page.height() > 0)
        dc.fillRect(toQRect(page), Qt::white);

    const PageLayout::PageGrid grid = PageLayout::pageGrid(page, style.rows, style.cols);
    for (const PageLine& line : grid.outline())
        drawPageLine(dc, line);
    for (const PageLine& line : grid.horizontalLines())
        drawPageLine(dc, line);
    for (const PageLine& line : grid.verticalLines())
        drawPageLine(dc, line);

    std::size_t failed = 0;
    // A text that fails does not stop the page; its place gets no symbol. failedTexts receives
    // indexes into texts, not positions on the page, and is appended to without clearing, so one
    // vector can gather several pages.
    for (const PageLayout::SymbolPlacement& symbol : grid.symbols(pageIndex, texts.size())) {
        const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(texts[symbol.textIndex], style.symbol);
        if (!encoder || !stretchSymbol(dc, *encoder, symbol.rect, style.symbol)) {
            ++failed;
            if (failedTexts != nullptr)
                failedTexts->push_back(symbol.textIndex);
        } else if (symbolDrawn) {
            // The encoder is freed at the end of this pass, so the callback must not keep the
            // reference.
            symbolDrawn(symbol, *encoder);
        }
    }
    dc.restore();
    return failed;
}

PixelRect drawPreview(QPainter& dc, int clientWidth, int clientHeight, int paperWidthMm, int paperHeightMm,
                      const std::vector<std::string>& texts, const PageStyle& style) {
    const PixelRect page = PageLayout::previewPageRect(clientWidth, clientHeight, paperWidthMm, paperHeightMm);
    // A preview shows the first page only, and the count of failed texts is dropped.
    drawPage(dc, page, 0, texts, style);
    return page;
}

QImage renderPage(int width, int height, std::size_t pageIndex, const std::vector<std::string>& texts,
                  const PageStyle& style, std::vector<std::size_t>* failedTexts, const SymbolRendered& symbolRendered) {
    if (width < 1 || height < 1)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    QPainter painter(&image);
    // The painter draws straight into the image's pixels: what it has drawn can be read at once.
    const QImage& drawn = image;
    SymbolDrawn symbolDrawn;
    // Left empty when there is no callback, because drawPage tests symbolDrawn before calling it.
    if (symbolRendered)
        symbolDrawn = [&](const PageLayout::SymbolPlacement& symbol, const CQrEncoder& encoder) {
            symbolRendered(drawn, symbol, encoder);
        };
    drawPage(painter, PageLayout::PixelRect{0, 0, width, height}, pageIndex, texts, style, failedTexts, symbolDrawn);
    // The painter must let go of the image before the return moves it out.
    painter.end();
    return image;
}
