// The page job run without a window or a terminal: an observer that records what it is told.
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "PageJob.h"

namespace {

// Keeps what the job reports in separate lists, so a page that was made but not written shows up
// as a difference between made and written. The lists have no lock, so the job must not call the
// observer from two threads at once.
class RecordingObserver : public JobObserver {
public:
    // With the default, made.size() does not reach the limit and the job runs to its end.
    std::size_t cancelAfter = SIZE_MAX; // pages made before keepGoing says no
    std::vector<std::size_t> made;
    std::vector<std::size_t> written;
    std::vector<std::size_t> failedTexts;

    // Counts pages made, not pages written. With cancelAfter 3 it agrees at 0, 1 and 2 pages and
    // refuses from 3 on; made only grows, so a refusal stays a refusal.
    bool keepGoing() override { return made.size() < cancelAfter; }
    void pageMade(std::size_t page, const std::vector<JobText>& texts) override {
        made.push_back(page);
        for (const JobText& text : texts)
            failedTexts.push_back(text.index);
    }
    void pageWritten(std::size_t page, const std::string&) override { written.push_back(page); }
};

// The tests count one page for each text, so page numbers and text indexes can be compared
// directly. Neither an input column nor the check is set here; tests that need them add them.
BatchRequest smallPages(const std::string& folder) {
    BatchRequest request;
    request.output = folder;
    request.dpi = 10; // 39 x 39 pixels
    request.style.symbol.level = 3;
    return request;
}

// The page numbers 0 to count - 1. Comparing a whole list with this catches a gap, a repeat and a
// wrong order at once; for 0 it is empty.
std::vector<std::size_t> upTo(std::size_t count) {
    std::vector<std::size_t> pages(count);
    for (std::size_t k = 0; k < count; ++k)
        pages[k] = k;
    return pages;
}

TEST(PageJob, WritesEveryPageInOrderAndTellsTheTextsThatFail) {
    QTemporaryDir dir;
    const BatchRequest request = smallPages(dir.path().toStdString());
    const PagePlan plan = planPages(request);
    ASSERT_TRUE(plan.ok());
    // 3000 bytes exceed the 2953 that the largest QR symbol holds at its lowest correction level,
    // so this text fails whatever the version. A text that fails still takes its page: five files
    // are expected, not three.
    const std::vector<std::string> texts{"one", std::string(3000, 'x'), "three", "", "five"};
    RecordingObserver observer;
    PageJob job(request, plan, observer);
    job.setTexts(texts, {});
    // The texts must be set before writePages, and what writePages returns goes through finish to
    // give the total.
    const BatchOutcome total = job.finish(job.writePages());
    EXPECT_EQ(total.end, BatchOutcome::End::Done);
    EXPECT_EQ(total.written, 5u);
    EXPECT_EQ(observer.made, upTo(5));
    EXPECT_EQ(observer.written, upTo(5));
    EXPECT_EQ(observer.failedTexts, (std::vector<std::size_t>{1, 3})); // too long, and empty
    for (std::size_t page = 0; page < 5; ++page)
        EXPECT_TRUE(std::filesystem::is_regular_file(request.pageFileName(page)));
    EXPECT_EQ(job.checker(), nullptr);
}

TEST(PageJob, CancelStopsWithThePagesMadeSoFar) {
    QTemporaryDir dir;
    const BatchRequest request = smallPages(dir.path().toStdString());
    const PagePlan plan = planPages(request);
    const std::vector<std::string> texts(40, "text");
    RecordingObserver observer;
    observer.cancelAfter = 3;
    PageJob job(request, plan, observer);
    job.setTexts(texts, {});
    const BatchOutcome total = job.finish(job.writePages());
    EXPECT_EQ(total.end, BatchOutcome::End::Cancelled);
    // Pages already in work when keepGoing refuses may or may not still be written, so no exact
    // count is expected. What must hold is that fewer than 40 are written and that they form an
    // unbroken run from page 0.
    EXPECT_LT(total.written, texts.size());
    EXPECT_EQ(observer.written, upTo(total.written));
    EXPECT_FALSE(std::filesystem::exists(request.pageFileName(texts.size() - 1)));
}

TEST(PageJob, StreamsALongColumnInRoundsNumberedAsOne) {
    QTemporaryDir dir;
    const std::string csv = dir.path().toStdString() + "/in.csv";
    // Two full rounds and a partial one, so the numbering has to carry on across two round
    // boundaries and the last round ends early.
    const std::size_t count = 2 * PageJob::ROUND_PAGES + 7;
    {
        // The inner block closes the stream, so all the rows are in the file before readJobColumn
        // opens it.
        std::ofstream out(csv);
        for (std::size_t k = 0; k < count; ++k)
            out << "T" << k << "\n";
    }
    BatchRequest request = smallPages(dir.path().toStdString() + "/pages");
    request.input = csv;
    std::filesystem::create_directory(request.output);
    const JobColumn column = readJobColumn(request);
    ASSERT_TRUE(column.imported.ok());
    EXPECT_TRUE(column.streamed);
    EXPECT_EQ(column.textCount, count);
    EXPECT_TRUE(column.imported.texts.empty()); // only counted

    const PagePlan plan = planPages(request);
    RecordingObserver observer;
    PageJob job(request, plan, observer);
    // The first reading kept only the count and the encoding; both are handed on here, and the
    // texts are read from the file again round by round.
    const StreamedEnd streamed = job.writeStreamed(column.textCount, column.imported.encoding);
    EXPECT_FALSE(streamed.readFailed);
    const BatchOutcome total = job.finish(streamed.end);
    EXPECT_EQ(total.end, BatchOutcome::End::Done);
    EXPECT_EQ(total.written, count);
    EXPECT_EQ(observer.made, upTo(count));
    EXPECT_EQ(observer.written, upTo(count));
}

TEST(PageJob, AColumnWithTheCheckIsReadWholeAndChecked) {
    QTemporaryDir dir;
    const std::string csv = dir.path().toStdString() + "/in.csv";
    // The temporary stream is destroyed at the end of this statement, which puts the rows in the
    // file before it is read.
    std::ofstream(csv) << "A1\nA2\n";
    BatchRequest request = smallPages(dir.path().toStdString());
    // At 10 dpi the page is 39 pixels wide, hardly more than one for each of the 29 modules of the
    // smallest symbol with its quiet zone. At 300 dpi it is about 1181 wide, enough for the check
    // to read the symbol back.
    request.dpi = 300;
    request.input = csv;
    request.check = true;
    const JobColumn column = readJobColumn(request);
    EXPECT_FALSE(column.streamed);
    ASSERT_EQ(column.imported.texts.size(), 2u);
    const PagePlan plan = planPages(request);
    RecordingObserver observer;
    PageJob job(request, plan, observer);
    job.setTexts(column.imported.texts, column.imported.captions);
    EXPECT_EQ(job.finish(job.writePages()).written, 2u);
    ASSERT_NE(job.checker(), nullptr);
    EXPECT_EQ(job.checker()->checked(), 2u);
    EXPECT_FALSE(job.checker()->anyFailed());
}

// The window's saves and the command line write pages and per-code files through the job: a
// symbolic link at one of their names, in the folder, is replaced, and the file outside stays.
TEST(PageJob, PagesAndFilesReplaceALinkAtTheirNames) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const std::string target = outside.path().toStdString() + "/target";
    std::ofstream(target) << "outside";
    const BatchRequest request = smallPages(dir.path().toStdString());
    std::filesystem::create_symlink(target, request.pageFileName(0));
    const std::string perCode = dir.path().toStdString() + "/text.png";
    std::filesystem::create_symlink(target, perCode);

