/*
 * Computes where things stand on a page and which text goes on which page. pageGrid divides a page
 * rectangle into cells, and the PageGrid methods read those sizes to give lines, cells and symbol
 * squares. pageSlots finds the texts and places of one page and fillCell turns a place into a
 * column and row; filledPageCount counts places the same way, so the two must change together.
 * Grid coordinates are truncated to pixels, while captionedSymbol and the dpi functions round to
 * the nearest.
 */
#include "PageLayout.h"

#include <algorithm>
#include <cmath>

namespace PageLayout {

namespace {

// Pixel coordinates come from double-precision sums of single-precision values, truncated toward
// zero.
int toPixel(double value) {
    return static_cast<int>(value);
}

int atLeastOne(int n) {
    return n < 1 ? 1 : n;
}

// An index outside the list, such as -1, gives noSelection.
int fromIndex(int index, int listSize, int offset, int noSelection) {
    return (index >= 0 && index < listSize) ? index + offset : noSelection;
}

} // namespace

PixelPoint PageLine::lastPixel() const {
    // The end point itself is not part of the line: from x = 0 to 10 the last pixel is 9, and from
    // 10 to 0 it is 1. A line without length gives its own point.
    const auto step = [](int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); };
    return {to.x - step(from.x, to.x), to.y - step(from.y, to.y)};
}

BatchChoices BatchChoices::fromListIndexes(int rowIndex, int colIndex, int marginIndex, int paperWidthIndex,
                                           int paperHeightIndex) {
    // Both ends count, hence the + 1.
    constexpr int PAPER_ITEMS = MAX_PAPER_MM - MIN_PAPER_MM + 1;
    BatchChoices choices;
    choices.rows = fromIndex(rowIndex, MAX_ROWS, MIN_ROWS, 1);
    choices.cols = fromIndex(colIndex, MAX_COLS, MIN_COLS, 1);
    // Margin and paper fall back to one below their minimum, a value no list item gives, so a
    // missing choice can be told apart. Rows and columns fall back to a usable 1.
    choices.margin = fromIndex(marginIndex, MAX_MARGIN, MIN_MARGIN, MIN_MARGIN - 1);
    choices.paperWidthMm = fromIndex(paperWidthIndex, PAPER_ITEMS, MIN_PAPER_MM, MIN_PAPER_MM - 1);
    choices.paperHeightMm = fromIndex(paperHeightIndex, PAPER_ITEMS, MIN_PAPER_MM, MIN_PAPER_MM - 1);
    return choices;
}

PixelRect previewPageRect(int clientWidth, int clientHeight, int paperWidthMm, int paperHeightMm) {
    const int longer = paperWidthMm > paperHeightMm ? paperWidthMm : paperHeightMm;
    // The longer side of the paper fills the client width. In a 594 x 594 frame A4 has scale 2:
    // the page is 420 x 594, dx is 87 and dy 0.
    const float scale = longer > 0 ? static_cast<float>(clientWidth) / static_cast<float>(longer) : 0.0f;
    const int pageWidth = toPixel(static_cast<double>(paperWidthMm) * static_cast<double>(scale));
    const int pageHeight = toPixel(static_cast<double>(paperHeightMm) * static_cast<double>(scale));
    // Both insets come from the client width: the page keeps the paper's proportions only in a
    // square frame, which the window provides.
    const int dx = (clientWidth - pageWidth) / 2;
    const int dy = (clientWidth - pageHeight) / 2;
    // The right edge mirrors the left one, so when the halving above drops a half pixel the page
    // comes out one pixel wider than pageWidth; the same holds for its height in a square frame.
    return {dx, dy, clientWidth - dx, clientHeight - dy};
}

PixelRect savedPageRect(const PixelRect& previewPage) {
    return {0, 0, previewPage.width(), previewPage.height()};
}

