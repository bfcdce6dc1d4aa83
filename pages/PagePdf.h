// The batch pages as one PDF: every page exactly the paper's size, no margins, drawn as the saved
// pages draw it (white page, blue outline and grid, one symbol per cell, column by column, the
// cells of PageLayout; or a label sheet, one symbol centred on each label) but as vectors: each symbol one filled
// outline of its dark modules, each caption the filled outline of its glyphs (no font in the file), the lines thin
// filled rectangles, no picture in the file but the symbols' logo, written once. The catalog asks
// viewers to print at actual size (/PrintScaling /None), so the symbols land on the labels of the sheet.
#pragma once

#include <QColor>
#include <cstddef>
#include <string>
#include <vector>

#include "PageLayout.h"
#include "PageRenderer.h"

class QPainter;

// Drawing units of the PDF pages: 2540 per inch, so 100 per millimetre and paper of whole
// millimetres is a whole number of units.
inline constexpr int PDF_UNITS_PER_MM = 100;
// Width of the outline and grid lines: 0.1 mm, lying right of and below the line's coordinate, as
// a saved page's 1-pixel lines lie (the outline's right and bottom edges fall just off the page).
inline constexpr int PDF_LINE_WIDTH = 10;

// style with paperWidthMm as its paper's width when it has none, for the size of the captions.
PageStyle withPaperWidth(const PageStyle& style, double paperWidthMm);

// The page rectangle in drawing units for paper of widthMm x heightMm (to the nearest unit).
PageLayout::PixelRect pdfPageRect(double paperWidthMm, double paperHeightMm);

// Draws page pageIndex (0-based) of texts into page (drawing units of dc): the white page, the
// outline and grid as rectangles PDF_LINE_WIDTH wide in PAGE_LINE_COLOR, then each symbol of the
// page as one path filled in its foreColor, its modules and margin stretched onto the cell's
// square as drawItemSymbol stretches its bitmap, its logo over it, and its caption in black. Returns the number of
// texts that could not be encoded (their cells stay white); failedTexts, when given, receives their indexes.
std::size_t drawVectorPage(QPainter& dc, const PageLayout::PixelRect& page, std::size_t pageIndex,
                           const std::vector<std::string>& texts, const PageStyle& style,
                           std::vector<std::size_t>* failedTexts = nullptr);

// Draws one symbol of a vector page as drawVectorPage draws it: text's symbol as one path in
// style.foreColor, its modules and margin stretched onto the square cell (drawing units of dc), and
// style's logo over it.
// Nothing else (no page, no lines). Returns false, drawing nothing, when the text can't be encoded.
// The symbol check renders the symbols of PDF pages through it.
bool fillVectorSymbol(QPainter& dc, const std::string& text, const PageLayout::PixelRect& cell,
                      const SymbolStyle& style);

// What writePagesPdf tells while it works; called on the thread that runs it.
class PdfPageObserver {
public:
    virtual ~PdfPageObserver() = default;
    // Asked before every page: false stops the writing (Cancel, Ctrl+C) and leaves no file.
    virtual bool keepGoing() { return true; }
    // Page `index` is drawn; failedTexts holds the indexes of its texts that could not be encoded.
    virtual void pageDrawn(std::size_t /*index*/, const std::vector<std::size_t>& /*failedTexts*/) {}
    // Page `index` is made, before it is written: called on the worker thread that made it, at the
    // same time as for other pages, for work on the page beside its drawing (the symbol check). A
    // std::bad_alloc it throws fails the PDF as a page without memory does.
    virtual void pageMade(std::size_t /*index*/) {}
};

struct PdfOutcome {
    enum class End {
        Done,      // the PDF stands whole under its name
        Cancelled, // keepGoing() said no; nothing was left behind
        Failed,    // nothing was left behind; error and message say why
    };
    End end = End::Done;
    std::size_t pagesDrawn = 0;
    int error = 0;       // with Failed: the errno, or 0 when message alone says it
    std::string message; // with Failed and error 0: what went wrong
};

// Writes the pageCountOf(texts.size(), style) pages of texts, paper of
// paperWidthMm x paperHeightMm (1 or more each), as one PDF at path. The pages are made a few at a
// time on every core and streamed to a hidden temporary file beside path, so memory does not grow
// with the number of texts; the file is made durable (fsync) and renamed onto path. On any failure
// or cancel the temporary file is removed and path is left as it was. An existing file at path
// keeps its permissions; a symbolic link is followed. The observer is called on the calling thread,
// but for pageMade.
PdfOutcome writePagesPdf(const std::string& path, const std::vector<std::string>& texts, const PageStyle& style,
                         double paperWidthMm, double paperHeightMm, PdfPageObserver& observer);
