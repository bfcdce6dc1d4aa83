// Label sheets: sheets of die-cut labels on a regular grid, as their makers publish them, and where
// a symbol of each label stands. All lengths are millimetres, measured from the top-left corner of
// the physical sheet held portrait: label (column i, row j), both 0-based, has its top-left corner
// at (originX + i * pitchX, originY + j * pitchY). Plain C++; no drawing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PageLayout.h"

namespace PageLayout {

// Content keeps this far inside every edge of its label, so that a sheet fed a little askew or a
// die-cut a little off does not cut the symbol.
inline constexpr double LABEL_SAFETY_INSET_MM = 1.5;

enum class LabelShape { Rectangle, Round };

struct LabelSheet {
    std::string name;      // the preset's key, e.g. "a4-3x7-63.5x38.1"; empty for a custom sheet
    double paperWidth = 0; // the physical sheet, portrait
    double paperHeight = 0;
    double width = 0; // one label (a round label: its diameter, width = height)
    double height = 0;
    double pitchX = 0;  // left edge of a label to the left edge of the next in its row
    double pitchY = 0;  // top edge to the top edge of the next row
    double originX = 0; // sheet's left edge to the first column's left edge
    double originY = 0; // sheet's top edge to the first row's top edge
    int cols = 1;
    int rows = 1;
    LabelShape shape = LabelShape::Rectangle;

    std::size_t labelCount() const { return static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows); }
    // What is left of the paper right of the last column and below the last row.
    double rightMargin() const { return paperWidth - (originX + (cols - 1) * pitchX + width); }
    double bottomMargin() const { return paperHeight - (originY + (rows - 1) * pitchY + height); }
    // Side of the square a symbol fills, its light margin included: the largest square inside the
    // label (min(width, height), or diameter / sqrt 2 for a round label) less the safety inset on
    // every side. Not positive when the label is too small for one.
    double symbolSide() const;
};

// What is wrong with sheet, in a sentence naming the problem ("the labels overlap: ..."), or an
// empty string when it adds up: sizes and pitches positive, counts 1 or more, the labels on the
// paper, no two labels overlapping, and room for a symbol inside the safety inset.
std::string sheetProblem(const LabelSheet& sheet);

// How many labels of sheet reach past an edge of its paper, by any amount, once everything is moved
// offsetX millimetres right and offsetY down (a printer offset): what is printed on them is cut by
// the paper's edge. A label that meets an edge exactly is on the paper.
std::size_t labelsOffPaper(const LabelSheet& sheet, double offsetX, double offsetY);

// The label sheets known by name: the common A4 and US Letter sheets, each checked by
// sheetProblem. Names are the geometry: paper, columns x rows, label width x height.
std::span<const LabelSheet> labelSheetPresets();
// The preset of that name, or null.
const LabelSheet* findLabelSheet(std::string_view name);
// One line on the sheet's geometry: "A4 210 x 297 mm, 3 x 7 labels 63.5 x 38.1 mm, pitch 66.04 x 38.1,
// origin 7.21 x 15.15".
std::string describeLabelSheet(const LabelSheet& sheet);
// A length in millimetres as the presets and messages write it: the shortest decimal that reads
// back as the same value ("63.5", "37.125", "0").
std::string millimetresText(double mm);

// How texts are put on the labels of a sheet.
struct SheetFill {
    FillOrder order = FillOrder::Columns;
    int startAt = 1;    // 1-based: the first startAt - 1 labels of the first page stay empty
    double offsetX = 0; // millimetres added to everything printed: right and down
    double offsetY = 0;
};

// A label sheet on a page rectangle in drawing units (pixels, or the PDF's 1/100 mm): the page is
// the whole paper, so a millimetre is page.width() / paperWidth units across and
// page.height() / paperHeight down.
struct SheetGeometry {
    PixelRect page;
    LabelSheet sheet;
    SheetFill fill;

    double unitsPerMmX() const { return page.width() / sheet.paperWidth; }
    double unitsPerMmY() const { return page.height() / sheet.paperHeight; }
    // The die-cut of label (column, row) moved by the offset, each edge rounded to the nearest unit.
    PixelRect labelRect(int column, int row) const;
    // The symbol square of label (column, row), centred on the label (offset included): side
    // symbolSide() rounded to whole units, the same across and down, its left and top edges rounded
    // to the nearest unit from the label's centre.
    PixelRect symbolRect(int column, int row) const;
    // Where the content of label (column, row) may go: the label inside the safety inset on every
    // side (a round label: the square inside its circle, less the inset), offset included, each edge
    // rounded to the nearest unit. Its shorter side is symbolSide().
    PixelRect contentRect(int column, int row) const;
    // The symbols of page pageIndex when there are textCount texts in all.
    std::vector<SymbolPlacement> symbols(std::size_t pageIndex, std::size_t textCount) const;
};

} // namespace PageLayout
