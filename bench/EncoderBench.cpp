// Speed of CQrEncoder::EncodeText on six texts, beside three independent QR encoders from Debian
// (libqrencode, qrcodegen, zxing-cpp's writer) used as black boxes. libqrencode and qrcodegen are compiled
// in only when their package was found at configure time (TESSARA_HAVE_QRENCODE, TESSARA_HAVE_QRCODEGEN);
// zxing-cpp is always there, as the test kit's reader needs it.
//
// Before timing, every encoder encodes every text once; a table of the chosen versions goes to stderr,
// together with a check by the test kit's reader (zxing-cpp) that the symbol decodes to the text at the
// requested level. After the run, a table of median CPU times and of the ratio
// (fastest peer time / Tessara time, above 1 = Tessara is faster) goes to stdout.
//
// Defaults added in front of the command line (later arguments override them):
// --benchmark_repetitions=5 --benchmark_min_time=0.2 --benchmark_display_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include "QrEncoder.h"
#include "SymbolReader.h"

#ifdef TESSARA_HAVE_QRENCODE
#include <qrencode.h>
#endif
#ifdef TESSARA_HAVE_QRCODEGEN
#include <qrcodegen.hpp>
#endif

namespace {

struct BenchInput {
    std::string key;  // benchmark name suffix; the table groups by it
    std::string text; // bytes handed to every encoder (UTF-8)
    int level;        // 0 to 3 = L, M, Q, H
};

// Deterministic filler: a small linear congruential generator, so the texts are not one repeated byte.
std::string pseudoRandomText(int length, char first, int range) {
    std::string text;
    text.reserve(length);
    std::uint32_t state = 20240601u;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        text.push_back(static_cast<char>(first + static_cast<int>((state >> 16) % static_cast<std::uint32_t>(range))));
    }
    return text;
}

const std::vector<BenchInput>& benchInputs() {
    static const std::vector<BenchInput> inputs = [] {
        constexpr char url[] = "https://www.example.com/products/qr-code?id=47110&lang=en-GB";
        static_assert(sizeof(url) - 1 == 60);
        // 50 CJK characters (ideographs and full-width punctuation), 3 UTF-8 bytes each.
        constexpr char chinese50[] = "二维码是一种在水平和垂直方向上记录信息的矩阵式条码，"
                                     "能容纳数字、字母、汉字和二进制数据，并可以纠错。";
        static_assert(sizeof(chinese50) - 1 == 150);
        std::string chinese;
        for (int i = 0; i < 6; ++i)
            chinese += chinese50;

        return std::vector<BenchInput>{
            {"a_hello", "HELLO WORLD", 1},
            {"b_url", url, 1},
            {"c_lower500", pseudoRandomText(500, 'a', 26), 1},
            // 4 + 16 + 2953 * 8 bits: 2956 codewords, the whole of version 40-L.
            {"d_lower2953", pseudoRandomText(2953, 'a', 26), 0},
            {"e_digits7089", pseudoRandomText(7089, '0', 10), 0},
            {"f_chinese300", chinese, 0},
        };
    }();
    return inputs;
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// One symbol as a plain matrix, for the sanity table.
struct Symbol {
    int version = 0; // 0 = encoding failed
    int size = 0;
    std::vector<std::uint8_t> dark; // row-major, 1 = dark
    std::string error;
};

Symbol failedSymbol(std::string error) {
    Symbol symbol;
    symbol.error = std::move(error);
    return symbol;
}

// ---- Tessara ----

Symbol encodeOnceTessara(const BenchInput& input) {
    auto encoder = std::make_unique<CQrEncoder>();
    if (!encoder->EncodeText(input.text.c_str(), 0, input.level, KanjiMode::Off))
        return failedSymbol("EncodeText returned false");
    Symbol symbol;
    symbol.version = encoder->version;
    symbol.size = encoder->moduleCount;
    symbol.dark.resize(static_cast<std::size_t>(symbol.size) * symbol.size);
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size; ++x)
            symbol.dark[y * symbol.size + x] = encoder->modules[x][y] ? 1 : 0;
    }
    return symbol;
}

