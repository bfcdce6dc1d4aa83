// Speed and memory of importWorkbookColumnA on large .xlsx workbooks written by libxlsxwriter:
//
//   inline_100k   100,000 rows, constant_memory mode (column A as inline strings)
//   inline_1m   1,000,000 rows, constant_memory mode (column A as inline strings)
//   shared_100k   100,000 rows, normal mode (column A in the shared-string table)
//   shared_1m   1,000,000 rows, normal mode (column A in the shared-string table)
//   numbers_fixed_1m, numbers_shown_1m
//               1,000,000 rows, constant_memory mode, column A the number 1.5 * row in the format
//               "#,##0.00", imported with --numbers fixed and with --numbers shown
//
// Column A of "Sheet1" holds "SKU-0000001", "SKU-0000002" ... ; column B the number 1.5 * row.
// The fixtures are written once, before timing, into --fixture_dir=DIR (kept, so that
// bench/openpyxl_import.py can read the same files) or else into a temporary folder that is removed
// at the end. Before timing, every fixture is imported once and checked value by value.
//
// Counters per fixture:
//   rows            texts imported
//   rows_per_second rows / wall time of one import
//   peak_rss_MiB    peak resident set (VmHWM; ru_maxrss where /proc is missing) of a fresh process
//                   that only imports that fixture once (this program run again with
//                   --measure_peak=FILE), so that one fixture's peak is not hidden by an earlier,
//                   larger one or by the writing of the fixtures
//
// Defaults placed in front of the command line (later arguments override them):
// --benchmark_repetitions=3 --benchmark_display_aggregates_only=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include "WorkbookReader.h"

extern char** environ;

namespace {

struct Fixture {
    std::string key;
    int rows;
    bool sharedStrings;
    bool numbers = false; // column A holds formatted numbers
    std::string path;     // set once written
    std::optional<double> peakRssMiB;
};

std::vector<Fixture>& fixtures() {
    static std::vector<Fixture> list = {
        {"inline_100k", 100'000, false, false, {}, {}},       {"inline_1m", 1'000'000, false, false, {}, {}},
        {"shared_100k", 100'000, true, false, {}, {}},        {"shared_1m", 1'000'000, true, false, {}, {}},
        {"numbers_fixed_1m", 1'000'000, false, true, {}, {}}, {"numbers_shown_1m", 1'000'000, false, true, {}, {}},
    };
    return list;
}

// The number fixtures say their style in their name, which the peak measurement is given.
bool isShown(const std::string& pathOrKey) {
    return pathOrKey.find("numbers_shown") != std::string::npos;
}

ImportOptions importOptions(const std::string& pathOrKey) {
    ImportOptions options;
    options.numbers = isShown(pathOrKey) ? NumberStyle::Shown : NumberStyle::Fixed;
    return options;
}

std::string expectedText(int row) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "SKU-%07d", row);
    return buffer;
}

// 1.5 * row as "%.2f" (fixed) or as "#,##0.00" shows it.
std::string expectedNumber(int row, bool shown) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", 1.5 * row);
    std::string text = buffer;
    if (shown) {
        for (int at = static_cast<int>(text.find('.')) - 3; at > 0; at -= 3)
            text.insert(static_cast<std::size_t>(at), ",");
    }
    return text;
}

std::string expectedCell(const Fixture& fixture, int row) {
    return fixture.numbers ? expectedNumber(row, isShown(fixture.key)) : expectedText(row);
}

// Returns an empty string on success, else the reason.
std::string writeFixture(const Fixture& fixture, const std::string& tmpdir) {
    lxw_workbook_options options{};
    options.constant_memory = fixture.sharedStrings ? LXW_FALSE : LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.c_str());
    lxw_workbook* workbook = workbook_new_opt(fixture.path.c_str(), &options);
    if (workbook == nullptr)
        return "cannot create '" + fixture.path + "'";
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    lxw_format* format = workbook_add_format(workbook);
    format_set_num_format(format, "#,##0.00");
    for (int row = 1; row <= fixture.rows && fixture.numbers; ++row) {
        if (worksheet_write_number(sheet, static_cast<lxw_row_t>(row - 1), 0, 1.5 * row, format) != LXW_NO_ERROR) {
            workbook_close(workbook);
            return "cannot write row " + std::to_string(row) + " of '" + fixture.path + "'";
        }
    }
    for (int row = 1; row <= fixture.rows && !fixture.numbers; ++row) {
        const std::string text = expectedText(row);
        if (worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1), 0, text.c_str(), nullptr) != LXW_NO_ERROR ||
            worksheet_write_number(sheet, static_cast<lxw_row_t>(row - 1), 1, 1.5 * row, nullptr) != LXW_NO_ERROR) {
            workbook_close(workbook);
            return "cannot write row " + std::to_string(row) + " of '" + fixture.path + "'";
        }
    }
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR)
        return "cannot write '" + fixture.path + "': " + lxw_strerror(error);
    return {};
}

