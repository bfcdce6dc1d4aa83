#include "PageLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

namespace PageLayout {

// Readable failure messages.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const PixelPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const PageLine& l, std::ostream* os) {
    PrintTo(l.from, os);
    *os << " -> ";
    PrintTo(l.to, os);
}

namespace {

struct PreviewCase {
    int clientWidth, clientHeight, paperWidth, paperHeight;
    PixelRect expected;
};

TEST(PageLayoutTest, PreviewPageRectangle) {
    const PreviewCase cases[] = {
        // The frame of the worked example: s = 500 / 297 = 1.6835017f, 353 x 500 pixels.
        {500, 478, 210, 297, {73, 0, 427, 478}},
        // The square frame: 478 / 297 = 1.6094276f rounds down, so 297 mm come to 477 pixels.
        {478, 478, 210, 297, {70, 0, 408, 478}},
        // Both insets are taken from the width, also for landscape paper in a frame that isn't square.
        {500, 478, 297, 210, {0, 73, 500, 405}},
        // Equal sides fill the client width.
        {500, 478, 100, 100, {0, 0, 500, 478}},
        {478, 478, 499, 499, {0, 0, 478, 478}},
        // Only the proportions count: 100 x 200 and 200 x 400 mm give the same page.
        {500, 500, 100, 200, {125, 0, 375, 500}},
        {500, 500, 200, 400, {125, 0, 375, 500}},
        // The paper lists without selection give 99 mm.
        {478, 478, 99, 99, {0, 0, 478, 478}},
        {0, 0, 210, 297, {0, 0, 0, 0}},
    };
    for (const PreviewCase& c : cases) {
        EXPECT_EQ(previewPageRect(c.clientWidth, c.clientHeight, c.paperWidth, c.paperHeight), c.expected)
            << c.clientWidth << "x" << c.clientHeight << " paper " << c.paperWidth << "x" << c.paperHeight;
    }
    EXPECT_EQ(savedPageRect({73, 0, 427, 478}), (PixelRect{0, 0, 354, 478}));
}

struct GridCase {
    const char* name;
    PixelRect page;
    int rows, cols;
    std::vector<int> horizontalYs;
    std::vector<int> verticalXs;
    std::vector<PixelRect> symbols; // cell order: column by column, each from the top
};

TEST(PageLayoutTest, GridLinesAndSymbolRectangles) {
    const GridCase cases[] = {
        // rh = 478 / 3 = 159.33333f (just below a third), cw = 177, q = rh: 3 * rh ends at 477.
        {"preview 3 x 2",
         {73, 0, 427, 478},
         3,
         2,
         {159, 318},
         {250},
         {{81, 0, 241, 159},
          {81, 159, 241, 318},
          {81, 318, 241, 477},
          {258, 0, 418, 159},
          {258, 159, 418, 318},
          {258, 318, 418, 477}}},
        // The same page as a file of 354 x 478.
        {"file 3 x 2",
         {0, 0, 354, 478},
         3,
         2,
         {159, 318},
         {177},
         {{8, 0, 168, 159},
          {8, 159, 168, 318},
          {8, 318, 168, 477},
          {185, 0, 345, 159},
          {185, 159, 345, 318},
          {185, 318, 345, 477}}},
        // Heights are single precision: 10 / 6 = 1.6666666f, so the third line lies at 4, not 5.
        {"single precision 6 x 1",
         {0, 0, 60, 10},
         6,
         1,
         {1, 3, 4, 6, 8},
         {},
         {{29, 0, 30, 1}, {29, 1, 30, 3}, {29, 3, 30, 4}, {29, 4, 30, 6}, {29, 6, 30, 8}, {29, 8, 30, 9}}},
        // One cell: a square of the page's smaller side, centred; no inner lines.
        {"preview 1 x 1", {73, 0, 427, 478}, 1, 1, {}, {}, {{73, 62, 427, 416}}},
        // Wide cells: the symbol is centred across (cw = 250, rh = 100).
        {"wide 1 x 2", {0, 0, 500, 100}, 1, 2, {}, {250}, {{75, 0, 175, 100}, {325, 0, 425, 100}}},
        // Equal sides: q = cw = rh, cells filled exactly (100 / 3 = 33.333332f).
        {"square 3 x 3",
         {10, 20, 110, 120},
         3,
         3,
         {53, 86},
         {43, 76},
         {{10, 20, 43, 53},
          {10, 53, 43, 86},
          {10, 86, 43, 119},
          {43, 20, 76, 53},
          {43, 53, 76, 86},
          {43, 86, 76, 119},
          {76, 20, 109, 53},
          {76, 53, 109, 86},
          {76, 86, 109, 119}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PageGrid grid = pageGrid(c.page, c.rows, c.cols);

        std::vector<PageLine> horizontal;
        for (int y : c.horizontalYs)
            horizontal.push_back({{c.page.left, y}, {c.page.right, y}});
        EXPECT_EQ(grid.horizontalLines(), horizontal);
        std::vector<PageLine> vertical;
        for (int x : c.verticalXs)
            vertical.push_back({{x, c.page.top}, {x, c.page.bottom}});
        EXPECT_EQ(grid.verticalLines(), vertical);

        const std::vector<SymbolPlacement> placed = grid.symbols(0, c.symbols.size());
        ASSERT_EQ(placed.size(), c.symbols.size());
        for (std::size_t t = 0; t < placed.size(); ++t) {
            EXPECT_EQ(placed[t].textIndex, t);
            EXPECT_EQ(placed[t].column, static_cast<int>(t) / c.rows);
            EXPECT_EQ(placed[t].row, static_cast<int>(t) % c.rows);
            EXPECT_EQ(placed[t].rect, c.symbols[t]) << "text " << t;
            EXPECT_EQ(grid.symbolRect(placed[t].column, placed[t].row), c.symbols[t]);
        }
    }
}

TEST(PageLayoutTest, OutlineRunsRoundThePageAndLinesLeaveOutTheirEndPoint) {
    const PageGrid grid = pageGrid({73, 0, 427, 478}, 3, 2);
    const std::vector<PageLine> expected = {
        {{73, 0}, {427, 0}}, {{427, 0}, {427, 478}}, {{427, 478}, {73, 478}}, {{73, 478}, {73, 0}}};
    EXPECT_EQ(grid.outline(), expected);

    const PixelPoint lastPixels[] = {{426, 0}, {427, 477}, {74, 478}, {73, 1}};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i].lastPixel(), lastPixels[i]);
    EXPECT_EQ(grid.verticalLines().at(0).lastPixel(), (PixelPoint{250, 477}));
    EXPECT_TRUE((PageLine{{5, 5}, {5, 5}}).isEmpty());
    EXPECT_FALSE(expected[0].isEmpty());
}

struct PagesCase {
    std::size_t texts;
    int rows, cols;
    std::size_t pages;
    std::size_t textsOnLastPage;
};

TEST(PageLayoutTest, PageCountAndTheTextsOfEachPage) {
    const PagesCase cases[] = {
        {0, 3, 4, 1, 0},   // one empty page
        {12, 3, 4, 1, 12}, // a full page and no blank one after it
        {13, 3, 4, 2, 1},  // the second page holds text 12 alone
        {13, 3, 2, 3, 1},  // files 1 to 3: texts 0-5, 6-11, 12
        {1, 1, 1, 1, 1},   {5, 1, 1, 5, 1}, {1000000, 99, 99, 103, 1000000 - 102 * 9801},
        {7, 0, 0, 7, 1}, // lists without selection count as 1 x 1
    };
    for (const PagesCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texts << " texts, " << c.rows << " x " << c.cols);
        const std::size_t pages = pageCount(c.texts, c.rows, c.cols);
        ASSERT_EQ(pages, c.pages);

        const PageGrid grid = pageGrid({0, 0, 354, 478}, c.rows, c.cols);
        const std::size_t perPage = grid.cellsPerPage();
        std::size_t next = 0;
        for (std::size_t p = 0; p < pages; ++p) {
            const std::vector<SymbolPlacement> placed = grid.symbols(p, c.texts);
            if (p + 1 < pages)
                ASSERT_EQ(placed.size(), perPage) << "page " << p;
            else
                ASSERT_EQ(placed.size(), c.textsOnLastPage);
            for (const SymbolPlacement& s : placed)
                ASSERT_EQ(s.textIndex, next++);
        }
        EXPECT_EQ(next, c.texts) << "every text on exactly one page";
        EXPECT_TRUE(grid.symbols(pages, c.texts).empty());
    }

