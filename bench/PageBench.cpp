// Page drawing of the batch window: one preview paint of a full 99 x 99 page (9801 symbols), and
// one saved page of 3 x 2 symbols, drawn onto a QImage as the window and `tessara batch` draw them.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

#include "PageRenderer.h"

namespace {

std::vector<std::string> shortTexts(int count) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    char buffer[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "SKU-%05d", i);
        texts.emplace_back(buffer);
    }
    return texts;
}

// The preview frame's client area of the batch window (500 x 478) with A4 paper.
void BM_PreviewPaint99x99(benchmark::State& state) {
    const std::vector<std::string> texts = shortTexts(99 * 99);
    PageStyle style;
    style.rows = 99;
    style.cols = 99;
    QImage frame(500, 478, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter dc(&frame);
        const PageLayout::PixelRect page = drawPreview(dc, 500, 478, 210, 297, texts, style);
        benchmark::DoNotOptimize(page);
    }
    state.counters["symbols"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_PreviewPaint99x99)->Unit(benchmark::kMillisecond);

// One saved page of 354 x 478 pixels with 3 x 2 symbols.
void BM_SavedPage3x2(benchmark::State& state) {
    const std::vector<std::string> texts = shortTexts(6);
    PageStyle style;
    style.rows = 3;
    style.cols = 2;
    for (auto _ : state) {
        QImage page = renderPage(354, 478, 0, texts, style);
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_SavedPage3x2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
