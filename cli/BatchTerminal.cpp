/*
 * Keeps the user informed about a batch of pages, from the first checks on its folder to the exit
 * status. The folder helpers make the folder, take it for one batch and weigh its free space,
 * returning or printing a message when something is wrong. While pages are made, an observer gets
 * the callbacks, prints problems on standard error, and remembers failures in members that
 * finish() turns into the status. SIGINT does no more than set a process-wide flag, which both
 * observers read in keepGoing(), so a batch ends between steps and not in the middle of one.
 */
#include "BatchTerminal.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "BatchCheck.h"
#include "BatchReport.h"
#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "QrEncoder.h"

std::string labelName(const std::string& input, std::int64_t row) {
    return input.empty() ? "label " + std::to_string(row) : "row " + std::to_string(row) + " of '" + input + "'";
}

namespace {

// Set by SIGINT while pages are written: the batch stops after the page being written.
volatile std::sig_atomic_t g_interrupted = 0;

// What the user is told of a text that could not be encoded, or nothing for an empty text (its
// cell stays empty silently, as in the window). row is its sheet row.
std::string textProblem(const std::string& input, const std::string& text, std::int64_t row, std::size_t pageIndex,
                        int level) {
    if (text.empty())
        return {};
    // A zero byte is looked for first, since it explains the failure whatever the length of the
    // text; only without one are size and level blamed.
    const std::size_t zero = text.find('\0');
    const std::string why =
        zero != std::string::npos
            ? "the text contains a zero byte at byte offset " + std::to_string(zero) +
                  " (the encoder's text ends at a zero byte)"
            : "the text (" + std::to_string(text.size()) + " bytes) cannot be encoded at level " + LevelLetters[level];
    return labelName(input, row) + ": " + why + "; its cell on page " + std::to_string(pageIndex + 1) +
           " is left empty";
}

// What the user is told of the texts of page pageIndex that could not be encoded; firstRow is the
// sheet row of the column's first text.
std::vector<std::string> textProblems(const std::string& input, int level, std::int64_t firstRow, std::size_t pageIndex,
                                      const std::vector<JobText>& failedTexts) {
    std::vector<std::string> problems;
    for (const JobText& text : failedTexts) {
        // A text with row 0 has no row of its own, so it is counted from the first one: with
        // firstRow 2, index 3 is row 5. Empty texts give an empty problem and are dropped here, so
        // they never count as failed.
        if (std::string problem = textProblem(
                input, *text.text, text.row != 0 ? text.row : firstRow + static_cast<std::int64_t>(text.index),
                pageIndex, level);
            !problem.empty())
            problems.push_back(std::move(problem));
    }
    return problems;
}

std::string megabytes(std::uint64_t bytes) {
    // 104858 bytes are a tenth of a MiB and 52428 half of that: 1572864 bytes give 1625292 /
    // 104858 = 15 tenths, shown as "1.5 MiB".
    const std::uint64_t tenths = (bytes + 52428) / 104858; // MiB to one decimal, rounded
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

} // namespace

// The flag is cleared before the handler is installed, so a Ctrl+C of an earlier guard does not
// stop this batch.
InterruptGuard::InterruptGuard() {
    g_interrupted = 0;
    // Zeroed flags leave SA_RESTART off: a blocking system call that a signal can interrupt
    // returns with EINTR on Ctrl+C and is not resumed behind the caller's back.
    struct sigaction action {};
    action.sa_handler = [](int) { g_interrupted = 1; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_previous);
}

// Only the signal action is restored. The flag keeps its value, so interrupted() still answers for
// this batch after the guard has gone.
InterruptGuard::~InterruptGuard() {
    ::sigaction(SIGINT, &m_previous, nullptr);
}

bool InterruptGuard::interrupted() {
    return g_interrupted != 0;
}

std::unique_ptr<QGuiApplication> fontApplication() {
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    // Qt reads the platform's name while the application is constructed, so this has to come
    // first; it replaces a value the user has set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life, which outlasts this
    // function, hence the statics.
    static int argc = 1;
    static char name[] = "tessara";
    static char* argv[] = {name, nullptr};
    // Its start-up remarks (a missing runtime folder) say nothing about the pages.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    // Messages are silenced for the construction alone; later warnings reach the earlier handler
    // again.
    qInstallMessageHandler(previous);
    return application;
}

std::string preparedFolder(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return {};
    // Something that exists but is no folder gets its own message, clearer than the system's error
    // from trying to create over it.
    if (std::filesystem::exists(folder, ec))
        return "cannot write to '" + folder + "': not a folder";
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return "cannot make the folder '" + folder + "': " + ec.message();
    return {};
}

bool takeBatchFolder(BatchFolder& taken, const std::string& folder, const BatchNames& names,
                     const std::function<bool()>& interrupted) {
    const std::string where = "another batch writing into '" + folder + "'";
    // The first callback announces the wait, the second tells whether to go on waiting.
    if (!taken.lock(
            folder, [&] { printError("waiting for " + where); }, [&] { return !interrupted(); })) {
        printError("interrupted while waiting for " + where + ": nothing written");
        return false;
    }
    // Removal must come after the lock: until then the temporary files may belong to a batch that
    // is still writing them.
    if (const std::size_t removed = taken.removeTemporaries(names); removed > 0)
        printError("removed " + std::to_string(removed) + (removed == 1 ? " temporary file" : " temporary files") +
                   " left by an earlier batch in '" + folder + "'");
    return true;
}

BatchNames pageNames(const BatchRequest& request) {
    return {BatchNames::Kind::Pages, request.format == PageFormat::Png ? ".png" : ".bmp"};
}

// Each page goes to a temporary file, renamed over the page of the same name from an earlier run,
// whose space comes back only then.
std::string spaceProblem(const BatchRequest& request, std::size_t pages, std::uint64_t pageBytes) {
    const std::string& folder = request.output;
    struct statvfs volume {};
    // Free space that can't be read is no reason to refuse: the batch goes ahead, and a full disk
    // shows up as a failed write.
    if (::statvfs(folder.c_str(), &volume) != 0)
        return {};
    // f_bavail leaves out the blocks reserved for the superuser, and is counted in units of
    // f_frsize.
    const std::uint64_t available = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    std::uint64_t used = 0; // bytes the batch has added at its fullest
    std::uint64_t peak = 0;
    // Walks the pages in writing order. Three new pages of 10 MiB need 30 MiB; over three old
    // pages of 10 MiB the peak stays at 10, because each rename gives back what the page took.
    for (std::size_t p = 0; p < pages; ++p) {
        used += pageBytes;
        peak = std::max(peak, used);
        struct stat existing {};
        if (::stat(request.pageFileName(p).c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            used -= std::min(used, static_cast<std::uint64_t>(existing.st_size));
    }
    if (peak <= available)
        return {};
    return "cannot write to '" + folder + "': the " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
           " need " + megabytes(peak) + " (" + megabytes(pageBytes) + " each), and the folder has " +
           megabytes(available) + " free";
}

TerminalPages::TerminalPages(const std::string& input, int level, std::size_t pages, std::int64_t firstRow)
    : m_input(input), m_level(level), m_pages(pages), m_firstRow(firstRow), m_progress(::isatty(STDERR_FILENO) == 1),
      m_listOnTerminal(::isatty(STDOUT_FILENO) == 1) {}

// The progress line has no newline, so it is wiped before the closing messages, which would
// otherwise be appended to it.
int TerminalPages::finish(const BatchOutcome& total, const PageChecker* checker) {
    clearProgress();
    return reportBatchEnd({.end = total.end,
                           .written = total.written,
                           .total = m_pages,
                           .unit = "page",
                           .stopMessage = m_stopMessage,
                           .outputError = m_outputError,
                           .checker = checker,
                           .firstRow = m_firstRow,
                           .writeFailed = total.failed > 0,
                           .textsFailed = m_textsFailed});
}

// A failed standard output stops the batch as Ctrl+C does, as the names of further pages could not
// be listed.
bool TerminalPages::keepGoing() {
    return !InterruptGuard::interrupted() && m_outputError.empty();
}

// Pages count once made; their names are listed once they stand under them.
void TerminalPages::pageMade(std::size_t page, const std::vector<JobText>& failedTexts) {
    for (const std::string& problem : textProblems(m_input, m_level, m_firstRow, page, failedTexts)) {
        clearProgress();
        printError(problem);
        m_textsFailed = true;
    }
    showProgress(++m_made);
}

void TerminalPages::labelRefused(std::int64_t row, const std::string& why) {
    clearProgress();
    printError(labelName(m_input, row) + ": " + why + "; its label is left empty");
    m_textsFailed = true;
}

void TerminalPages::pageWritten(std::size_t, const std::string& path) {
    if (m_listOnTerminal)
        clearProgress();
    // The error is kept and not printed: keepGoing() ends the batch on it and finish() passes it
    // to the report.
    if (const std::string error = writeStandardOutput(path + "\n"); !error.empty())
        m_outputError = error;
    // Drawn again from m_made, not from the pages written, so the count does not jump back.
    if (m_listOnTerminal)
        showProgress(m_made);
}

void TerminalPages::pageFailed(std::size_t, const std::string& path, int error, const MadeFile& file) {
    const std::string message = writeFailureMessage(path, error, file);
    if (error > 0 && endsWriting(error)) {
        m_stopMessage = message; // said with the count when the batch has stopped
    } else {
        clearProgress();
        printError(message);
    }
}

// On a terminal, a line on standard error with the pages written so far, at most five times a
// second (after every file when the list of files goes to the same terminal, below it).
void TerminalPages::showProgress(std::size_t done) {
    if (!m_progress)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The last page passes the limit of time, so the line does not end on an older count.
    if (!m_listOnTerminal && done < m_pages && now - m_lastProgress < std::chrono::milliseconds(200))
        return;
    m_lastProgress = now;
    // The carriage return overwrites the earlier line. The share is rounded down, 3 of 8 giving 37
    // %, and a batch without pages shows 100 instead of dividing by zero.
    const std::string line = "\rwriting pages: " + std::to_string(done) + " of " + std::to_string(m_pages) + " (" +
                             std::to_string(m_pages == 0 ? 100 : done * 100 / m_pages) + " %)";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    m_progressShown = true;
}

void TerminalPages::clearProgress() {
    if (!m_progressShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}

// The order of the tests ranks the statuses: interruption or a failed PDF, then a name that can't
// be listed, then texts left out, and last a failed check.
int TerminalPdf::finish(const PdfOutcome& outcome, const std::string& path, const PageChecker* checker) const {
    switch (outcome.end) {
    case PdfOutcome::End::Cancelled:
        printError("interrupted: '" + path + "' not written");
        return INTERRUPTED_STATUS;
    case PdfOutcome::End::Failed:
        printError("cannot write '" + path +
                   "': " + (outcome.error != 0 ? std::string(std::strerror(outcome.error)) : outcome.message));
        return ExitCode::InputOutput;
    case PdfOutcome::End::Done:
        break;
    }
    if (checker != nullptr)
        std::fputs(batchCheckSummary(*checker, m_firstRow).c_str(), stderr);
    if (const std::string error = writeStandardOutput(path + "\n"); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    if (m_textsFailed)
        return ExitCode::CannotEncode;
    return checker != nullptr && checker->anyFailed() ? ExitCode::CheckFailed : ExitCode::Done;
}

bool TerminalPdf::keepGoing() {
    return !InterruptGuard::interrupted();
}

void TerminalPdf::labelRefused(std::int64_t row, const std::string& why) {
    printError(labelName(m_input, row) + ": " + why + "; its label is left empty");
    m_textsFailed = true;
}

// No progress line exists for a PDF, so problems are printed without clearing anything.
void TerminalPdf::pageMade(std::size_t page, const std::vector<JobText>& failedTexts) {
    for (const std::string& problem : textProblems(m_input, m_level, m_firstRow, page, failedTexts)) {
        printError(problem);
        m_textsFailed = true;
    }
}
