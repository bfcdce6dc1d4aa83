// Everything one batch of pages is: where its texts come from, how its symbols look, how the pages
// are laid out and in what files they go. The command line fills one from its options, the batch
// window from its controls; PagePlan.h works out the pages' size and PageJob.h writes them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ImportOptions.h"
#include "JobLabels.h"
#include "PageRenderer.h"

enum class PageFormat { Bmp, Png, Pdf };

// What each symbol's caption is: none, its own text, or the cell of another column of its row.
enum class CaptionSource { None, Texts, Column };

// The client size of the batch window's preview frame, in pixels, which gives the size of the pages
// saved at the preview's size.
struct FrameSize {
    int width = 500;
    int height = 478;
};

struct BatchRequest {
    // The workbook of the texts and the import's choices (import.captionColumn for captions of
    // another column). Empty where the texts are given (the window) or for a test page.
    std::string input;
    ImportOptions import;
    // How the labels are made from the rows (templates, copies), or without a workbook (serial
    // numbers, random codes; input is then empty). import holds the columns it needs
    // (LabelRecipe::chooseColumns); a caption template comes with captions Column.
    LabelRecipe labels;
    // The column is read whole, never while the pages are written (a list of the labels is made).
    bool readWhole = false;
    // The symbols (version, level, colour, ECI, logo and its share, margin), the grid or label
    // sheet, the fill order, the first label, the printer offset, the lines and the test page. Its
    // captions pointer is set by PageJob from captions below.
    PageStyle style;
    CaptionSource captions = CaptionSource::None;
    // The paper of the pages in millimetres (a label sheet's own).
    double paperWidthMm = 100;
    double paperHeightMm = 100;
    // The pages as numbered BMP or PNG files in a folder, or one PDF file.
    PageFormat format = PageFormat::Bmp;
    std::string output; // the folder (a trailing '/' is kept) or the PDF file
    // BMP and PNG pages: at the paper's true size at dpi dots per inch, or (dpi 0) at the size of the
    // preview's page in frame (the default frame when none).
    int dpi = 0;
    std::optional<FrameSize> frame;
    int depth = 24; // bits per pixel of BMP pages
    // Every symbol checked at its output size; a PDF's symbols rendered at checkDpi (0: the
    // check's default).
    bool check = false;
    bool checkStrict = false; // a symbol with little margin fails the check too (--check=strict)
    int checkDpi = 0;

    // Pages of the preview's size: no true size, whole millimetres of paper.
    bool previewSize() const { return format != PageFormat::Pdf && (frame.has_value() || dpi == 0); }
    // The file of page pageIndex (from 0) in the output folder: "1.bmp", "2.png" ...
    std::string pageFileName(std::size_t pageIndex) const {
        const std::string prefix = output.ends_with('/') ? output : output + "/";
        return prefix + std::to_string(pageIndex + 1) + (format == PageFormat::Png ? ".png" : ".bmp");
    }
};