void benchTessara(benchmark::State& state, const BenchInput* input) {
    // One object for the whole run: EncodeText keeps no state between calls and allocates nothing.
    auto encoder = std::make_unique<CQrEncoder>();
    const char* text = input->text.c_str();
    if (!encoder->EncodeText(text, 0, input->level, KanjiMode::Off)) {
        state.SkipWithError("EncodeText returned false");
        return;
    }
    CQrEncoder* target = encoder.get();
    benchmark::DoNotOptimize(target);
    for (auto _ : state) {
        bool ok = target->EncodeText(text, 0, input->level, KanjiMode::Off);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    // The timed object has been used again and again: it must still give what a fresh object gives,
    // or the loop timed less work than one encoding.
    auto fresh = std::make_unique<CQrEncoder>();
    fresh->EncodeText(text, 0, input->level, KanjiMode::Off);
    const int n = fresh->moduleCount;
    bool same =
        encoder->version == fresh->version && encoder->moduleCount == n && encoder->maskPattern == fresh->maskPattern;
    for (int x = 0; same && x < n; ++x)
        same = std::memcmp(encoder->modules[x], fresh->modules[x], static_cast<std::size_t>(n)) == 0;
    if (!same) {
        state.SkipWithError("the reused CQrEncoder gives another symbol than a fresh one");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input->text.size()));
    state.counters["version"] = encoder->version;
}

// ---- libqrencode ----

#ifdef TESSARA_HAVE_QRENCODE
QRecLevel qrencodeLevel(int level) {
    constexpr QRecLevel levels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    return levels[level];
}

Symbol encodeOnceQrencode(const BenchInput& input) {
    QRcode* code = QRcode_encodeString(input.text.c_str(), 0, qrencodeLevel(input.level), QR_MODE_8, 1);
    if (code == nullptr)
        return failedSymbol("QRcode_encodeString returned null");
    Symbol symbol;
    symbol.version = code->version;
    symbol.size = code->width;
    symbol.dark.resize(static_cast<std::size_t>(symbol.size) * symbol.size);
    for (std::size_t i = 0; i < symbol.dark.size(); ++i)
        symbol.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return symbol;
}

void benchQrencode(benchmark::State& state, const BenchInput* input) {
    const char* text = input->text.c_str();
    const QRecLevel level = qrencodeLevel(input->level);
    QRcode* check = QRcode_encodeString(text, 0, level, QR_MODE_8, 1);
    if (check == nullptr) {
        state.SkipWithError("QRcode_encodeString returned null");
        return;
    }
    const int version = check->version;
    QRcode_free(check);
    for (auto _ : state) {
        QRcode* code = QRcode_encodeString(text, 0, level, QR_MODE_8, 1);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input->text.size()));
    state.counters["version"] = version;
}
#endif

// ---- qrcodegen ----

#ifdef TESSARA_HAVE_QRCODEGEN
qrcodegen::QrCode::Ecc qrcodegenLevel(int level) {
    using Ecc = qrcodegen::QrCode::Ecc;
    constexpr Ecc levels[4] = {Ecc::LOW, Ecc::MEDIUM, Ecc::QUARTILE, Ecc::HIGH};
    return levels[level];
}

qrcodegen::QrCode encodeQrcodegen(const char* text, qrcodegen::QrCode::Ecc ecl) {
    return qrcodegen::QrCode::encodeSegments(qrcodegen::QrSegment::makeSegments(text), ecl, 1, 40, -1, false);
}

Symbol encodeOnceQrcodegen(const BenchInput& input) {
    try {
        const qrcodegen::QrCode code = encodeQrcodegen(input.text.c_str(), qrcodegenLevel(input.level));
        Symbol symbol;
        symbol.version = code.getVersion();
        symbol.size = code.getSize();
        symbol.dark.resize(static_cast<std::size_t>(symbol.size) * symbol.size);
        for (int y = 0; y < symbol.size; ++y) {
            for (int x = 0; x < symbol.size; ++x)
                symbol.dark[y * symbol.size + x] = code.getModule(x, y) ? 1 : 0;
        }
        return symbol;
    } catch (const std::exception& e) {
        return failedSymbol(e.what());
    }
}

void benchQrcodegen(benchmark::State& state, const BenchInput* input) {
    const char* text = input->text.c_str();
    const qrcodegen::QrCode::Ecc ecl = qrcodegenLevel(input->level);
    int version = 0;
    try {
        version = encodeQrcodegen(text, ecl).getVersion();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        qrcodegen::QrCode code = encodeQrcodegen(text, ecl);
        benchmark::DoNotOptimize(code);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input->text.size()));
    state.counters["version"] = version;
}
#endif

// ---- zxing-cpp writer ----

// MultiFormatWriter takes a QR level on a 0..8 scale. With zxing-cpp 1.4, 0-2 give L, 3-4 M, 5-6 Q and
// 7-8 H (checked by decoding its symbols); 2, 4, 6, 8 lie inside those bands. The startup table checks
// the level of every symbol again, so a library with a different mapping shows up there.
int zxingEccLevel(int level) {
    return 2 * (level + 1);
}