    // Text 12 of 13 with 3 x 2: alone in the top cell of the left column of the third file.
    const std::vector<SymbolPlacement> third = pageGrid({0, 0, 354, 478}, 3, 2).symbols(2, 13);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0], (SymbolPlacement{12, 0, 0, {8, 0, 168, 159}, {}}));
    // Pages far beyond the texts are empty and don't overflow.
    EXPECT_TRUE(pageGrid({0, 0, 354, 478}, 99, 99).symbols(SIZE_MAX / 2, 13).empty());
}

TEST(PageLayoutTest, SymbolsStayInsideTheirPage) {
    const PixelRect pages[] = {{0, 0, 354, 478}, {73, 0, 427, 478}, {0, 17, 500, 483}, {3, 5, 10, 9}};
    const int counts[] = {1, 2, 3, 7, 13, 99};
    for (const PixelRect& page : pages) {
        for (int rows : counts) {
            for (int cols : counts) {
                const PageGrid grid = pageGrid(page, rows, cols);
                for (const SymbolPlacement& s : grid.symbols(0, static_cast<std::size_t>(rows * cols))) {
                    ASSERT_TRUE(s.rect.left >= page.left && s.rect.right <= page.right && s.rect.top >= page.top &&
                                s.rect.bottom <= page.bottom && s.rect.left <= s.rect.right &&
                                s.rect.top <= s.rect.bottom)
                        << rows << " x " << cols << " cell " << s.column << "," << s.row;
                    ASSERT_LE(std::abs(s.rect.width() - s.rect.height()), 1) << "a square up to truncation";
                }
                EXPECT_EQ(grid.horizontalLines().size(), static_cast<std::size_t>(rows - 1));
                EXPECT_EQ(grid.verticalLines().size(), static_cast<std::size_t>(cols - 1));
            }
        }
    }
}

