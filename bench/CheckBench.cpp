// The symbol check: the time to check one symbol at preview size (4 pixels a module, the zxing-cpp
// read-back included) at versions 1, 10 and 40; one page of a label run (10 x 10 on A4 at 300 dpi)
// drawn, checked, and made a PNG file in-process, and drawn and checked alone into a reused page;
// and `tessara batch` of that label run with and without --check (500 texts: 5 pages of BMP and of
// PNG), in real time and in the processor time of the program (cpu_ms), which a busy machine does
// not stretch.
#include <QBuffer>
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
#include <sys/resource.h>
#include <unistd.h>

#include "PageCheck.h"
#include "PageLayout.h"
#include "PageRenderer.h"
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

// Page 0 of the label run as `tessara batch -f png --dpi 300` makes it: 100 symbols on A4.
struct LabelPage {
    static constexpr int WIDTH = 2480; // 210 mm at 300 dpi
    static constexpr int HEIGHT = 3508;
    std::vector<std::string> texts;
    PageStyle style;
    LabelPage() {
        for (int i = 1; i <= 100; ++i)
            texts.push_back("https://example.com/item/" + std::to_string(10000 + i));
        style.rows = 10;
        style.cols = 10;
    }
    QImage render() const { return renderPage(WIDTH, HEIGHT, 0, texts, style); }
};

// The PNG file of a page as the batch writes it: three colours in a palette.
qsizetype pngFileSize(const QImage& page, const PageStyle& style) {
    const QImage indexed = page.convertToFormat(
        QImage::Format_Indexed8, {qRgb(255, 255, 255), PAGE_LINE_COLOR.rgb(), style.symbol.foreColor.rgb()},
        Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "PNG");
    return bytes.size();
}

// The page drawn and made a PNG file, with every symbol checked (1) or without (0): the work of
// one page of the batch but for writing it.
void BM_LabelPage(benchmark::State& state) {
    const LabelPage labels;
    const bool check = state.range(0) != 0;
    for (auto _ : state) {
        PageChecker checker(labels.texts, labels.style);
        const QImage page =
            check ? checker.renderCheckedPage(LabelPage::WIDTH, LabelPage::HEIGHT, 0, 25.4 / 300) : labels.render();
        benchmark::DoNotOptimize(pngFileSize(page, labels.style));
        if (check && (checker.checked() != 100 || checker.anyFailed()))
            state.SkipWithError("not every symbol of the page was checked and scans");
    }
    state.SetLabel(check ? "drawn, checked, png" : "drawn, png");
}
BENCHMARK(BM_LabelPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same page drawn alone (0) or drawn with every symbol checked (1), no file made: the
// difference is the check of 100 symbols of about 7 pixels a module, as the batch checks them.
void BM_LabelPageCheck(benchmark::State& state) {
    const LabelPage labels;
    const bool check = state.range(0) != 0;
    QImage page;
    for (auto _ : state) {
        PageChecker checker(labels.texts, labels.style);
        if (check)
            checker.renderCheckedPageInto(page, LabelPage::WIDTH, LabelPage::HEIGHT, 0, 25.4 / 300);
        else
            renderPageInto(page, LabelPage::WIDTH, LabelPage::HEIGHT, 0, labels.texts, labels.style);
        benchmark::DoNotOptimize(page.constBits());
        if (check && (checker.checked() != 100 || checker.anyFailed()))
            state.SkipWithError("not every symbol of the page was checked and scans");
    }
    state.SetLabel(check ? "drawn, checked" : "drawn");
}
BENCHMARK(BM_LabelPageCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        if (batch.run(format, check) != 0)
            state.SkipWithError("tessara batch failed");
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(1000 * (childCpuSeconds() - cpuBefore), benchmark::Counter::kAvgIterations);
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
