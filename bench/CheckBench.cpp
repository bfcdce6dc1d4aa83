// The symbol check: the time to check one symbol at preview size (4 pixels a module, the zxing-cpp
// read-back included) at versions 1, 10 and 40, and `tessara batch` of a label run with and
// without --check (10 x 10 on A4 at 300 dpi, 500 texts: 5 pages of BMP and of PNG).
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "QrEncoder.h"
#include "SymbolCheck.h"

#ifndef TESSARA_EXECUTABLE
#error "TESSARA_EXECUTABLE must name the built tessara program"
#endif

namespace {

constexpr int MODULE_PIXELS = 4;
constexpr int QUIET_ZONE = 4;

struct Drawn {
    std::unique_ptr<CQrEncoder> encoder = std::make_unique<CQrEncoder>();
    std::string text;
    QImage picture;
};

Drawn drawnSymbol(int version) {
    Drawn drawn;
    drawn.text = "https://example.com/labels/0001?version=" + std::to_string(version);
    if (!drawn.encoder->EncodeText(drawn.text.c_str(), version, 1, KanjiMode::Off))
        throw std::runtime_error("cannot encode");
    const int n = drawn.encoder->moduleCount;
    const int side = (n + 2 * QUIET_ZONE) * MODULE_PIXELS;
    drawn.picture = QImage(side, side, QImage::Format_RGB32);
    drawn.picture.fill(Qt::white);
    QPainter painter(&drawn.picture);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (drawn.encoder->modules[x][y])
                painter.fillRect((x + QUIET_ZONE) * MODULE_PIXELS, (y + QUIET_ZONE) * MODULE_PIXELS, MODULE_PIXELS,
                                 MODULE_PIXELS, Qt::black);
    return drawn;
}

void BM_CheckSymbol(benchmark::State& state) {
    const Drawn drawn = drawnSymbol(static_cast<int>(state.range(0)));
    SymbolGeometry geometry;
    geometry.originX = geometry.originY = QUIET_ZONE * MODULE_PIXELS;
    geometry.modulePixels = MODULE_PIXELS;
    geometry.quietZone = QUIET_ZONE;
    for (auto _ : state) {
        const SymbolCheck check = checkSymbol(drawn.picture, *drawn.encoder, drawn.text, geometry);
        if (!check.decodes)
            state.SkipWithError("the symbol does not decode");
        benchmark::DoNotOptimize(check.overall);
    }
    state.counters["side_px"] = drawn.picture.width();
}
BENCHMARK(BM_CheckSymbol)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The whole command, started as a user starts it; output files go to a scratch folder.
class BatchRun {
public:
    BatchRun() {
        m_folder = std::filesystem::temp_directory_path() / ("tessara-check-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        std::ofstream csv(m_folder / "texts.csv");
        for (int i = 1; i <= 500; ++i)
            csv << "https://example.com/item/" << 10000 + i << "\n";
    }
    ~BatchRun() { std::filesystem::remove_all(m_folder); }
    int run(const std::string& format, bool check) const {
        const std::string command = std::string(TESSARA_EXECUTABLE) + " batch '" + (m_folder / "texts.csv").string() +
                                    "' -o '" + (m_folder / "pages").string() + "' -f " + format +
                                    " --rows 10 --cols 10 --paper 210x297 --dpi 300" + (check ? " --check" : "") +
                                    " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

private:
    std::filesystem::path m_folder;
};

void BM_Batch(benchmark::State& state) {
    static const BatchRun batch;
    const std::string format = state.range(0) == 0 ? "bmp" : "png";
    const bool check = state.range(1) != 0;
    for (auto _ : state) {
        if (batch.run(format, check) != 0)
            state.SkipWithError("tessara batch failed");
    }
    state.SetLabel(format + (check ? " --check" : ""));
}
BENCHMARK(BM_Batch)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
