// Page arithmetic of the batch window: where the page lies in the preview frame, where its outline
// and grid lines run, and which rectangle each symbol of a page fills. Plain integers in, pixel
// coordinates out; no drawing. The preview and every saved page use these same functions, so a
// saved page is the preview's page to the pixel.
//
// Arithmetic: the scale, row heights, column widths and the symbol side are single-precision
// values; sums and products are formed in double precision from them; every pixel coordinate is
// truncated toward zero. Rectangles are (left, top, right, bottom) with right and bottom outside
// the filled area, as the display's rectangles are.
#pragma once

#include <cstddef>
#include <vector>

namespace PageLayout {

// Ranges of the batch window's lists; a list's value is its selected index plus the offset.
inline constexpr int MIN_ROWS = 1;
inline constexpr int MAX_ROWS = 99;
inline constexpr int MIN_COLS = 1;
inline constexpr int MAX_COLS = 99;
inline constexpr int MIN_MARGIN = 1;
inline constexpr int MAX_MARGIN = 10;
inline constexpr int MIN_PAPER_MM = 100;
inline constexpr int MAX_PAPER_MM = 499;

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A straight line from `from` to `to`. Like the display's lines, it covers `from` and every
// pixel up to, but not including, `to`: draw it to lastPixel(). A line whose ends coincide
// covers nothing.
struct PageLine {
    PixelPoint from;
    PixelPoint to;
    bool isEmpty() const { return from == to; }
    // The last pixel the line covers; meaningful for horizontal and vertical lines that are not
    // empty, which are the only ones a page has.
    PixelPoint lastPixel() const;
    friend bool operator==(const PageLine&, const PageLine&) = default;
};

// The values of the batch window's five lists from their selected indexes. An index outside its
// list (-1 for no selection; a stored index beyond the list selects nothing either) means no
// selection: a rows or columns list without selection counts as 1, so a page always has at least
// one cell; a margin list without selection gives margin 0 and a paper list 99 mm (index -1 plus
// the offset).
struct BatchChoices {
    int rows = MIN_ROWS;
    int cols = MIN_COLS;
    int margin = MIN_MARGIN; // quiet zone around each symbol, in modules
    int paperWidthMm = MIN_PAPER_MM;
    int paperHeightMm = MIN_PAPER_MM;

    static BatchChoices fromListIndexes(int rowIndex, int colIndex, int marginIndex, int paperWidthIndex,
                                        int paperHeightIndex);
    friend bool operator==(const BatchChoices&, const BatchChoices&) = default;
};

// The page rectangle inside a preview frame whose client area is clientWidth x clientHeight
// pixels, for paper of paperWidthMm x paperHeightMm: the paper's longer side is scaled onto the
// client width, and the page is centred with both insets taken from the client width (so the page
// has the paper's proportions when the client area is square). Paper sides must be at least 1;
// a frame of width 0 gives an empty page at the left edge.
// Example: client 500 x 478, paper 210 x 297 mm gives (73, 0, 427, 478).
PixelRect previewPageRect(int clientWidth, int clientHeight, int paperWidthMm, int paperHeightMm);

// The rectangle a saved page is drawn into: the preview page's size with its origin at (0, 0).
PixelRect savedPageRect(const PixelRect& previewPage);

// One symbol of a page: which text it shows, its cell, and the square it fills.
// The order symbols fill the cells or labels of a page: down each column from the left, or across
// each row from the top.
enum class FillOrder { Columns, Rows };

// The cell (or label) where the slot-th symbol of a page stands (slot 0-based, in fill order).
struct LabelCell {
    int column = 0;
    int row = 0;
    friend bool operator==(const LabelCell&, const LabelCell&) = default;
};
LabelCell fillCell(std::size_t slot, int cols, int rows, FillOrder order);

struct SymbolPlacement {
    std::size_t textIndex = 0; // index into the list of all texts
    int column = 0;            // 0 = leftmost
    int row = 0;               // 0 = top
    PixelRect rect;
    PixelRect caption; // the line of the symbol's caption beneath rect; empty (all 0) without captions
    friend bool operator==(const SymbolPlacement&, const SymbolPlacement&) = default;
};

// A symbol with its caption line beneath it.
struct CaptionedSymbol {
    PixelRect symbol;  // the square of the symbol, its light margin included
    PixelRect caption; // the caption's line: as wide as the area, captionHeight high
};
// Symbol and caption together inside area (a cell, or a label inside its safety inset): the symbol
// a square of side min(maxSide, area width, area height - gap - captionHeight), 0 when nothing is
// left, centred across; gap below it the caption's line; the two centred together from top to
// bottom. Every edge is rounded to the nearest unit.
CaptionedSymbol captionedSymbol(const PixelRect& area, double maxSide, double captionHeight, double gap);

// The grid of one page rectangle with rows x cols cells: the lists give 1 to 99 each, and values
// below 1 count as 1.
struct PageGrid {
    PixelRect page;
    int rows = 1;
    int cols = 1;
    float rowHeight = 0;   // page height / rows
    float columnWidth = 0; // page width / cols
    float symbolSide = 0;  // the smaller of the two (the column width when they are equal)