std::string checkImport(const Fixture& fixture) {
    const ImportResult result = importWorkbook(fixture.path, importOptions(fixture.key));
    if (!result.ok())
        return result.error;
    if (result.texts.size() != static_cast<std::size_t>(fixture.rows))
        return fixture.key + ": " + std::to_string(result.texts.size()) + " rows imported, expected " +
               std::to_string(fixture.rows);
    for (int row = 1; row <= fixture.rows; ++row) {
        if (result.texts[row - 1] != expectedCell(fixture, row))
            return fixture.key + ": row " + std::to_string(row) + " is '" + result.texts[row - 1] + "', expected '" +
                   expectedCell(fixture, row) + "'";
    }
    return {};
}

// The peak resident set of this process image in KiB: VmHWM of /proc/self/status, which starts
// afresh at exec. ru_maxrss does not: Linux carries the peak of the address space that exec
// replaces over into it, and a child started by posix_spawn shares its parent's address space
// until exec, so its ru_maxrss would include the parent's peak (the writing of the fixtures).
// ru_maxrss is the fallback where /proc is missing.
long peakRssKiB() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
                break;
        }
        std::fclose(status);
        if (kib >= 0)
            return kib;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child's half of the peak-memory measurement: import once, print rows and peak RSS (KiB).
int measurePeak(const std::string& path) {
    const ImportResult result = importWorkbook(path, importOptions(path));
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 3;
    }
    std::printf("%zu %ld\n", result.texts.size(), peakRssKiB());
    return 0;
}

// Runs this program again with --measure_peak=PATH and reads its answer.
std::optional<double> peakRssOfFreshImport(const std::string& self, const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string flag = "--measure_peak=" + path;
    std::string program = self;
    char* argv[] = {program.data(), flag.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string answer;
    if (spawned == 0) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    unsigned long long rows = 0;
    long maxRssKiB = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(answer.c_str(), "%llu %ld", &rows, &maxRssKiB) != 2)
        return std::nullopt;
    return maxRssKiB / 1024.0;
}

void BM_Import(benchmark::State& state, const Fixture* fixture) {
    std::size_t rows = 0;
    const ImportOptions options = importOptions(fixture->key);
    for (auto _ : state) {
        ImportResult result = importWorkbook(fixture->path, options);
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        rows = result.texts.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
    if (fixture->peakRssMiB)
        state.counters["peak_rss_MiB"] = *fixture->peakRssMiB;
}

} // namespace

int main(int argc, char** argv) {
    const std::string measurePrefix = "--measure_peak=";
    const std::string fixturePrefix = "--fixture_dir=";
    if (argc == 2 && std::strncmp(argv[1], measurePrefix.c_str(), measurePrefix.size()) == 0)
        return measurePeak(argv[1] + measurePrefix.size());

    // Defaults first: Google Benchmark lets a later flag override an earlier one.
    std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_display_aggregates_only=true"};
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (std::string& flag : defaults)
        args.push_back(flag.data());
    std::string fixtureDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], fixturePrefix.c_str(), fixturePrefix.size()) == 0)
            fixtureDir = argv[i] + fixturePrefix.size();
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    namespace fs = std::filesystem;
    std::error_code ec;
    const bool keepFixtures = !fixtureDir.empty();
    if (keepFixtures) {
        fs::create_directories(fixtureDir, ec);
        if (ec) {
            std::fprintf(stderr, "cannot create '%s': %s\n", fixtureDir.c_str(), ec.message().c_str());
            return 1;
        }
    } else {
        std::string pattern = (fs::temp_directory_path() / "tessara-import-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("cannot create a temporary folder");
            return 1;
        }
        fixtureDir = pattern;
    }

    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    for (Fixture& fixture : fixtures()) {
        fixture.path = (fs::path(fixtureDir) / (fixture.key + ".xlsx")).string();
        const auto start = std::chrono::steady_clock::now();
        if (const std::string error = writeFixture(fixture, fixtureDir); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (const std::string error = checkImport(fixture); !error.empty()) {
            std::fprintf(stderr, "check failed: %s\n", error.c_str());
            return 1;
        }
        if (!self.empty())
            fixture.peakRssMiB = peakRssOfFreshImport(self, fixture.path);
        const std::string peak = fixture.peakRssMiB ? std::to_string(std::lround(*fixture.peakRssMiB)) + " MiB"
                                                    : std::string("not measured");
        std::fprintf(stderr, "fixture %-12s %8d rows  %5.1f MiB on disk  written in %.1f s  checked  peak RSS %s\n",
                     fixture.key.c_str(), fixture.rows, fs::file_size(fixture.path, ec) / (1024.0 * 1024.0), seconds,
                     peak.c_str());
        std::fprintf(stderr, "fixture-path %s %s\n", fixture.key.c_str(), fixture.path.c_str());
    }

    for (const Fixture& fixture : fixtures())
        benchmark::RegisterBenchmark(("BM_Import/" + fixture.key).c_str(), BM_Import, &fixture)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!keepFixtures)
        fs::remove_all(fixtureDir, ec);
    return 0;
}