    const std::vector<std::string> texts{"one", "two"};
    const PagePlan plan = planPages(request);
    RecordingObserver observer;
    PageJob job(request, plan, observer);
    job.setTexts(texts, {});
    EXPECT_EQ(job.finish(job.writePages()).written, 2u);
    BatchJob files;
    files.fileCount = 1;
    files.fileName = [&](std::size_t) { return perCode; };
    files.makeFile = [](std::size_t) {
        MadeFile file;
        file.bytes = "per code";
        return file;
    };
    EXPECT_EQ(writeJobFiles(files, observer).written, 1u);

    // symlink_status looks at the name itself. Plain is_regular_file(name) follows a link and
    // would also accept one that still points to the target.
    for (const std::string& name : {request.pageFileName(0), perCode})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) << name;
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
}

// This process's resident kilobytes: its peak since the last reset ("VmHWM:"), or now ("VmRSS:").
long residentKb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Matches the key only at the start of a line. stol skips the blanks after it and stops
        // before the unit, so "VmRSS:   5120 kB" gives 5120; without such a file or line the
        // result is -1.
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

// A large PNG page holds the picture it is drawn into, its colours as an 8-bit picture and its
// file: no 32-bit copy of the page on the way, with or without a logo.
TEST(PageJob, ALargePngPageHoldsNoCopyOfItsPicture) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine are resident too";
#endif
    for (const bool logo : {false, true}) {
        SCOPED_TRACE(logo ? "logo" : "no logo");
        QTemporaryDir dir;
        BatchRequest request = smallPages(dir.path().toStdString());
        request.format = PageFormat::Png;
        request.dpi = 1524; // 6000 x 6000 pixels: 144 MB at 4 bytes a pixel
        if (logo) {
            request.style.symbol.logo = QImage(64, 64, QImage::Format_RGB32);
            request.style.symbol.logo.fill(Qt::red);
            request.style.symbol.logoPercent = 20;
        }
        const PagePlan plan = planPages(request);
        ASSERT_TRUE(plan.ok());
        const std::vector<std::string> texts{"one", "two"};
        RecordingObserver observer;
        PageJob job(request, plan, observer);
        job.setTexts(texts, {});
        const long before = residentKb("VmRSS:");
        // Writing 5 to clear_refs makes Linux set the peak back to the present resident size;
        // without that, the second pass would still see the peak of the first. The stream is
        // closed at the end of the condition, so the reset happens before any page is made.
        if (!(std::ofstream("/proc/self/clear_refs") << "5")) // the peak from here on
            GTEST_SKIP() << "no reset of the resident peak here";
        const BatchOutcome total = job.finish(job.writePages());
        // 36,000,000 pixels, so one byte a pixel is 35156 kB. The picture takes 4 bytes and its
        // 8-bit form 1, which leaves 2 of the 7 for the file and the rest. A second 32-bit picture
        // would bring it to 9 and fail.
        const long pixelsKb = 6000L * 6000 / 1024;
        EXPECT_EQ(total.written, 2u);
        EXPECT_LT(residentKb("VmHWM:") - before, 7 * pixelsKb);
    }
}

