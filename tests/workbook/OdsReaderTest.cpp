/*
 * Checks the import of column A from OpenDocument spreadsheets, both zipped and flat, as a list of
 * texts with one entry per row. One group of tests writes the cells of each sample file again as
 * an .xlsx, reads that with the .xlsx reader and expects equal texts, so the two readers have to
 * agree. Another builds small documents from row markup with the helpers of TestFiles.h and
 * compares them with texts written by hand. The rest expects refusals, each with its path and
 * reason, for wrong values, oversized repeats, deep nesting, exceeded limits and unusable
 * packages. Some calls go straight to the reader, others through importWorkbookColumnA, which
 * first picks the reader by the file's content.
 */
#include <cmath>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "OdsReader.h"
#include "TestFiles.h"
#include "WorkbookReader.h"
#include "XlsxReader.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Texts = std::vector<std::string>;

// The macro is made a std::string first, so that the appends work whatever the length of the name.
std::string sample(const std::string& name) {
    return std::string(TESSARA_WORKBOOK_TEST_DATA) + "/ods/" + name;
}

class OdsReader : public ::testing::Test {
protected:
    TempFolder dir;

    // Wraps the rows in a complete content.xml and package and returns the path, so a call can
    // stand directly in a reader's argument. Using a name again within a test replaces the earlier
    // file, which the loops over cases rely on.
    std::string writeOds(const std::string& name, const std::string& rows) {
        const std::string path = dir.file(name);
        writeZip(path, odsPackageParts(odsContentXml(rows)));
        return path;
    }
};

// ---- LibreOffice's files against the .xlsx of the same sheet ------------------------------------

// One cell of column A as an .xlsx writer is given it. A row whose cell is Nothing is left out of
// the .xlsx (it lies inside the used range only when a later row is used).
struct Formula {
    // The formula includes its leading equals sign. The two results below are alternatives: a null
    // text means that the number counts, while an empty string is a real text result, as in the
    // first cell of vals.ods.
    std::string formula;
    double number = 0;          // the cached result when it is a number
    const char* text = nullptr; // the cached result when it is a text
};
struct Nothing {};
// Stands for a cell whose error reads as an empty text. It is written as a text in column B, so
// the row counts as used while column A stays empty; in the last row of rich.ods that is what
// keeps the final empty text in the list.
struct ErrorValue {};
using Cell = std::variant<Nothing, std::string, double, bool, lxw_datetime, Formula, ErrorValue>;

// Omitted parts are zero. date(0, 0, 0, 13, 45) is a time without a date, which libxlsxwriter
// stores as the fraction of a day alone, 49500 / 86400 or about 0.573.
lxw_datetime date(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
    return lxw_datetime{year, month, day, hour, minute, second};
}

// Sheet1 of a fresh .xlsx written by libxlsxwriter with cells in column A, read by the .xlsx reader.
Texts xlsxTextsOf(const std::string& path, const std::vector<Cell>& cells) {
    // libxlsxwriter collects the cells and writes the finished file in workbook_close, so the
    // reader must not be called before that. The workbook owns the sheet and the format, and
    // closing it frees them too.
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    // An .xlsx date is a plain number, and only the cell's number format marks it as a date, so
    // every lxw_datetime is written with this format.
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    // The index in the list is the row in the sheet. A Nothing matches none of the branches below
    // and writes no cell, but it still takes up its index, so the cells after it keep their rows.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto row = static_cast<lxw_row_t>(i);
        const Cell& cell = cells[i];
        // The chain tests one alternative after another. The variable formula, declared in the
        // branch for text results, stays in scope for the branches after it, so the following test
        // only has to ask whether it is set to know that the result is a number.
        if (const auto* text = std::get_if<std::string>(&cell))
            worksheet_write_string(sheet, row, 0, text->c_str(), nullptr);
        else if (const auto* number = std::get_if<double>(&cell))
            worksheet_write_number(sheet, row, 0, *number, nullptr);
        else if (const auto* boolean = std::get_if<bool>(&cell))
            worksheet_write_boolean(sheet, row, 0, *boolean, nullptr);
        else if (const auto* when = std::get_if<lxw_datetime>(&cell))
            worksheet_write_datetime(sheet, row, 0, const_cast<lxw_datetime*>(when), dateFormat);
        else if (const auto* formula = std::get_if<Formula>(&cell); formula && formula->text)
            worksheet_write_formula_str(sheet, row, 0, formula->formula.c_str(), nullptr, formula->text);
        else if (formula)
            worksheet_write_formula_num(sheet, row, 0, formula->formula.c_str(), nullptr, formula->number);
        else if (std::holds_alternative<ErrorValue>(cell)) // an error reads as an empty text, in a used row
            worksheet_write_string(sheet, row, 1, "error in A", nullptr);
    }
    // ASSERT macros return without a value and cannot be used in a function that returns texts. A
    // failed close or read is therefore recorded, and the function still hands back whatever was
    // read.
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    const ImportResult result = readXlsxColumnA(path);
    EXPECT_EQ(result.error, "");
    return result.texts;
}

