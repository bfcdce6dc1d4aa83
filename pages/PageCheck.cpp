/*
 * Checks the symbols of a page, either in the pixels of the rendered page or as the vector drawing
 * of the PDF, and gathers the results over all pages. A symbol that the paper's edge cuts fails
 * without being read; the others go to checkSymbol or checkVectorSymbol. Each page fills a
 * PageTally of its own through count(), and record() adds it to the shared totals under m_mutex,
 * which the getters take too.
 */
#include "PageCheck.h"

#include <QPainter>
#include <algorithm>
#include <memory>

#include "PagePdf.h"
#include "QrEncoder.h"
#include "VectorCheck.h"

namespace {

// Whether the modules of a symbol stretched onto cell (side modules across, its light margin of margin
// modules included) reach past the page: nothing is printed beyond the paper's edge, whatever the
// symbol's own drawing or pixels show of it.
bool cutByPage(const PageLayout::PixelRect& page, const PageLayout::PixelRect& cell, double side, int margin) {
    constexpr double TOLERANCE = 1e-6; // units of the page: an edge that meets the page's is on it
    // The light margin may hang over the edge, the modules may not. A cell 58 wide with side 29
    // and margin 4 has modules of 2 and a margin of 8, so its left edge may lie up to 8 before the
    // page's.
    const double marginX = margin * (cell.width() / side);
    const double marginY = margin * (cell.height() / side);
    return cell.left + marginX < page.left - TOLERANCE || cell.top + marginY < page.top - TOLERANCE ||
           cell.right - marginX > page.right + TOLERANCE || cell.bottom - marginY > page.bottom + TOLERANCE;
}

// The check of a symbol that the paper's edge cuts: it fails, for that reason alone, unread.
SymbolCheck cutSymbolCheck(const CQrEncoder& encoder, int margin) {
    SymbolCheck check;
    check.findings = {CheckFinding::CutByPaperEdge};
    check.quietZone = margin;
    check.version = encoder.version;
    check.level = encoder.level;
    return check;
}

} // namespace

// Returns a null image when the page could not be drawn; symbols checked before that are counted
// all the same.
QImage PageChecker::renderCheckedPage(int width, int height, std::size_t pageIndex, double mmPerPixel,
                                      std::vector<std::size_t>* failedTexts) {
    QImage page;
    if (!renderCheckedPageInto(page, width, height, pageIndex, mmPerPixel, failedTexts))
        return {};
    return page;
}

bool PageChecker::renderCheckedPageInto(QImage& page, int width, int height, std::size_t pageIndex, double mmPerPixel,
                                        std::vector<std::size_t>* failedTexts) {
    const int margin = std::max(0, m_style.symbol.margin);
    PageTally tally;
    // Handed to renderPageInto, which gives it the page, the placement and the encoder of a
    // symbol, so the symbol needs no second encoding here. Its page parameter hides the outer one.
    const auto check = [&](const QImage& page, const PageLayout::SymbolPlacement& placement,
                           const CQrEncoder& encoder) {
        if (placement.rect.width() <= 0)
            return;
        const double side = PageLayout::symbolBitmapSide(encoder.moduleCount, margin);
        if (cutByPage({0, 0, page.width(), page.height()}, placement.rect, side, margin)) {
            count(placement.textIndex, cutSymbolCheck(encoder, margin), tally);
            return;
        }
        SymbolGeometry geometry;
        // A cell 290 pixels wide with side 29 and margin 4 has modules of 10 pixels, and the first
        // dark or light module starts 40 pixels right of the cell's edge. The module size comes
        // from the width alone; only originY uses the height.
        geometry.modulePixels = placement.rect.width() / side;
        geometry.originX = placement.rect.left + margin * geometry.modulePixels;
        geometry.originY = placement.rect.top + margin * (placement.rect.height() / side);
        geometry.quietZone = margin;
        geometry.moduleMm = mmPerPixel * geometry.modulePixels;
        count(placement.textIndex,
              checkSymbol(page, encoder, m_texts[placement.textIndex], geometry, context(m_style.symbol)), tally);
    };
    const bool drawn = renderPageInto(page, width, height, pageIndex, m_texts, m_style, failedTexts, check);
    // Once per page, so that the lock isn't held while symbols are drawn and checked.
    record(tally);
    return drawn;
}

