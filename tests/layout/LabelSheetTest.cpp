// Label sheets: every preset adds up, bad sheets are named, and symbols land centred on their labels
// in the fill order asked for.
#include "LabelSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace PageLayout {
namespace {

TEST(LabelSheetTest, EveryPresetAddsUpAndIsNamedByItsGeometry) {
    std::set<std::string> names;
    ASSERT_EQ(labelSheetPresets().size(), 26u);
    for (const LabelSheet& sheet : labelSheetPresets()) {
        SCOPED_TRACE(sheet.name);
        EXPECT_EQ(sheetProblem(sheet), "");
        EXPECT_TRUE(names.insert(sheet.name).second) << "two presets share the name";
        EXPECT_EQ(findLabelSheet(sheet.name), &sheet);
        // Paper, then columns x rows as the sheet has them.
        const std::string grid = "-" + std::to_string(sheet.cols) + "x" + std::to_string(sheet.rows) + "-";
        if (sheet.paperWidth == 210) {
            EXPECT_EQ(sheet.paperHeight, 297);
            EXPECT_EQ(sheet.name.rfind("a4" + grid, 0), 0u);
        } else {
            EXPECT_EQ(sheet.paperWidth, 215.9);
            EXPECT_EQ(sheet.paperHeight, 279.4);
            EXPECT_EQ(sheet.name.rfind("letter" + grid, 0), 0u);
        }
        // The sheets are made to be symmetric: left and right margin agree within 0.02 mm.
        EXPECT_NEAR(sheet.rightMargin(), sheet.originX, 0.02);
        EXPECT_GT(sheet.symbolSide(), 9.0);
    }
    EXPECT_EQ(findLabelSheet("a4-3x7"), nullptr);
    const LabelSheet& gap = *findLabelSheet("a4-5x13-38.1x21.2-gap");
    const LabelSheet& butt = *findLabelSheet("a4-5x13-38.1x21.2-butt");
    EXPECT_EQ(gap.pitchX, 40.64);
    EXPECT_EQ(butt.pitchX, 38.1);
    EXPECT_NEAR(findLabelSheet("a4-4x6-40-round")->symbolSide(), 40 / std::sqrt(2.0) - 3, 1e-9);
    EXPECT_EQ(findLabelSheet("a4-3x7-63.5x38.1")->symbolSide(), 38.1 - 3);
}

TEST(LabelSheetTest, BadSheetsAreNamed) {
    const LabelSheet good = *findLabelSheet("a4-3x7-63.5x38.1");
    struct Case {
        const char* what;
        void (*change)(LabelSheet&);
        std::string message;
    };
    const Case cases[] = {
        {"columns overlap", [](LabelSheet& s) { s.pitchX = 63.4; }, "the labels of a row overlap"},
        {"rows overlap", [](LabelSheet& s) { s.pitchY = 38; }, "the rows of labels overlap"},
        {"off the right edge", [](LabelSheet& s) { s.originX = 14.71; }, "run off the paper's right edge by 0.29 mm"},
        {"off the bottom edge", [](LabelSheet& s) { s.rows = 8; }, "run off the paper's bottom edge by 22.95 mm"},
        {"off the top", [](LabelSheet& s) { s.originY = -0.1; }, "the first label starts off the paper"},
        {"no columns", [](LabelSheet& s) { s.cols = 0; }, "at least 1 column and 1 row"},
        {"no label", [](LabelSheet& s) { s.height = 0; }, "the labels must have a size above 0"},
        {"no paper", [](LabelSheet& s) { s.paperWidth = 0; }, "the paper must have a size above 0"},
        {"too small for a symbol", [](LabelSheet& s) { s.height = 3; }, "too small for a symbol"},
        {"round but not a circle", [](LabelSheet& s) { s.shape = LabelShape::Round; }, "round label has one diameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelSheet sheet = good;
        c.change(sheet);
        EXPECT_NE(sheetProblem(sheet).find(c.message), std::string::npos) << sheetProblem(sheet);
    }
    // One column or row may have any pitch: it is never used.
    LabelSheet single = good;
    single.cols = 1;
    single.pitchX = 0;
    EXPECT_EQ(sheetProblem(single), "");
}

TEST(LabelSheetTest, PagesAndPlacesWithAFirstLabel) {
    struct Case {
        std::size_t texts, perPage;
        int startAt;
        std::size_t pages;
    };
    const Case cases[] = {
        {0, 21, 1, 1},  {0, 21, 5, 1},  {21, 21, 1, 1}, {22, 21, 1, 2}, {17, 21, 5, 1},
        {18, 21, 5, 2}, {1, 21, 21, 1}, {1, 21, 22, 2}, {5, 21, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.texts) + " texts from place " + std::to_string(c.startAt));
        EXPECT_EQ(filledPageCount(c.texts, c.perPage, c.startAt), c.pages);
        // Every text is on exactly one page, in order, each page's places within the page.
        std::size_t next = 0;
        for (std::size_t page = 0; page <= c.pages; ++page) {
            const PageSlots slots = pageSlots(page, c.texts, c.perPage, c.startAt);
            if (slots.count == 0)
                continue;
            EXPECT_LT(page, c.pages);
            EXPECT_EQ(slots.firstText, next);
            EXPECT_EQ(slots.firstSlot, page == 0 ? static_cast<std::size_t>(std::max(c.startAt, 1) - 1) : 0u);
            EXPECT_LE(slots.firstSlot + slots.count, c.perPage);
            next += slots.count;
        }
        EXPECT_EQ(next, c.texts);
    }
    // A page far past the last text does not overflow.
    EXPECT_EQ(pageSlots(SIZE_MAX / 2, 10, 21, 1).count, 0u);
}

TEST(LabelSheetTest, FillOrders) {
    EXPECT_EQ(fillCell(1, 3, 7, FillOrder::Columns), (LabelCell{0, 1}));
    EXPECT_EQ(fillCell(7, 3, 7, FillOrder::Columns), (LabelCell{1, 0}));
    EXPECT_EQ(fillCell(1, 3, 7, FillOrder::Rows), (LabelCell{1, 0}));
    EXPECT_EQ(fillCell(3, 3, 7, FillOrder::Rows), (LabelCell{0, 1}));
    // The grid keeps its order by default and takes the same choices.
    const PageGrid grid = pageGrid({0, 0, 300, 700}, 7, 3);
    EXPECT_EQ(grid.symbols(0, 5), grid.symbols(0, 5, FillOrder::Columns, 1));
    const std::vector<SymbolPlacement> across = grid.symbols(0, 2, FillOrder::Rows, 3);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[1].column, 0);
    EXPECT_EQ(across[1].row, 1);
}

