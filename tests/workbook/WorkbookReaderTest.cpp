#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "WorkbookReader.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The format comes from the content; only text falls back on the extension.
TEST(WorkbookReader, DispatchesByContentThenExtension) {
    TempFolder dir;
    const std::string xlsxNamedCsv = dir.file("really-xlsx.csv");
    writeZip(xlsxNamedCsv, simpleXlsxParts(R"(<row r="1"><c t="inlineStr"><is><t>from xlsx</t></is></c></row>)"));
    const std::string xlsNamedXlsx = dir.file("really-xls.xlsx");
    writeOle2(xlsNamedXlsx,
              biffWorkbookStream({{u"Sheet1", biffRecord(0x0204, cellHead(0, 0) + biffString8(u"from xls"))}}));
    const std::string csv = dir.file("LIST.CSV");
    writeFile(csv, "from csv,1\n");
    const std::string codes = dir.file("codes.csv");
    writeFile(codes, "PK0001\nPK0002\n");

    EXPECT_EQ(detectWorkbookFormat(xlsxNamedCsv), WorkbookFormat::Xlsx);
    EXPECT_EQ(detectWorkbookFormat(xlsNamedXlsx), WorkbookFormat::Xls);
    EXPECT_EQ(detectWorkbookFormat(csv), WorkbookFormat::Csv);
    EXPECT_THAT(importWorkbookColumnA(xlsxNamedCsv).texts, ElementsAre("from xlsx"));
    EXPECT_THAT(importWorkbookColumnA(xlsNamedXlsx).texts, ElementsAre("from xls"));
    EXPECT_THAT(importWorkbookColumnA(csv).texts, ElementsAre("from csv"));
    EXPECT_THAT(importWorkbookColumnA(codes).texts, ElementsAre("PK0001", "PK0002"));
}

// A named pipe is opened once and read as a stream: text from it is imported; a workbook, which
// can only be read from a file on disk, is refused with a message. Before, the format check and
// the reader each opened the pipe, and the second open waited forever.
TEST(WorkbookReader, ReadsAPipeOnceAndRefusesAWorkbookFromOne) {
    std::signal(SIGPIPE, SIG_IGN); // a refused workbook leaves the writer without a reader
    TempFolder dir;
    struct PipeCase {
        std::string name;
        std::string content;
        std::vector<std::string> texts;
        std::string error;
    };
    std::string zip;
    {
        const std::string path = dir.file("made.xlsx");
        writeZip(path, simpleXlsxParts(R"(<row r="1"><c><v>1</v></c></row>)"));
        zip = readFile(path);
    }
    const PipeCase cases[] = {
        {"x.csv", "\xEF\xBB\xBF\"a,b\",c\nd\n", {"a,b", "d"}, ""},
        {"short.csv", "ab", {"ab"}, ""},
        {"y.xlsx", zip, {}, "it is not a regular file (a pipe or a device)"},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fifo = dir.file(c.name);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The writer opens the pipe once, writes everything and closes it, as a shell would.
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, c.content.data(), c.content.size());
                ::close(fd);
            }
        });
        auto import = std::async(std::launch::async, [&] { return importWorkbookColumnA(fifo); });
        const bool finished = import.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!finished) {
            // Release a reader stuck in a second open, so that the test can end and report.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        writer.join();
        ASSERT_TRUE(finished) << "the import waits for a second writer";
        const ImportResult result = import.get();
        EXPECT_EQ(result.texts, c.texts);
        if (c.error.empty())
            EXPECT_EQ(result.error, "");
        else
            EXPECT_THAT(result.error, HasSubstr(c.error));
    }
}

TEST(WorkbookReader, SaysWhyAFileCannotBeImported) {
    TempFolder dir;
    const std::string text = dir.file("notes.xlsx");
    writeFile(text, "just some text\n");
    const std::string empty = dir.file("empty.xls");
    writeFile(empty, "");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {text, "cannot import '" + text + "': it is not a workbook (.xlsx, .xls, .ods or .csv)"},
        {empty, "cannot import '" + empty + "': it is not a workbook (.xlsx, .xls, .ods or .csv)"},
        {dir.file("missing.xlsx"),
         "cannot import '" + dir.file("missing.xlsx") + "': it cannot be opened (No such file or directory)"},
        {dir.file(""), "cannot import '" + dir.file("") + "': it is a folder"},
    };
    for (const auto& c : cases) {
        const ImportResult result = importWorkbookColumnA(c.path);
        EXPECT_THAT(result.texts, IsEmpty());
        EXPECT_EQ(result.error, c.message);
        EXPECT_FALSE(result.ok());
    }
}

} // namespace
