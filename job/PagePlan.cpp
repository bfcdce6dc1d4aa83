/*
 * Works out the page size and the bytes a batch needs before a page is drawn. planPages fills one
 * PagePlan in stages and returns at the first problem, so the fields of later stages keep their
 * defaults. The places of a page come first, as a PDF needs no more; other formats go on to a page
 * rectangle, from the dpi or from the preview frame, and countBytes reads that rectangle last.
 */
#include "PagePlan.h"

#include <algorithm>

#include "BmpFile.h"
#include "LabelSheet.h"

namespace {

bool wholeMillimetres(double mm) {
    // The cast drops the fraction, so 210.5 is compared with 210 and refused.
    return mm == static_cast<int>(mm) && mm >= PageLayout::MIN_PAPER_MM && mm <= PageLayout::MAX_PAPER_MM;
}

// What a page holds while it is drawn (4 bytes a pixel) and its file: a PNG page at most about as
// large as a 32-bit one.
void countBytes(PagePlan& plan, const BatchRequest& request) {
    // Widened before the product: 50,000 x 50,000 pixels would overflow an int.
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(plan.page.width()) * static_cast<std::uint64_t>(plan.page.height());
    if (request.format == PageFormat::Bmp)
        plan.fileBytes = static_cast<std::uint64_t>(bmpFileSize(plan.page.width(), plan.page.height(), request.depth));
    plan.bytesPerFile = 4 * pixels + (request.format == PageFormat::Png ? 4 * pixels : plan.fileBytes);
}

} // namespace

PagePlan planPages(const BatchRequest& request) {
    PagePlan plan;
    const PageStyle& style = request.style;
    const PageLayout::SheetFill& fill = style.fill;
    plan.places = placesPerPage(style);
    if (style.sheet)
        plan.labelsOffPaper = PageLayout::labelsOffPaper(*style.sheet, fill.offsetX, fill.offsetY);
    // The sign is tested first because a negative number cast to size_t would be huge. With 21
    // places, 21 passes and 22 is refused.
    if (fill.startAt > 0 && static_cast<std::size_t>(fill.startAt) > plan.places) {
        plan.problem = PagePlanProblem::StartPastPage;
        return plan;
    }
    if (request.format == PageFormat::Pdf)
        return plan;
    if (request.previewSize()) {
        if (request.style.sheet) {
            plan.problem = PagePlanProblem::SheetNeedsTrueSize;
            return plan;
        }
        if (!wholeMillimetres(request.paperWidthMm) || !wholeMillimetres(request.paperHeightMm)) {
            plan.problem = PagePlanProblem::PaperNotWhole;
            return plan;
        }
    }
    // A frame wins over a dpi when the request has both.
    if (request.dpi > 0 && !request.frame) {
        plan.width = PageLayout::pixelsAtDpi(request.paperWidthMm, request.dpi);
        plan.height = PageLayout::pixelsAtDpi(request.paperHeightMm, request.dpi);
        if (plan.width > PageLayout::MAX_PAGE_SIDE || plan.height > PageLayout::MAX_PAGE_SIDE) {
            plan.problem = PagePlanProblem::TooLarge;
            return plan;
        }
        // The sides were checked as long long above, so the narrowing loses nothing; a side that
        // rounds to 0 pixels becomes 1.
        plan.page = {0, 0, static_cast<int>(std::max(1LL, plan.width)), static_cast<int>(std::max(1LL, plan.height))};
        plan.pixelsPerMetre = PageLayout::pixelsPerMetre(request.dpi);
        plan.mmPerPixel = 25.4 / request.dpi;
    } else {
        const FrameSize client = request.frame.value_or(FrameSize{});
        plan.previewPage =
            PageLayout::previewPageRect(client.width, client.height, static_cast<int>(request.paperWidthMm),
                                        static_cast<int>(request.paperHeightMm));
        plan.page = PageLayout::savedPageRect(plan.previewPage);
        if (plan.page.width() < 1 || plan.page.height() < 1) {
            plan.problem = PagePlanProblem::EmptyPage;
            return plan;
        }
        plan.mmPerPixel = request.paperWidthMm / plan.page.width();
    }
    countBytes(plan, request);
    return plan;
}
