/*
 * Builds small .xls workbooks record by record, reads column A back with readXlsColumnA, and
 * checks either the texts or the refusal message. Helpers make single cell records;
 * biffWorkbookStream wraps them into sheets and writeOle2 puts the stream in a container inside a
 * temporary folder. Shared strings are the one link between the parts: a LABELSST cell holds only
 * an index, so the order in sharedStrings, the indexes in sheet1Records and the rows of
 * SHEET1_TEXTS must change together. The refusal tests damage a good stream or container, or lower
 * a limit, and two tests read stored files instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "XlsReader.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Texts = std::vector<std::string>;

// Record identifiers used below.
constexpr std::uint16_t FORMULA = 0x0006, CONTINUE = 0x003C, FILEPASS = 0x002F, MULRK = 0x00BD, MULBLANK = 0x00BE,
                        RSTRING = 0x00D6, SST = 0x00FC, LABELSST = 0x00FD, DIMENSIONS = 0x0200, BLANK = 0x0201,
                        NUMBER = 0x0203, LABEL = 0x0204, BOOLERR = 0x0205, STRING = 0x0207, RK = 0x027E,
                        SHRFMLA = 0x04BC;

// The index is 0-based into the SST, so the workbook needs a matching table among its global
// records.
std::string labelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
    return biffRecord(LABELSST, cellHead(row, column) + le32(index));
}
std::string number(std::uint16_t row, std::uint16_t column, double value) {
    return biffRecord(NUMBER, cellHead(row, column) + le64(value));
}
// value is the encoded RK: bit 0 means divide by 100, bit 1 means the upper 30 bits are an
// integer; without bit 1 they are the top bits of a double.
std::string rk(std::uint16_t row, std::uint32_t value) {
    return biffRecord(RK, cellHead(row, 0) + le32(value));
}
// isError decides how the value byte is read: as an error code when 1, as a boolean when 0.
std::string boolErr(std::uint16_t row, std::uint8_t value, std::uint8_t isError) {
    return biffRecord(BOOLERR, cellHead(row, 0) + static_cast<char>(value) + static_cast<char>(isError));
}
// A FORMULA with the 8 result bytes given, flags, and a one-token expression.
std::string formula(std::uint16_t row, const std::string& result) {
    // The result follows the 6-byte cell head directly; le16(1) is the length of the expression,
    // the single byte at the end.
    return biffRecord(FORMULA, cellHead(row, 0) + result + le16(0) + le32(0) + le16(1) + "\x1E");
}
// The closing FF FF marks the eight bytes as something other than a double. The first byte gives
// the kind: 0 a string held in a later STRING record, 1 a boolean, 2 an error code, 3 an empty
// string. Kinds 1 and 2 keep their value in the third byte.
std::string specialResult(std::uint8_t kind, std::uint8_t value) {
    return std::string{static_cast<char>(kind), '\0', static_cast<char>(value), '\0', '\0', '\0', '\xFF', '\xFF'};
}

// The shared-string table split over two CONTINUE records: a string whose characters go on in
// 16-bit form, and a formatted string whose runs straddle the next break.
std::string sharedStrings() {
    // 8 is the count of references, 4 the count of distinct strings that follow.
    std::string first = le32(8) + le32(4);
    first += biffString8(u"alpha");
    // The count of 6 covers both halves: three 8-bit characters here, three 16-bit ones in the
    // next record.
    first += le16(6) + '\0' + "mix"; // "mix" + "中文!" continues below
    // When characters are split, the CONTINUE data opens with a fresh flags byte; 01 switches the
    // rest to 16-bit.
    std::string second = std::string("\x01") + le16(u'中') + le16(u'文') + le16(u'!');
    // Flag 08 announces formatting runs: their count comes before the characters, the 4-byte runs
    // after them.
    second += le16(4) + '\x08' + le16(2) + "bold" + le32(0x00010000); // runs: first of two
    std::string third = le32(0x00020003);                             // second run, no flags byte
    // Index 3. It is found only if both runs of "bold", 8 bytes in all, are skipped exactly.
    third += biffString16(u"ω");
    return biffRecord(SST, first) + biffRecord(CONTINUE, second) + biffRecord(CONTINUE, third);
}

// Cells go down column A one row at a time, so the row given to a record is the index of its text
// in SHEET1_TEXTS.
std::string sheet1Records() {
    std::string r;
    r += biffRecord(DIMENSIONS, le32(0) + le32(2) + le16(0) + le16(1) + le16(0)); // claims two rows
    r += labelSst(0, 0, 0);
    r += labelSst(1, 0, 1);
    r += labelSst(2, 0, 2);
    r += biffRecord(LABEL, cellHead(3, 0) + biffString16(u"你好"));
    r += biffRecord(RSTRING, cellHead(4, 0) + biffString8(u"café") + le16(1) + le32(0));
    r += number(5, 0, 3.14159);
    r += number(6, 0, 45000.5);              // a date-time cell: its serial
    r += rk(7, (12345u << 2) | 0x02 | 0x01); // integer 12345 / 100
    r += rk(8, 0x3FF80000u);                 // 1.5 as the upper half of a double
    // substr(0, 4) keeps row and first column but drops the format index, since MULRK stores one
    // before each value. The last le16(1) is the last column: A10 gets 7, and the 8 belongs to
    // B10.
    r += biffRecord(MULRK, cellHead(9, 0).substr(0, 4) + le16(0) + le32((7u << 2) | 2) + le16(0) + le32((8u << 2) | 2) +
                               le16(1));
    r += boolErr(10, 1, 0);
    r += boolErr(11, 0, 0);
    r += boolErr(12, 0x07, 1); // #DIV/0!
    r += formula(13, le64(42));
    // Kind 0 carries no text; "computed" comes from the STRING record, and the SHRFMLA between
    // them must not make the reader forget the waiting cell.
    r += formula(14, specialResult(0, 0));
    r += biffRecord(SHRFMLA, std::string(10, '\0'));
    r += biffRecord(STRING, biffString8(u"computed"));
    r += formula(15, specialResult(1, 1));
    r += formula(16, specialResult(2, 0x2A));
    r += formula(17, specialResult(3, 0));
    r += biffRecord(BLANK, cellHead(18, 0));
    r += labelSst(19, 0, 3);
    r += biffRecord(MULBLANK, cellHead(20, 1).substr(0, 4) + le16(0) + le16(0) + le16(2)); // B21:C21
    // An embedded chart has its own BOF ... EOF; its records are not cells of the sheet.
    r += biffRecord(0x0809, le16(0x0600) + le16(0x0020) + std::string(12, '\0'));
    // Would replace "alpha" in A1 if the chart's records were taken for the sheet's.
    r += number(0, 0, 999);
    // Ends only the chart; a reader that stopped here would miss D25.
    r += biffRecord(0x000A, "");
    r += number(24, 3, 1); // D25: the used range reaches row 25
    return r;
}

// One text per row, 25 in all: numbers with two decimals, booleans as -1 and 0, errors and blanks
// empty. Rows 22 to 24 have no record but still get an entry.
const Texts SHEET1_TEXTS = {"alpha", "mix中文!", "bold", "你好", "café",  "3.14",     "45000.50", "123.45", "1.50",
                            "7.00",  "-1",       "0",    "",     "42.00", "computed", "-1",       "",       "",
                            "",      "ω",        "",     "",     "",      "",         ""};

TEST(XlsReader, ReadsEveryKindOfCellRecord) {
    TempFolder dir;
    const std::string path = dir.file("mixed.xls");
    // Comes first in the workbook, so reading the first sheet instead of "Sheet1" would give
    // "1.00" and "alpha".
    const std::string other = number(0, 0, 1) + labelSst(1, 0, 0);
    writeOle2(path, biffWorkbookStream({{u"Data", other}, {u"Sheet1", sheet1Records()}}, sharedStrings()));

    const ImportResult result = readXlsColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.texts, SHEET1_TEXTS);
}

// A file from another writer, with its own container layout and the records around the cells
// that Excel-like writers put there.
TEST(XlsReader, ReadsAFileFromAnIndependentWriter) {
    const ImportResult result = readXlsColumnA(TESSARA_WORKBOOK_TEST_DATA "/xlwt-mixed.xls");
    EXPECT_EQ(result.error, "");
    // The 9003-character string is longer than one BIFF8 record can hold, so it has to be joined
    // across records.
    Texts expected = {"abc", "12.00", "3.14",       "-1",    "0", "45000.50", "你好", std::string(9000, 'x') + "end",
                      "",    "",      "1234567.00", "-0.50", "",  "  "};
    // Pads the 14 texts listed with empty ones up to row 21.
    expected.resize(21);
    EXPECT_EQ(result.texts, expected);
}

TEST(XlsReader, ReadsUpToTheLastUsedRowBelowRow1) {
    TempFolder dir;
    const std::string path = dir.file("range.xls");
    // C5 is written before A3, so rows arrive out of order; C5 alone stretches the result to five
    // texts.
    const std::string records = number(4, 2, 1) + biffRecord(LABEL, cellHead(2, 0) + biffString8(u"a3"));
    writeOle2(path, biffWorkbookStream({{u"Sheet1", records}}));

    const ImportResult result = readXlsColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("", "", "a3", "", ""));
}

// name becomes the file name, and reason need only be part of the message.
struct Refusal {
    const char* name;
    std::string stream;
    const char* reason;
    const char* streamName = "Workbook";
};

TEST(XlsReader, RefusesDamagedForeignAndUnsupportedFiles) {
    const std::string good = biffWorkbookStream({{u"Sheet1", number(0, 0, 1)}});
    std::string biff5 = good;
    // Bytes 4 and 5 follow the id and size of the leading BOF record and hold its version.
    biff5[4] = 0x00;
    biff5[5] = 0x05; // version 0x0500
    std::string noEof = biffWorkbookStream({{u"Sheet1", number(0, 0, 1)}});
    // An EOF record is just id and size, so dropping 4 bytes removes the last sheet's EOF and
    // nothing else.
    noEof.resize(noEof.size() - 4);
    std::string farSheet = good;
    // The explicit length keeps the zero byte of the BOUNDSHEET id. The sheet's offset is the
    // first field after the 4-byte record header.
    const std::size_t boundsheet = farSheet.find(std::string("\x85\x00", 2));
    farSheet.replace(boundsheet + 4, 4, le32(0x7FFFFFF0));
    // "cut" loses the 4-byte EOF and three bytes of the number, so it ends inside a record,
    // whereas "noeof" ends cleanly between two.
    const Refusal cases[] = {
        {"nosheet", biffWorkbookStream({{u"Data", number(0, 0, 1)}}), "no sheet named \"Sheet1\""},
        {"chart", biffWorkbookStream({{u"Sheet1", "", 2}}), "\"Sheet1\" is not a worksheet"},
        {"encrypted", biffWorkbookStream({{u"Sheet1", ""}}, biffRecord(FILEPASS, std::string(6, '\0'))), "encrypted"},
        {"biff5", biff5, "not an Excel 97-2003 (BIFF8) workbook"},
        {"book", good, "Excel 5.0/95 or older", "Book"},
        {"nostream", good, "no Workbook stream", "Other"},
        // A password-protected .xlsx: an OLE2 container with EncryptionInfo and EncryptedPackage.
        {"password", "encrypted bytes", "the workbook is encrypted (protected by a password)", "EncryptedPackage"},
        {"noeof", noEof, "the sheet has no EOF record"},
        {"cut", good.substr(0, good.size() - 7), "damaged or truncated"},
        {"faroffset", farSheet, "offset lies past the end"},
        {"empty", "", "its Workbook stream is empty"},
        {"badindex",
         biffWorkbookStream({{u"Sheet1", labelSst(0, 0, 5)}}, biffRecord(SST, le32(1) + le32(1) + biffString8(u"x"))),
         "refers to shared string 5, but the table has 1 entries"},
        {"shortcell", biffWorkbookStream({{u"Sheet1", biffRecord(NUMBER, cellHead(0, 0) + "1234")}}),
         "a cell record is too short"},
        {"shortstring", biffWorkbookStream({{u"Sheet1", biffRecord(LABEL, cellHead(0, 0) + le16(50) + '\0' + "abc")}}),
         "a string runs past the end"},
        {"sstrun", biffWorkbookStream({{u"Sheet1", ""}}, biffRecord(SST, le32(1) + le32(1) + le16(9) + '\0' + "abc")),
         "a string runs past the end"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".xls");
        writeOle2(path, c.stream, c.streamName);
        SCOPED_TRACE(c.name);
        expectRefused(readXlsColumnA(path), path, c.reason);
    }
}

// Found by fuzzing: a compound file whose directory names an impossible child entry. libgsf
// still opens the container (and loses one directory entry doing so, see scripts/lsan.supp);
// the import must refuse it plainly, as damaged.
TEST(XlsReader, RefusesAContainerWithADamagedDirectory) {
    const std::string path = TESSARA_WORKBOOK_TEST_DATA "/damaged-directory.xls";
    expectRefused(readXlsColumnA(path), path, "the workbook is damaged or truncated");
}

// The directory entry of the Workbook stream claims far more bytes than the file holds.
TEST(XlsReader, RefusesAnImpossibleStreamSizeAsDamaged) {
    TempFolder dir;
    const std::string path = dir.file("size.xls");
    std::string records;
    for (std::uint16_t row = 0; row < 600; ++row)
        records += number(row, 0, row); // more than 4096 bytes: a stream of its own sectors
    writeOle2(path, biffWorkbookStream({{u"Sheet1", records}}));
    std::string bytes = readFile(path);
    // Directory names are UTF-16, hence a zero after each letter and an explicit length. The name
    // opens its entry, so its position is the entry's start.
    const std::string name("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const std::size_t entry = bytes.find(name);
    ASSERT_NE(entry, std::string::npos);
    // The last claim, twice the file size, is modest enough to pass a plain check for huge values,
    // yet still cannot fit.
    for (const std::uint32_t claim : {0x7FFFFFF0u, 0x20000000u, static_cast<std::uint32_t>(bytes.size() * 2)}) {
        SCOPED_TRACE(claim);
        bytes.replace(entry + 120, 4, le32(claim)); // the stream size of the 128-byte directory entry
        writeFile(path, bytes);
        expectRefused(readXlsColumnA(path), path, "damaged");
    }
}

TEST(XlsReader, RefusesATruncatedContainer) {
    TempFolder dir;
    const std::string whole = dir.file("whole.xls");
    std::string records;
    for (std::uint16_t row = 0; row < 2000; ++row)
        records += number(row, 0, row);
    writeOle2(whole, biffWorkbookStream({{u"Sheet1", records}}));
    const std::string bytes = readFile(whole);
    // 600 bytes keep the 512-byte container header and part of one sector; 100 bytes cut the
    // header itself.
    for (std::size_t keep : {bytes.size() / 2, std::size_t(600), std::size_t(100)}) {
        const std::string cut = dir.file("cut.xls");
        writeFile(cut, bytes.substr(0, keep));
        SCOPED_TRACE(keep);
        expectRefused(readXlsColumnA(cut), cut, "damaged or truncated");
    }
}

TEST(XlsReader, BoundsTheTotalTextAndTheSharedStrings) {
    TempFolder dir;
    // Stored once but used by 200 cells: 1,600,000 bytes of text from a small file, over the 1 MiB
    // limit. At 8000 characters the string still fits in one SST record.
    std::u16string longText(8000, u'w');
    std::string records;
    for (std::uint16_t row = 0; row < 200; ++row)
        records += labelSst(row, 0, 0);
    const std::string path = dir.file("fanout.xls");
    writeOle2(path,
              biffWorkbookStream({{u"Sheet1", records}}, biffRecord(SST, le32(200) + le32(1) + biffString8(longText))));
    ImportLimits limits;
    limits.maxTotalTextBytes = ImportLimit::MiB;
    expectRefused(readXlsColumnA(path, limits), path, "the texts of column A exceed 1 MiB together");

    // Restores the default text limit, so that the second refusal comes from the shared strings:
    // one string of 8000 bytes against 4096.
    limits = ImportLimits{};
    limits.maxSharedStringBytes = 4096;
    expectRefused(readXlsColumnA(path, limits), path, "the shared strings exceed 4 KiB");
}

} // namespace