TEST(LabelSheetTest, SymbolsAreCentredOnTheirLabelsAtAnyScale) {
    for (const LabelSheet& sheet : labelSheetPresets()) {
        SCOPED_TRACE(sheet.name);
        for (const double unitsPerMm : {100.0, 300 / 25.4, 600 / 25.4}) {
            SheetGeometry geometry;
            geometry.page = {0, 0, static_cast<int>(std::lround(sheet.paperWidth * unitsPerMm)),
                             static_cast<int>(std::lround(sheet.paperHeight * unitsPerMm))};
            geometry.sheet = sheet;
            geometry.fill.offsetX = 0.7;
            geometry.fill.offsetY = -0.3;
            const std::vector<SymbolPlacement> symbols = geometry.symbols(0, sheet.labelCount());
            ASSERT_EQ(symbols.size(), sheet.labelCount());
            for (const SymbolPlacement& symbol : symbols) {
                const PixelRect& r = symbol.rect;
                EXPECT_EQ(r.width(), r.height());
                EXPECT_NEAR(r.width() / unitsPerMm, sheet.symbolSide(), 1 / unitsPerMm);
                const double centreX = (r.left + r.right) / 2.0 / unitsPerMm;
                const double centreY = (r.top + r.bottom) / 2.0 / unitsPerMm;
                EXPECT_NEAR(centreX, sheet.originX + symbol.column * sheet.pitchX + sheet.width / 2 + 0.7,
                            1 / unitsPerMm);
                EXPECT_NEAR(centreY, sheet.originY + symbol.row * sheet.pitchY + sheet.height / 2 - 0.3,
                            1 / unitsPerMm);
            }
        }
    }
}

// A printer offset moves every label by as much: those that then reach past an edge of the paper,
// by any amount, are counted; one that meets an edge exactly is still on the paper.
TEST(LabelSheetTest, CountsTheLabelsThatAnOffsetMovesOffThePaper) {
    const struct {
        const char* sheet;
        double offsetX, offsetY;
        std::size_t off;
    } cases[] = {
        {"a4-3x7-63.5x38.1", 0, 0, 0},
        {"a4-3x7-63.5x38.1", 50, 50, 9}, // the right column and the bottom row, one label in both
        {"a4-3x7-63.5x38.1", -7.21, -15.15, 0},
        {"a4-3x7-63.5x38.1", -7.22, 0, 7},
        {"a4-3x7-63.5x38.1", 0, -15.16, 3},
        {"a4-3x7-63.5x38.1", -50, -50, 7 + 3 - 1},
        {"a4-3x8-70x37", 0.1, 0, 8}, // edge to edge: any offset moves a column or a row off
        {"a4-3x8-70x37", -0.1, -0.1, 8 + 3 - 1},
        {"a4-4x6-40-round", 0, 60, 4 * 2}, // the two bottom rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " by " + std::to_string(c.offsetX) + " x " + std::to_string(c.offsetY));
        const LabelSheet* sheet = findLabelSheet(c.sheet);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(labelsOffPaper(*sheet, c.offsetX, c.offsetY), c.off);
    }
}

} // namespace
} // namespace PageLayout
