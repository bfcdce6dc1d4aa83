// What `tessara batch` shows on the terminal while a batch of pages runs: the names of the files
// written on standard output, a line "writing pages: N of M (P %)" on standard error when it is a
// terminal, the texts that could not be encoded, and how the batch ended; Ctrl+C stops the batch.
#pragma once

#include <QGuiApplication>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BatchFolder.h"
#include "PageJob.h"

class PageChecker;

// Ctrl+C stops the batch cleanly while this object lives; the previous handler comes back after.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Whether Ctrl+C was pressed since the guard was made.
    static bool interrupted();

private:
    struct sigaction m_previous {};
};

// Captions are drawn with Qt's fonts, whose database lives in a QGuiApplication: one on the
// offscreen platform, as no window is shown. Null when an application exists already.
std::unique_ptr<QGuiApplication> fontApplication();

// "row 5 of 'FILE'", or without a workbook (input empty) "label 5".
std::string labelName(const std::string& input, std::int64_t row);

// The folder for the files, made with its parents when missing. Returns a message when it can't be
// had, else an empty string.
std::string preparedFolder(const std::string& folder);

// Takes folder for this batch (BatchFolder.h): while another batch writes there, says so on standard
// error and waits, interrupted (Ctrl+C) giving up; then removes the temporary files of names that
// an earlier batch left and says how many. False when interrupted, having said so.
bool takeBatchFolder(BatchFolder& taken, const std::string& folder, const BatchNames& names,
                     const std::function<bool()>& interrupted);
// The names of the page files of a request in its folder.
BatchNames pageNames(const BatchRequest& request);

// Whether the BMP pages of request, pageBytes each, fit in its folder's free space. Returns a
// message when they don't, else an empty string (also when the free space can't be known).
std::string spaceProblem(const BatchRequest& request, std::size_t pages, std::uint64_t pageBytes);

// Tells on the terminal what happens to BMP and PNG pages, and how their batch ended.
class TerminalPages : public JobObserver {
public:
    // input: the file of the texts, whose first text is sheet row firstRow; level: the symbols'.
    TerminalPages(const std::string& input, int level, std::size_t pages, std::int64_t firstRow);

    // Tells how the batch ended (total: as PageJob::finish gives it) and returns the exit status.
    int finish(const BatchOutcome& total, const PageChecker* checker);

    bool keepGoing() override;
    void pageMade(std::size_t page, const std::vector<JobText>& failedTexts) override;
    void labelRefused(std::int64_t row, const std::string& why) override;
    void pageWritten(std::size_t page, const std::string& path) override;
    void pageFailed(std::size_t page, const std::string& path, int error, const MadeFile& file) override;

private:
    void showProgress(std::size_t done);
    void clearProgress();

    const std::string m_input;
    const int m_level;
    const std::size_t m_pages;
    const std::int64_t m_firstRow;
    const bool m_progress;       // standard error is a terminal
    const bool m_listOnTerminal; // so is standard output, where the names of the files go
    bool m_progressShown = false;
    std::chrono::steady_clock::time_point m_lastProgress{};
    std::size_t m_made = 0;
    bool m_textsFailed = false;
    std::string m_stopMessage;
    std::string m_outputError;
};

// Tells on the terminal what happens to the pages of a PDF, and how it ended.
class TerminalPdf : public JobObserver {
public:
    TerminalPdf(const std::string& input, int level, std::int64_t firstRow)
        : m_input(input), m_level(level), m_firstRow(firstRow) {}

    // Tells how the PDF at path ended and returns the exit status.
    int finish(const PdfOutcome& outcome, const std::string& path, const PageChecker* checker) const;

    bool keepGoing() override;
    void pageMade(std::size_t page, const std::vector<JobText>& failedTexts) override;
    void labelRefused(std::int64_t row, const std::string& why) override;

private:
    const std::string m_input;
    const int m_level;
    const std::int64_t m_firstRow;
    bool m_textsFailed = false;
};
