// The symbol check of `tessara batch --check`: every symbol of the pages is checked at its output
// size, on the pixels of its cell (bmp and png pages) or rendered from the vector page's drawing at
// a resolution (pdf), with the geometry that PageLayout gives it. Pages are checked on the threads
// that make them; the results are gathered here.
#pragma once

#include <QImage>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "CheckFindings.h"
#include "PageLayout.h"
#include "PageRenderer.h"

class BatchChecker {
public:
    BatchChecker(const std::vector<std::string>& texts, const PageStyle& style) : m_texts(texts), m_style(style) {}

    // Checks the symbols of page pageIndex drawn into `page` of image (as drawPage draws it);
    // mmPerPixel is the printed size of a pixel (0: not known). Safe to call from several threads.
    void checkRasterPage(const QImage& image, const PageLayout::PixelRect& page, std::size_t pageIndex,
                         double mmPerPixel);
    // Checks the symbols of vector page pageIndex on paper of paperWidthMm x paperHeightMm, each
    // rendered at dpi (300 when 0) through the vector page's drawing. Safe to call from several threads.
    void checkVectorPage(std::size_t pageIndex, int paperWidthMm, int paperHeightMm, int dpi);

    std::size_t checked() const { return m_checked; }
    bool anyFailed() const { return !m_failures.empty(); }
    // "checked N symbols, all scan", or the count that fail and the first rows (1-based rows of the
    // input) with their reasons, and the advice, one line each.
    std::string summary() const;

    // How many failing rows the summary names.
    static constexpr std::size_t ROWS_SHOWN = 10;

private:
    struct Failure {
        std::size_t textIndex;
        std::string reasons;
    };
    void record(std::size_t checked, std::vector<Failure> failures, const std::vector<CheckFix>& fixes);

    const std::vector<std::string>& m_texts;
    const PageStyle& m_style;
    mutable std::mutex m_mutex;
    std::size_t m_checked = 0;
    std::vector<Failure> m_failures;
    std::vector<CheckFix> m_fixes;
};