// The file is a name within the ods sample folder, and the cells describe its column A from row 1
// downwards.
struct SampleCase {
    const char* file;
    std::vector<Cell> cells;
};

// The expected content of each sample, one entry per row. S(...) makes each text an explicit
// std::string: a bare literal is a pointer, and pointers also convert to bool, which is another
// alternative of Cell.
std::vector<SampleCase> samples() {
    using S = std::string;
    const Nothing empty;
    // Times and durations appear as days. 1.52100983796296 is one day plus 45015.25 seconds, or
    // 36:30:15.25, and 45366.5732653125 is the same moment that datetime.ods gives as 2024-03-15
    // 13:45:30.12. The number after an empty entry belongs to its own row, so an entry must not be
    // dropped even when its text is empty.
    return {
        {"rich.ods",
         {S("Header"),
          S("Hello"),
          1002.0,
          3.5,
          1234.5678,
          0.25,
          12.5,
          date(2024, 3, 15),
          date(2024, 3, 15, 13, 45),
          date(0, 0, 0, 13, 45),
          true,
          Formula{"=A3+1", 1003},
          Formula{"=\"ab\"&\"cd\"", 0, "abcd"},
          S("line one\nline two"),
          S("a   bcd e"),
          S("link text"),
          S("with note"),
          empty,
          S("merged"),
          S("same"),
          S("same"),
          S("same"),
          S("hidden row"),
          S("in group"),
          -0.1,
          0.3,
          1e20,
          123456789012.0,
          S("中文 text"),
          S("'0012"),
          S("  lead spaces"),
          ErrorValue{}}},
        {"example.ods",
         {S("Hello 世界"), 1002.0, 3.5, true, date(2024, 3, 15), S("first line\nsecond  line"), empty, empty,
          S("after two empty rows")}},
        {"text.ods",
         {S("abc bold   x"),
          S("p1\n\np3"),
          empty,
          empty,
          empty,
          empty,
          empty,
          Formula{"=0.1+0.2", 0.3},
          1e-7,
          1.5e300,
          1.23456789012346e17,
          0.123456789012346,
          1e21,
          1e20,
          2.0,
          Formula{"=2/3", 0.666666666666667},
          Formula{"=2^60", 1.15292150460685e18},
          Formula{"=1/3*1E-10", 3.333333333e-11},
          S("same"),
          S("same")}},
        {"ws.ods",
         {S("ab"), S("ab"), S("a   b"), S("ab x"), S("  lead"), S("a\n   b"), S("from-attr"), 42.0, 42.0,
          S("no type")}},
        {"vals.ods",
         {Formula{"=\"\"", 0, ""}, 1.52100983796296, 45366.5732653125, -0.0416666666666667, 1.0, 0.0, 1.005, 7.0,
          ErrorValue{}, true, 0.0, 1.23456789012346e22}},
        {"datetime.ods", {1.52100983796296, date(2024, 3, 15, 13, 45, 30.12), -1.0 / 24, 0.0, -36522.0}},
        {"merge.ods", {S("anchor"), S("hidden"), S("A3")}},
        {"shape-in-cell.ods", {S("cell text"), S("A2")}},
        {"colfmt.ods", {S("r1"), S("r2"), S("r3")}},
        {"rowfmt.ods", {S("r1"), S("r2"), S("r3")}},
        {"xlsx-roundtrip.ods", {S("r1"), S("r2"), S("r3")}},
        {"tailfmt.ods", {S("only")}},
        {"empty-new.ods", {}},
    };
}

