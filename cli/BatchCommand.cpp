#include "BatchCommand.h"

#include <algorithm>
#include <cmath>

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

// `tessara batch --per-code`: the texts of the file, one file each.
int runPerCode(PerCodeBatch& batch, const ImportOptions& options) {
    // The pictures once for every file, refused before anything is read or made.
    if (const std::string error = readStylePictures(batch.settings.style, batch.settings.format); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    ImportResult imported = importWorkbook(batch.input, options);
    if (!imported.ok()) {
        printError(imported.error);
        return ExitCode::InputOutput;
    }
    for (const std::string& note : importNotes(batch.input, imported))
        printError(note);
    if (const std::string problem = preparedFolder(batch.folder); !problem.empty()) {
        printError(problem);
        return ExitCode::InputOutput;
    }
    batch.texts = std::move(imported.texts);
    batch.firstRow = imported.firstRow;
    const InterruptGuard interrupt;
    return writePerCodeFiles(batch, [] { return InterruptGuard::interrupted(); });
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
    if (!request.style.testPage) {
        if (!column.imported.ok()) {
            printError(column.imported.error);
            return ExitCode::InputOutput;
        }
        for (const std::string& note : importNotes(request.input, column.imported))
            printError(note);
    }
    const std::unique_ptr<QGuiApplication> fonts =
        request.captions != CaptionSource::None ? fontApplication() : nullptr;
    if (request.format != PageFormat::Pdf)
        return writePageFiles(request, line.plan, column);
    const InterruptGuard interrupt;
    const FileFolder pdf = folderOfFile(request.output);
    BatchFolder folder;
    if (!takeBatchFolder(folder, pdf.folder, pdf.names, [] { return InterruptGuard::interrupted(); }))
        return INTERRUPTED_STATUS;
    TerminalPdf terminal(request.input, request.style.symbol.level, column.imported.firstRow);
    PageJob job(request, line.plan, terminal);
    job.setTexts(column.imported.texts, column.imported.captions);
    return terminal.finish(job.writePdf(), request.output, job.checker());
}

} // namespace

int runBatchCommand(std::span<const char* const> args) {
    BatchCommandLine line;
    if (const std::optional<int> status = parseBatchCommand(args, line))
        return *status;
    if (line.perCode)
        return runPerCode(line.perCodeBatch, line.request.import);
    return runPages(line);
}