// Margin 0: the bare symbol, one pixel per module. ASCII texts keep the default character set
// (ISO-8859-1, no ECI header: with an ECI the 2953 letters no longer fit version 40-L); the Chinese
// text needs UTF-8, which zxing-cpp announces with an ECI segment.
ZXing::MultiFormatWriter zxingWriter(const BenchInput& input) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEccLevel(zxingEccLevel(input.level)).setMargin(0);
    if (!isAscii(input.text))
        writer.setEncoding(ZXing::CharacterSet::UTF8);
    return writer;
}

Symbol encodeOnceZxing(const BenchInput& input) {
    try {
        const ZXing::BitMatrix matrix = zxingWriter(input).encode(input.text, 0, 0);
        Symbol symbol;
        symbol.size = matrix.width();
        symbol.version = (symbol.size - 17) / 4;
        symbol.dark.resize(static_cast<std::size_t>(symbol.size) * symbol.size);
        for (int y = 0; y < symbol.size; ++y) {
            for (int x = 0; x < symbol.size; ++x)
                symbol.dark[y * symbol.size + x] = matrix.get(x, y) ? 1 : 0;
        }
        return symbol;
    } catch (const std::exception& e) {
        return failedSymbol(e.what());
    }
}

void benchZxing(benchmark::State& state, const BenchInput* input) {
    const ZXing::MultiFormatWriter writer = zxingWriter(*input);
    int version = 0;
    try {
        version = (writer.encode(input->text, 0, 0).width() - 17) / 4;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The std::string overload reads UTF-8, so zxing-cpp gets the same bytes as the other encoders.
    for (auto _ : state) {
        ZXing::BitMatrix matrix = writer.encode(input->text, 0, 0);
        benchmark::DoNotOptimize(matrix);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input->text.size()));
    state.counters["version"] = version;
}

// Reads a symbol back with the test kit's reader: 3 pixels per module and a quiet zone of 4 modules.
// Returns "ok" when the bytes and the level match, otherwise what went wrong.
std::string decodeCheck(const Symbol& symbol, const BenchInput& input) {
    const testkit::SymbolReading reading = testkit::readModules(
        symbol.size, symbol.size,
        [&symbol](int x, int y) { return symbol.dark[static_cast<std::size_t>(y) * symbol.size + x] != 0; },
        {.quietZone = 4, .scale = 3});
    if (!reading.valid)
        return "undecodable";
    if (reading.bytes != input.text)
        return "wrong text";
    if (reading.ecLevel != LevelLetters[input.level])
        return std::string("level ") + reading.ecLevel;
    return "ok";
}

// ---- the encoders under test ----

struct Engine {
    const char* name; // benchmark name is "BM_" + name + "/" + input key
    Symbol (*encodeOnce)(const BenchInput&);
    void (*bench)(benchmark::State&, const BenchInput*);
};

const std::vector<Engine>& engines() {
    static const std::vector<Engine> list = {
        {"Tessara", encodeOnceTessara, benchTessara},
#ifdef TESSARA_HAVE_QRENCODE
        {"Qrencode", encodeOnceQrencode, benchQrencode},
#endif
#ifdef TESSARA_HAVE_QRCODEGEN
        {"Qrcodegen", encodeOnceQrcodegen, benchQrcodegen},
#endif
        {"ZXing", encodeOnceZxing, benchZxing},
    };
    return list;
}

// Versions chosen by each encoder, and whether zxing-cpp's reader gives the text back, to stderr.
void printSanityTable() {
    std::fprintf(stderr,
                 "Symbol versions (automatic choice); each symbol decoded by zxing-cpp's reader "
                 "(ok = same bytes, same level):\n%-14s %-5s %6s",
                 "input", "level", "bytes");
    for (const Engine& engine : engines())
        std::fprintf(stderr, " %14s", engine.name);
    std::fprintf(stderr, "\n");
    std::vector<std::string> failures;
    for (const BenchInput& input : benchInputs()) {
        std::fprintf(stderr, "%-14s %-5c %6zu", input.key.c_str(), LevelLetters[input.level], input.text.size());
        for (const Engine& engine : engines()) {
            const Symbol symbol = engine.encodeOnce(input);
            std::string cell;
            if (symbol.version == 0) {
                cell = "FAILED";
                failures.push_back(std::string(engine.name) + " on " + input.key + ": " + symbol.error);
            } else {
                // Appended piece by piece: g++ 12 gives a false -Wrestrict on "literal" + std::string&&.
                cell = "v";
                cell += std::to_string(symbol.version);
                cell += ' ';
                cell += decodeCheck(symbol, input);
            }
            std::fprintf(stderr, " %14s", cell.c_str());
        }
        std::fprintf(stderr, "\n");
    }
    for (const std::string& failure : failures)
        std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    std::fprintf(stderr, "\n");
}

// ---- ratio table ----

