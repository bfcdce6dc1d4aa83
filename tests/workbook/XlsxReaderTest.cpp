/*
 * Checks what the importer makes of .xlsx files: the texts of column A of Sheet1, one per row down
 * to the last used row, or no texts and a reason for refusal. A test builds its file in the
 * fixture's folder, with libxlsxwriter for realistic input or by zipping hand-written XML parts
 * for odd and hostile input, then imports it and compares. The list from simpleXlsxParts has a
 * fixed order, and tests replace or erase its parts by position, so that order matters here.
 * Lowered ImportLimits let some bounds be reached with small files.
 */
#include <chrono>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "TestFiles.h"
#include "WorkbookReader.h"
#include "XlsxReader.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Texts = std::vector<std::string>;

class XlsxReader : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so two tests may use the same file
    // name, as odd.xlsx is.
    TempFolder dir;
};

// ---- files from a real writer -------------------------------------------------------------------

void writeMixedSheet(lxw_workbook* workbook, lxw_worksheet* sheet) {
    // libxlsxwriter counts rows and columns from 0, so (0, 0) is A1 and entry n of MIXED_TEXTS
    // belongs to row index n. Keep column A in ascending row order: with constant_memory a row
    // that has been flushed can no longer be written.
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "abc", nullptr);
    worksheet_write_number(sheet, 1, 0, 12, nullptr);
    worksheet_write_boolean(sheet, 2, 0, 1, nullptr);
    worksheet_write_blank(sheet, 3, 0, bold);
    // Stored as the serial number 45000.5, where the half is noon. The format changes only the
    // display in a spreadsheet; the expected text is the plain number, "45000.50".
    lxw_datetime date = {2023, 3, 15, 12, 0, 0};
    worksheet_write_datetime(sheet, 4, 0, &date, dateFormat);
    // The last argument is the result stored beside the formula. The reader is expected to return
    // that stored result, "3.00" here and "xyz" for the next row, not the formula's text.
    worksheet_write_formula_num(sheet, 5, 0, "=1+2", nullptr, 3);
    worksheet_write_formula_str(sheet, 6, 0, "=\"x\"&\"yz\"", nullptr, "xyz");
    worksheet_write_number(sheet, 7, 0, 3.14159, nullptr);
    worksheet_write_string(sheet, 8, 0, "你好, QR", nullptr);
    worksheet_write_string(sheet, 9, 0, "   ", nullptr);
    worksheet_write_boolean(sheet, 10, 0, 0, nullptr);
    lxw_rich_string_tuple first = {bold, const_cast<char*>("rich ")};
    lxw_rich_string_tuple second = {nullptr, const_cast<char*>("text")};
    // The library finds the end of the runs by the closing null pointer. The two runs must come
    // back joined as "rich text", without their formatting.
    lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
    worksheet_write_rich_string(sheet, 11, 0, runs, nullptr);
    worksheet_write_string(sheet, 12, 1, "column B only", nullptr); // row 13 is used, A13 empty
    worksheet_write_string(sheet, 0, 3, "ignored", nullptr);
}

// The rules seen here: numbers get two decimals, TRUE becomes "-1" and FALSE "0", a blank
// formatted cell is empty, and a text of spaces keeps them. The thirteenth entry is empty because
// only B13 is filled, yet row 13 still counts.
const Texts MIXED_TEXTS = {"abc",  "12.00",    "-1",  "",  "45000.50",  "3.00", "xyz",
                           "3.14", "你好, QR", "   ", "0", "rich text", ""};

TEST_F(XlsxReader, ReadsColumnAFromSharedStrings) {
    const std::string path = dir.file("mixed.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    writeMixedSheet(workbook, workbook_add_worksheet(workbook, "Sheet1"));
    // Closing is what writes the file and frees the workbook, so it has to succeed before the
    // import, and the pointer must not be used afterwards.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.texts, MIXED_TEXTS);
}

TEST_F(XlsxReader, ReadsInlineStringsOfAStreamingWriter) {
    const std::string path = dir.file("inline.xlsx");
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE; // strings go inline, without a shared-string table
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    writeMixedSheet(workbook, workbook_add_worksheet(workbook, "Sheet1"));
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    // Makes sure that the file really has the other shape. Entry names stand uncompressed in a
    // zip's headers, so a shared-string part would show up in the raw bytes.
    ASSERT_THAT(readFile(path), ::testing::Not(HasSubstr("sharedStrings")));

    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.texts, MIXED_TEXTS);
}

