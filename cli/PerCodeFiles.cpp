/*
 * Writes one symbol file per non-empty text of a batch. The saver decides at construction which
 * names to write and which existing ones to leave, then hands the batch writer a job of callbacks:
 * makeFile encodes one text in memory, and written or failed reports what became of it. Outcomes
 * gather in the saver's flags and messages, which run turns into the exit status once the writer
 * has returned. Files are numbered without gaps while names, rows and checks go by text index, so
 * m_textOfFile translates between the two.
 */
#include "PerCodeFiles.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "BatchReport.h"
#include "BatchTerminal.h"
#include "BatchWriter.h"
#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "PageCheck.h"
#include "SymbolPicture.h"

namespace {

// Modules of a version 40 symbol's side (ISO/IEC 18004, 5.3.1).
constexpr int LARGEST_SYMBOL_MODULES = 177;

// With no default label, compilers can warn when a format is added but not handled here.
std::string extensionOf(SymbolFormat format) {
    switch (format) {
    case SymbolFormat::Bmp:
        return ".bmp";
    case SymbolFormat::Png:
        return ".png";
    case SymbolFormat::Svg:
        return ".svg";
    case SymbolFormat::Pdf:
        return ".pdf";
    case SymbolFormat::Txt:
        return ".txt";
    case SymbolFormat::Json:
        return ".json";
    }
    return {};
}

// Anything of that name: a file, a folder, a link (even one to nothing).
bool nameExists(const std::string& path) {
    // The error_code overload does not throw. A lookup that fails for a reason other than a
    // missing name gives a type other than not_found, so the name counts as taken.
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// "left 2 files that exist: 'D/a.png', 'D/b.png' (give --overwrite to replace them)", the first ten
// named.
std::string leftMessage(const std::vector<std::string>& left) {
    // Of 12 names, ten are quoted and " and 2 more" follows.
    constexpr std::size_t NAMED = 10;
    const bool one = left.size() == 1;
    std::string message = "left " + std::to_string(left.size()) + (one ? " file that exists: " : " files that exist: ");
    for (std::size_t k = 0; k < left.size() && k < NAMED; ++k)
        message += (k > 0 ? ", '" : "'") + left[k] + "'";
    if (left.size() > NAMED)
        message += " and " + std::to_string(left.size() - NAMED) + " more";
    return message + (one ? " (give --overwrite to replace it)" : " (give --overwrite to replace them)");
}

// Makes the files on the writer's workers and tells on the terminal what happens.
class PerCodeSaver : public BatchObserver {
public:
    PerCodeSaver(const PerCodeBatch& batch, const std::function<bool()>& interrupted)
        : m_batch(batch), m_interrupted(interrupted), m_names(perCodeNamesOf(batch)) {
        m_prefix = batch.folder.ends_with('/') ? batch.folder : batch.folder + "/";
        // For the texts "A", "" and "B" with no name taken, m_textOfFile becomes {0, 2}: file 1 is
        // text 2.
        for (std::size_t k = 0; k < batch.texts.size(); ++k) {
            if (batch.texts[k].empty())
                continue;
            // Tested once, before the batch makes anything, so its own files are not mistaken for
            // ones that were there.
            if (!batch.overwrite && nameExists(m_prefix + m_names[k]))
                m_left.push_back(m_prefix + m_names[k]);
            else
                m_textOfFile.push_back(k);
        }
        if (batch.settings.check)
            m_checker.emplace(batch.texts, m_pageStyle, batch.settings.checkStrict);
    }

    int run() {
        BatchJob job;
        job.fileCount = m_textOfFile.size();
        job.fileName = [&](std::size_t file) { return m_prefix + m_names[m_textOfFile[file]]; };
        job.makeFile = [&](std::size_t file) { return makeFile(m_textOfFile[file]); };
        // The picture while it is drawn at 32 bits, and its file.
        const auto side = static_cast<std::uint64_t>(largestPerCodeSide(m_batch.settings.style));
        // Four bytes a pixel, twice: the default style has a side of 1480 pixels, so 8 * 1480 *
        // 1480 = 17,523,200 bytes. The largest sides need the 64-bit type.
        job.bytesPerFile = 8 * side * side;
        const BatchOutcome outcome = writeBatch(job, *this);
        const int status = reportBatchEnd({.end = outcome.end,
                                           .written = outcome.written,
                                           .total = m_textOfFile.size(),
                                           .unit = "file",
                                           .stopMessage = m_stopMessage,
                                           .outputError = m_outputError,
                                           .checker = m_checker ? &*m_checker : nullptr,
                                           .firstRow = m_batch.firstRow,
                                           .writeFailed = m_writeFailed,
                                           .textsFailed = m_textsFailed});
        // Names left alone replace whatever status the report gave, even that of a failed text or
        // check; only an interrupted batch keeps its own and does not mention them.
        if (m_left.empty() || status == INTERRUPTED_STATUS)
            return status;
        printError(leftMessage(m_left));
        return ExitCode::InputOutput;
    }

    // A failed write to standard output, noted by written(), stops the batch just as an interrupt
    // does.
    bool keepGoing() override { return !m_interrupted() && m_outputError.empty(); }

    void written(std::size_t, const std::string& path, const MadeFile&) override {
        if (const std::string error = writeStandardOutput(path + "\n"); !error.empty())
            m_outputError = error;
    }

    void failed(std::size_t file, const std::string& path, int error, const MadeFile& made) override {
        // A text that cannot be encoded: its index is noted.
        if (!made.itemNotes.empty()) {
            // Rows are indexed by text, not by file, so a filled rows needs an entry for each
            // text. With rows empty and firstRow 2, text 3 is row 5.
            const std::size_t text = m_textOfFile[file];
            const std::int64_t row =
                m_batch.rows.empty() ? m_batch.firstRow + static_cast<std::int64_t>(text) : m_batch.rows[text];
            printError(labelName(m_batch.input, row) + ": " + made.error + "; no file written");
            m_textsFailed = true;
            return;
        }
        m_writeFailed = true;
        const std::string message = writeFailureMessage(path, error, made);
        if (error > 0 && endsWriting(error))
            m_stopMessage = message; // said with the count when the batch has stopped
        else
            printError(message);
    }

private:
    // On a worker thread.
    MadeFile makeFile(std::size_t index) {
        // Runs on a worker, so it leaves the saver's flags and messages alone and hands failures
        // back in MadeFile for failed() to record.
        std::optional<SymbolCheck> check;
        SymbolChecker checker;
        if (m_checker) {
            checker = [&check](const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                               const std::string& output, const std::string&) {
                SymbolCheckOutcome outcome;
                // The whole check is kept for countSymbol below, while encodeText gets only the
                // error and whether the symbol decodes. On an error checkWrittenSymbol still
                // returns an empty check, so reading check->decodes is valid.
                check = checkWrittenSymbol(encoder, text, settings, output, outcome.error);
                outcome.decodes = check->decodes;
                return outcome;
            };
        }
        EncodeOutcome outcome = encodeText(m_batch.texts[index], m_batch.settings, makeSymbolPicture, checker);
        MadeFile file;
        if (!outcome.error.empty()) {
            file.error = std::move(outcome.error);
            // Making the picture failed for want of memory or a picture file: not the text's fault.
            if (outcome.exitCode != ExitCode::InputOutput)
                file.itemNotes.push_back(index);
            return file;
        }
        // Reached only without an error, so a text that got no file contents is not counted.
        if (check)
            m_checker->countSymbol(index, std::move(*check));
        file.bytes = std::move(outcome.output);
        return file;
    }

    // This and m_interrupted are references: what they refer to must outlive the saver.
    const PerCodeBatch& m_batch;
    const std::function<bool()>& m_interrupted;
    const std::vector<std::string> m_names;
    std::string m_prefix;
    std::vector<std::size_t> m_textOfFile; // the text of each file: the texts that are not empty
    std::vector<std::string> m_left;       // the names that exist, left as they are
    // Declared before m_checker, which is constructed from it, and therefore destroyed after it.
    const PageStyle m_pageStyle;           // the checker's; no page is drawn
    std::optional<PageChecker> m_checker;
    bool m_textsFailed = false;
    bool m_writeFailed = false;
    std::string m_stopMessage;
    std::string m_outputError;
};

} // namespace

long long largestPerCodeSide(const PictureStyle& style) {
    if (style.printSized()) {
        const double sizeMm = style.sizeMm > 0 ? style.sizeMm : DEFAULT_PRINT_SIZE_MM;
        const int dpi = style.dpi > 0 ? style.dpi : DEFAULT_PRINT_DPI;
        return static_cast<long long>(sizeMm / 25.4 * dpi + 0.5);
    }
    // With the default border and module size: (177 + 2 * 4) * 8 = 1480.
    return static_cast<long long>(LARGEST_SYMBOL_MODULES + 2 * style.border) * style.modulePixels;
}

// The rows of the batch are not passed on: names are made from firstRow even where messages use
// other row numbers.
std::vector<std::string> perCodeNamesOf(const PerCodeBatch& batch) {
    return perCodeFileNames(batch.texts, batch.firstRow, batch.naming, extensionOf(batch.settings.format));
}

int writePerCodeFiles(const PerCodeBatch& batch, const std::function<bool()>& interrupted) {
    // Declared before the saver, so it lives until run() has returned; the folder is also taken
    // before the saver's constructor looks for existing names in it.
    BatchFolder folder;
    if (!takeBatchFolder(folder, batch.folder, {BatchNames::Kind::PerCode, extensionOf(batch.settings.format)},
                         interrupted))
        return INTERRUPTED_STATUS;
    PerCodeSaver saver(batch, interrupted);
    return saver.run();
}
