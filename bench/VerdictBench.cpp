// The main window's verdict: the time from a changed symbol to its verdict (the printed symbol's
// raster drawn and checked, the zxing-cpp read-back included) at versions 1, 10 and 40 at the
// window's defaults (30 mm, 300 dpi); version 10 with the built-in logo's share over it; and a
// large print (200 mm at 1200 dpi), whose raster the verdict draws with fewer pixels a module.
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <string>

#include "OutputCheck.h"
#include "PrintedOutput.h"
#include "QrEncoder.h"

namespace {

struct Verdict {
    std::unique_ptr<CQrEncoder> encoder = std::make_unique<CQrEncoder>();
    std::string text;
    PrintedSymbol symbol;
    int dpi = DEFAULT_PRINT_DPI;
};

Verdict verdictOf(int version, int logoIndex, double sizeMm, int dpi) {
    Verdict verdict;
    verdict.text = "https://example.com/labels/0001?version=" + std::to_string(version);
    if (!verdict.encoder->EncodeText(verdict.text.c_str(), version, 1, KanjiMode::Off))
        throw std::runtime_error("cannot encode");
    if (logoIndex > 0) {
        verdict.symbol.logo = QImage(64, 64, QImage::Format_RGB32);
        verdict.symbol.logo.fill(qRgb(200, 40, 40));
        verdict.symbol.logoPercent = previewLogoPercent(logoIndex, verdict.encoder->moduleCount);
    }
    verdict.symbol.sizeMm = sizeMm;
    verdict.dpi = dpi;
    return verdict;
}

void runVerdict(benchmark::State& state, const Verdict& verdict) {
    for (auto _ : state) {
        const SymbolCheck check = checkPrintedSymbol(*verdict.encoder, verdict.text, verdict.symbol, verdict.dpi);
        benchmark::DoNotOptimize(check.overall);
    }
    state.counters["module_px"] =
        checkPrintedSymbol(*verdict.encoder, verdict.text, verdict.symbol, verdict.dpi).modulePixels;
}

void BM_Verdict(benchmark::State& state) {
    runVerdict(state, verdictOf(static_cast<int>(state.range(0)), 0, DEFAULT_PRINT_SIZE_MM, DEFAULT_PRINT_DPI));
}
BENCHMARK(BM_Verdict)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_VerdictWithLogo(benchmark::State& state) {
    runVerdict(state, verdictOf(10, 16, DEFAULT_PRINT_SIZE_MM, DEFAULT_PRINT_DPI)); // the list's "20"
}
BENCHMARK(BM_VerdictWithLogo)->Unit(benchmark::kMillisecond);

void BM_VerdictLargePrint(benchmark::State& state) {
    runVerdict(state, verdictOf(10, 0, 200, 1200));
}
BENCHMARK(BM_VerdictLargePrint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
