// The batch PDF apart from the command line: the viewer preference added with every byte offset
// still right, a cancelled PDF leaving nothing behind, and the memory held while pages are made.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "PagePdf.h"
#include "PdfPrintScaling.h"
#include "SymbolReader.h"
#include "TempFolder.h"

namespace {

// Every in-use cross-reference entry points at its "N G obj" and startxref at "xref"; the objects
// are numbered from 0 in one subsection, as QPdfWriter writes them. Returns what is wrong, or "".
std::string xrefProblem(const std::string& pdf) {
    const std::size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos)
        return "no startxref";
    const std::size_t xref = std::stoull(pdf.substr(startxref + 9));
    if (pdf.compare(xref, 4, "xref") != 0)
        return "startxref points at '" + pdf.substr(xref, 10) + "'";
    const std::regex entry("(\\d{10}) (\\d{5}) ([nf])");
    std::size_t object = 0;
    const std::size_t tableEnd = pdf.find("trailer", xref);
    const std::string table = pdf.substr(xref, tableEnd - xref);
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator();
         ++it, ++object) {
        if ((*it)[3] != "n")
            continue;
        const std::string expected = std::to_string(object) + " 0 obj";
        if (pdf.compare(std::stoull((*it)[1]), expected.size(), expected) != 0)
            return "object " + std::to_string(object) + " is not at its offset";
    }
    return object > 1 ? "" : "empty table";
}

// A small PDF as a writer lays it out, offsets counted here.
std::string handMadePdf(const std::string& catalogExtra = {}, const std::string& trailerExtra = {}) {
    std::string pdf = "%PDF-1.6\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<<\n/Type /Catalog\n/Pages 2 0 R" + catalogExtra + "\n>>");
    object("<<\n/Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>");
    object("<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 100 100]\n>>");
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf +=
        "trailer\n<<\n/Size 4\n/Root 1 0 R" + trailerExtra + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(PdfPrintScalingTest, AddsThePreferenceToTheCatalogAndMovesTheOffsetsAfterIt) {
    const std::string pdf = handMadePdf();
    ASSERT_EQ(xrefProblem(pdf), "");
    const std::optional<std::string> changed = pdfWithPrintScalingNone(pdf);
    ASSERT_TRUE(changed);
    EXPECT_EQ(xrefProblem(*changed), "");
    EXPECT_NE(changed->find("1 0 obj\n<< /ViewerPreferences << /PrintScaling /None >>\n/Type /Catalog"),
              std::string::npos)
        << *changed;
    EXPECT_EQ(changed->size(), pdf.size() + std::string(" /ViewerPreferences << /PrintScaling /None >>").size());
}

TEST(PdfPrintScalingTest, RefusesWhatItCannotChangeSoundly) {
    const std::string pdf = handMadePdf();
    const std::vector<std::string> bad = {
        "",
        "%PDF-1.6\nno table\n",
        pdf.substr(0, pdf.find("trailer")),                                     // cut in its table
        handMadePdf(" /ViewerPreferences << /HideToolbar true >>"),             // has preferences already
        handMadePdf({}, " /Prev 9"),                                            // an updated file
        std::regex_replace(pdf, std::regex("startxref\n\\d+"), "startxref\n3"), // startxref off its table
    };
    for (const std::string& input : bad) {
        SCOPED_TRACE(input.substr(0, 40));
        EXPECT_FALSE(pdfWithPrintScalingNone(input));
    }
}

class CountingObserver : public PdfPageObserver {
public:
    explicit CountingObserver(std::size_t stopAt) : m_stopAt(stopAt) {}
    bool keepGoing() override { return drawn < m_stopAt; }
    void pageDrawn(std::size_t, const std::vector<std::size_t>& failedTexts) override {
        ++drawn;
        failed += failedTexts.size();
    }
    std::size_t drawn = 0;
    std::size_t failed = 0;

private:
    std::size_t m_stopAt;
};