// The expected texts are computed by the .xlsx reader, so a change to its number or date texts has
// to be made in the .ods reader as well. The scoped trace names the sample when one of them
// differs, and the loop goes on to the next.
TEST_F(OdsReader, LibreOfficeSamplesReadAsTheXlsxOfTheSameSheet) {
    for (const SampleCase& c : samples()) {
        SCOPED_TRACE(c.file);
        // Each sample gets an .xlsx named after itself, such as rich.ods.xlsx, so the files of the
        // loop stay apart in the folder.
        const Texts expected = xlsxTextsOf(dir.file(std::string(c.file) + ".xlsx"), c.cells);
        const ImportResult result = importWorkbookColumnA(sample(c.file));
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.texts, expected);
    }
}

// Comparing two readers cannot show a mistake that both make, so some texts are fixed here.
// Numbers have two decimals, a true boolean is "-1" and a date is its day number: 2024-03-15 gives
// "45366.00" and minus one hour, -1/24 or -0.0417, gives "-0.04".
TEST_F(OdsReader, ValuesBecomeTheTextsOfTheXlsxReader) {
    // Spot checks of the comparison above against texts written out by hand.
    EXPECT_THAT(readOdsColumnA(sample("example.ods")).texts,
                ElementsAre("Hello 世界", "1002.00", "3.50", "-1", "45366.00", "first line\nsecond  line", "", "",
                            "after two empty rows"));
    EXPECT_THAT(readOdsColumnA(sample("datetime.ods")).texts,
                ElementsAre("1.52", "45366.57", "-0.04", "0.00", "-36522.00"));
}

// The .xlsx made here serves as the reference for the message. The same expectedReason is then
// asked of a zipped and a flat document, so the wording cannot come to differ between the readers.
TEST_F(OdsReader, SheetsOtherThanSheet1AreRefusedAsTheXlsxReaderRefusesThem) {
    const std::string xlsx = dir.file("other.xlsx");
    lxw_workbook* workbook = workbook_new(xlsx.c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "ml-src"), 0, 0, "x", nullptr);
    // The assertion stops the test if the reference file was not written, as the refusal would
    // then have another cause.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    const std::string expectedReason = "the workbook has no sheet named \"Sheet1\"";
    expectRefused(readXlsxColumnA(xlsx), xlsx, expectedReason);
    expectRefused(readOdsColumnA(sample("multiline.ods")), sample("multiline.ods"), expectedReason);
    expectRefused(readOdsColumnA(sample("flat-example.fods")), sample("flat-example.fods"), expectedReason);
}

// ---- the flat document ---------------------------------------------------------------------------

TEST_F(OdsReader, ReadsTheFlatDocumentOfLibreOffice) {
    // LibreOffice's own flat file (converted from a .csv file), its table renamed.
    std::string flat = readFile(sample("flat-example.fods"));
    // The search includes the attribute name, so the text csv-src elsewhere in the file would not
    // match. Without the assertion, a missing name would make replace throw std::out_of_range.
    const auto at = flat.find("table:name=\"csv-src\"");
    ASSERT_NE(at, std::string::npos);
    // The old and new names differ in length, so the replaced span is measured from the old text.
    flat.replace(at, std::string("table:name=\"csv-src\"").size(), "table:name=\"Sheet1\"");
    const std::string path = dir.file("renamed.fods");
    writeFile(path, flat);
    const ImportResult result = importWorkbookColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("Name", "alpha", "beta", "gamma", "", "delta"));
    EXPECT_EQ(detectWorkbookFormat(path), WorkbookFormat::Fods);
}

// Line breaks and indentation between elements must not become text, but the space after "one"
// lies inside the paragraph and counts. With the two spaces of the text:s element it gives "one
// two". The second row has only a value in column B and so reads as an empty text. The repeated
// empty rows end at 2 + 1048574 = 1048576, exactly the last row of a sheet, and add nothing.
TEST_F(OdsReader, WhiteSpaceBetweenElementsOfAFlatDocumentIsNoText) {
    const std::string rows = "    <table:table-row>\n"
                             "     <table:table-cell office:value-type=\"string\">\n"
                             "      <text:p>one <text:s text:c=\"2\"/>two</text:p>\n"
                             "     </table:table-cell>\n"
                             "    </table:table-row>\n"
                             "    <table:table-row>\n     <table:table-cell/>\n"
                             "     <table:table-cell office:value-type=\"float\" office:value=\"1\"/>\n"
                             "    </table:table-row>\n"
                             "    <table:table-row table:number-rows-repeated=\"1048574\">\n"
                             "     <table:table-cell table:number-columns-repeated=\"16384\"/>\n"
                             "    </table:table-row>\n";
    const std::string path = dir.file("pretty.fods");
    writeFile(path, fodsDocument(rows));
    const ImportResult result = importWorkbookColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("one   two", ""));
}

