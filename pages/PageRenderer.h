// Drawing of the batch pages: the white page with its blue outline and grid, and one QR Code
// symbol per cell. The batch window's preview, its saved pages and `tessara batch` all draw
// through these functions, with the positions of PageLayout, so every picture agrees to the pixel.
// Works on any QPainter, a window's or a QImage's; needs no QApplication for a QImage.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LabelSheet.h"
#include "PageLayout.h"

class CQrEncoder;
class QPainter;

// Colour of the page outline and grid lines: pure blue.
inline const QColor PAGE_LINE_COLOR{0, 0, 255};

// How the symbols of a page are made.
struct SymbolStyle {
    int requestedVersion = 0; // 0 = automatic, 1 to 40 = smallest acceptable version
    int level = 0;            // 0 to 3 = L, M, Q, H
    QColor foreColor = Qt::black;
    int margin = PageLayout::MIN_MARGIN; // light modules around the symbol, 0 or more
    int eci = 0; // ECI designator before the data of a text beyond ASCII (ECI_UTF8 for the UTF-8 texts); 0 = none
    // A picture over the centre of every symbol, as `tessara encode --logo` draws it: stretched
    // (smoothly) into a centred square whose side is logoPercent per cent of the symbol's side
    // without its margin. Null, or logoPercent 0: none.
    QImage logo;
    int logoPercent = 0; // 0 .. MAX_LOGO_PERCENT

    bool drawsLogo() const { return !logo.isNull() && logoPercent > 0; }
};

// Everything a page needs besides its rectangle: the grid or label sheet, and the symbols.
struct PageStyle {
    int rows = 1; // values below 1 count as 1
    int cols = 1;
    SymbolStyle symbol;
    // A label sheet in place of the grid: the page rectangle is then the whole sheet, one symbol
    // centred on each label, and rows and cols are not used.
    std::optional<PageLayout::LabelSheet> sheet;
    // Fill order and first place, of the grid's cells or the sheet's labels; the offset moves what
    // a sheet prints (the grid ignores it).
    PageLayout::SheetFill fill;
    bool gridLines = true;      // the grid's outline and lines
    bool labelOutlines = false; // a sheet's label outlines
    bool testPage = false;      // a sheet: one page of every label outline and its number, no symbols
    // Captions: (*captions)[k] is written under the symbol of text k, in one line, black, shortened
    // with "…" to the width of its cell or label (a text without an entry gets none). Symbol and
    // caption are then centred together in the cell (kept a quarter of the caption's size off its
    // lines), or in the label inside its safety inset, the
    // symbol smaller where it must be to leave room. Null: no captions, the pages as without them.
    // The vector must outlive the drawing.
    const std::vector<std::string>* captions = nullptr;
    // The paper's width in millimetres, which sets the size of a grid page's captions (a sheet has
    // its own); 0: not known, the captions are then MIN_CAPTION_UNITS high.
    double paperWidthMm = 0;
};

// Captions are CAPTION_POINTS high at the paper's size, and never below MIN_CAPTION_UNITS units of
// the page (the smallest that reads on the preview's small pages).
inline constexpr double CAPTION_POINTS = 6;
inline constexpr double MIN_CAPTION_UNITS = 8;

// The captions' font on page: Noto Sans CJK SC (Latin and Chinese alike), else the default sans
// serif, of pixel size max(CAPTION_POINTS at the page's units per millimetre, MIN_CAPTION_UNITS)
// rounded up to a whole unit. Needs a QGuiApplication (the font database).
QFont captionFont(const PageLayout::PixelRect& page, const PageStyle& style);
// The outline of caption (UTF-8) on its line in page units: shortened with "…" to the line's width
// less a quarter of the font's size on each side, centred across, its baseline the font's ascent
// below the line's top. Empty for an empty caption. Raster and PDF pages fill this same outline.
QPainterPath captionPath(const std::string& caption, const PageLayout::PixelRect& line, const QFont& font);

// The number of pages for textCount texts: pageCount of the grid, or of the sheet's labels with
// fill.startAt; a test page is one page.
std::size_t pageCountOf(std::size_t textCount, const PageStyle& style);
// The places of one page: the sheet's labels, or rows x columns (each at least 1).
std::size_t placesPerPage(const PageStyle& style);
// The symbols of page pageIndex, in page rectangle page, of the grid or the sheet; with captions
// each symbol's square shrunk as far as its caption's line needs (PageLayout::captionedSymbol).
std::vector<PageLayout::SymbolPlacement> pageSymbols(const PageLayout::PixelRect& page, std::size_t pageIndex,
                                                     std::size_t textCount, const PageStyle& style);
// The lines a page draws before its symbols, in drawing order: the grid's outline and lines (none
// without gridLines), or with a sheet the outline of every label when labelOutlines or testPage is on.
std::vector<PageLayout::PageLine> pageLines(const PageLayout::PixelRect& page, const PageStyle& style);
// The filled rectangles of the labels' numbers on a test page (1, 2 ... in fill order, each in its
// label's top-left corner inside the safety inset, digits of a 3 x 5 grid); none on other pages.
std::vector<PageLayout::PixelRect> pageNumberMarks(const PageLayout::PixelRect& page, const PageStyle& style);