PageGrid pageGrid(const PixelRect& page, int rows, int cols) {
    PageGrid grid;
    grid.page = page;
    // At least 1, so that the divisions below never meet a zero.
    grid.rows = atLeastOne(rows);
    grid.cols = atLeastOne(cols);
    grid.rowHeight = static_cast<float>(page.height()) / static_cast<float>(grid.rows);
    grid.columnWidth = static_cast<float>(page.width()) / static_cast<float>(grid.cols);
    grid.symbolSide = grid.rowHeight < grid.columnWidth ? grid.rowHeight : grid.columnWidth;
    return grid;
}

std::vector<PageLine> PageGrid::outline() const {
    const PixelPoint topLeft{page.left, page.top};
    const PixelPoint topRight{page.right, page.top};
    const PixelPoint bottomRight{page.right, page.bottom};
    const PixelPoint bottomLeft{page.left, page.bottom};
    // Each side starts where the one before ends. As a line leaves out its end point, every corner
    // belongs to one side.
    return {{topLeft, topRight}, {topRight, bottomRight}, {bottomRight, bottomLeft}, {bottomLeft, topLeft}};
}

std::vector<PageLine> PageGrid::horizontalLines() const {
    std::vector<PageLine> lines;
    // rows must be 1 or more, as pageGrid makes it; with 0 the cast would ask for a huge reserve.
    lines.reserve(static_cast<std::size_t>(rows - 1));
    // Only the lines between rows: the page's own edges come from outline. A height of 100 with 3
    // rows gives lines at 33 and 66 below the top.
    for (int i = 1; i < rows; ++i) {
        const int y = toPixel(page.top + i * static_cast<double>(rowHeight));
        lines.push_back({{page.left, y}, {page.right, y}});
    }
    return lines;
}

std::vector<PageLine> PageGrid::verticalLines() const {
    std::vector<PageLine> lines;
    lines.reserve(static_cast<std::size_t>(cols - 1));
    for (int i = 1; i < cols; ++i) {
        const int x = toPixel(page.left + i * static_cast<double>(columnWidth));
        lines.push_back({{x, page.top}, {x, page.bottom}});
    }
    return lines;
}

PixelRect PageGrid::symbolRect(int column, int row) const {
    const double cw = columnWidth;
    const double rh = rowHeight;
    const double q = symbolSide;
    const double x0 = page.left + column * cw;
    const double y0 = page.top + row * rh;
    // Each edge is truncated from its own sum, so the square can be a pixel off. On a 100 x 51
    // page with 2 rows and 2 columns, column 0, row 1 gives 25 wide and 26 high.
    return {toPixel(x0 + 0.5 * (cw - q)), toPixel(y0 + 0.5 * (rh - q)), toPixel(x0 + 0.5 * (cw + q)),
            toPixel(y0 + 0.5 * (rh + q))};
}

PixelRect PageGrid::cellRect(int column, int row) const {
    const double cw = columnWidth;
    const double rh = rowHeight;
    // The right edge is worked out by the same formula as the left edge of the next column, so
    // neighbours meet without gap or overlap; rows likewise.
    return {toPixel(page.left + column * cw), toPixel(page.top + row * rh), toPixel(page.left + (column + 1) * cw),
            toPixel(page.top + (row + 1) * rh)};
}

CaptionedSymbol captionedSymbol(const PixelRect& area, double maxSide, double captionHeight, double gap) {
    const auto nearest = [](double value) { return static_cast<int>(std::lround(value)); };
    // The symbol takes what the gap and caption leave. In a 100 x 80 area with maxSide 60, gap 2
    // and caption 10 the side is 60, the group starts 4 below the top, and the caption runs from
    // 66 to 76. If gap and caption alone are too high, the side is 0 and they pass the area
    // equally above and below.
    const double side =
        std::max(0.0, std::min({maxSide, static_cast<double>(area.width()), area.height() - gap - captionHeight}));
    const double top = area.top + 0.5 * (area.height() - (side + gap + captionHeight));
    const double left = area.left + 0.5 * (area.width() - side);
    const int sideUnits = nearest(side);
    const int symbolLeft = nearest(left);
    const int symbolTop = nearest(top);
    const int captionTop = nearest(top + side + gap);
    return {{symbolLeft, symbolTop, symbolLeft + sideUnits, symbolTop + sideUnits},
            {area.left, captionTop, area.right, nearest(top + side + gap + captionHeight)}};
}