TEST_F(OdsReader, RefusesFlatDocumentsOfOtherKinds) {
    const std::string text = dir.file("letter.fodt");
    // The root element is that of a flat OpenDocument file, so the refusal can name the type found
    // in office:mimetype.
    writeFile(text, "<?xml version=\"1.0\"?><office:document "
                    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                    "office:mimetype=\"application/vnd.oasis.opendocument.text\"/>");
    expectRefused(
        importWorkbookColumnA(text), text,
        "it is an OpenDocument file of the type 'application/vnd.oasis.opendocument.text', not a spreadsheet");
    // Well-formed XML with a different root element is not taken for an OpenDocument file at all,
    // so the message is the general one.
    const std::string other = dir.file("data.xml");
    writeFile(other, "<?xml version=\"1.0\"?><rows><row>1</row></rows>");
    expectRefused(importWorkbookColumnA(other), other, "it is not a workbook");
}

// ---- cells and rows --------------------------------------------------------------------------------

TEST_F(OdsReader, ReadsCellsAsLibreOfficeWritesThem) {
    struct Case {
        const char* what;
        std::string rows;
        Texts texts;
    };
    // Attributes passed to this helper or the next must begin with a space, because they are set
    // directly behind the element name.
    const auto row = [](const std::string& cells, const std::string& attributes = "") {
        return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
    };
    const auto cell = [](const std::string& attributes, const std::string& content = "") {
        return "<table:table-cell" + attributes + ">" + content + "</table:table-cell>";
    };
    // Some rows have more than one possible reading. A string-value wins over the paragraph, an
    // error gives an empty text, and -0 loses its sign. P1DT12H is one and a half days, "1.50".
    // 1904-01-03 gives 1462 + 2 = 1464 days when the document sets no null date. A covered cell
    // still takes up its column, so the 5 behind it belongs to column B and column A reads empty.
    const std::vector<Case> cases = {
        {"spaces, tabs and breaks",
         row(cell(R"( office:value-type="string")",
                  "<text:p><text:s/>a<text:tab/>b<text:line-break/>c<text:s text:c=\"3\"/></text:p>")),
         {" a\tb\nc   "}},
        {"paragraphs, spans and links",
         row(cell(R"( office:value-type="string")", "<text:p>x <text:span>y</text:span></text:p><text:p/>"
                                                    "<text:p><text:a>z</text:a></text:p>")),
         {"x y\n\nz"}},
        {"comment and shape left out",
         row(cell(R"( office:value-type="string")",
                  "<office:annotation><text:p>note</text:p></office:annotation><text:p>cell</text:p>"
                  "<draw:frame><draw:text-box><text:p>shape</text:p></draw:text-box></draw:frame>")),
         {"cell"}},
        {"string-value before the text",
         row(cell(R"( office:value-type="string" office:string-value="attr")", "<text:p>shown</text:p>")),
         {"attr"}},
        {"error result",
         row(cell(R"( office:value-type="string" office:string-value="" calcext:value-type="error")",
                  "<text:p>#N/A</text:p>")),
         {""}},
        {"void and no type",
         row(cell(R"( office:value-type="void")", "<text:p>gone</text:p>")) + row(cell("", "<text:p>kept</text:p>")),
         {"", "kept"}},
        {"negative zero", row(cell(R"( office:value-type="float" office:value="-0")")), {"0.00"}},
        {"booleans", row(cell(R"( office:value-type="boolean" office:boolean-value="false")")), {"0"}},
        {"days in a duration", row(cell(R"( office:value-type="time" office:time-value="P1DT12H")")), {"1.50"}},
        {"date system of the document",
         "<table:table-row><table:table-cell office:value-type=\"date\" office:date-value=\"1904-01-03\"/>"
         "</table:table-row>",
         {"1464.00"}}, // without a null date: days since 1899-12-30
        {"repeated rows and cells",
         row(cell(R"( office:value-type="string" table:number-columns-repeated="3")", "<text:p>r</text:p>"),
             R"( table:number-rows-repeated="3")") +
             row("<table:covered-table-cell/>" + cell(R"( office:value-type="float" office:value="5")")),
         {"r", "r", "r", ""}},
        {"row groups and header rows",
         "<table:table-header-rows>" + row(cell(R"( office:value-type="string")", "<text:p>h</text:p>")) +
             "</table:table-header-rows><table:table-row-group><table:table-row-group>" +
             row(cell(R"( office:value-type="string")", "<text:p>g</text:p>")) +
             "</table:table-row-group></table:table-row-group><text:soft-page-break/>" +
             row(cell(R"( office:value-type="string")", "<text:p>after</text:p>")),
         {"h", "g", "after"}},
        {"a table inside a cell holds no rows of the sheet",
         row(cell(R"( office:value-type="string")", "<text:p>outer</text:p>"
                                                    "<table:table><table:table-row><table:table-cell>"
                                                    "<text:p>inner</text:p></table:table-cell></table:table-row>"
                                                    "</table:table>")) +
             row(cell(R"( office:value-type="string")", "<text:p>second</text:p>")),
         {"outer", "second"}},
        {"used only in another column",
         row(cell("") + cell(R"( office:value-type="string")", "<text:p>B</text:p>"),
             R"( table:number-rows-repeated="2")"),
         {"", ""}},
    };
    // All cases write to the same cells.ods, one after another; what names the case in a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult result = readOdsColumnA(writeOds("cells.ods", c.rows));
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.texts, c.texts);
    }
}

