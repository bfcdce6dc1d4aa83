/*
 * Hands planPages requests that differ in format, resolution, paper, frame and label sheet, and
 * compares the plan with page sizes and limits worked out by hand. No page is drawn or written: a
 * plan is either a page with its memory and file figures, or a problem that says why there is
 * none. Some figures are filled in even with a problem, such as the pixels of a page that is too
 * large or the places of a page whose first place is refused.
 */
#include <gtest/gtest.h>

#include "BmpFile.h"
#include "LabelSheet.h"
#include "PagePlan.h"

namespace {

// One request and the plan expected for it. A dpi of 0 asks for a page sized by the frame instead
// of true size, and an empty frame leaves the request without one of its own.
struct PlanCase {
    const char* name;
    PageFormat format;
    int dpi;
    std::optional<FrameSize> frame;
    double paperWidth, paperHeight;
    bool sheet;
    PagePlanProblem problem;
    int width, height; // the page, when there is one
};

TEST(PagePlan, SizesThePagesOrSaysWhyNot) {
    // At a given dpi each side is millimetres / 25.4 * dpi, rounded: 210 mm at 300 dpi is 2480.3,
    // so 2480, and 297 mm is 3507.9, so 3508. A PDF has no pixels and expects 0 x 0 without being
    // a problem.
    const PlanCase cases[] = {
        {"default frame", PageFormat::Bmp, 0, std::nullopt, 100, 100, false, PagePlanProblem::None, 500, 478},
        {"frame of the window", PageFormat::Bmp, 0, FrameSize{500, 300}, 200, 100, false, PagePlanProblem::None, 500,
         50},
        {"dpi", PageFormat::Png, 300, std::nullopt, 210, 297, false, PagePlanProblem::None, 2480, 3508},
        {"label sheet at dpi", PageFormat::Bmp, 150, std::nullopt, 210, 297, true, PagePlanProblem::None, 1240, 1754},
        {"pdf", PageFormat::Pdf, 0, std::nullopt, 215.9, 279.4, true, PagePlanProblem::None, 0, 0},
        {"too large", PageFormat::Bmp, 1000, std::nullopt, 300, 100, false, PagePlanProblem::TooLarge, 0, 0},
        {"empty page", PageFormat::Bmp, 0, FrameSize{500, 400}, 499, 100, false, PagePlanProblem::EmptyPage, 0, 0},
        {"sheet at the preview's size", PageFormat::Bmp, 0, std::nullopt, 210, 297, true,
         PagePlanProblem::SheetNeedsTrueSize, 0, 0},
        {"paper of decimals in a frame", PageFormat::Png, 0, FrameSize{}, 215.9, 279.4, false,
         PagePlanProblem::PaperNotWhole, 0, 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        BatchRequest request;
        request.format = c.format;
        request.dpi = c.dpi;
        request.frame = c.frame;
        request.paperWidthMm = c.paperWidth;
        request.paperHeightMm = c.paperHeight;
        if (c.sheet)
            request.style.sheet = PageLayout::labelSheetPresets().front();
        const PagePlan plan = planPages(request);
        EXPECT_EQ(plan.problem, c.problem);
        if (c.problem != PagePlanProblem::None)
            continue;
        EXPECT_EQ(plan.page.width(), c.width);
        EXPECT_EQ(plan.page.height(), c.height);
        if (c.format == PageFormat::Pdf) {
            EXPECT_EQ(plan.bytesPerFile, 0u);
            continue;
        }
        EXPECT_EQ(plan.pixelsPerMetre, c.dpi > 0 ? PageLayout::pixelsPerMetre(c.dpi) : 0);
        // Without a dpi the scale follows from the paper's width: 100 mm over 500 pixels is 0.2 mm
        // a pixel.
        EXPECT_DOUBLE_EQ(plan.mmPerPixel, c.dpi > 0 ? 25.4 / c.dpi : c.paperWidth / c.width);
        const auto pixels = static_cast<std::uint64_t>(c.width) * static_cast<std::uint64_t>(c.height);
        // The size of a BMP is known from its sides alone; a PNG's depends on how well it
        // compresses, so the plan gives 0.
        EXPECT_EQ(plan.fileBytes,
                  c.format == PageFormat::Bmp ? static_cast<std::uint64_t>(bmpFileSize(c.width, c.height, 24)) : 0u);
        // Only a lower bound: a 32-bit picture and the finished file are held together, and the
        // plan may add more. At 2480 x 3508 the picture alone is 34,799,360 bytes.
        EXPECT_GE(plan.bytesPerFile, 4 * pixels + plan.fileBytes);
    }
}

TEST(PagePlan, TooLargeTellsThePixels) {
    BatchRequest request;
    request.dpi = 1000;
    request.paperWidthMm = 300;
    const PagePlan plan = planPages(request);
    // The plan's own width and height are set although the page is refused: 300 mm at 1000 dpi is
    // 11811 pixels, and the default height gives 3937.
    EXPECT_EQ(plan.width, 11811);
    EXPECT_EQ(plan.height, 3937);
}

// A first place past the last of a page would leave the first page blank, and a million of them
// would write a million pages: refused for every format, with the places of a page.
TEST(PagePlan, RefusesAFirstPlacePastThePage) {
    const PageLayout::LabelSheet& sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    const struct {
        const char* name;
        bool sheet;
        int rows, cols, startAt;
        PageFormat format;
        bool refused;
        std::size_t places;
    } cases[] = {
        {"the last label", true, 1, 1, 21, PageFormat::Pdf, false, 21},
        {"past the labels", true, 1, 1, 22, PageFormat::Pdf, true, 21},
        {"far past the labels", true, 1, 1, 1000000, PageFormat::Png, true, 21},
        {"the last cell", false, 3, 4, 12, PageFormat::Bmp, false, 12},
        {"past the only cell", false, 1, 1, 2, PageFormat::Bmp, true, 1},
        {"past the only cell of a pdf", false, 1, 1, 2, PageFormat::Pdf, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchRequest request;
        request.format = c.format;
        // A sheet without a dpi is refused for that reason, which would hide the problem looked
        // for here, so the bitmap formats get one.
        request.dpi = c.format == PageFormat::Pdf ? 0 : 150;
        request.paperWidthMm = 210;
        request.paperHeightMm = 297;
        request.style.rows = c.rows;
        request.style.cols = c.cols;
        if (c.sheet)
            request.style.sheet = sheet;
        request.style.fill.startAt = c.startAt;
        const PagePlan plan = planPages(request);
        EXPECT_EQ(plan.problem, c.refused ? PagePlanProblem::StartPastPage : PagePlanProblem::None);
        // Places count from 1, so the last one is still accepted: 21 on 3 x 7 labels, 12 on 3 x 4
        // cells. With a sheet, its labels count and not rows and cols.
        EXPECT_EQ(plan.places, c.places);
    }
}

// The labels a printer offset moves off the paper, for a warning before the pages are written.
TEST(PagePlan, CountsTheLabelsOffThePaper) {
    BatchRequest request;
    request.format = PageFormat::Pdf;
    request.style.sheet = *PageLayout::findLabelSheet("a4-3x7-63.5x38.1");
    EXPECT_EQ(planPages(request).labelsOffPaper, 0u);
    request.style.fill.offsetX = 50;
    request.style.fill.offsetY = 50;
    // The right column has 7 labels and the bottom row 3, and the corner label is in both: 7 + 3 -
    // 1 = 9. The next column and row still fit after the move.
    EXPECT_EQ(planPages(request).labelsOffPaper, 9u);
    request.format = PageFormat::Bmp;
    request.dpi = 300;
    EXPECT_EQ(planPages(request).labelsOffPaper, 9u);
    request.style.sheet.reset(); // the grid ignores the offset
    EXPECT_EQ(planPages(request).labelsOffPaper, 0u);
}

} // namespace
