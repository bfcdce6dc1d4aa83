#include "BatchCheck.h"

#include <QPainter>
#include <algorithm>
#include <memory>

#include "PagePdf.h"
#include "QrEncoder.h"
#include "SymbolCheck.h"
#include "VectorCheck.h"

namespace {

// A symbol on a page fails when it does not decode or grades F: a batch is printed by the
// thousand, and a grade F symbol is one that printing or a worse reader loses.
bool failsOnPage(const SymbolCheck& check) {
    return !check.decodes || check.overall == Grade::F;
}

std::string reasonsOf(const SymbolCheck& check) {
    std::string reasons =
        std::string(check.decodes ? "decodes" : "does not decode") + ", grade " + gradeLetter(check.overall);
    for (const CheckFinding finding : check.findings) {
        // The pages' narrow margin is their design, and not decoding is said above.
        if (finding == CheckFinding::NarrowQuietZone || finding == CheckFinding::NotDecoded)
            continue;
        reasons += "; " + findingText(finding);
    }
    return reasons;
}

} // namespace

void BatchChecker::checkRasterPage(const QImage& image, const PageLayout::PixelRect& page, std::size_t pageIndex,
                                   double mmPerPixel) {
    const PageLayout::PageGrid grid = PageLayout::pageGrid(page, m_style.rows, m_style.cols);
    const int margin = std::max(0, m_style.symbol.margin);
    std::vector<Failure> failures;
    std::vector<CheckFix> fixes;
    std::size_t checked = 0;
    for (const PageLayout::SymbolPlacement& placement : grid.symbols(pageIndex, m_texts.size())) {
        const std::string& text = m_texts[placement.textIndex];
        const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, m_style.symbol);
        if (!encoder || placement.rect.width() <= 0)
            continue; // reported as a text that cannot be encoded
        const double side = PageLayout::symbolBitmapSide(encoder->moduleCount, margin);
        SymbolGeometry geometry;
        geometry.modulePixels = placement.rect.width() / side;
        geometry.originX = placement.rect.left + margin * geometry.modulePixels;
        geometry.originY = placement.rect.top + margin * (placement.rect.height() / side);
        geometry.quietZone = margin;
        geometry.moduleMm = mmPerPixel * geometry.modulePixels;
        CheckContext context;
        context.pageCell = true;
        const SymbolCheck check = checkSymbol(image, *encoder, text, geometry, context);
        ++checked;
        if (failsOnPage(check)) {
            failures.push_back({placement.textIndex, reasonsOf(check)});
            fixes.insert(fixes.end(), check.fixes.begin(), check.fixes.end());
        }
    }
    record(checked, std::move(failures), fixes);
}

void BatchChecker::checkVectorPage(std::size_t pageIndex, int paperWidthMm, int paperHeightMm, int dpi) {
    const PageLayout::PageGrid grid =
        PageLayout::pageGrid(pdfPageRect(paperWidthMm, paperHeightMm), m_style.rows, m_style.cols);
    const int margin = std::max(0, m_style.symbol.margin);
    std::vector<Failure> failures;
    std::vector<CheckFix> fixes;
    std::size_t checked = 0;
    for (const PageLayout::SymbolPlacement& placement : grid.symbols(pageIndex, m_texts.size())) {
        const std::string& text = m_texts[placement.textIndex];
        const std::unique_ptr<CQrEncoder> encoder = encodePageSymbol(text, m_style.symbol);
        if (!encoder || placement.rect.width() <= 0)
            continue;
        const PageLayout::PixelRect& cell = placement.rect;
        const double side = PageLayout::symbolBitmapSide(encoder->moduleCount, margin);
        VectorSymbol drawing;
        drawing.paint = [&](QPainter& painter) { fillVectorSymbol(painter, text, cell, m_style.symbol); };
        drawing.area = QRectF(cell.left, cell.top, cell.width(), cell.height());
        drawing.unitsPerMm = PDF_UNITS_PER_MM;
        drawing.moduleUnits = cell.width() / side;
        drawing.origin = QPointF(cell.left + margin * drawing.moduleUnits, cell.top + margin * (cell.height() / side));
        drawing.quietZone = margin;
        CheckContext context;
        context.pageCell = true;
        const SymbolCheck check = checkVectorSymbol(drawing, dpi, *encoder, text, context);
        ++checked;
        if (failsOnPage(check)) {
            failures.push_back({placement.textIndex, reasonsOf(check)});
            fixes.insert(fixes.end(), check.fixes.begin(), check.fixes.end());
        }
    }
    record(checked, std::move(failures), fixes);
}

void BatchChecker::record(std::size_t checked, std::vector<Failure> failures, const std::vector<CheckFix>& fixes) {
    const std::lock_guard lock(m_mutex);
    m_checked += checked;
    for (Failure& failure : failures)
        m_failures.push_back(std::move(failure));
    for (const CheckFix fix : fixes)
        if (std::find(m_fixes.begin(), m_fixes.end(), fix) == m_fixes.end())
            m_fixes.push_back(fix);
}

std::string BatchChecker::summary() const {
    const std::lock_guard lock(m_mutex);
    const std::string symbols = std::to_string(m_checked) + (m_checked == 1 ? " symbol" : " symbols");
    if (m_failures.empty())
        return "checked " + symbols + ", all scan\n";
    std::vector<const Failure*> sorted;
    for (const Failure& failure : m_failures)
        sorted.push_back(&failure);
    std::sort(sorted.begin(), sorted.end(),
              [](const Failure* a, const Failure* b) { return a->textIndex < b->textIndex; });
    std::string text = "checked " + symbols + ", " + std::to_string(sorted.size()) + " fail" +
                       (sorted.size() == 1 ? "s" : "") + " (a symbol fails when it does not decode or grades F)" +
                       (sorted.size() > ROWS_SHOWN ? "; the first " + std::to_string(ROWS_SHOWN) + ":" : ":") + "\n";
    for (std::size_t k = 0; k < sorted.size() && k < ROWS_SHOWN; ++k)
        text += "  row " + std::to_string(sorted[k]->textIndex + 1) + ": " + sorted[k]->reasons + "\n";
    for (const CheckFix fix : m_fixes)
        text += "  advice: " + fixText(fix) + "\n";
    return text;
}
