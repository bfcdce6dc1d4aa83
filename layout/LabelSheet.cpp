/*
 * Holds the geometry of die-cut label sheets in millimetres and turns it into rectangles on a
 * page. The presets are one table, while sheetProblem tests whether the figures of a sheet add up
 * and labelsOffPaper counts the labels a printer offset pushes over an edge. SheetGeometry scales
 * a sheet onto a page: symbols asks pageSlots for the texts of a page, fillCell for the label of
 * each and symbolRect for its square. The scaling divides by the paper size unchecked, so that
 * size must be above 0, which sheetProblem tests.
 */
#include "LabelSheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "Paper.h"

namespace PageLayout {

namespace {

constexpr double A4_WIDTH = A4_PAPER.width;
constexpr double A4_HEIGHT = A4_PAPER.height;
constexpr double LETTER_WIDTH = LETTER_PAPER.width;
constexpr double LETTER_HEIGHT = LETTER_PAPER.height;

// Sums of decimal millimetres are not exact in binary: a sheet cut edge to edge may come out a
// hair over its paper. Differences below this are none.
constexpr double TOLERANCE_MM = 1e-6;

// The origin comes before the pitch here but after it in LabelSheet, whose fields are filled by
// position. All are doubles, so a swapped pair would still compile.
LabelSheet a4(const char* name, int cols, int rows, double width, double height, double originX, double originY,
              double pitchX, double pitchY, LabelShape shape = LabelShape::Rectangle) {
    return {name, A4_WIDTH, A4_HEIGHT, width, height, pitchX, pitchY, originX, originY, cols, rows, shape};
}

LabelSheet letter(const char* name, int cols, int rows, double width, double height, double originX, double originY,
                  double pitchX, double pitchY) {
    return {name,   LETTER_WIDTH, LETTER_HEIGHT, width, height, pitchX,
            pitchY, originX,      originY,       cols,  rows,   LabelShape::Rectangle};
}

// The die-cut figures of the makers' sheets, cross-checked against a second public dataset: label
// width x height, left and top margin, horizontal and vertical pitch.
const std::array<LabelSheet, 26>& presets() {
    // Built once at the first call and kept until the program ends, so the span and the pointers
    // handed out stay valid. The array size must follow the list: too many entries do not compile,
    // too few leave nameless default sheets at the end.
    static const std::array<LabelSheet, 26> sheets{
        a4("a4-3x7-63.5x38.1", 3, 7, 63.5, 38.1, 7.21, 15.15, 66.04, 38.10),
        a4("a4-2x7-99.1x38.1", 2, 7, 99.06, 38.1, 4.67, 15.15, 101.60, 38.10),
        a4("a4-2x8-99.1x33.9", 2, 8, 99.06, 33.87, 4.67, 13.02, 101.60, 33.87),
        a4("a4-3x8-63.5x33.9", 3, 8, 63.5, 33.9, 7.21, 12.90, 66.04, 33.90),
        a4("a4-3x6-63.5x46.6", 3, 6, 63.5, 46.56, 7.21, 8.82, 66.04, 46.56),
        a4("a4-3x4-63.5x72", 3, 4, 63.5, 71.97, 7.21, 4.57, 66.04, 71.97),
        a4("a4-2x4-99.1x67.7", 2, 4, 99.06, 67.73, 4.67, 13.04, 101.60, 67.73),
        a4("a4-2x5-99.1x57", 2, 5, 99.06, 57.0, 4.67, 6.00, 101.60, 57.00),
        a4("a4-3x9-63.5x29.6", 3, 9, 63.5, 29.63, 7.21, 15.10, 66.04, 29.63),
        a4("a4-5x13-38.1x21.2-gap", 5, 13, 38.1, 21.17, 4.67, 10.90, 40.64, 21.17),
        a4("a4-5x13-38.1x21.2-butt", 5, 13, 38.1, 21.2, 9.75, 10.70, 38.10, 21.20),
        a4("a4-4x12-45.7x21.2", 4, 12, 45.72, 21.17, 9.75, 21.41, 48.26, 21.17),
        a4("a4-4x10-45.7x25.4", 4, 10, 45.72, 25.4, 9.75, 21.43, 48.26, 25.40),
        a4("a4-4x10-48.5x25.4", 4, 10, 48.5, 25.4, 8.00, 21.43, 48.50, 25.40),
        a4("a4-3x8-70x36", 3, 8, 70.0, 36.0, 0, 4.43, 70.00, 36.00),
        a4("a4-3x8-70x37", 3, 8, 70.0, 37.125, 0, 0, 70.00, 37.125),
        a4("a4-4x10-52.5x29.7", 4, 10, 52.5, 29.7, 0, 0, 52.50, 29.70),
        a4("a4-6x11-25.4x25.4", 6, 11, 25.4, 25.4, 16.10, 8.80, 30.48, 25.40),
        a4("a4-4x6-40-round", 4, 6, 40, 40, 16.00, 13.50, 46.00, 46.00, LabelShape::Round),
        a4("a4-2x2-105x148.5", 2, 2, 105.0, 148.5, 0, 0, 105.00, 148.50),
        letter("letter-3x10-66.7x25.4", 3, 10, 66.675, 25.4, 4.76, 12.70, 69.85, 25.40),
        letter("letter-2x10-101.6x25.4", 2, 10, 101.6, 25.4, 3.97, 12.70, 106.36, 25.40),
        letter("letter-2x5-101.6x50.8", 2, 5, 101.6, 50.8, 3.97, 12.70, 106.36, 50.80),
        letter("letter-2x3-101.6x84.7", 2, 3, 101.6, 84.67, 3.97, 12.70, 106.36, 84.67),
        letter("letter-4x20-44.45x12.7", 4, 20, 44.45, 12.7, 7.14, 12.70, 52.39, 12.70),
        letter("letter-3x3-63.5x63.5", 3, 3, 63.5, 63.5, 7.94, 31.75, 68.26, 76.20),
    };
    return sheets;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, which an offset to the left or up can
// bring about.
int nearest(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

double LabelSheet::symbolSide() const {
    // A 63.5 x 38.1 label gives 38.1 - 3 = 35.1 mm; a round one of 40 mm gives 28.28 - 3 = 25.28
    // mm.
    const double square = shape == LabelShape::Round ? width / std::sqrt(2.0) : std::min(width, height);
    return square - 2 * LABEL_SAFETY_INSET_MM;
}

std::string millimetresText(double mm) {
    char digits[32];
    // Without a precision to_chars writes the shortest form that reads back the same, at most 24
    // characters for a double, so the buffer is large enough. It adds no terminator, hence the end
    // pointer.
    const auto end = std::to_chars(digits, digits + sizeof digits, mm).ptr;
    return std::string(digits, end);
}

// Reports the first problem only. The order matters: the margins and the symbol side mean
// something only once counts and sizes have passed.
std::string sheetProblem(const LabelSheet& sheet) {
    // Figures worked out here are said to a thousandth of a millimetre.
    const auto mm = [](double value) { return millimetresText(std::round(value * 1000) / 1000) + " mm"; };
    // Written as a negated comparison so that a NaN is refused too; NaN <= 0 would be false and
    // let it through.
    if (!(sheet.paperWidth > 0) || !(sheet.paperHeight > 0))
        return "the paper must have a size above 0";
    if (sheet.cols < 1 || sheet.rows < 1)
        return "a sheet needs at least 1 column and 1 row of labels";
    if (!(sheet.width > 0) || !(sheet.height > 0))
        return "the labels must have a size above 0";
    if (sheet.shape == LabelShape::Round && sheet.width != sheet.height)
        return "a round label has one diameter: width and height must be equal";
    if (sheet.originX < 0 || sheet.originY < 0)
        return "the first label starts off the paper: its origin must be 0 or more";
    // A single column has no neighbour, so its pitch is not looked at; rightMargin multiplies it
    // by 0 as well.
    if (sheet.cols > 1 && sheet.pitchX + TOLERANCE_MM < sheet.width)
        return "the labels of a row overlap: the pitch across (" + mm(sheet.pitchX) +
               ") is less than the label width (" + mm(sheet.width) + ")";
    if (sheet.rows > 1 && sheet.pitchY + TOLERANCE_MM < sheet.height)
        return "the rows of labels overlap: the pitch down (" + mm(sheet.pitchY) + ") is less than the label height (" +
               mm(sheet.height) + ")";
    // The 3 x 7 sheet of 63.5 mm labels leaves 210 - (7.21 + 2 * 66.04 + 63.5) = 7.21 mm. A sheet
    // cut edge to edge leaves 0, which passes.
    if (sheet.rightMargin() < -TOLERANCE_MM)
        return "the labels run off the paper's right edge by " + mm(-sheet.rightMargin()) + " (paper " +
               mm(sheet.paperWidth) + " wide)";
    if (sheet.bottomMargin() < -TOLERANCE_MM)
        return "the labels run off the paper's bottom edge by " + mm(-sheet.bottomMargin()) + " (paper " +
               mm(sheet.paperHeight) + " high)";
    // The inset takes 3 mm in all, so a rectangle whose shorter side is exactly 3 mm is refused.
    if (!(sheet.symbolSide() > 0))
        return "the labels are too small for a symbol inside the " + mm(LABEL_SAFETY_INSET_MM) +
               " safety inset on every side";
    return {};
}

std::size_t labelsOffPaper(const LabelSheet& sheet, double offsetX, double offsetY) {
    // Off the paper across: the columns reaching past the left or right edge; down: the rows.
    const auto count = [](int lines, double origin, double pitch, double size, double offset, double paper) {
        std::size_t off = 0;
        for (int i = 0; i < lines; ++i) {
            // The pitch is multiplied afresh for each line, so rounding errors do not add up along
            // the sheet.
            const double start = origin + i * pitch + offset;
            if (start < -TOLERANCE_MM || start + size > paper + TOLERANCE_MM)
                ++off;
        }
        return off;
    };
    const std::size_t columnsOff =
        count(sheet.cols, sheet.originX, sheet.pitchX, sheet.width, offsetX, sheet.paperWidth);
    const std::size_t rowsOff =
        count(sheet.rows, sheet.originY, sheet.pitchY, sheet.height, offsetY, sheet.paperHeight);
    // Every label of those columns and rows, a label in both counted once.
    const auto columns = static_cast<std::size_t>(std::max(sheet.cols, 0));
    // A negative count would turn into a huge one in the cast; 0 makes the result 0.
    const auto rows = static_cast<std::size_t>(std::max(sheet.rows, 0));
    // The 3 x 7 sheet of 63.5 x 38.1 mm labels, moved 8 mm right and 16 mm down, has its last
    // column ending at 210.79 mm and its last row at 297.85 mm. That makes 1 * 7 + 1 * 3 - 1 = 9
    // labels.
    return columnsOff * rows + rowsOff * columns - columnsOff * rowsOff;
}

std::span<const LabelSheet> labelSheetPresets() {
    return presets();
}

// The name must match exactly, case included. The result points into the shared table and must not
// be freed.
const LabelSheet* findLabelSheet(std::string_view name) {
    for (const LabelSheet& sheet : presets()) {
        if (sheet.name == name)
            return &sheet;
    }
    return nullptr;
}

std::string describeLabelSheet(const LabelSheet& sheet) {
    const auto pair = [](double a, double b) { return millimetresText(a) + " x " + millimetresText(b); };
    std::string paper = "paper " + pair(sheet.paperWidth, sheet.paperHeight) + " mm";
    for (const NamedPaper& named : {A4_PAPER, LETTER_PAPER}) {
        // Compared exactly, which suits the presets because they are built from these same
        // constants. A paper that is off by a fraction keeps the plain wording with its figures.
        if (sheet.paperWidth == named.width && sheet.paperHeight == named.height)
            paper = std::string(named.name) + " " + pair(named.width, named.height) + " mm";
    }
    const std::string label = sheet.shape == LabelShape::Round
                                  ? "round labels " + millimetresText(sheet.width) + " mm across"
                                  : "labels " + pair(sheet.width, sheet.height) + " mm";
    return paper + ", " + std::to_string(sheet.cols) + " x " + std::to_string(sheet.rows) + " " + label + ", pitch " +
           pair(sheet.pitchX, sheet.pitchY) + ", origin " + pair(sheet.originX, sheet.originY);
}

PixelRect SheetGeometry::labelRect(int column, int row) const {
    const double left = sheet.originX + column * sheet.pitchX + fill.offsetX;
    const double top = sheet.originY + row * sheet.pitchY + fill.offsetY;
    const double ux = unitsPerMmX();
    const double uy = unitsPerMmY();
    // Each edge is rounded from its own position on the paper, not from a rounded width, so errors
    // do not grow across the sheet and label widths may differ by a unit. At 10 units a
    // millimetre, 7.21 to 70.71 mm becomes 72 to 707.
    return {page.left + nearest(left * ux), page.top + nearest(top * uy),
            page.left + nearest((left + sheet.width) * ux), page.top + nearest((top + sheet.height) * uy)};
}

PixelRect SheetGeometry::symbolRect(int column, int row) const {
    const double centreX = sheet.originX + column * sheet.pitchX + 0.5 * sheet.width + fill.offsetX;
    const double centreY = sheet.originY + row * sheet.pitchY + 0.5 * sheet.height + fill.offsetY;
    const double ux = unitsPerMmX();
    const double uy = unitsPerMmY();
    // The smaller scale keeps the square within the label when the page is scaled differently
    // across and down. A label too small for a symbol gives an empty square, not a reversed one.
    const double side = std::max(0.0, sheet.symbolSide() * std::min(ux, uy));
    const int sideUnits = nearest(side);
    // The side is already rounded here and is used for both directions, so the result is exactly
    // square. For 35.1 mm at 10 units a millimetre it is 351 units; a centre at 38.96 mm then puts
    // the left edge at 389.6 - 175.5 = 214.1, so 214.
    const int left = page.left + nearest(centreX * ux - 0.5 * sideUnits);
    const int top = page.top + nearest(centreY * uy - 0.5 * sideUnits);
    return {left, top, left + sideUnits, top + sideUnits};
}

PixelRect SheetGeometry::contentRect(int column, int row) const {
    const double centreX = sheet.originX + column * sheet.pitchX + 0.5 * sheet.width + fill.offsetX;
    const double centreY = sheet.originY + row * sheet.pitchY + 0.5 * sheet.height + fill.offsetY;
    const bool round = sheet.shape == LabelShape::Round;
    // Half sizes are measured from the centre and stop at 0, so a tiny label gives a rectangle
    // that shrinks to its centre. A round label of 40 mm gives 14.14 - 1.5 = 12.64 mm.
    const double halfWidth =
        std::max(0.0, 0.5 * (round ? sheet.width / std::sqrt(2.0) : sheet.width) - LABEL_SAFETY_INSET_MM);
    const double halfHeight =
        std::max(0.0, 0.5 * (round ? sheet.height / std::sqrt(2.0) : sheet.height) - LABEL_SAFETY_INSET_MM);
    const double ux = unitsPerMmX();
    const double uy = unitsPerMmY();
    return {page.left + nearest((centreX - halfWidth) * ux), page.top + nearest((centreY - halfHeight) * uy),
            page.left + nearest((centreX + halfWidth) * ux), page.top + nearest((centreY + halfHeight) * uy)};
}

std::vector<SymbolPlacement> SheetGeometry::symbols(std::size_t pageIndex, std::size_t textCount) const {
    const PageSlots slots = pageSlots(pageIndex, textCount, sheet.labelCount(), fill.startAt);
    std::vector<SymbolPlacement> placed;
    placed.reserve(slots.count);
    for (std::size_t t = 0; t < slots.count; ++t) {
        // firstSlot steps over the labels left empty on the first page. With startAt 4 on 3 x 7
        // labels the first text takes slot 3: column 0, row 3 when filling by columns, or column
        // 0, row 1 by rows.
        const LabelCell cell = fillCell(slots.firstSlot + t, sheet.cols, sheet.rows, fill.order);
        placed.push_back({slots.firstText + t, cell.column, cell.row, symbolRect(cell.column, cell.row), {}});
    }
    return placed;
}

} // namespace PageLayout
