// The size of a batch's pages, worked out once for the command line and the batch window: the
// paper at a resolution, or the preview's page in its frame; or why such pages cannot be made,
// which each face words in its own language.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BatchRequest.h"
#include "PageLayout.h"

enum class PagePlanProblem {
    None,
    SheetNeedsTrueSize, // a label sheet on pages of the preview's size: the labels would not line up
    PaperNotWhole,      // pages of the preview's size take whole millimetres, 100 to 499 each
    TooLarge,           // the paper at dpi passes PageLayout::MAX_PAGE_SIDE pixels (width, height say how many)
    EmptyPage,          // the frame is too small for a page
    StartPastPage,      // the first place (style.fill.startAt) lies past the last of a page (places says how many)
};

struct PagePlan {
    PagePlanProblem problem = PagePlanProblem::None;
    // BMP and PNG pages: the page in pixels from (0, 0), and with dpi its resolution in pixels per
    // metre (0: none recorded). Empty for a PDF, which PagePdf draws at the paper's size.
    PageLayout::PixelRect page;
    int pixelsPerMetre = 0;
    // Pages of the preview's size: the preview's page in the frame's coordinates.
    PageLayout::PixelRect previewPage;
    // A pixel's printed size: the resolution's, or the paper's width over the page's.
    double mmPerPixel = 0;
    // The bytes of one BMP page file (0 for PNG, known only once drawn), and about how many bytes a
    // page takes while it is drawn and written.
    std::uint64_t fileBytes = 0;
    std::uint64_t bytesPerFile = 0;
    // With TooLarge: the paper's pixels at dpi.
    long long width = 0;
    long long height = 0;
    // The places of a page: the cells of the grid, or the labels of the sheet.
    std::size_t places = 0;
    // A label sheet: how many of its labels the printer offset moves partly off the paper, where what
    // they hold is cut. Not a problem: each face warns of it before the pages are written.
    std::size_t labelsOffPaper = 0;

    bool ok() const { return problem == PagePlanProblem::None; }
};

// The pages of request: its format, paper, dpi or frame, sheet, first place, offset and depth.
PagePlan planPages(const BatchRequest& request);
