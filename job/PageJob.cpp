#include "PageJob.h"

#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include "BmpFile.h"
#include "StreamedPages.h"

namespace {

// What the symbol check holds for a pixel of a page's symbols while it reads them.
constexpr std::uint64_t CHECK_BYTES_PER_PIXEL = 3;

// Counts the texts of a column without keeping them.
class CountingSink : public ImportSink {
public:
    void take(std::vector<std::string>& texts, std::vector<std::string>&) override { count += texts.size(); }
    std::size_t count = 0;
};

// Counts the labels of a column's rows without keeping them, and checks their copies.
class LabelCountingSink : public ImportSink {
public:
    explicit LabelCountingSink(LabelMaker& maker) : m_maker(maker) {}
    void takeRows(ImportRows& rows) override {
        if (!error.empty())
            return;
        m_maker.count(rows, count, error);
    }
    std::uint64_t count = 0;
    std::string error;

private:
    LabelMaker& m_maker;
};

// The rows of a whole import, as the sink would have them.
ImportRows rowsOf(ImportResult& imported) {
    return {.texts = std::move(imported.texts),
            .captions = std::move(imported.captions),
            .cells = std::move(imported.cells),
            .counts = std::move(imported.counts)};
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

JobColumn readJobColumn(const BatchRequest& request) {
    JobColumn column;
    if (request.style.testPage)
        return column; // a test page needs no texts: it has none
    // Pages without the check are written while the column is read, when the file can be read twice
    // (a regular file) and its rows come in order (not .xls, which holds 65,536 rows at most).
    const bool streamed = !request.readWhole && !request.check && request.format != PageFormat::Pdf &&
                          isRegularFile(request.input) && detectWorkbookFormat(request.input) != WorkbookFormat::Xls;
    if (request.labels.makesLabels())
        return readLabels(request.labels, request.input, request.import, request.captions == CaptionSource::Column,
                          streamed);
    column.streamed = streamed;
    ImportOptions options = request.import;
    CountingSink counted;
    if (column.streamed)
        options.sink = &counted;
    column.imported = importWorkbook(request.input, options);
    column.textCount = column.streamed ? counted.count : column.imported.texts.size();
    return column;
}

JobColumn readLabels(const LabelRecipe& recipe, const std::string& input, const ImportOptions& options, bool captions,
                     bool streamed) {
    JobColumn column;
    const int sets = recipe.collate ? recipe.copies : 1;
    if (recipe.withoutSheet()) {
        Labels labels;
        if (!generateLabels(recipe, captions, labels, column.labelError))
            return column;
        column.textCount = labels.texts.size();
        column.imported.texts = std::move(labels.texts);
        column.imported.captions = std::move(labels.captions);
        column.rows = std::move(labels.rows);
        return column;
    }
    LabelMaker maker(recipe, options, captions);
    column.streamed = streamed;
    if (streamed) {
        ImportOptions counting = options;
        LabelCountingSink counted(maker);
        counting.sink = &counted;
        column.imported = importWorkbook(input, counting);
        column.textCount = static_cast<std::size_t>(counted.count) * static_cast<std::size_t>(sets);
        column.labelError = counted.error;
        column.emptyColumns = maker.emptyColumns();
        return column;
    }
    column.imported = importWorkbook(input, options);
    if (!column.imported.ok())
        return column;
    ImportRows rows = rowsOf(column.imported);
    std::uint64_t counted = 0;
    if (!maker.count(rows, counted, column.labelError))
        return column;
    column.emptyColumns = maker.emptyColumns();
    Labels labels;
    for (int set = 0; set < sets; ++set) {
        ImportRows again = set + 1 < sets ? rows : std::move(rows);
        maker.restart();
        maker.add(again, labels, column.labelError);
    }
    column.textCount = labels.texts.size();
    column.imported.texts = std::move(labels.texts);
    column.imported.captions = std::move(labels.captions);
    column.rows = std::move(labels.rows);
    column.emptyRows = std::move(labels.emptyRows);
    return column;
}

// The pages of one call of the writer: which page and text of the batch they begin with, and while
// they are made their texts and layout. Lives up to the commit that renames its pages.
class PageJob::RoundObserver : public BatchObserver {
public:
    RoundObserver(PageJob& job, std::size_t firstPage, std::size_t firstText, const std::vector<std::string>& texts,
                  const PageStyle& style, const std::vector<std::int64_t>* rows)
        : firstPage(firstPage), firstText(firstText), texts(&texts), rows(rows), style(&style), m_job(job) {}

    const std::size_t firstPage;
    const std::size_t firstText;
    const std::vector<std::string>* texts; // only while the round is written
    const std::vector<std::int64_t>* rows; // of the texts, when labels are made
    const PageStyle* style;

    bool keepGoing() override { return m_job.m_observer.keepGoing(); }
    void made(std::size_t index, const std::string&, const MadeFile& file) override {
        std::vector<JobText> failed;
        for (const std::size_t text : file.itemNotes)
            failed.push_back({firstText + text, &(*texts)[text], rows != nullptr ? (*rows)[text] : 0});
        m_job.m_observer.pageMade(firstPage + index, failed);
    }
    void written(std::size_t index, const std::string& path, const MadeFile&) override {
        m_job.m_observer.pageWritten(firstPage + index, path);
    }
    void failed(std::size_t index, const std::string& path, int error, const MadeFile& file) override {
        m_job.m_observer.pageFailed(firstPage + index, path, error, file);
    }

private:
    PageJob& m_job;
};

// The observer of the PDF writer: the check of each page as it is made, the job's observer for the rest.
class PageJob::PdfObserver : public PdfPageObserver {
public:
    explicit PdfObserver(PageJob& job) : m_job(job) {}

    bool keepGoing() override { return m_job.m_observer.keepGoing(); }
    void pageMade(std::size_t index) override {
        if (m_job.m_checker)
            m_job.m_checker->checkVectorPage(index, m_job.m_request.paperWidthMm, m_job.m_request.paperHeightMm,
                                             m_job.m_request.checkDpi);
    }
    void pageDrawn(std::size_t index, const std::vector<std::size_t>& failedTexts) override {
        std::vector<JobText> failed;
        for (const std::size_t text : failedTexts)
            failed.push_back({text, &(*m_job.m_texts)[text], m_job.m_rows != nullptr ? (*m_job.m_rows)[text] : 0});
        m_job.m_observer.pageMade(index, failed);
    }

private:
    PageJob& m_job;
};

PageJob::PageJob(const BatchRequest& request, const PagePlan& plan, JobObserver& observer)
    : m_request(request), m_plan(plan), m_observer(observer), m_style(request.style) {
    m_style.captions = nullptr;
}

PageJob::~PageJob() = default;

void PageJob::setTexts(const std::vector<std::string>& texts, const std::vector<std::string>& captions) {
    m_texts = &texts;
    m_style.captions = m_request.captions == CaptionSource::Texts    ? &texts
                       : m_request.captions == CaptionSource::Column ? &captions
                                                                     : nullptr;
    m_checker.reset();
    if (m_request.check)
        m_checker.emplace(texts, m_style, m_request.checkStrict);
}

void PageJob::setRows(const std::vector<std::int64_t>& rows, const std::vector<std::int64_t>& emptyRows) {
    m_rows = rows.empty() ? nullptr : &rows;
    for (const std::int64_t row : emptyRows)
        m_observer.labelRefused(row, "the template gives an empty text");
}

std::size_t PageJob::pageCount(std::size_t textCount) const {
    return pageCountOf(textCount, m_style);
}

BatchOutcome::End PageJob::writePages() {
    return writeRound(0, pageCount(m_texts->size()), 0, *m_texts, m_style, m_rows);
}

StreamedEnd PageJob::writeStreamed(std::size_t textCount, TextEncoding encoding) {
    StreamedPages pages(*this, m_style, textCount, m_request.captions);
    pages.convertFromGb18030 = encoding == TextEncoding::Gb18030;
    std::optional<LabelMaker> maker;
    if (m_request.labels.makesLabels())
        pages.setMaker(&maker.emplace(m_request.labels, m_request.import, m_request.captions == CaptionSource::Column));
    ImportOptions options = m_request.import;
    options.sink = &pages;
    // Collated copies: the whole column again for each set.
    const int sets = m_request.labels.collate ? m_request.labels.copies : 1;
    ImportResult read;
    for (int set = 0; set < sets && (set == 0 || (read.ok() && pages.end() == BatchOutcome::End::Done)); ++set) {
        if (maker)
            maker->restart();
        read = importWorkbook(m_request.input, options);
    }
    if (pages.end() != BatchOutcome::End::Done)
        return {.end = pages.end(), .readFailed = false, .error = {}};
    if (!read.ok() || !pages.complete())
        return {.end = BatchOutcome::End::Done,
                .readFailed = true,
                .error = !read.ok() && read.failure->reason != ImportReason::Damaged ? read.error : std::string()};
    pages.writeReady();
    return {.end = pages.end(), .readFailed = false, .error = {}};
}

PdfOutcome PageJob::writePdf() {
    PdfObserver observer(*this);
    return writePagesPdf(m_request.output, *m_texts, m_style, m_request.paperWidthMm, m_request.paperHeightMm,
                         observer);
}

BatchOutcome::End PageJob::writeRound(std::size_t firstPage, std::size_t count, std::size_t firstText,
                                      const std::vector<std::string>& texts, const PageStyle& style,
                                      const std::vector<std::int64_t>* rows) {
    m_rounds.push_back(std::make_unique<RoundObserver>(*this, firstPage, firstText, texts, style, rows));
    const RoundObserver& round = *m_rounds.back();
    BatchJob job;
    job.fileCount = count;
    job.fileName = [&](std::size_t index) { return m_request.pageFileName(firstPage + index); };
    job.makeFile = [&](std::size_t index) { return makePage(round, index); };
    job.bytesPerFile = m_plan.bytesPerFile;
    if (m_checker) // the check reads each symbol's pixels again: their grey and red, and the reader's copy
        job.bytesPerFile += CHECK_BYTES_PER_PIXEL * static_cast<std::uint64_t>(m_plan.page.width()) *
                            static_cast<std::uint64_t>(m_plan.page.height());
    // The pages of every round go to their names together, with one flush of the disk.
    const BatchOutcome outcome = writeBatch(job, *m_rounds.back(), m_commit);
    m_rounds.back()->texts = nullptr;
    m_rounds.back()->rows = nullptr;
    m_written += outcome.written;
    m_failed += outcome.failed;
    return outcome.end;
}

BatchOutcome PageJob::finish(BatchOutcome::End end) {
    const BatchOutcome committed = m_commit.commit();
    m_written += committed.written;
    m_failed += committed.failed;
    if (committed.end == BatchOutcome::End::Stopped)
        end = BatchOutcome::End::Stopped;
    return {.end = end, .written = m_written, .failed = m_failed, .error = committed.error};
}

MadeFile PageJob::makePage(const RoundObserver& round, std::size_t index) {
    // Each worker draws its pages into one picture of its own, over and over.
    thread_local QImage image;
    MadeFile file;
    const int width = m_plan.page.width();
    const int height = m_plan.page.height();
    const bool drawn =
        m_checker ? m_checker->renderCheckedPageInto(image, width, height, index, m_plan.mmPerPixel, &file.itemNotes)
                  : renderPageInto(image, width, height, index, *round.texts, *round.style, &file.itemNotes);
    const bool made = drawn && (m_request.format == PageFormat::Png
                                    ? pngFileBytes(image, file.bytes)
                                    : bmpFileInto(file.bytes, image, m_request.depth, m_plan.pixelsPerMetre));
    if (!made)
        file.error = "not enough memory for the page";
    return file;
}

namespace {

// The colours of a page picture (32-bit RGB) as indexes into palette, each pixel the nearest
// colour (the least sum of differences of red, green and blue; the first of equals), as Qt maps
// a picture onto a colour table, but without a 32-bit copy of the page on the way.
QImage indexedPage(const QImage& page, const QList<QRgb>& palette) {
    QImage indexed(page.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return indexed;
    indexed.setColorTable(palette);
    const auto nearest = [&](QRgb pixel) {
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
            const QRgb colour = palette[i];
            const int distance = std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
                                 std::abs(qBlue(pixel) - qBlue(colour));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return static_cast<uchar>(best);
    };
    std::vector<std::pair<QRgb, uchar>> seen; // a page has few colours
    QRgb last = page.width() > 0 ? ~page.pixel(0, 0) : 0;
    uchar lastIndex = 0;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        uchar* to = indexed.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = from[x] | 0xff000000u;
            if (pixel != last) {
                const auto known =
                    std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == pixel; });
                lastIndex = known != seen.end() ? known->second : seen.emplace_back(pixel, nearest(pixel)).second;
                last = pixel;
            }
            to[x] = lastIndex;
        }
    }
    return indexed;
}