void PageChecker::checkVectorPage(std::size_t pageIndex, double paperWidthMm, double paperHeightMm, int dpi) {
    const PageLayout::PixelRect page = pdfPageRect(paperWidthMm, paperHeightMm);
    const int margin = std::max(0, m_style.symbol.margin);
    PageTally tally;
    // The symbols where the PDF puts them: its captions sized by the paper.
    const PageStyle style = withPaperWidth(m_style, paperWidthMm);
    const auto encoder = std::make_unique<CQrEncoder>(); // every symbol of the page in turn
    for (const PageLayout::SymbolPlacement& placement : pageSymbols(page, pageIndex, m_texts.size(), style)) {
        const std::string& text = m_texts[placement.textIndex];
        // A text that encodePageSymbol refuses, or a cell without width, is passed over and does
        // not count as checked. The width must be above 0 before the module size is worked out
        // from it.
        if (!encodePageSymbol(*encoder, text, m_style.symbol) || placement.rect.width() <= 0)
            continue;
        const PageLayout::PixelRect& cell = placement.rect;
        const double side = PageLayout::symbolBitmapSide(encoder->moduleCount, margin);
        if (cutByPage(page, cell, side, margin)) {
            count(placement.textIndex, cutSymbolCheck(*encoder, margin), tally);
            continue;
        }
        VectorSymbol drawing;
        // Holds text and cell by reference, so drawing must not be used beyond this turn of the
        // loop.
        drawing.paint = [&](QPainter& painter) { fillVectorSymbol(painter, text, cell, m_style.symbol); };
        drawing.area = QRectF(cell.left, cell.top, cell.width(), cell.height());
        drawing.unitsPerMm = PDF_UNITS_PER_MM;
        drawing.moduleUnits = cell.width() / side;
        drawing.origin = QPointF(cell.left + margin * drawing.moduleUnits, cell.top + margin * (cell.height() / side));
        drawing.quietZone = margin;
        count(placement.textIndex, checkVectorSymbol(drawing, dpi, *encoder, text, context(m_style.symbol)), tally);
    }
    record(tally);
}

// Symbols with little margin go into tally.failures too, and are counted apart so that record()
// can separate the two.
void PageChecker::count(std::size_t textIndex, SymbolCheck&& result, PageTally& tally) {
    ++tally.checked;
    const Verdict verdict = result.verdict();
    if (verdict == Verdict::Scans)
        return;
    tally.littleMargin += verdict == Verdict::LittleMargin ? 1 : 0;
    // Dropped before the result is stored, so that the kept failures don't carry them.
    result.blocks = {};
    tally.failures.push_back({textIndex, std::move(result)});
}

void PageChecker::record(PageTally& tally) {
    const std::lock_guard lock(m_mutex);
    m_checked += tally.checked;
    // Five entries of which two have little margin add 3 to the failures and 2 to the little
    // margins.
    m_failureCount += tally.failures.size() - tally.littleMargin;
    m_littleMarginCount += tally.littleMargin;
    // Collects the fixes of failures that aren't kept, each once, so that fixes() can still offer
    // them. Uses m_otherFixes, so the lock must be held.
    const auto noteFixes = [&](const PageSymbolFailure& failure) {
        for (const CheckFix fix : failure.check.fixes)
            if (std::find(m_otherFixes.begin(), m_otherFixes.end(), fix) == m_otherFixes.end())
                m_otherFixes.push_back(fix);
    };
    for (PageSymbolFailure& failure : tally.failures) {
        const auto at =
            std::lower_bound(m_firstFailures.begin(), m_firstFailures.end(), failure.textIndex,
                             [](const PageSymbolFailure& kept, std::size_t index) { return kept.textIndex < index; });
        if (at == m_firstFailures.end() && m_firstFailures.size() >= ROWS_KEPT) {
            noteFixes(failure);
            continue;
        }
        // m_firstFailures stays sorted by text index and holds the lowest ROWS_KEPT, whatever
        // order the pages come in. Were the limit 3 with 2, 5 and 9 kept, 12 would be turned away
        // above, while 7 would go in before 9 and push 9 out.
        m_firstFailures.insert(at, std::move(failure));
        if (m_firstFailures.size() > ROWS_KEPT) {
            // Must come before pop_back(), which destroys the failure with its fixes.
            noteFixes(m_firstFailures.back());
            m_firstFailures.pop_back();
        }
    }
}

// Adds one symbol checked by the caller, by the same path as those of a page.
void PageChecker::countSymbol(std::size_t textIndex, SymbolCheck check) {
    PageTally tally;
    count(textIndex, std::move(check), tally);
    record(tally);
}

// Each getter locks for itself, so while pages are still being recorded two calls may show
// different moments.
std::size_t PageChecker::checked() const {
    const std::lock_guard lock(m_mutex);
    return m_checked;
}

std::size_t PageChecker::failureCount() const {
    const std::lock_guard lock(m_mutex);
    return m_failureCount;
}

std::size_t PageChecker::littleMarginCount() const {
    const std::lock_guard lock(m_mutex);
    return m_littleMarginCount;
}

// Returns a copy made under the lock, which later calls of record() don't change.
std::vector<PageSymbolFailure> PageChecker::firstFailures() const {
    const std::lock_guard lock(m_mutex);
    return m_firstFailures;
}

// The fixes of the kept failures come first, in the order of their texts, then those noted from
// the failures not kept; a fix is listed once, where it first appears.
std::vector<CheckFix> PageChecker::fixes() const {
    const std::lock_guard lock(m_mutex);
    std::vector<CheckFix> fixes;
    const auto add = [&](CheckFix fix) {
        if (std::find(fixes.begin(), fixes.end(), fix) == fixes.end())
            fixes.push_back(fix);
    };
    for (const PageSymbolFailure& failure : m_firstFailures)
        for (const CheckFix fix : failure.check.fixes)
            add(fix);
    // The pages are checked in any order: the rest in the order of their codes, the same at every run.
    std::vector<CheckFix> others = m_otherFixes;
    std::sort(others.begin(), others.end());
    for (const CheckFix fix : others)
        add(fix);
    return fixes;
}