TEST(PagePdfTest, WritesEveryPageWithOffsetsThatHold) {
    const TempFolder folder;
    std::vector<std::string> texts(7, "label");
    texts[3] = std::string(3000, 'x'); // too long: its cell stays empty
    PageStyle style;
    style.rows = 2;
    style.cols = 2;
    CountingObserver observer(100);
    const PdfOutcome outcome = writePagesPdf(folder / "p.pdf", texts, style, 100, 150, observer);
    ASSERT_EQ(outcome.end, PdfOutcome::End::Done) << outcome.message << outcome.error;
    EXPECT_EQ(outcome.pagesDrawn, 2u);
    EXPECT_EQ(observer.drawn, 2u);
    EXPECT_EQ(observer.failed, 1u);
    const std::string pdf = readFile(folder / "p.pdf");
    EXPECT_EQ(xrefProblem(pdf), "");
    EXPECT_NE(pdf.find("/MediaBox [0 0 283.464567 425.196850]"), std::string::npos); // 100 x 150 mm exactly
    EXPECT_NE(pdf.find("/PrintScaling /None"), std::string::npos);
}

TEST(PagePdfTest, CancelledPdfLeavesNothingBehind) {
    const TempFolder folder;
    CountingObserver observer(2);
    const PdfOutcome outcome =
        writePagesPdf(folder / "p.pdf", std::vector<std::string>(20, "label"), PageStyle{}, 100, 100, observer);
    EXPECT_EQ(outcome.end, PdfOutcome::End::Cancelled);
    EXPECT_EQ(outcome.pagesDrawn, 2u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The pages are made several at a time on worker threads; they must still come out in their
// order, each with its own texts, across rounds of workers.
TEST(PagePdfTest, PagesKeepTheirOrder) {
    const TempFolder folder;
    constexpr int PAGES = 40;
    std::vector<std::string> texts;
    for (int i = 0; i < PAGES; ++i)
        texts.push_back("page-" + std::to_string(i + 1));
    PageStyle style;
    style.symbol.margin = 4;
    PdfPageObserver observer;
    const PdfOutcome outcome = writePagesPdf(folder / "p.pdf", texts, style, 100, 100, observer);
    ASSERT_EQ(outcome.end, PdfOutcome::End::Done) << outcome.message << outcome.error;
    const std::string prefix = folder / "page";
    ASSERT_EQ(std::system(("pdftoppm -r 40 -gray '" + (folder / "p.pdf") + "' '" + prefix + "'").c_str()), 0);
    for (int i = 0; i < PAGES; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "-%02d.pgm", i + 1);
        std::ifstream in(prefix + name, std::ios::binary);
        std::string magic;
        int width = 0;
        int height = 0;
        int maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        in.get();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
        in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        ASSERT_TRUE(in && magic == "P5" && maxValue == 255) << name;
        EXPECT_EQ(testkit::readSymbol(pixels.data(), width, height).text, texts[i]) << name;
    }
}

// Bytes of the heap in use, over every arena; 0 where the allocator is not glibc's own (a sanitizer's).
std::uint64_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Samples the heap while the pages are made and written.
class HeapObserver : public PdfPageObserver {
public:
    explicit HeapObserver(std::uint64_t base) : m_base(base) {}
    void pageMade(std::size_t) override { sample(); }
    void pageDrawn(std::size_t, const std::vector<std::size_t>&) override { sample(); }
    std::uint64_t peakGrowth() {
        const std::lock_guard lock(m_mutex);
        return m_peak > m_base ? m_peak - m_base : 0;
    }

private:
    void sample() {
        const std::uint64_t now = heapInUse();
        const std::lock_guard lock(m_mutex);
        m_peak = std::max(m_peak, now);
    }
    std::mutex m_mutex;
    const std::uint64_t m_base;
    std::uint64_t m_peak = 0;
};

// Pages full of symbols (99 x 99 to an A4 page, a page's contents about 20 MB before they are
// compressed): what the writer holds at once stays far below what the pages add up to.
TEST(PagePdfTest, MemoryStaysFlatWithManySymbolsAPage) {
    if (heapInUse() == 0)
        GTEST_SKIP() << "no count of the heap under this allocator";
    const TempFolder folder;
    PageStyle style;
    style.rows = 99;
    style.cols = 99;
    constexpr std::size_t PAGES = 12;
    std::vector<std::string> texts;
    for (std::size_t i = 1; i <= PAGES * 99 * 99; ++i)
        texts.push_back(std::to_string(i));
    HeapObserver observer(heapInUse());
    const PdfOutcome outcome = writePagesPdf(folder / "p.pdf", texts, style, 210, 297, observer);
    ASSERT_EQ(outcome.end, PdfOutcome::End::Done) << outcome.message << outcome.error;
    EXPECT_EQ(outcome.pagesDrawn, PAGES);
    EXPECT_LT(observer.peakGrowth(), std::uint64_t{64} << 20);
}

} // namespace
