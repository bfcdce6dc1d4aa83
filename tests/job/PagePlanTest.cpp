#include <gtest/gtest.h>

#include "BmpFile.h"
#include "LabelSheet.h"
#include "PagePlan.h"

namespace {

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
        EXPECT_DOUBLE_EQ(plan.mmPerPixel, c.dpi > 0 ? 25.4 / c.dpi : c.paperWidth / c.width);
        const auto pixels = static_cast<std::uint64_t>(c.width) * static_cast<std::uint64_t>(c.height);
        EXPECT_EQ(plan.fileBytes,
                  c.format == PageFormat::Bmp ? static_cast<std::uint64_t>(bmpFileSize(c.width, c.height, 24)) : 0u);
        EXPECT_GE(plan.bytesPerFile, 4 * pixels + plan.fileBytes);
    }
}

TEST(PagePlan, TooLargeTellsThePixels) {
    BatchRequest request;
    request.dpi = 1000;
    request.paperWidthMm = 300;
    const PagePlan plan = planPages(request);
    EXPECT_EQ(plan.width, 11811);
    EXPECT_EQ(plan.height, 3937);
}

} // namespace