std::vector<SymbolPlacement> PageGrid::symbols(std::size_t pageIndex, std::size_t textCount) const {
    return symbols(pageIndex, textCount, FillOrder::Columns, 1);
}

std::vector<SymbolPlacement> PageGrid::symbols(std::size_t pageIndex, std::size_t textCount, FillOrder order,
                                               int startAt) const {
    const PageSlots slots = pageSlots(pageIndex, textCount, cellsPerPage(), startAt);
    std::vector<SymbolPlacement> placed;
    placed.reserve(slots.count);
    for (std::size_t t = 0; t < slots.count; ++t) {
        const LabelCell cell = fillCell(slots.firstSlot + t, cols, rows, order);
        placed.push_back({slots.firstText + t, cell.column, cell.row, symbolRect(cell.column, cell.row), {}});
    }
    return placed;
}

// Slot 8 on 3 columns and 7 rows is column 1, row 1 by columns, and column 2, row 2 by rows. The
// slot is not checked against the page: one past the last cell gives a column or row outside the
// grid.
LabelCell fillCell(std::size_t slot, int cols, int rows, FillOrder order) {
    if (order == FillOrder::Rows) {
        const auto across = static_cast<std::size_t>(atLeastOne(cols));
        return {static_cast<int>(slot % across), static_cast<int>(slot / across)};
    }
    const auto down = static_cast<std::size_t>(atLeastOne(rows));
    return {static_cast<int>(slot / down), static_cast<int>(slot % down)};
}

std::size_t pageCount(std::size_t textCount, int rows, int cols) {
    return filledPageCount(textCount,
                           static_cast<std::size_t>(atLeastOne(rows)) * static_cast<std::size_t>(atLeastOne(cols)), 1);
}

std::size_t filledPageCount(std::size_t textCount, std::size_t perPage, int startAt) {
    perPage = std::max<std::size_t>(perPage, 1);
    const std::size_t skipped = static_cast<std::size_t>(atLeastOne(startAt) - 1);
    // No texts still make one page, whatever startAt says.
    if (textCount == 0)
        return 1;
    const std::size_t places = textCount + skipped;
    // 40 texts with 21 places and startAt 4 need 43 places: two full pages and a third for the
    // last one.
    return places / perPage + (places % perPage != 0 ? 1 : 0);
}

// For 40 texts, 21 places and startAt 4, page 0 has texts 0 to 17 from slot 3 on, page 1 texts 18
// to 38, and page 2 text 39 alone.
PageSlots pageSlots(std::size_t pageIndex, std::size_t textCount, std::size_t perPage, int startAt) {
    perPage = std::max<std::size_t>(perPage, 1);
    const std::size_t skipped = static_cast<std::size_t>(atLeastOne(startAt) - 1);
    const std::size_t places = textCount + skipped; // every place up to the last text, the empty ones too
    // Past the last text (checked without forming pageIndex * perPage, which may overflow).
    if (pageIndex >= places / perPage + 1)
        return {};
    const std::size_t firstPlace = std::max(pageIndex * perPage, skipped);
    const std::size_t endPlace = std::min((pageIndex + 1) * perPage, places);
    // Nothing is left when the page lies wholly within the skipped places, or when the last page
    // was exactly full and this is the one after it.
    if (firstPlace >= endPlace)
        return {};
    return {firstPlace - skipped, firstPlace - pageIndex * perPage, endPlace - firstPlace};
}

int symbolBitmapSide(int moduleCount, int margin) {
    return moduleCount + 2 * margin;
}

long long pixelsAtDpi(double millimetres, int dpi) {
    // A4 at 300 dpi is 2480 x 3508 pixels. The wide result lets planPages compare a huge page with
    // its limit before narrowing to int.
    return std::llround(millimetres * static_cast<double>(dpi) / MM_PER_INCH);
}

int pixelsPerMetre(int dpi) {
    // 300 dpi gives 11811.
    return static_cast<int>(std::lround(dpi * 1000.0 / MM_PER_INCH));
}

} // namespace PageLayout
