// The symbol check of the batch pages, for the batch window and `tessara batch --check`: every
// symbol is checked at its output size, on the pixels of its cell as soon as it is drawn (BMP and PNG
// pages) or rendered from the vector page's drawing at a resolution (PDF), with the geometry that
// PageLayout gives it. A symbol whose modules reach past the page (a printer offset on a label sheet)
// is not read: it fails as cut by the paper's edge, on pixel and vector pages alike. Pages are
// checked on the threads that make them; the results are gathered here, and each face says them in
// its own words.
#pragma once

#include <QImage>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "PageLayout.h"
#include "PageRenderer.h"
#include "SymbolCheck.h"

// A symbol of the pages that may not scan.
struct PageSymbolFailure {
    std::size_t textIndex = 0; // in the texts; the row of the input is textIndex + 1
    SymbolCheck check;         // without its blocks
};

class PageChecker {
public:
    // texts and style must outlive the checker. strict: a symbol with little margin fails the check too
    // (--check=strict).
    PageChecker(const std::vector<std::string>& texts, const PageStyle& style, bool strict = false)
        : m_texts(texts), m_style(style), m_strict(strict) {}

    // Draws page pageIndex as renderPage(width, height, pageIndex, texts, style, failedTexts) does and
    // returns it, checking each symbol on the page's pixels as soon as it is drawn; mmPerPixel is the
    // printed size of a pixel (0: not known). Safe to call from several threads.
    QImage renderCheckedPage(int width, int height, std::size_t pageIndex, double mmPerPixel,
                             std::vector<std::size_t>* failedTexts = nullptr);
    // The same into page, reused as renderPageInto reuses it; false when the page can't be had.
    bool renderCheckedPageInto(QImage& page, int width, int height, std::size_t pageIndex, double mmPerPixel,
                               std::vector<std::size_t>* failedTexts = nullptr);
    // Checks the symbols of vector page pageIndex on paper of paperWidthMm x paperHeightMm, each
    // rendered at dpi (DEFAULT_CHECK_DPI when 0) through fillVectorSymbol. Safe to call from several
    // threads.
    void checkVectorPage(std::size_t pageIndex, double paperWidthMm, double paperHeightMm, int dpi);

    // Counts a symbol checked elsewhere, that of text textIndex in a file of its own (`tessara batch
    // --per-code --check`), as the symbols of the pages are counted. Safe to call from several threads.
    void countSymbol(std::size_t textIndex, SymbolCheck check);

    // A symbol of a page is listed when its verdict is anything but "scans": a batch is printed by
    // the thousand, and a symbol with little margin is one that printing or a worse reader loses.
    static bool fails(const SymbolCheck& check) { return check.verdict() != Verdict::Scans; }
    // How the symbols of pages are checked: cells of a page, with the page's narrow margin, and the
    // logo of style over each.
    static CheckContext context(const SymbolStyle& style = {}) {
        CheckContext context;
        context.pageCell = true;
        context.logo = style.drawsLogo();
        return context;
    }

    // The failures kept: those of the lowest rows.
    static constexpr std::size_t ROWS_KEPT = 10;

    std::size_t checked() const;
    // The symbols that will not scan, and those that scan with little margin.
    std::size_t failureCount() const;
    std::size_t littleMarginCount() const;
    // Whether a symbol will not scan or, when the checker is strict, scans with little margin.
    bool anyFailed() const { return failureCount() > 0 || (m_strict && littleMarginCount() > 0); }
    // The failures (either verdict but "scans") of the ROWS_KEPT lowest rows, in row order.
    std::vector<PageSymbolFailure> firstFailures() const;
    // The changes that would help the failing symbols, each once: those of the first failures in
    // row order (each symbol's most useful first), then the others.
    std::vector<CheckFix> fixes() const;

private:
    // What the symbols of one page found, gathered under the lock once the page is done.
    struct PageTally {
        std::size_t checked = 0;
        std::size_t littleMargin = 0;
        std::vector<PageSymbolFailure> failures;
    };
    static void count(std::size_t textIndex, SymbolCheck&& result, PageTally& tally);
    void record(PageTally& tally);

    const std::vector<std::string>& m_texts;
    const PageStyle& m_style;
    const bool m_strict;
    mutable std::mutex m_mutex;
    std::size_t m_checked = 0;
    std::size_t m_failureCount = 0;
    std::size_t m_littleMarginCount = 0;
    std::vector<PageSymbolFailure> m_firstFailures; // at most ROWS_KEPT, in row order
    std::vector<CheckFix> m_otherFixes;             // of the failures not kept, each once
};