struct ChoicesCase {
    int rowIndex, colIndex, marginIndex, widthIndex, heightIndex;
    BatchChoices expected;
};

TEST(PageLayoutTest, ChoicesFromListIndexes) {
    const ChoicesCase cases[] = {
        {0, 0, 0, 0, 0, {1, 1, 1, 100, 100}},     // no settings file
        {2, 1, 0, 110, 197, {3, 2, 1, 210, 297}}, // A4 portrait, 3 rows, 2 columns
        {98, 98, 9, 399, 399, {99, 99, 10, 499, 499}}, {-1, -1, -1, -1, -1, {1, 1, 0, 99, 99}}, // no selection
        {99, 99, 10, 400, 400, {1, 1, 0, 99, 99}}, // stored indexes beyond the lists select nothing
    };
    for (const ChoicesCase& c : cases) {
        EXPECT_EQ(BatchChoices::fromListIndexes(c.rowIndex, c.colIndex, c.marginIndex, c.widthIndex, c.heightIndex),
                  c.expected)
            << c.rowIndex << " " << c.colIndex << " " << c.marginIndex << " " << c.widthIndex << " " << c.heightIndex;
    }
}

// A symbol with its caption: as large as the area leaves room for, the two centred together.
TEST(PageLayoutTest, CaptionedSymbolShrinksOnlyAsFarAsTheCaptionNeeds) {
    struct Case {
        PixelRect area;
        double maxSide, captionHeight, gap;
        PixelRect symbol, caption;
    };
    const Case cases[] = {
        // Room to spare: the symbol keeps its side, the block of 92 centred in 100.
        {{0, 0, 100, 100}, 80, 10, 2, {10, 4, 90, 84}, {0, 86, 100, 96}},
        // Tight: the symbol gives up what the caption takes.
        {{0, 0, 100, 100}, 100, 10, 2, {6, 0, 94, 88}, {0, 90, 100, 100}},
        // A wide area: the height decides, the symbol centred across.
        {{20, 10, 220, 60}, 100, 8, 2, {100, 10, 140, 50}, {20, 52, 220, 60}},
        // No room for a symbol at all.
        {{0, 0, 50, 10}, 40, 12, 1, {25, -2, 25, -2}, {0, -1, 50, 12}},
    };
    for (const Case& c : cases) {
        const CaptionedSymbol both = captionedSymbol(c.area, c.maxSide, c.captionHeight, c.gap);
        EXPECT_EQ(both.symbol, c.symbol);
        EXPECT_EQ(both.caption, c.caption);
    }
}

TEST(PageLayoutTest, SymbolBitmapHasTheMarginOnEachSide) {
    EXPECT_EQ(symbolBitmapSide(21, 10), 41);
    EXPECT_EQ(symbolBitmapSide(177, 1), 179);
    EXPECT_EQ(symbolBitmapSide(21, 0), 21);
}

} // namespace
} // namespace PageLayout