// A formula whose result was never calculated is stored as <v></v> (openpyxl writes every formula
// so, xlsxwriter one whose result is ""): an empty cell, not a failed import.
TEST_F(XlsxReader, TakesAFormulaWithoutAStoredResultAsAnEmptyCell) {
    const std::string path = dir.file("uncalculated.xlsx");
    // Covers an empty <v>, a self-closed one and one holding a single space. The third cell is
    // typed as a boolean, but blank content must count as no value before it is parsed, or the
    // import would be refused. Row 4 shows that a stored result is still read.
    writeZip(path, simpleXlsxParts(R"(<row r="1"><c r="A1"><f>1+1</f><v></v></c></row>)"
                                   R"(<row r="2"><c r="A2"><f>B2</f><v/></c></row>)"
                                   R"(<row r="3"><c r="A3" t="b"><f>TRUE()</f><v> </v></c></row>)"
                                   R"(<row r="4"><c r="A4"><f>2+2</f><v>4</v></c></row>)"));
    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("", "", "", "4.00"));
    EXPECT_EQ(result.staleFormulaCells, 0); // the workbook does not ask to be recalculated
}

// xlsxwriter asks for a full recalculation on opening and stores 0 as every formula's result:
// the texts are what the file holds, and the import says that they may be out of date.
TEST_F(XlsxReader, WarnsOfFormulaResultsThatAWorkbookAsksToRecalculate) {
    const std::string path = dir.file("stale.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    worksheet_write_string(sheet, 0, 0, "SKU", nullptr);
    for (lxw_row_t row = 1; row <= 3; ++row) {
        // The row index counts from 0 and references from 1, so index 1 writes ="SKU-"&B2 into A2,
        // and index 3 refers to B4.
        worksheet_write_formula(sheet, row, 0, ("=\"SKU-\"&B" + std::to_string(row + 1)).c_str(), nullptr);
        worksheet_write_number(sheet, row, 1, 1000 + row, nullptr);
    }
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("SKU", "0.00", "0.00", "0.00"));
    EXPECT_EQ(result.staleFormulaCells, 3);
    // Counted from 1 as in a spreadsheet: A1 holds plain text, so the first formula is in row 2.
    EXPECT_EQ(result.firstStaleFormulaRow, 2);
    const std::vector<std::string> notes = importNotes(path, result);
    // The three cells are summed up in one note, not one note per cell.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_THAT(notes[0], HasSubstr("warning: '" + path + "': 3 cells of column A (the first A2) hold formulas"));

    // Formulas only in other columns: nothing to say.
    const std::string other = dir.file("other.xlsx");
    workbook = workbook_new(other.c_str());
    sheet = workbook_add_worksheet(workbook, "Sheet1");
    worksheet_write_string(sheet, 0, 0, "plain", nullptr);
    worksheet_write_formula(sheet, 0, 1, "=1+1", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    EXPECT_EQ(readXlsxColumnA(other).staleFormulaCells, 0);
    EXPECT_THAT(importNotes(other, readXlsxColumnA(other)), IsEmpty());
}

TEST_F(XlsxReader, FindsSheet1ByNameWhereverItStands) {
    const std::string path = dir.file("order.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    // Each decoy defeats a simpler lookup: "Data" stands first, which catches taking the first
    // sheet, and "Sheet10" starts with the wanted name, which catches a prefix match.
    worksheet_write_string(workbook_add_worksheet(workbook, "Data"), 0, 0, "wrong sheet", nullptr);
    worksheet_write_string(workbook_add_worksheet(workbook, "Sheet10"), 0, 0, "wrong name", nullptr);
    worksheet_write_string(workbook_add_worksheet(workbook, "Sheet1"), 0, 0, "right", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("right"));
}

TEST_F(XlsxReader, RefusesAWorkbookWithoutSheet1) {
    const std::string path = dir.file("nosheet.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "Data"), 0, 0, "x", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    expectRefused(readXlsxColumnA(path), path, "no sheet named \"Sheet1\"");
}

// The used range B3:C7 has five rows; every row down to its last one is read.
TEST_F(XlsxReader, ReadsDownToTheLastRowOfAUsedRangeBelowRow1) {
    const std::string path = dir.file("range.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    worksheet_write_string(sheet, 2, 0, "a3", nullptr);
    worksheet_write_string(sheet, 4, 0, "a5", nullptr);
    // C7 alone makes row 7 the last used row, so column A gives seven texts, with A6 and A7 empty.
    // Index 2 holds "a3" and index 4 "a5", so the rows above the first used one are not dropped.
    worksheet_write_number(sheet, 6, 2, 7, nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("", "", "a3", "", "a5", "", ""));
}

TEST_F(XlsxReader, GivesNoTextsForAnEmptySheet1) {
    const std::string path = dir.file("empty.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    workbook_add_worksheet(workbook, "Sheet1");
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    // A sheet without cells is a valid import of zero rows, so the error stays empty as well.
    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, IsEmpty());
}

TEST_F(XlsxReader, RefusesATruncatedFile) {
    const std::string path = dir.file("whole.xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "Sheet1"), 0, 0, "x", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    const std::string bytes = readFile(path);
    const std::string cut = dir.file("cut.xlsx");
    // A zip keeps its central directory at the end, so the first half still starts like an archive
    // but has lost its index. The expected reason differs from that for a file which is no zip at
    // all.
    writeFile(cut, bytes.substr(0, bytes.size() / 2));

    expectRefused(readXlsxColumnA(cut), cut, "damaged or truncated");
}

// ---- odd but valid shapes, written part by part ---------------------------------------------

TEST_F(XlsxReader, ReadsOddShapesOfValidFiles) {
    // Prefixed names, Sheet1 second, an absolute target, entry names in another case, rows and cells
    // without r, rich and phonetic runs, escapes, ISO dates, errors and exponents.
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    // A row without r follows the previous row, and a cell without r the previous cell. The jump
    // to r="4" leaves row 3 empty. Row 15 starts at B15, so its next cell is C15 and column A
    // stays empty; only row 16 puts shared string 1 into column A.
    const std::string sheet =
        R"(<x:worksheet xmlns:x=")" + main +
        R"("><x:sheetData>)"
        R"(<x:row><x:c t="inlineStr"><x:is><x:t>one</x:t></x:is></x:c></x:row>)"
        R"(<x:row><x:c t="s"><x:v>0</x:v></x:c></x:row>)"
        R"(<x:row r="4"><x:c r="A4" t="d"><x:v>2023-03-15T12:00:00</x:v></x:c></x:row>)"
        R"(<x:row><x:c t="inlineStr"><x:is><x:r><x:t>x</x:t></x:r><x:r><x:t xml:space="preserve"> y</x:t></x:r></x:is></x:c></x:row>)"
        R"(<x:row><x:c t="str"><x:f>A1</x:f><x:v>_x0041__x005F_x0042_</x:v></x:c></x:row>)"
        R"(<x:row><x:c t="inlineStr"><x:is><x:t xml:space="preserve">   </x:t></x:is></x:c></x:row>)"
        R"(<x:row><x:c t="e"><x:v>#N/A</x:v></x:c><x:c><x:v>5</x:v></x:c></x:row>)"
        R"(<x:row><x:c><x:v> 1.5E+3 </x:v></x:c></x:row>)"
        R"(<x:row><x:c t="b"><x:v>0</x:v></x:c></x:row>)"
        R"(<x:row><x:c t="d"><x:v>1900-01-01</x:v></x:c></x:row>)"
        R"(<x:row><x:c t="d"><x:v>1900-03-01</x:v></x:c></x:row>)"
        R"(<x:row><x:c t="inlineStr"><x:is><x:t>_xD83D__xDE00_ &amp; &#x4E2D;</x:t></x:is></x:c></x:row>)"
        R"(<x:row><x:c t="s"/><x:c r="C14"/></x:row>)"
        R"(<x:row><x:c r="B15"><x:v>1</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c></x:row>)"
        R"(<x:row><x:c t="s"><x:v>1</x:v></x:c></x:row>)"
        R"(</x:sheetData></x:worksheet>)";
    // Targets are resolved against the folder of the part that owns them, or from the root after a
    // leading slash, and are matched without regard to case. "/xl/worksheets/../data/Main.xml"
    // thus finds xl/data/main.xml, and "./strings.xml" in the workbook's relationships finds
    // XL/Strings.XML.
    const std::vector<ZipEntry> parts = {
        {"_rels/.rels", R"(<Relationships xmlns=")" + pkg + R"("><Relationship Id="r" Type=")" + rel +
                            R"(/officeDocument" Target="/XL/Book.xml"/></Relationships>)"},
        {"xl/book.xml", R"(<x:workbook xmlns:x=")" + main + R"(" xmlns:rel=")" + rel +
                            R"("><x:sheets><x:sheet name="Other" sheetId="1" rel:id="a"/>)"
                            R"(<x:sheet name="Sheet1" sheetId="2" rel:id="b"/></x:sheets></x:workbook>)"},
        {"xl/_rels/book.xml.rels",
         R"(<Relationships xmlns=")" + pkg + R"(">)" + R"(<Relationship Id="a" Type=")" + rel +
             R"(/worksheet" Target="worksheets/other.xml"/>)" + R"(<Relationship Id="b" Type=")" + rel +
             R"(/worksheet" Target="/xl/worksheets/../data/Main.xml"/>)" + R"(<Relationship Id="c" Type=")" + rel +
             R"(/sharedStrings" Target="./strings.xml"/></Relationships>)"},
        {"xl/worksheets/other.xml", worksheetXml(R"(<row r="1"><c t="inlineStr"><is><t>wrong</t></is></c></row>)")},
        {"xl/data/main.xml", sheet},
        {"XL/Strings.XML", R"(<x:sst xmlns:x=")" + main +
                               R"("><x:si><x:r><x:t>A</x:t></x:r><x:r><x:t>b</x:t></x:r>)"
                               R"(<x:rPh sb="0" eb="1"><x:t>エー</x:t></x:rPh><x:phoneticPr fontId="1"/></x:si>)"
                               R"(<x:si><x:t>second</x:t></x:si></x:sst>)"},
    };
    const std::string path = dir.file("odd.xlsx");
    writeZip(path, parts);

    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    // _x0041_ decodes to A, while _x005F_ is an escaped underscore, so the x0042_ after it stays
    // literal: "A_x0042_". The two surrogate escapes join into one character. The phonetic run is
    // left out of "Ab", and an error cell gives an empty text. 1900-03-01 is 61, not 60, because
    // the 1900 date system counts a February 29 in that year.
    EXPECT_EQ(result.texts, (Texts{"one", "Ab", "", "45000.50", "x y", "A_x0042_", "   ", "", "1500.00", "0", "1.00",
                                   "61.00", "😀 & 中", "", "", "second"}));
}

