#include "BatchCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AtomicFile.h"

#include "BatchOptions.h"
#include "BatchReport.h"
#include "BatchTerminal.h"
#include "CommandSupport.h"
#include "ExitCodes.h"
#include "PageJob.h"
#include "PerCodeFiles.h"
#include "SymbolPicture.h"
#include "WorkbookReader.h"

namespace {

// Writes the list of the labels to path, whole or not at all; false having said why.
bool writeList(const std::string& path, const std::string& list) {
    const int error = replaceFile(path, list);
    if (error != 0)
        printError("cannot write '" + path + "': " + std::strerror(error));
    return error == 0;
}

// What the labels of a column say before they are written: why they cannot be made (exit status
// 3), the template's columns that are empty in every row (a warning). Nothing when they can be.
std::optional<int> labelsProblem(const std::string& input, const JobColumn& column) {
    if (!column.labelError.empty()) {
        printError(input.empty() ? column.labelError : "cannot use '" + input + "': " + column.labelError);
        return ExitCode::InputOutput;
    }
    for (const int empty : column.emptyColumns)
        printError("warning: column " + columnName(empty) + " of the template is empty in every row of '" + input +
                   "' (is it past the sheet's last column?)");
    return std::nullopt;
}

// The list's status: the batch's, or 3 when the list cannot be written.
int withList(int status, const std::string& list, const std::function<std::string()>& text) {
    if (list.empty() || status == INTERRUPTED_STATUS || status == ExitCode::InputOutput)
        return status;
    return writeList(list, text()) ? status : ExitCode::InputOutput;
}

// `tessara batch --per-code`: the texts of the file, one file each.
int runPerCode(BatchCommandLine& line) {
    PerCodeBatch& batch = line.perCodeBatch;
    const BatchRequest& request = line.request;
    // The pictures once for every file, refused before anything is read or made.
    if (const std::string error = readStylePictures(batch.settings.style, batch.settings.format); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    JobColumn column;
    if (request.labels.makesLabels())
        column = readLabels(request.labels, batch.input, request.import, false, false);
    else
        column.imported = importWorkbook(batch.input, request.import);
    if (!request.labels.withoutSheet()) {
        if (!column.imported.ok()) {
            printError(column.imported.error);
            return ExitCode::InputOutput;
        }
        for (const std::string& note : importNotes(batch.input, column.imported))
            printError(note);
    }
    if (const std::optional<int> status = labelsProblem(batch.input, column))
        return *status;
    if (const std::string problem = preparedFolder(batch.folder); !problem.empty()) {
        printError(problem);
        return ExitCode::InputOutput;
    }
    for (const std::int64_t row : column.emptyRows)
        printError(labelName(batch.input, row) + ": the template gives an empty text; no file written");
    batch.texts = std::move(column.imported.texts);
    // Labels numbered in the job are named by that number.
    batch.firstRow = request.labels.numbersLabels() ? 1 : column.imported.firstRow;
    batch.rows = std::move(column.rows);
    const InterruptGuard interrupt;
    int status = writePerCodeFiles(batch, [] { return InterruptGuard::interrupted(); });
    if (!column.emptyRows.empty() && status == ExitCode::Done)
        status = ExitCode::CannotEncode;
    return withList(status, line.list, [&] { return labelListOfFiles(batch.texts, perCodeNamesOf(batch)); });
}

// The BMP or PNG pages of job into the request's folder, the column read whole or (streamed) while
// they are written.
int writePageFiles(const BatchRequest& request, const PagePlan& plan, const JobColumn& column) {
    if (const std::string problem = preparedFolder(request.output); !problem.empty()) {
        printError(problem);
        return ExitCode::InputOutput;
    }
    const InterruptGuard interrupt;
    BatchFolder folder;
    if (!takeBatchFolder(folder, request.output, pageNames(request), [] { return InterruptGuard::interrupted(); }))
        return INTERRUPTED_STATUS;
    const std::size_t pages = pageCountOf(column.textCount, request.style);
    // PNG pages are compressed by an amount known only once drawn: their space is not checked ahead.
    if (request.format == PageFormat::Bmp) {
        if (const std::string problem = spaceProblem(request, pages, plan.fileBytes); !problem.empty()) {
            printError(problem);
            return ExitCode::InputOutput;
        }
    }
    TerminalPages terminal(request.input, request.style.symbol.level, pages, column.imported.firstRow);
    PageJob job(request, plan, terminal);
    job.setTexts(column.imported.texts, column.imported.captions);
    job.setRows(column.rows, column.emptyRows);
    if (!column.streamed)
        return terminal.finish(job.finish(job.writePages()), job.checker());
    const StreamedEnd streamed = job.writeStreamed(column.textCount, column.imported.encoding);
    const BatchOutcome total = job.finish(streamed.end);
    if (streamed.end != BatchOutcome::End::Done || !streamed.readFailed)
        return terminal.finish(total, job.checker());
    terminal.finish(total, job.checker());
    printError(!streamed.error.empty()
                   ? streamed.error
                   : "cannot import '" + request.input + "': the file changed while it was read; pages may be missing");
    return ExitCode::InputOutput;
}

// Twice the largest side in pixels that the logo is drawn at on the pages: logoPercent of the page's
// smaller side, which no symbol passes; a PDF page's pixels at its check's resolution, 300 dpi at
// least.
int pageLogoSide(const BatchRequest& request, const PagePlan& plan, int logoPercent) {
    constexpr int LEAST_PDF_DPI = 300;
    const double pageSide = request.format == PageFormat::Pdf ? std::min(request.paperWidthMm, request.paperHeightMm) /
                                                                    25.4 * std::max(LEAST_PDF_DPI, request.checkDpi)
                                                              : std::min(plan.page.width(), plan.page.height());
    return std::max(1, static_cast<int>(std::ceil(2 * pageSide * logoPercent / 100)));
}

// The pages of a request: its logo, its column, then the pages or their PDF.
int runPages(BatchCommandLine& line) {
    BatchRequest& request = line.request;
    if (!line.logoFile.empty()) {
        std::string error;
        request.style.symbol.logo =
            readSymbolPicture(line.logoFile, "logo", error, pageLogoSide(request, line.plan, line.logoPercent));
        if (request.style.symbol.logo.isNull()) {
            printError(error);
            return ExitCode::InputOutput;
        }
        request.style.symbol.logoPercent = line.logoPercent;
    }
    const JobColumn column = readJobColumn(request);
    if (!request.style.testPage && !request.labels.withoutSheet()) {
        if (!column.imported.ok()) {
            printError(column.imported.error);
            return ExitCode::InputOutput;
        }
        for (const std::string& note : importNotes(request.input, column.imported))
            printError(note);
    }
    if (const std::optional<int> status = labelsProblem(request.input, column))
        return *status;
    const auto list = [&] {
        return labelListOfPages(column.imported.texts, line.plan.places, request.style.fill.startAt);
    };
    const std::unique_ptr<QGuiApplication> fonts =
        request.captions != CaptionSource::None ? fontApplication() : nullptr;
    if (request.format != PageFormat::Pdf)
        return withList(writePageFiles(request, line.plan, column), line.list, list);
    const InterruptGuard interrupt;
    const FileFolder pdf = folderOfFile(request.output);
    BatchFolder folder;
    if (!takeBatchFolder(folder, pdf.folder, pdf.names, [] { return InterruptGuard::interrupted(); }))
        return INTERRUPTED_STATUS;
    TerminalPdf terminal(request.input, request.style.symbol.level, column.imported.firstRow);
    PageJob job(request, line.plan, terminal);
    job.setTexts(column.imported.texts, column.imported.captions);
    job.setRows(column.rows, column.emptyRows);
    return withList(terminal.finish(job.writePdf(), request.output, job.checker()), line.list, list);
}

} // namespace

int runBatchCommand(std::span<const char* const> args) {
    BatchCommandLine line;
    if (const std::optional<int> status = parseBatchCommand(args, line))
        return *status;
    if (line.perCode)
        return runPerCode(line);
    return runPages(line);
}