// The encoder holding the finished symbol of text as every page draws it (UTF-8, byte mode for
// non-ASCII; the Kanji classification off; style.eci before the data of a text beyond ASCII), or
// null when the text can't be encoded: empty, holding a zero byte (the encoder's text would end
// there), too long for the level, or a version, level or designator outside its range.
std::unique_ptr<CQrEncoder> encodePageSymbol(const std::string& text, const SymbolStyle& style);
// The same into the caller's encoder, which a worker reuses for symbol after symbol: false when the
// text can't be encoded (encoder then holds no symbol of this text).
bool encodePageSymbol(CQrEncoder& encoder, const std::string& text, const SymbolStyle& style);

// The symbol of text (UTF-8, byte mode for non-ASCII; the Kanji classification is off) as a
// picture of side symbolBitmapSide(moduleCount, margin) pixels, one pixel per module: dark modules
// in foreColor, light modules and the margin white. A null image when the text can't be encoded
// (empty, too long for the level, a version or level outside its range).
QImage symbolBitmap(const std::string& text, const SymbolStyle& style);
// The same picture of the symbol that encoder holds (as encodePageSymbol made it).
QImage symbolBitmap(const CQrEncoder& encoder, const SymbolStyle& style);

// The square of style's logo over encoder's symbol stretched onto cell, in the units of cell.
QRectF symbolLogoRect(const CQrEncoder& encoder, const PageLayout::PixelRect& cell, const SymbolStyle& style);

// Encodes text and stretches its symbol bitmap onto cell without smoothing (every pixel takes the
// colour of the nearest module), then draws style's logo over it. Returns false, drawing nothing,
// when the text can't be encoded.
bool drawItemSymbol(QPainter& dc, const std::string& text, const PageLayout::PixelRect& cell, const SymbolStyle& style);

// Told of each symbol of a page as soon as it is drawn: its cell, and the encoder that holds it.
using SymbolDrawn = std::function<void(const PageLayout::SymbolPlacement& symbol, const CQrEncoder& encoder)>;

// Draws page pageIndex (0-based) of texts into the rectangle page: fills it white, draws the
// outline and grid lines (pageLines) 1 pixel wide in PAGE_LINE_COLOR without their end points and the
// number marks, then one symbol per text of the page (pageSymbols: column by column by default), with its logo and
// its caption (anti-aliased, in black). Returns the number of
// texts of the page that could not be encoded (their cells stay white); failedTexts, when given, receives their indexes
// in texts. symbolDrawn, when given, is called after each symbol is drawn (the lines are drawn before the symbols, so
// its cell is then final).
std::size_t drawPage(QPainter& dc, const PageLayout::PixelRect& page, std::size_t pageIndex,
                     const std::vector<std::string>& texts, const PageStyle& style,
                     std::vector<std::size_t>* failedTexts = nullptr, const SymbolDrawn& symbolDrawn = {});

// The preview: computes the page rectangle inside a frame whose client area is clientWidth x
// clientHeight for paper of paperWidthMm x paperHeightMm, draws page 0 there and returns the
// rectangle.
PageLayout::PixelRect drawPreview(QPainter& dc, int clientWidth, int clientHeight, int paperWidthMm, int paperHeightMm,
                                  const std::vector<std::string>& texts, const PageStyle& style);

// Told of each symbol of a saved page as soon as it is drawn, with the page's pixels so far: the
// symbol's cell is final, while its pixels are still fresh in the processor's cache.
using SymbolRendered =
    std::function<void(const QImage& page, const PageLayout::SymbolPlacement& symbol, const CQrEncoder& encoder)>;

// A saved page: width x height pixels (QImage::Format_RGB32) with page pageIndex drawn at its
// origin, exactly as DrawPage draws it into (0, 0, width, height). A null image when width or
// height is below 1 or the memory can't be had. failedTexts, when given, receives the indexes of
// the page's texts that could not be encoded; symbolRendered, when given, is called after each
// symbol is drawn.
QImage renderPage(int width, int height, std::size_t pageIndex, const std::vector<std::string>& texts,
                  const PageStyle& style, std::vector<std::size_t>* failedTexts = nullptr,
                  const SymbolRendered& symbolRendered = {});
// The same page drawn into image, which keeps its memory when it already is a width x height
// picture of Format_RGB32 (a worker's page, drawn over and over): every pixel is drawn anew. False
// when width or height is below 1 or the memory can't be had.
bool renderPageInto(QImage& image, int width, int height, std::size_t pageIndex, const std::vector<std::string>& texts,
                    const PageStyle& style, std::vector<std::size_t>* failedTexts = nullptr,
                    const SymbolRendered& symbolRendered = {});