    // The outline, in drawing order: (left, top) to (right, top), to (right, bottom), to
    // (left, bottom), back to (left, top). The right and bottom edges lie on the rectangle's
    // right and bottom coordinates, just outside the white page.
    std::vector<PageLine> outline() const;
    // The inner lines: rows - 1 horizontal lines from (left, y) to (right, y) at
    // y = trunc(top + i * rowHeight), top to bottom.
    std::vector<PageLine> horizontalLines() const;
    // cols - 1 vertical lines from (x, top) to (x, bottom) at x = trunc(left + i * columnWidth),
    // left to right.
    std::vector<PageLine> verticalLines() const;

    // The square of side symbolSide centred in the cell (column, row).
    PixelRect symbolRect(int column, int row) const;
    // The whole cell (column, row): from the line left of it (or the outline) to the next, each edge
    // truncated as the lines are.
    PixelRect cellRect(int column, int row) const;

    std::size_t cellsPerPage() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
    // The symbols of page pageIndex (0-based) when there are textCount texts in all: the texts
    // from pageIndex * rows * cols on, as many as exist up to a full page, filling the cells
    // column by column from the left and each column from the top (offset t on the page stands
    // in column t / rows, row t % rows).
    std::vector<SymbolPlacement> symbols(std::size_t pageIndex, std::size_t textCount) const;
    // The same with a fill order and a first cell: with order Rows, offset t stands in row t / cols,
    // column t % cols; startAt (1-based) leaves the first startAt - 1 cells of the first page empty.
    std::vector<SymbolPlacement> symbols(std::size_t pageIndex, std::size_t textCount, FillOrder order,
                                         int startAt) const;
};

PageGrid pageGrid(const PixelRect& page, int rows, int cols);

// The number of page files for textCount texts: as many pages as the texts fill, the last one
// possibly partly, and one empty page when there are no texts. rows and cols below 1 count as 1.
std::size_t pageCount(std::size_t textCount, int rows, int cols);

// Pages of perPage places each (cells or labels) when the first startAt - 1 places of the first page
// stay empty: ceil((textCount + startAt - 1) / perPage), and one page for no texts. startAt below 1
// counts as 1, perPage below 1 as 1.
std::size_t filledPageCount(std::size_t textCount, std::size_t perPage, int startAt);

// The texts on page pageIndex: from text firstText on, count of them, the first in place firstSlot
// of the page (0-based, in fill order).
struct PageSlots {
    std::size_t firstText = 0;
    std::size_t firstSlot = 0;
    std::size_t count = 0;
};
PageSlots pageSlots(std::size_t pageIndex, std::size_t textCount, std::size_t perPage, int startAt);

// Side in pixels of the bitmap a symbol is drawn in before it is stretched onto its rectangle:
// moduleCount modules (4 * version + 17, ISO/IEC 18004 "Symbol versions and sizes") and margin
// light modules on each side, one pixel per module. Module (x, y) is the pixel
// (margin + x, margin + y).
int symbolBitmapSide(int moduleCount, int margin);

// Pages at the paper's true size, for print: the paper's millimetres at a resolution.
inline constexpr double MM_PER_INCH = 25.4;
// Largest side of a page picture, in pixels: a 32-bit page of this side takes 256 MiB.
inline constexpr int MAX_PAGE_SIDE = 8192;

// Pixels across `millimetres` at `dpi` dots per inch: lround(millimetres * dpi / 25.4). May pass
// MAX_PAGE_SIDE; the caller checks.
long long pixelsAtDpi(double millimetres, int dpi);

// The resolution `dpi` in pixels per metre, as BMP headers and PNG files record it:
// lround(dpi * 1000 / 25.4) (300 dpi gives 11811).
int pixelsPerMetre(int dpi);

} // namespace PageLayout