TEST_F(OdsReader, TheDocumentsNullDateCounts) {
    std::string content = odsContentXml("<table:table-row><table:table-cell office:value-type=\"date\" "
                                        "office:date-value=\"1904-01-03\"/></table:table-row>");
    // Replacing zero characters inserts the settings in front of the table. The space at the end
    // of the search text matters, as without it the search would also match longer names such as
    // table:table-row.
    content.replace(content.find("<table:table "), 0,
                    "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/>"
                    "</table:calculation-settings>");
    const std::string path = dir.file("1904.ods");
    writeZip(path, odsPackageParts(content));
    // From a null date of 1904-01-01, the date 1904-01-03 is day 2. The table of cells above reads
    // the same date as 1464 because it sets no null date.
    const ImportResult result = readOdsColumnA(path);
    EXPECT_EQ(result.error, "");
    EXPECT_THAT(result.texts, ElementsAre("2.00"));
}

// Each document consists of a single cell, so every message has to point to A1 or row 1. A bad
// value refuses the whole import; it does not turn into an empty text or a zero.
TEST_F(OdsReader, RefusesValuesThatAreNotOfTheirType) {
    struct Case {
        std::string attributes;
        std::string reason;
    };
    // The values look plausible but do not fit their type: a decimal comma, an infinity, the 30th
    // of February, and a duration of one year, which has no fixed number of days. The last case is
    // a repeat count that is not a number and concerns the row, not a value.
    const std::vector<Case> cases = {
        {R"(office:value-type="float" office:value="12,5")", "cell A1 holds '12,5', which is not a number"},
        {R"(office:value-type="float" office:value="INF")", "cell A1 holds 'INF', which is not a number"},
        {R"(office:value-type="boolean" office:boolean-value="yes")", "cell A1 holds 'yes', which is not a boolean"},
        {R"(office:value-type="date" office:date-value="2024-02-30")", "cell A1 holds '2024-02-30'"},
        {R"(office:value-type="time" office:time-value="P1Y")", "cell A1 holds 'P1Y'"},
        {R"(table:number-columns-repeated="x")", "the repeat count 'x' in row 1 is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string path =
            writeOds("bad.ods", "<table:table-row><table:table-cell " + c.attributes + "/></table:table-row>");
        expectRefused(readOdsColumnA(path), path, c.reason);
    }
}

// ---- hostile files --------------------------------------------------------------------------------

TEST_F(OdsReader, RepeatsStayWithinTheGrid) {
    // A repeated empty row or cell at the end of a sheet is normal and costs nothing.
    const std::string tail =
        writeOds("tail.ods", "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a</text:p>"
                             "</table:table-cell><table:table-cell table:number-columns-repeated=\"99999999\"/>"
                             "</table:table-row><table:table-row table:number-rows-repeated=\"999999999999999\">"
                             "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>");
    // Both counts in this file go far past the grid, 99999999 columns and 999999999999999 rows,
    // but the cells are empty. Nothing is stored at those positions, so the result is the one text
    // "a".
    const ImportResult ok = readOdsColumnA(tail);
    EXPECT_EQ(ok.error, "");
    EXPECT_THAT(ok.texts, ElementsAre("a"));

    // LibreOffice's own file: a non-empty row repeated 2,000,000 times.
    expectRefused(readOdsColumnA(sample("hostile-row-repeat.ods")), sample("hostile-row-repeat.ods"),
                  "row 2000000 lies beyond the last row of a sheet (1048576)");
    // The repeated row fills the sheet exactly to row 1048576, which is still allowed. The single
    // row after it would be row 1048577, one too many.
    const std::string rows =
        writeOds("rows.ods", "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
                             "office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"
                             "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>y</text:p>"
                             "</table:table-cell></table:table-row>");
    expectRefused(readOdsColumnA(rows), rows, "row 1048577 lies beyond the last row of a sheet (1048576)");
    // The empty repeat covers all 16384 columns, so the number after it would stand in column
    // 16385. The empty cells alone would be accepted; the value makes the position count.
    const std::string columns =
        writeOds("columns.ods", "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>"
                                "<table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>");
    expectRefused(readOdsColumnA(columns), columns, "a cell in row 1 lies beyond the last column of a sheet (16384)");
}

TEST_F(OdsReader, RefusesDoctypeEntitiesAndDeepNesting) {
    expectRefused(readOdsColumnA(sample("entity-doctype.ods")), sample("entity-doctype.ods"),
                  "the part 'content.xml': it contains a DOCTYPE declaration");
    // The entities are tiny, as b would expand to only twelve letters. The refusal rests on the
    // DOCTYPE declaration itself and not on how much the expansion yields.
    const std::string flat = dir.file("laughs.fods");
    writeFile(flat, "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><d>&b;</d>");
    expectRefused(readOdsColumnA(flat), flat, "DOCTYPE");

    // The 300 spans exceed the depth of 256 and are never closed. The reader must report the depth
    // while it goes through the opening tags, before it reaches the closing text:p tag that does
    // not match.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<text:span>";
    const std::string nested = writeOds("deep.ods", "<table:table-row><table:table-cell><text:p>" + deep +
                                                        "</text:p></table:table-cell></table:table-row>");
    expectRefused(readOdsColumnA(nested), nested, "its elements are nested more than 256 deep (line 1)");
}

TEST_F(OdsReader, BoundsHoldAgainstInflationAndLongText) {
    // The limits object is passed from check to check and tightened on the way, so each later read
    // also works under the bounds set before it, until it is reset further down.
    ImportLimits limits;
    limits.maxPartBytes = 1024 * 1024;
    // content.xml inflates 64 MiB of spaces from a small package: stopped at its bound.
    const std::string bomb = dir.file("bomb.ods");
    // The second part of the standard package is content.xml. It is removed here because the large
    // entry takes its place under the same name.
    auto parts = odsPackageParts("");
    parts.erase(parts.begin() + 1);
    const std::string content = odsContentXml("");
    // The head keeps everything in front of the body, so the entry starts as proper XML and only
    // then runs on in spaces.
    const std::string head = content.substr(0, content.find("<office:body>"));
    // 64 MiB of one repeated character compress to very little, so the package on disk is small
    // while the part is 64 times larger than the bound of 1 MiB. The bound therefore has to be
    // checked while unpacking, not against the size of the file.
    writeZipWithLargeEntry(bomb, parts, "content.xml", head, ' ', 64 * 1024 * 1024, "");
    expectRefused(readOdsColumnA(bomb, limits), bomb, "the part 'content.xml' unpacks to more than 1 MiB");

    // One text:s of a billion spaces, and a long text in a cell.
    limits.maxTotalTextBytes = 1000;
    // One short element stands for a billion spaces. The bound on the texts has to hold while a
    // single cell is being built, which is why the message names cell A1 and not the column.
    const std::string spaces = writeOds("spaces.ods", "<table:table-row><table:table-cell office:value-type=\"string\">"
                                                      "<text:p><text:s text:c=\"1000000000\"/></text:p>"
                                                      "</table:table-cell></table:table-row>");
    expectRefused(readOdsColumnA(spaces, limits), spaces, "cell A1 holds more than 1000 bytes");
    // The same short text repeated down the sheet: the bound on all texts together.
    const std::string many = writeOds("many.ods", "<table:table-row table:number-rows-repeated=\"600\">"
                                                  "<table:table-cell office:value-type=\"string\"><text:p>ab</text:p>"
                                                  "</table:table-cell></table:table-row>");
    // Each text has two bytes and passes on its own, but 600 rows make 1200 bytes, more than the
    // 1000 allowed together. Repeated rows count once per row although the file holds the text
    // once.
    expectRefused(readOdsColumnA(many, limits), many, "the texts of column A exceed 1000 bytes together");
    // The limits go back to their defaults first. Otherwise the bound of 1000 text bytes would
    // still apply to the same file, and the memory bound could not be tested alone.
    limits = ImportLimits{};
    limits.maxHeldBytes = 4096;
    expectRefused(readOdsColumnA(many, limits), many, "importing it would take more than 4 KiB of memory");
}

TEST_F(OdsReader, RefusesPackagesItCannotRead) {
    const std::string encrypted = dir.file("secret.ods");
    auto parts = odsPackageParts(odsContentXml(""));
    // The third part is the manifest. An encryption-data element under the entry for content.xml
    // is what marks the package as encrypted.
    parts[2].content = R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
                       R"(<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/>)"
                       R"(</manifest:file-entry></manifest:manifest>)";
    // The content is made unreadable, as it would be after encryption. The reader has to look at
    // the manifest before it parses this part, or the message would be about broken XML.
    parts[1].content = "\x01\x02 not xml";
    writeZip(encrypted, parts);
    expectRefused(importWorkbookColumnA(encrypted), encrypted, "the workbook is encrypted");

    const std::string text = dir.file("letter.odt");
    // A text document is detected as Ods all the same, because detection recognises the
    // OpenDocument package and leaves its type to the reader. The reader then refuses it with the
    // more exact reason.
    writeZip(text, {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}});
    EXPECT_EQ(detectWorkbookFormat(text), WorkbookFormat::Ods);
    expectRefused(importWorkbookColumnA(text), text, "not a spreadsheet");

    // The mimetype is the right one here, so the package passes that check and fails only for want
    // of its content.
    const std::string noContent = dir.file("nocontent.ods");
    writeZip(noContent, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    expectRefused(importWorkbookColumnA(noContent), noContent, "the part 'content.xml' is missing");
}

TEST_F(OdsReader, TheDispatchTellsTheFormatsByContent) {
    EXPECT_EQ(detectWorkbookFormat(sample("rich.ods")), WorkbookFormat::Ods);
    EXPECT_EQ(detectWorkbookFormat(sample("flat-example.fods")), WorkbookFormat::Fods);
    // The file ending is wrong on purpose: the content decides, so an .ods named .xlsx is still
    // read by the .ods reader.
    const std::string renamed = dir.file("rich.xlsx");
    writeFile(renamed, readFile(sample("rich.ods")));
    EXPECT_EQ(detectWorkbookFormat(renamed), WorkbookFormat::Ods);
    // 32 is the number of cells listed for rich.ods in samples(), including the empty texts in the
    // middle and in the last row.
    EXPECT_EQ(importWorkbookColumnA(renamed).texts.size(), 32u);
    // Text that starts with "<" but is no XML document, and XML named .csv, stay what they were.
    const std::string html = dir.file("table.xls");
    // HTML saved as .xls begins with an angle bracket but has no XML declaration, and it is
    // reported as unknown, not as a flat document.
    writeFile(html, "<html><table><tr><td>1</td></tr></table></html>");
    EXPECT_EQ(detectWorkbookFormat(html), WorkbookFormat::Unknown);
    const std::string csv = dir.file("list.csv");
    // The text begins with the characters of an XML declaration, yet it is an ordinary first field
    // followed by a comma. For a file named .csv that beginning must not change the format.
    writeFile(csv, "<?xml?>,b\n");
    EXPECT_EQ(detectWorkbookFormat(csv), WorkbookFormat::Csv);
}

} // namespace
