#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CsvReader.h"
#include "TestFiles.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

struct Case {
    const char* content;
    std::vector<std::string> texts;
};

TEST(CsvReader, GivesTheFirstFieldOfEachRecord) {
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
        // Excel's "CSV UTF-8" always begins with a byte order mark; a quoted field may follow it.
        {"\xEF\xBB\xBF\"a,b\",c\nd\ne\n", {"a,b", "d", "e"}},
        {"\xEF\xBB\xBF\"two\r\nlines\",1\r\nnext\r\n", {"two\r\nlines", "next"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\x80\n", {"\xEF\xBB\x80"}}, // U+FEC0 starts like a mark and is text
        // A quote opens quoting only at the start of a field; elsewhere it is a character.
        {"A1,he said 5\" tall\nA2,x\nA3\n", {"A1", "A2", "A3"}},
        {"5\" pipe,x\n7\"\"\n", {"5\" pipe", "7\"\""}},
        {"a,\"q\"\"\"x,y\"\nb\n", {"a", "b"}}, // a quoted later field, text after its closing quote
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

// A Chinese Excel saves "CSV" in GBK (code page 936): read as GB 18030, its superset, when the
// whole file is that and not UTF-8.
TEST(CsvReader, ReadsAFileThatIsNotUtf8AsGb18030) {
    struct EncodingCase {
        std::string content;
        std::vector<std::string> texts;
        TextEncoding encoding;
    };
    const EncodingCase cases[] = {
        {"ok\n\xC3\xFB\xB3\xC6,1\n", {"ok", "名称"}, TextEncoding::Gb18030},        // GBK
        {"a,\xD6\xD0\n\x81\x30\x81\x30\n", {"a", "\u0080"}, TextEncoding::Gb18030}, // 2 bytes in a later field; 4 bytes
        {"\x95\x32\x82\x36\n", {"\U00020000"}, TextEncoding::Gb18030},              // a supplementary character
        {"名称\n", {"名称"}, TextEncoding::Utf8},                                   // valid in both: UTF-8 wins
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = dir.file("list.csv");
        writeFile(path, c.content);
        const ImportResult result = readCsvColumnA(path);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.texts, c.texts);
        EXPECT_EQ(result.encoding, c.encoding);
        EXPECT_EQ(importNotes(path, result).size(), c.encoding == TextEncoding::Gb18030 ? 1u : 0u);
    }
}

TEST(CsvReader, RefusesTextThatIsNotUtf8AndListsBeyondTheBounds) {
    TempFolder dir;
    const std::pair<std::string, std::string> neither[] = {
        {"ok\n\xFF\xFE,1\n", "line 2 is not UTF-8 text"},                 // neither UTF-8 nor GB 18030
        {"\xEF\xBB\xBFok\r\n\xC3\xFB,1\r\n", "line 2 is not UTF-8 text"}, // GBK after a UTF-8 mark
        {"a\nb,\"x\ny\"\n\x80\n", "line 4 is not UTF-8 text"},            // lines as an editor counts them
        {"a\n\xE3\x32\x9A\x36\n", "line 2 is not UTF-8 text"},            // past U+10FFFF in GB 18030
        {"ok\n\xE4", "line 2 is not UTF-8 text"},                         // a character cut off by the end
        {"\xEF\xBB\xBFok\n\xE4\xB8", "line 2 is not UTF-8 text"},         // the same after a UTF-8 mark
    };
    for (const auto& [content, reason] : neither) {
        SCOPED_TRACE(content);
        const std::string path = dir.file("bad.csv");
        writeFile(path, content);
        expectRefused(readCsvColumnA(path), path, reason);
    }

    ImportResult result;
    ImportLimits limits;
    limits.maxRows = 3;
    const std::string rows = dir.file("rows.csv");
    writeFile(rows, "1\n2\n3\n4\n");
    result = readCsvColumnA(rows, limits);
    EXPECT_THAT(result.texts, IsEmpty());
    EXPECT_THAT(result.error, HasSubstr("row 4 lies beyond the last row"));

    limits = ImportLimits{};
    limits.maxTotalTextBytes = 10;
    const std::string open = dir.file("open.csv");
    writeFile(open, "\"never closed" + std::string(100, 'x'));
    result = readCsvColumnA(open, limits);
    EXPECT_THAT(result.texts, IsEmpty());
    EXPECT_THAT(result.error, HasSubstr("the first field of line 1 is longer than 10 bytes"));

    // Eight bytes of GBK become twelve of UTF-8: the bound holds for the converted texts.
    const std::string grown = dir.file("grown.csv");
    writeFile(grown, "\xC3\xFB\xB3\xC6\n\xC3\xFB\xB3\xC6\n");
    expectRefused(readCsvColumnA(grown, limits), grown, "the texts of column A exceed 10 bytes together");
}

} // namespace
