// Runs one batch of pages for the command line and the batch window: reads the column (while the
// pages are written, for a long one), draws the pages on the batch writer's workers and writes them
// through it (output/BatchWriter.h), or draws one PDF (pages/PagePdf.h), and tells an observer what
// happens, which each face shows in its own way (a line on the terminal, a progress dialog).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchRequest.h"
#include "BatchWriter.h"
#include "PageCheck.h"
#include "PagePdf.h"
#include "PagePlan.h"
#include "WorkbookReader.h"

// A text of the column that could not be encoded: its index in the column, and the text.
struct JobText {
    std::size_t index = 0;
    const std::string* text = nullptr;
    std::int64_t row = 0; // the sheet row (without a sheet: the running number) of made labels; else 0
};

// What a PageJob tells while it works; everything is called on the thread that runs it.
class JobObserver {
public:
    virtual ~JobObserver() = default;
    // Asked while the pages are made: false stops the job (Cancel, Ctrl+C). Pages already written
    // stay; a PDF is left unwritten.
    virtual bool keepGoing() { return true; }
    // Page `page` of the batch (from 0) is made (drawn, for a PDF); failedTexts are its texts that
    // could not be encoded, whose cells stay empty.
    virtual void pageMade(std::size_t /*page*/, const std::vector<JobText>& /*failedTexts*/) {}
    // Page `page` stands whole under path.
    virtual void pageWritten(std::size_t /*page*/, const std::string& /*path*/) {}
    // The label of row is left empty: why (a template that gives an empty text).
    virtual void labelRefused(std::int64_t /*row*/, const std::string& /*why*/) {}
    // Page `page` could not be made or written: error is an errno, or 0 with file.error set.
    virtual void pageFailed(std::size_t /*page*/, const std::string& /*path*/, int /*error*/,
                            const MadeFile& /*file*/) {}
};

// The column of a request as first read: whole, or (streamed) only counted, to be read again while
// the pages are written.
struct JobColumn {
    ImportResult imported; // the texts and captions when not streamed; the encoding, rows and notes
    bool streamed = false;
    std::size_t textCount = 0;
    // Where request.labels makes the labels (JobLabels.h): the row of each label when not streamed,
    // the rows whose template gave an empty text, the template's columns empty in every row, and
    // why the labels cannot be made (a cell of copies that is no count; the random source failing).
    std::vector<std::int64_t> rows;
    std::vector<std::int64_t> emptyRows;
    std::vector<int> emptyColumns;
    std::string labelError;
};

// Reads request.input: counted only where the pages can be written while it is read again (BMP and
// PNG pages without the check, a regular file whose rows come in order: not .xls), else whole. A
// test page reads nothing. Labels without a sheet are made here.
JobColumn readJobColumn(const BatchRequest& request);
// The same for any face: the labels of recipe from input read with options (whole unless streamed),
// with captions of their own when captions.
JobColumn readLabels(const LabelRecipe& recipe, const std::string& input, const ImportOptions& options, bool captions,
                     bool streamed);

// How writeStreamed ended.
struct StreamedEnd {
    BatchOutcome::End end = BatchOutcome::End::Done;
    // The column could not be read again whole, or it changed since it was counted: pages may be
    // missing. error is the reader's message, or empty when the file changed.
    bool readFailed = false;
    std::string error;
};

class PageJob {
public:
    // request, plan and observer must outlive the job.
    PageJob(const BatchRequest& request, const PagePlan& plan, JobObserver& observer);
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // The texts of the pages, held by the caller while the job lives: the window's, or a column
    // read whole; captions as request.captions says. With request.check, the checker is made.
    void setTexts(const std::vector<std::string>& texts, const std::vector<std::string>& captions);
    // The rows of the texts given (JobColumn::rows), held by the caller; and tells the observer of
    // the labels left empty (JobColumn::emptyRows).
    void setRows(const std::vector<std::int64_t>& rows, const std::vector<std::int64_t>& emptyRows);
    // The style the pages are drawn in (request.style with the captions), and the symbol check.
    const PageStyle& style() const { return m_style; }
    PageChecker* checker() { return m_checker ? &*m_checker : nullptr; }
    // The pages of textCount texts.
    std::size_t pageCount(std::size_t textCount) const;

    // Every page of the texts given, in one batch of the writer.
    BatchOutcome::End writePages();
    // The pages of textCount texts of request.input, read again while they are written a round of
    // ROUND_PAGES at a time, so that memory stays the same for a thousand rows and for a million.
    StreamedEnd writeStreamed(std::size_t textCount, TextEncoding encoding);
    // The pages of the texts given as one PDF at request.output.
    PdfOutcome writePdf();
    // Puts the pages still under their temporary names onto their own, then tells the totals of the
    // job: end (Stopped when the last commit stopped), the pages written and those that failed.
    BatchOutcome finish(BatchOutcome::End end);

    // Pages written at a time while the column is read: the worker pool drains between two rounds.
    static constexpr std::size_t ROUND_PAGES = 256;

private:
    class RoundObserver;
    class PdfObserver;
    friend class StreamedPages;

    // Pages firstPage .. firstPage + count - 1, whose texts begin with text firstText of the column:
    // texts holds them, and style lays them out from the first of these pages on.
    BatchOutcome::End writeRound(std::size_t firstPage, std::size_t count, std::size_t firstText,
                                 const std::vector<std::string>& texts, const PageStyle& style,
                                 const std::vector<std::int64_t>* rows = nullptr);
    MadeFile makePage(const RoundObserver& round, std::size_t index); // on the workers
    bool pngFileBytes(QImage& page, std::string& bytes) const;

    const BatchRequest& m_request;
    const PagePlan& m_plan;
    JobObserver& m_observer;
    PageStyle m_style;
    const std::vector<std::string>* m_texts = nullptr;
    const std::vector<std::int64_t>* m_rows = nullptr;
    std::optional<PageChecker> m_checker;
    std::vector<std::unique_ptr<RoundObserver>> m_rounds; // told of their pages up to the last commit
    BatchCommit m_commit;
    std::size_t m_written = 0;
    std::size_t m_failed = 0;
};

// Files of a batch of one's own (one file per code) through the batch writer, told to observer as
// pages are: file `index` made, written or failed. The outcome as writeBatch gives it.
BatchOutcome writeJobFiles(const BatchJob& job, JobObserver& observer);