// The threads of this process.
std::size_t threadsNow() {
    // Linux lists one entry for each thread here, the calling one included, so only differences
    // between two counts tell the number of workers.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// The check reads each symbol's pixels again: pages that two workers could hold at once without
// it take one worker with it.
TEST(PageJob, TheCheckCountsInWhatALargePageHolds) {
    QTemporaryDir dir;
    BatchRequest request = smallPages(dir.path().toStdString());
    // Two such pages come to 420 MB without the check and 600 MB with it, and only the second is
    // too much for two workers. Another dpi can move both sums to the same side and leave the test
    // proving nothing.
    request.dpi = 1391; // 5476 x 5476 pixels: 210 MB with the file, 300 MB with the check
    request.check = true;
    const PagePlan plan = planPages(request);
    ASSERT_TRUE(plan.ok());
    const std::vector<std::string> texts{"one", "two", "three"};
    class ThreadCounter : public RecordingObserver {
    public:
        // Counted when the observer is constructed, so it has to exist before the job starts its
        // workers.
        std::size_t before = threadsNow();
        std::size_t most = 0;
        void pageMade(std::size_t page, const std::vector<JobText>& texts) override {
            // Sampled while the job runs, since the workers may be gone once writePages returns.
            // The base call keeps made growing, which keepGoing depends on.
            most = std::max(most, threadsNow() - before);
            RecordingObserver::pageMade(page, texts);
        }
    } observer;
    PageJob job(request, plan, observer);
    job.setTexts(texts, {});
    EXPECT_EQ(job.finish(job.writePages()).written, 3u);
    EXPECT_EQ(job.checker()->checked(), 3u);
    EXPECT_EQ(observer.most, 1u);
}

} // namespace
