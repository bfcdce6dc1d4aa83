// The batch of a label run: 10,000 texts at 3 x 2 on A4 (1667 pages), as one vector PDF
// (writePagesPdf) and as PNG pages at 300 dpi drawn and written through the batch writer as
// `tessara batch -f png` writes them. Counters: pages, and the bytes written (the PDF's size, the
// PNG pages' total). Each is run once: one iteration is a whole batch.
#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "BatchWriter.h"
#include "PagePdf.h"
#include "PageRenderer.h"

namespace {

constexpr int TEXTS = 10000;
constexpr int A4_WIDTH_MM = 210;
constexpr int A4_HEIGHT_MM = 297;
constexpr int PNG_DPI = 300;

// The number is padded to six digits, so every text is 35 characters long, from id=000000 to
// id=009999, and fits the buffer with its terminator.
std::vector<std::string> labelTexts() {
    std::vector<std::string> texts;
    texts.reserve(TEXTS);
    char buffer[64];
    for (int i = 0; i < TEXTS; ++i) {
        std::snprintf(buffer, sizeof buffer, "https://example.com/asset?id=%06d", i);
        texts.emplace_back(buffer);
    }
    return texts;
}

PageStyle labelStyle() {
    PageStyle style;
    style.rows = 3;
    style.cols = 2;
    return style;
}

// A fresh folder for one batch, removed afterwards.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessara-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself, so pattern is copied only after the call
        // has succeeded.
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Adds up the entries directly in the folder, without descending, so it has to run while the
// ScratchFolder still exists.
std::uint64_t folderBytes(const std::string& path) {
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        bytes += entry.file_size();
    return bytes;
}

// The folder is made, measured and removed inside the timed loop, so that work is part of the
// reported time. The return on failure still runs its destructor.
void BM_Pdf10000TextsA4(benchmark::State& state) {
    const std::vector<std::string> texts = labelTexts();
    const PageStyle style = labelStyle();
    for (auto _ : state) {
        const ScratchFolder folder;
        PdfPageObserver observer;
        const PdfOutcome outcome =
            writePagesPdf(folder.path + "/labels.pdf", texts, style, A4_WIDTH_MM, A4_HEIGHT_MM, observer);
        if (outcome.end != PdfOutcome::End::Done) {
            state.SkipWithError(("PDF failed: " + outcome.message).c_str());
            return;
        }
        state.counters["pages"] = static_cast<double>(outcome.pagesDrawn);
        state.counters["MB"] = static_cast<double>(folderBytes(folder.path)) / 1e6;
    }
}
// Wall-clock time is reported, so waiting for the disk counts too.
BENCHMARK(BM_Pdf10000TextsA4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Overrides nothing; it can be instantiated only while BatchObserver has no pure virtual
// functions.
class QuietObserver : public BatchObserver {};

void BM_Png300Dpi10000TextsA4(benchmark::State& state) {
    const std::vector<std::string> texts = labelTexts();
    const PageStyle style = labelStyle();
    // Adding 0.5 before the cast rounds to the nearest pixel: 210 mm gives 2480.3, so 2480, and
    // 297 mm gives 3507.9, so 3508.
    const int width = static_cast<int>(A4_WIDTH_MM * PNG_DPI / 25.4 + 0.5);
    const int height = static_cast<int>(A4_HEIGHT_MM * PNG_DPI / 25.4 + 0.5);
    // PNG stores its resolution per metre, not per inch: 300 dpi becomes 11811.
    const int pixelsPerMetre = static_cast<int>(PNG_DPI * 1000 / 25.4 + 0.5);
    // Six texts go on a page, so 1666 pages are full and the last holds the remaining 4.
    const std::size_t pages = PageLayout::pageCount(texts.size(), style.rows, style.cols);
    for (auto _ : state) {
        const ScratchFolder folder;
        BatchJob job;
        job.fileCount = pages;
        // Indexes start at 0 and file names at 1.png. Both lambdas capture by reference, so
        // folder, texts and style must outlive the writeBatch call.
        job.fileName = [&](std::size_t index) { return folder.path + "/" + std::to_string(index + 1) + ".png"; };
        job.makeFile = [&](std::size_t index) {
            MadeFile file;
            // The resolution set below goes into the PNG, so a viewer can tell that the page
            // measures A4.
            QImage page = renderPage(width, height, index, texts, style, &file.itemNotes);
            page.setDotsPerMeterX(pixelsPerMetre);
            page.setDotsPerMeterY(pixelsPerMetre);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            page.save(&buffer, "PNG");
            file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            return file;
        };
        // Eight bytes a pixel, 69,598,720 for this page, multiplied in 64 bits.
        job.bytesPerFile = 8ull * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        QuietObserver observer;
        const BatchOutcome outcome = writeBatch(job, observer);
        // A single page short of the full count discards the run.
        if (outcome.written != pages) {
            state.SkipWithError("PNG pages failed");
            return;
        }
        state.counters["pages"] = static_cast<double>(outcome.written);
        state.counters["MB"] = static_cast<double>(folderBytes(folder.path)) / 1e6;
    }
}
BENCHMARK(BM_Png300Dpi10000TextsA4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

// Expands to main, which must stand outside the unnamed namespace.
BENCHMARK_MAIN();