// A device that appends what is written to a string: the PNG file straight into the page's bytes.
class StringDevice : public QIODevice {
public:
    explicit StringDevice(std::string& bytes) : m_bytes(bytes) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        m_bytes.append(data, static_cast<std::size_t>(size));
        return size;
    }

private:
    std::string& m_bytes;
};

} // namespace

// A PNG file of page into bytes, with the plan's resolution (0: none recorded) in its pHYs chunk. A
// page holds three colours (the page, its lines, the symbols): as an 8-bit palette picture, the
// same pixels take a quarter of the bytes to compress.
bool PageJob::pngFileBytes(QImage& page, std::string& bytes) const {
    QList<QRgb> colours{qRgb(255, 255, 255), PAGE_LINE_COLOR.rgb(), m_style.symbol.foreColor.rgb()};
    // Captions add black and the greys of their smoothed edges; a logo has colours of its own.
    if (m_request.captions != CaptionSource::None)
        colours << qRgb(0, 0, 0) << qRgb(64, 64, 64) << qRgb(128, 128, 128) << qRgb(192, 192, 192);
    QImage indexed;
    if (!m_style.symbol.drawsLogo()) {
        indexed = indexedPage(page, colours);
        if (indexed.isNull())
            return false;
    }
    // With a logo the worker's own picture is written as it is, its resolution as it was after.
    QImage& image = m_style.symbol.drawsLogo() ? page : indexed;
    const int keptX = image.dotsPerMeterX();
    const int keptY = image.dotsPerMeterY();
    if (m_plan.pixelsPerMetre > 0) {
        image.setDotsPerMeterX(m_plan.pixelsPerMetre);
        image.setDotsPerMeterY(m_plan.pixelsPerMetre);
    }
    bytes.clear();
    StringDevice device(bytes);
    const bool saved = device.open(QIODevice::WriteOnly) && image.save(&device, "PNG");
    image.setDotsPerMeterX(keptX);
    image.setDotsPerMeterY(keptY);
    return saved;
}

BatchOutcome writeJobFiles(const BatchJob& job, JobObserver& observer) {
    class FileObserver : public BatchObserver {
    public:
        explicit FileObserver(JobObserver& observer) : m_observer(observer) {}
        bool keepGoing() override { return m_observer.keepGoing(); }
        void made(std::size_t index, const std::string&, const MadeFile&) override { m_observer.pageMade(index, {}); }
        void written(std::size_t index, const std::string& path, const MadeFile&) override {
            m_observer.pageWritten(index, path);
        }
        void failed(std::size_t index, const std::string& path, int error, const MadeFile& file) override {
            m_observer.pageFailed(index, path, error, file);
        }

    private:
        JobObserver& m_observer;
    };
    FileObserver files(observer);
    return writeBatch(job, files);
}
