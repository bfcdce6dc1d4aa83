/*
 * Checks readCsvColumnA on files written byte for byte into a temporary folder. Accepted content
 * must give the exact list of first fields and an empty error; refused content must give no texts
 * and an error that names the place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CsvReader.h"
#include "TestFiles.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

struct Case {
    const char* content;
    std::vector<std::string> texts;
};

TEST(CsvReader, GivesTheFirstFieldOfEachRecord) {
    // Expected texts show where records end. In the case with "x\ny" in the second column, the
    // quoted break does not start a record, so only a and b come out. Blank lines and empty first
    // fields still count as empty texts, while an empty file gives none.
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {"a", "c"}},
        {"\"x, y\",1\n\"he said \"\"hi\"\"\",2\n", {"x, y", "he said \"hi\""}},
        {"\"multi\r\nline\",3\n\"two\nbreaks\n\"\nlast", {"multi\r\nline", "two\nbreaks\n", "last"}},
        {"a\n\nb\n,c\n", {"a", "", "b", ""}},
        {"a,\"x\ny,\"\"z\"\nb", {"a", "b"}},
        {"\xEF\xBB\xBF"
         "名称,值\r\n二维码,1",
         {"名称", "二维码"}},
        {"old\rmac\r", {"old", "mac"}},
        {"12.5,x\n  spaced  \n", {"12.5", "  spaced  "}},
        {"\"closed\"tail,x\n", {"closedtail"}},
        {"", {}},
        {"\n", {""}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("list.csv");
        writeFile(path, c.content);
        const ImportResult result = readCsvColumnA(path);
        SCOPED_TRACE(c.content);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.texts, c.texts);
    }
}

TEST(CsvReader, RefusesTextThatIsNotUtf8AndListsBeyondTheBounds) {
    TempFolder dir;
    const std::string gbk = dir.file("gbk.csv");
    writeFile(gbk, "ok\n\xC3\xFB\xB3\xC6,1\n"); // "名称" in GBK
    ImportResult result = readCsvColumnA(gbk);
    EXPECT_THAT(result.texts, IsEmpty());
    EXPECT_THAT(result.error, HasSubstr("'" + gbk + "': line 2 is not UTF-8 text"));

    ImportLimits limits;
    // Four rows against a limit of three must refuse the list, not shorten it.
    limits.maxRows = 3;
    const std::string rows = dir.file("rows.csv");
    writeFile(rows, "1\n2\n3\n4\n");
    result = readCsvColumnA(rows, limits);
    EXPECT_THAT(result.texts, IsEmpty());
    EXPECT_THAT(result.error, HasSubstr("row 4 lies beyond the last row"));

    // Starts again from the defaults, so that only the byte limit differs.
    limits = ImportLimits{};
    limits.maxTotalTextBytes = 10;
    const std::string open = dir.file("open.csv");
    // The quote is never closed, so the field runs to the end of the file: 12 + 100 = 112 bytes
    // against a limit of 10.
    writeFile(open, "\"never closed" + std::string(100, 'x'));
    result = readCsvColumnA(open, limits);
    EXPECT_THAT(result.texts, IsEmpty());
    EXPECT_THAT(result.error, HasSubstr("the first field of line 1 is longer than 10 bytes"));
}

} // namespace