TEST_F(XlsxReader, CountsDatesInThe1904System) {
    auto parts = simpleXlsxParts(R"(<row r="1"><c t="d"><v>1904-01-02</v></c></row>)");
    // Position 2 is the workbook part. Its replacement must keep the sheet name and rId1, which
    // tie it to the untouched relationships.
    parts[2].content =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<workbookPr date1904="1"/><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const std::string path = dir.file("1904.xlsx");
    writeZip(path, parts);

    // Day 0 of this system is 1904-01-01, so the next day is 1. If the flag were ignored, the 1900
    // system would give 1463.
    EXPECT_THAT(readXlsxColumnA(path).texts, ElementsAre("1.00"));
}

// ---- refusals --------------------------------------------------------------------------------

struct BadSheet {
    // The rows to put inside sheetData, as raw XML.
    const char* sheetData;
    // A fragment of the expected error; it names the offending row, cell or value where the case
    // has one.
    const char* reason;
};

TEST_F(XlsxReader, RefusesCellsOutsideTheGridOrOutOfOrder) {
    // The grid ends at row 1048576 and column XFD. Both ends are tried with an explicit reference
    // and by counting on from the last valid place. In the third case the unnumbered row takes its
    // number from the cell A4. The twenty-digit row number exceeds 64 bits and must be reported as
    // too large, not wrap around to a valid row.
    const BadSheet cases[] = {
        {R"(<row r="2"><c><v>1</v></c></row><row r="2"><c><v>2</v></c></row>)", "row 2 comes after row 2"},
        {R"(<row r="3"><c><v>1</v></c></row><row r="2"><c><v>2</v></c></row>)", "row 2 comes after row 3"},
        {R"(<row r="5"><c r="A5"/></row><row><c r="A4"/></row>)", "row 4 comes after row 5"},
        {R"(<row r="1048576"><c><v>1</v></c></row><row><c><v>2</v></c></row>)", "beyond the last row"},
        {R"(<row r="1048577"><c><v>1</v></c></row>)", "beyond the last row"},
        {R"(<row r="99999999999999999999"><c><v>1</v></c></row>)", "beyond the last row"},
        {R"(<row r="0"><c><v>1</v></c></row>)", "row number '0' is not valid"},
        {R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)", "beyond the last column"},
        {R"(<row r="1"><c r="XFD1"/><c/></row>)", "beyond the last column"},
        {R"(<row r="1"><c r="1A"/></row>)", "cell reference '1A' is not valid"},
        {R"(<row r="1"><c t="s"><v>1</v></c></row>)", "refers to shared string '1', but the table has 1 entries"},
        {R"(<row r="1"><c t="s"><v>-1</v></c></row>)", "refers to shared string '-1'"},
        {R"(<row r="1"><c><v>12abc</v></c></row>)", "cell A1 holds '12abc', which is not a number"},
        {R"(<row r="1"><c t="d"><v>2023-02-30</v></c></row>)", "which is not an ISO 8601 date"},
        {R"(<row r="1"><c t="b"><v>maybe</v></c></row>)", "which is not a boolean"},
        {R"(<row r="1"><c><v>1</v></row>)", "is not well-formed XML"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("bad.xlsx");
        // The table has one entry, so index 0 is its only valid one and the case with index 1 lies
        // just past the end.
        writeZip(path, simpleXlsxParts(c.sheetData, "<si><t>only</t></si>"));
        // Adds the case's XML to a failure message, since the cases share one file name.
        SCOPED_TRACE(c.sheetData);
        expectRefused(readXlsxColumnA(path), path, c.reason);
    }
}

TEST_F(XlsxReader, RefusesFilesThatAreNotWorkbooks) {
    const std::string plainZip = dir.file("plain.xlsx");
    // A proper zip, so the refusal has to come from looking for the package's relationships, not
    // from opening the archive.
    writeZip(plainZip, {{"readme.txt", "hello"}});
    expectRefused(readXlsxColumnA(plainZip), plainZip, "without _rels/.rels");

    auto parts = simpleXlsxParts(R"(<row r="1"><c><v>1</v></c></row>)");
    parts.erase(parts.begin() + 4); // the sheet's part
    const std::string noSheetPart = dir.file("nopart.xlsx");
    writeZip(noSheetPart, parts);
    expectRefused(readXlsxColumnA(noSheetPart), noSheetPart, "the part 'xl/worksheets/sheet1.xml' is missing");

    const std::string text = dir.file("text.xlsx");
    // Starts with the letters of a zip signature, so a check of the first two bytes alone would
    // let it through.
    writeFile(text, "PK but not really a zip");
    expectRefused(readXlsxColumnA(text), text, "not a readable zip archive");

    // The relationship of "Sheet1" has the worksheet type but points at the workbook part.
    parts = simpleXlsxParts(R"(<row r="1"><c><v>1</v></c></row>)");
    const std::string target = R"(Target="worksheets/sheet1.xml")";
    // The search text has to match what simpleXlsxParts writes, character for character. If it is
    // not found, replace gets npos and throws std::out_of_range, which fails the test.
    parts[3].content.replace(parts[3].content.find(target), target.size(), R"(Target="workbook.xml")");
    const std::string notASheet = dir.file("notasheet.xlsx");
    writeZip(notASheet, parts);
    expectRefused(readXlsxColumnA(notASheet), notASheet,
                  "the sheet \"Sheet1\" is the part 'xl/workbook.xml', which is not a worksheet");
}

// Two entries of one name: readers differ on which one counts, so neither does.
TEST_F(XlsxReader, RefusesTwoPartsOfOneName) {
    const std::string sheet = "xl/worksheets/sheet1.xml";
    // Must be as long as the name that replaces it: the headers store name lengths, and the
    // central directory stores offsets, which a change of length would spoil.
    const std::string twin = "xl/worksheets/sheet2.xml"; // renamed in the file's bytes below
    auto parts = simpleXlsxParts(R"(<row r="1"><c t="inlineStr"><is><t>first</t></is></c></row>)");
    parts.push_back({twin, worksheetXml(R"(<row r="1"><c t="inlineStr"><is><t>second</t></is></c></row>)")});
    const std::string same = dir.file("same.xlsx");
    writeZip(same, parts);
    std::string bytes = readFile(same);
    // The name occurs in the entry's local header and again in the central directory, and both are
    // changed. Searching on from the same place ends the loop, since the replaced text no longer
    // matches.
    for (std::size_t at = bytes.find(twin); at != std::string::npos; at = bytes.find(twin, at))
        bytes.replace(at, twin.size(), sheet);
    writeFile(same, bytes);
    expectRefused(readXlsxColumnA(same), same, "it holds two parts named 'xl/worksheets/sheet1.xml'");

    // The twin was added last, so back() is that entry. The expected message quotes the second
    // spelling, the one that collides with the name already there.
    parts.back().name = "XL/Worksheets/Sheet1.xml"; // the same name to a reader that ignores case
    const std::string cased = dir.file("cased.xlsx");
    writeZip(cased, parts);
    expectRefused(readXlsxColumnA(cased), cased, "it holds two parts named 'XL/Worksheets/Sheet1.xml'");
}

// An internal entity expanded a billion times, and an external one that would read a local file.
TEST_F(XlsxReader, RefusesAnyDoctypeInAnyPart) {
    // Each level repeats the one below ten times, so l1 is 10 copies of "lol" and l9 is 10^9
    // copies, about 3 GB of text from under a kilobyte of XML.
    const std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
                               R"(<!ENTITY l1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
                               R"(<!ENTITY l2 "&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;">)"
                               R"(<!ENTITY l3 "&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;">)"
                               R"(<!ENTITY l4 "&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;">)"
                               R"(<!ENTITY l5 "&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;">)"
                               R"(<!ENTITY l6 "&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;">)"
                               R"(<!ENTITY l7 "&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;">)"
                               R"(<!ENTITY l8 "&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;">)"
                               R"(<!ENTITY l9 "&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;">]>)";
    const std::string external = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>)";
    const std::string sheetBody =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<sheetData><row r="1"><c t="inlineStr"><is><t>&l9;</t></is></c></row></sheetData></worksheet>)";
    struct Case {
        // Position in the list from simpleXlsxParts: 1 and 3 are relationships, 2 is the workbook,
        // 4 the sheet and 5 the shared strings.
        std::size_t part;
        std::string content;
    };
    // Several of these parts declare entities without using them. The refusal must therefore
    // follow from the DOCTYPE itself, not from an expansion or a failed lookup.
    const std::vector<Case> cases = {
        {4, laughs + sheetBody},
        {4,
         external +
             R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>&e;</t></is></c></row></sheetData></worksheet>)"},
        {5, laughs + R"(<sst><si><t>&l9;</t></si></sst>)"},
        {1, external + R"(<Relationships/>)"},
        {2, laughs + R"(<workbook/>)"},
        {3, external + R"(<Relationships/>)"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that only one part carries a DOCTYPE. The cell refers to
        // shared string 0, which gives the import a reason to read the table too.
        auto parts = simpleXlsxParts(R"(<row r="1"><c t="s"><v>0</v></c></row>)", "<si><t>x</t></si>");
        parts[c.part].content = c.content;
        const std::string path = dir.file("doctype.xlsx");
        writeZip(path, parts);
        SCOPED_TRACE(parts[c.part].name);
        expectRefused(readXlsxColumnA(path), path, "DOCTYPE");
    }
}