// Keeps the console output and remembers, per input and encoder, the median CPU time per symbol
// (or the single measurement when the run has one repetition).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports)
            collect(run);
        ConsoleReporter::ReportRuns(reports);
    }

    void printTable(std::FILE* out) const {
        if (m_results.empty())
            return;
        std::fprintf(out, "\nCPU time per symbol in microseconds");
        if (m_repetitions > 1)
            std::fprintf(out, ", median of %lld repetitions", static_cast<long long>(m_repetitions));
        std::fprintf(out, ". ratio = fastest peer / Tessara (above 1: Tessara is faster)\n");
        std::fprintf(out, "%-14s", "input");
        for (const Engine& engine : engines())
            std::fprintf(out, " %12s", engine.name);
        std::fprintf(out, "  %-12s %7s\n", "fastest peer", "ratio");

        for (const BenchInput& input : benchInputs()) {
            const auto row = m_results.find(input.key);
            if (row == m_results.end())
                continue;
            std::fprintf(out, "%-14s", input.key.c_str());
            const Measurement* ours = nullptr;
            const Measurement* fastestPeer = nullptr;
            const char* fastestName = "-";
            for (const Engine& engine : engines()) {
                const auto cell = row->second.find(engine.name);
                if (cell == row->second.end()) {
                    std::fprintf(out, " %12s", "-");
                    continue;
                }
                const Measurement& m = cell->second;
                if (m.failed) {
                    std::fprintf(out, " %12s", "error");
                    continue;
                }
                std::fprintf(out, " %12.2f", m.microseconds);
                if (std::string(engine.name) == "Tessara") {
                    ours = &m;
                } else if (fastestPeer == nullptr || m.microseconds < fastestPeer->microseconds) {
                    fastestPeer = &m;
                    fastestName = engine.name;
                }
            }
            if (ours != nullptr && fastestPeer != nullptr && ours->microseconds > 0)
                std::fprintf(out, "  %-12s %7.2f\n", fastestName, fastestPeer->microseconds / ours->microseconds);
            else
                std::fprintf(out, "  %-12s %7s\n", fastestName, "-");
        }
    }

private:
    struct Measurement {
        double microseconds = 0;
        bool failed = false;
        bool isMedian = false;
    };

    void collect(const Run& run) {
        // Names are "BM_<encoder>/<input>".
        const std::string& name = run.run_name.function_name;
        const std::size_t slash = name.find('/');
        if (name.rfind("BM_", 0) != 0 || slash == std::string::npos)
            return;
        const std::string engine = name.substr(3, slash - 3);
        const std::string input = name.substr(slash + 1);

        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool isSingle = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!isMedian && !isSingle && !run.error_occurred)
            return;
        Measurement& m = m_results[input][engine];
        if (run.error_occurred) {
            m.failed = true;
            return;
        }
        if (m.isMedian && !isMedian)
            return;
        // CPU time rather than real time: every encoder runs on one thread without I/O, so the two agree on an
        // idle machine, and CPU time leaves out the slices taken by other processes on a shared one.
        m.microseconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
        m.isMedian = isMedian;
        if (run.repetitions > m_repetitions)
            m_repetitions = run.repetitions;
    }

    std::map<std::string, std::map<std::string, Measurement>> m_results; // input key -> encoder -> time
    std::int64_t m_repetitions = 1;
};

// The library decides colour only for the reporter it creates itself; this one follows the same flag:
// --benchmark_color=true/false, or auto (the default) = colour when stdout is a terminal.
benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv) {
    std::string color = "auto";
    const std::string prefix = "--benchmark_color=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(prefix, 0) == 0)
            color = arg.substr(prefix.size());
    }
    bool useColor = false;
    if (color == "auto") {
        const char* term = std::getenv("TERM");
        useColor = isatty(STDOUT_FILENO) && term != nullptr && std::string(term) != "dumb";
    } else {
        useColor = color == "true" || color == "yes" || color == "1" || color == "t" || color == "y";
    }
    return useColor ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults first: Google Benchmark lets a later flag override an earlier one.
    std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_min_time=0.2",
                                         "--benchmark_display_aggregates_only=true"};
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (std::string& flag : defaults)
        args.push_back(flag.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    for (const BenchInput& input : benchInputs()) {
        for (const Engine& engine : engines()) {
            const std::string name = std::string("BM_") + engine.name + "/" + input.key;
            benchmark::RegisterBenchmark(name.c_str(), engine.bench, &input)->Unit(benchmark::kMicrosecond);
        }
    }

    printSanityTable();

    RatioReporter reporter(consoleOptions(argc, argv));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(stdout);
    benchmark::Shutdown();
    return 0;
}
