/*
 * Checks how a workbook file is recognised and imported, using small files built on the spot. The
 * first test pairs content with misleading names and follows each file through detection and
 * import; the second compares whole error messages for paths that can't be imported.
 */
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
    // A zip package under a .csv name and an OLE2 file under an .xlsx name: going by the extension
    // would pick the wrong reader for both.
    const std::string xlsxNamedCsv = dir.file("really-xlsx.csv");
    writeZip(xlsxNamedCsv, simpleXlsxParts(R"(<row r="1"><c t="inlineStr"><is><t>from xlsx</t></is></c></row>)"));
    const std::string xlsNamedXlsx = dir.file("really-xls.xlsx");
    writeOle2(xlsNamedXlsx,
              biffWorkbookStream({{u"Sheet1", biffRecord(0x0204, cellHead(0, 0) + biffString8(u"from xls"))}}));
    // The upper-case extension must be matched without regard to case, since plain text has
    // nothing else to identify it.
    const std::string csv = dir.file("LIST.CSV");
    writeFile(csv, "from csv,1\n");
    const std::string codes = dir.file("codes.csv");
    // Zip files also begin with the letters PK, so those two alone must not turn a list of codes
    // into an .xlsx.
    writeFile(codes, "PK0001\nPK0002\n");

    EXPECT_EQ(detectWorkbookFormat(xlsxNamedCsv), WorkbookFormat::Xlsx);
    EXPECT_EQ(detectWorkbookFormat(xlsNamedXlsx), WorkbookFormat::Xls);
    EXPECT_EQ(detectWorkbookFormat(csv), WorkbookFormat::Csv);
    EXPECT_THAT(importWorkbookColumnA(xlsxNamedCsv).texts, ElementsAre("from xlsx"));
    EXPECT_THAT(importWorkbookColumnA(xlsNamedXlsx).texts, ElementsAre("from xls"));
    EXPECT_THAT(importWorkbookColumnA(csv).texts, ElementsAre("from csv"));
    EXPECT_THAT(importWorkbookColumnA(codes).texts, ElementsAre("PK0001", "PK0002"));
}

TEST(WorkbookReader, SaysWhyAFileCannotBeImported) {
    TempFolder dir;
    // Text is accepted only under a .csv name, so this one is refused despite being readable.
    const std::string text = dir.file("notes.xlsx");
    writeFile(text, "just some text\n");
    const std::string empty = dir.file("empty.xls");
    writeFile(empty, "");
    struct Case {
        std::string path;
        std::string message;
    };
    // The missing file is never written, so its message carries the system's own reason. An empty
    // name stands for the folder itself, which has a message of its own.
    const Case cases[] = {
        {text, "cannot import '" + text + "': it is not a workbook (.xlsx, .xls or .csv)"},
        {empty, "cannot import '" + empty + "': it is not a workbook (.xlsx, .xls or .csv)"},
        {dir.file("missing.xlsx"),
         "cannot import '" + dir.file("missing.xlsx") + "': it cannot be opened (No such file or directory)"},
        {dir.file(""), "cannot import '" + dir.file("") + "': it is a folder"},
    };
    for (const auto& c : cases) {
        const ImportResult result = importWorkbookColumnA(c.path);
        EXPECT_THAT(result.texts, IsEmpty());
        // The whole message is compared, path included, so any rewording in the reader has to be
        // made here too.
        EXPECT_EQ(result.error, c.message);
        EXPECT_FALSE(result.ok());
    }
}

} // namespace