// A sheet of a million rows (about 60 MB of XML) is read as a stream: it finishes, and the
// reader's peak memory stays near the texts themselves. The import runs in a child process so
// that its peak resident size is its own.
TEST_F(XlsxReader, ReadsAMillionRowsInBoundedMemory) {
    constexpr int ROWS = 1'000'000;
    const std::string path = dir.file("million.xlsx");
    {
        // Lives in an inner block so that it is freed before the fork. The child starts with the
        // parent's memory, and tens of megabytes of XML still held there could count towards its
        // peak.
        std::string rows;
        rows.reserve(std::size_t(ROWS) * 64);
        for (int row = 1; row <= ROWS; ++row) {
            const std::string n = std::to_string(row);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>item " + n + "</t></is></c></row>";
        }
        writeZip(path, simpleXlsxParts(rows));
    }

    // The child reports one byte through this pipe, because a failed expectation inside it would
    // never reach the parent's test result.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        const ImportResult result = readXlsxColumnA(path);
        // Checks the count and both ends instead of all texts, which would need a second list of a
        // million strings in the process being measured.
        const bool ok = result.error.empty() && result.texts.size() == std::size_t(ROWS) &&
                        result.texts.front() == "item 1" && result.texts.back() == "item 1000000";
        const char verdict = ok ? 'y' : 'n';
        // The child then leaves by _exit, which skips destructors and exit handlers. Otherwise it
        // could clean up the fixture's folder and finish the test run a second time.
        [[maybe_unused]] const ssize_t written = ::write(report[1], &verdict, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char verdict = 0;
    // Waits until the child has written or ended. The parent has closed its own write end, so a
    // child that dies without a verdict yields 0 here instead of blocking forever.
    const ssize_t got = ::read(report[0], &verdict, 1);
    ::close(report[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so neither the parent nor earlier tests raise the
    // figure.
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the import's process failed";
    ASSERT_EQ(got, 1);
    EXPECT_EQ(verdict, 'y') << "the million texts were not read as written";
#if !defined(__SANITIZE_ADDRESS__)
    // About 40 MiB when streamed (the texts take 32 MB as strings); holding the sheet's 75 MB of
    // XML as well would pass the bound.
    EXPECT_LT(usage.ru_maxrss, 96 * 1024) << "peak resident size in KiB";
#endif
}

// A small file that references one 32,767-character string from every row would otherwise grow
// to gigabytes of text.
TEST_F(XlsxReader, BoundsTheTotalText) {
    // 9,000 rows of 32,767 bytes make 294,903,000 bytes, over the bound of 268,435,456, although
    // the table holds the string just once.
    const std::string longText(32767, 'q');
    std::string rows;
    for (int row = 1; row <= 9000; ++row)
        rows += "<row><c t=\"s\"><v>0</v></c></row>";
    const std::string path = dir.file("fanout.xlsx");
    writeZip(path, simpleXlsxParts(rows, "<si><t>" + longText + "</t></si>"));
    // Confirms the premise: under 100 kB on disk, so a check of the file's size could not catch
    // it.
    ASSERT_LT(readFile(path).size(), 100000u);

    expectRefused(readXlsxColumnA(path), path, "the texts of column A exceed 256 MiB together");
}

TEST_F(XlsxReader, BoundsTheSharedStringTable) {
    ImportLimits limits;
    // The table has four entries and the sheet no rows: the bound holds even when no cell refers
    // to the table.
    limits.maxSharedStrings = 3;
    const std::string many = dir.file("many.xlsx");
    writeZip(many, simpleXlsxParts("", "<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si><si><t>d</t></si>"));
    expectRefused(readXlsxColumnA(many, limits), many, "more than 3 entries");

    limits = ImportLimits{};
    limits.maxSharedStringBytes = 1024;
    const std::string large = dir.file("large.xlsx");
    // Each string fits in 1,024 bytes, but together they have 1,200. The second one sits in a rich
    // run, so text inside runs has to count as well.
    writeZip(large, simpleXlsxParts("", "<si><t>" + std::string(600, 'a') + "</t></si><si><r><t>" +
                                            std::string(600, 'b') + "</t></r></si>"));
    expectRefused(readXlsxColumnA(large, limits), large, "the shared strings exceed 1 KiB");

    // Each within its bound, the table and the texts copied from it together pass what an import
    // may hold.
    limits = ImportLimits{};
    // 700 bytes in the table and two copies of 700 for the rows make 2,100, just over the limit.
    // The same file passes with 4,096 below, so it is the sum that was refused.
    limits.maxHeldBytes = 2048;
    const std::string both = dir.file("both.xlsx");
    writeZip(both, simpleXlsxParts(R"(<row r="1"><c t="s"><v>0</v></c></row><row r="2"><c t="s"><v>0</v></c></row>)",
                                   "<si><t>" + std::string(700, 'a') + "</t></si>"));
    expectRefused(readXlsxColumnA(both, limits), both, "importing it would take more than 2 KiB of memory");
    limits.maxHeldBytes = 4096;
    EXPECT_EQ(readXlsxColumnA(both, limits).texts.size(), 2u);
}

// A sheet of highly compressible bytes: a few hundred kilobytes that inflate without end. The bound
// is lowered to keep the test quick; the next test holds a part to its real bound.
TEST_F(XlsxReader, StopsAZipBombAtThePartBound) {
    ImportLimits limits;
    limits.maxPartBytes = 64 * ImportLimit::MiB;
    const std::string path = dir.file("bomb.xlsx");
    auto parts = simpleXlsxParts("");
    // Removes the ordinary sheet part, since the large entry written next takes its name, and two
    // parts of one name would be refused for that reason instead.
    parts.erase(parts.begin() + 4);
    writeZipWithLargeEntry(
        path, parts, "xl/worksheets/sheet1.xml",
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)", ' ',
        4 * limits.maxPartBytes, "</sheetData></worksheet>");
    // 256 MiB of spaces must pack into less than 2 MiB. Spaces inside sheetData are valid XML, so
    // only the bound on unpacked bytes can stop this file.
    ASSERT_LT(readFile(path).size(), 2 * ImportLimit::MiB);

    expectRefused(readXlsxColumnA(path, limits), path,
                  "the part 'xl/worksheets/sheet1.xml' unpacks to more than 64 MiB");
}

TEST_F(XlsxReader, StopsAnOversizedWorkbookPartAtItsSmallerBound) {
    const std::string path = dir.file("bigbook.xlsx");
    auto parts = simpleXlsxParts(R"(<row r="1"><c><v>1</v></c></row>)");
    const std::string workbook = parts[2].content;
    parts.erase(parts.begin() + 2);
    // The padding goes in before the closing tag, so the part stays well-formed. Its spaces alone
    // equal the bound, and the markup around them takes the part over it.
    const std::size_t close = workbook.rfind("</workbook>");
    writeZipWithLargeEntry(path, parts, "xl/workbook.xml", workbook.substr(0, close), ' ',
                           ImportLimit::MAX_INDEX_PART_BYTES, workbook.substr(close));

    expectRefused(readXlsxColumnA(path), path, "the part 'xl/workbook.xml' unpacks to more than 16 MiB");
}

// Patches the uncompressed size of every header of `entry` (local and central) to `size`.
void patchDeclaredSize(std::string& zip, const std::string& entry, std::uint32_t size) {
    // The signatures that start a local file header and a central directory entry. A zip states an
    // entry's size in both places, so both have to be patched.
    const std::string local = "PK\x03\x04", central = "PK\x01\x02";
    for (std::size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; ++at) {
        const bool isLocal = zip.compare(at, 4, local) == 0, isCentral = zip.compare(at, 4, central) == 0;
        if (!isLocal && !isCentral)
            continue;
        // Offsets laid down by the zip format: the name's length is at 26 and the name at 30 in a
        // local header, at 28 and 46 in a central one.
        const std::size_t nameLengthAt = at + (isLocal ? 26 : 28), nameAt = at + (isLocal ? 30 : 46);
        // A 16-bit little-endian value. The casts to an unsigned byte keep bytes from 0x80 up from
        // being sign-extended.
        const std::size_t nameLength = std::uint8_t(zip[nameLengthAt]) | (std::uint8_t(zip[nameLengthAt + 1]) << 8);
        if (zip.compare(nameAt, nameLength, entry) != 0)
            continue;
        // The uncompressed size is a four-byte field at offset 22 of a local header and 24 of a
        // central one.
        zip.replace(at + (isLocal ? 22 : 24), 4, le32(size));
    }
}

TEST_F(XlsxReader, TrustsNoDeclaredSize) {
    ImportLimits limits;
    limits.maxPartBytes = 4 * ImportLimit::MiB;
    std::string rows;
    for (int row = 1; row <= 3; ++row)
        rows += R"(<row r=")" + std::to_string(row) + R"("><c t="inlineStr"><is><t>r)" + std::to_string(row) +
                "</t></is></c></row>";
    // An 8 MiB formula takes the part past the 4 MiB bound, but only after three good rows, so the
    // failure comes in the middle of reading.
    rows += "<row r=\"4\"><c><f>" + std::string(8 * ImportLimit::MiB, 'x') + "</f></c></row>";
    const std::string honest = dir.file("honest.xlsx");
    writeZip(honest, simpleXlsxParts(rows));
    std::string bytes = readFile(honest);

    // Declared tiny: the bytes delivered are what count.
    patchDeclaredSize(bytes, "xl/worksheets/sheet1.xml", 100);
    const std::string small = dir.file("small.xlsx");
    writeFile(small, bytes);
    const ImportResult smallResult = readXlsxColumnA(small, limits);
    // The three rows read before the bound was hit must not be returned: a refused import gives no
    // texts, never a partial list.
    EXPECT_THAT(smallResult.texts, IsEmpty());
    EXPECT_THAT(smallResult.error, HasSubstr("'" + small + "'"));
    EXPECT_THAT(smallResult.error, HasSubstr("unpacks to more than 4 MiB"));

    // Declared huge: nothing is reserved up front, and the true content is read.
    rows = R"(<row r="1"><c t="inlineStr"><is><t>fine</t></is></c></row>)";
    writeZip(honest, simpleXlsxParts(rows));
    bytes = readFile(honest);
    // Nearly 4 GiB declared, far over the limit of 4 MiB, yet the import must succeed because the
    // real content is small.
    patchDeclaredSize(bytes, "xl/worksheets/sheet1.xml", 0xFFFFFFF0u);
    const std::string huge = dir.file("huge.xlsx");
    writeFile(huge, bytes);
    const ImportResult hugeResult = readXlsxColumnA(huge, limits);
    EXPECT_EQ(hugeResult.error, "");
    EXPECT_THAT(hugeResult.texts, ElementsAre("fine"));
}

// ---- sheets that the fast scanner declines part way ------------------------------------------

class RecordingSink : public ImportSink {
public:
    Texts texts;
    void take(std::vector<std::string>& more, std::vector<std::string>&) override {
        // Appends each batch in order of arrival, so rows delivered a second time would show up as
        // duplicates in the comparison.
        texts.insert(texts.end(), more.begin(), more.end());
    }
};

// 30,000 rows over several buffers, one per line; `odd` stands inside sheetData before row `at`.
std::string rowsWith(const std::string& odd, int at, Texts& expected) {
    std::string rows;
    for (int row = 1; row <= 30000; ++row) {
        if (row == at)
            rows += odd;
        const std::string n = std::to_string(row);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>text " + n + "</t></is></c><c r=\"B" +
                n + "\"><v>" + n + ".5</v></c></row>\n";
        // Only appends, so the caller has to pass an empty list. The text of `odd` is never
        // expected, as it must not add to or change the rows.
        expected.push_back("text " + n);
    }
    return rows;
}

TEST_F(XlsxReader, ReadsASheetAgainFromItsStartWhenItIsNotPlain) {
    // A comment and a CDATA section near the end, after rows went to a sink: the texts are those
    // of the plain sheet, and the sink takes each row once.
    for (const std::string& odd : {std::string("<!-- a note -->"), std::string("<![CDATA[x]]>")}) {
        SCOPED_TRACE(odd);
        // Declared inside the loop because rowsWith appends; a shared list would hold 60,000 texts
        // in the second round.
        Texts expected;
        const std::string path = dir.file("odd.xlsx");
        // The shared strings end with a comment too, so the table is also not plain. No cell
        // refers to it.
        writeZip(path, simpleXlsxParts(rowsWith(odd, 29000, expected), "<si><t>unused</t></si><!-- end -->"));

        // The same file is imported twice, once collecting the texts in the result and once
        // through a sink. With the sink, rows already handed over cannot be taken back, so reading
        // again must not deliver them anew.
        EXPECT_EQ(readXlsxColumnA(path).texts, expected);
        RecordingSink sink;
        ImportOptions options;
        options.sink = &sink;
        const ImportResult streamed = importWorkbook(path, options);
        EXPECT_EQ(streamed.error, "");
        EXPECT_EQ(sink.texts, expected);
    }
}

TEST_F(XlsxReader, ReportsMalformedXmlFarIntoASheetWithItsLine) {
    Texts expected;
    const std::string path = dir.file("broken.xlsx");
    // The inserted row closes <row> while <c> is still open and ends with its own newline. Rows 1
    // to 29000 fill the lines before it, so the reported line must count from the start of the
    // part, not of a buffer.
    writeZip(path, simpleXlsxParts(rowsWith("<row><c></row>\n", 29001, expected)));
    // The declaration, <worksheet> and row 1 are on line 1, row n on line n: the broken row on 29001.
    expectRefused(readXlsxColumnA(path), path, "is not well-formed XML (line 29001: mismatched tag)");
}

} // namespace
