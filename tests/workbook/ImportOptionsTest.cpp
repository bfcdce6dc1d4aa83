// The choices of an import (sheet, column, caption column, header rows, number style) through
// importWorkbook, on the same small sheet written in every format the import reads.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "TestFiles.h"
#include "WorkbookReader.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Value = std::variant<std::string, double>;
struct GridCell {
    int row; // 0-based
    int column;
    Value value;
};

// The sheet "Codes": a header row, texts in A to C and one in AA, a row without A, and a row of
// numbers (in an .xls one MULRK record, in a .csv their text).
const std::vector<GridCell> CODES = {
    {0, 0, "Code"}, {0, 1, "Label"},  {0, 2, "Qty"}, {1, 0, "x1"},     {1, 1, "first"}, {1, 2, "q1"}, {1, 26, "far"},
    {2, 0, "x2"},   {2, 1, "second"}, {2, 2, "c3"},  {3, 1, "only B"}, {4, 0, 7.0},     {4, 1, 8.0},  {4, 2, 9.0},
};

enum class Format { Xlsx, Xls, Ods, Fods, Csv };
const Format ALL_FORMATS[] = {Format::Xlsx, Format::Xls, Format::Ods, Format::Fods, Format::Csv};
const Format WORKBOOK_FORMATS[] = {Format::Xlsx, Format::Xls, Format::Ods, Format::Fods};

const char* extensionOf(Format format) {
    switch (format) {
    case Format::Xlsx:
        return ".xlsx";
    case Format::Xls:
        return ".xls";
    case Format::Ods:
        return ".ods";
    case Format::Fods:
        return ".fods";
    case Format::Csv:
        break;
    }
    return ".csv";
}

std::string numberText(double number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", number);
    return buffer;
}

std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

void writeXlsx(const std::string& path, const std::vector<GridCell>& cells) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "Sheet1"), 0, 0, "decoy", nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Codes");
    for (const GridCell& cell : cells) {
        if (const auto* text = std::get_if<std::string>(&cell.value))
            worksheet_write_string(sheet, cell.row, static_cast<lxw_col_t>(cell.column), text->c_str(), nullptr);
        else
            worksheet_write_number(sheet, cell.row, static_cast<lxw_col_t>(cell.column), std::get<double>(cell.value),
                                   nullptr);
    }
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// Texts as LABEL records, numbers as NUMBER records, except the numbers of a row that are all whole
// and side by side: one MULRK record for them all.
void writeXls(const std::string& path, const std::vector<GridCell>& cells) {
    std::map<int, std::vector<const GridCell*>> numbersByRow;
    std::string records;
    for (const GridCell& cell : cells) {
        const auto row = static_cast<std::uint16_t>(cell.row);
        const auto column = static_cast<std::uint16_t>(cell.column);
        if (const auto* text = std::get_if<std::string>(&cell.value))
            records += biffRecord(0x0204, cellHead(row, column) + biffString8(wide(*text)));
        else
            numbersByRow[cell.row].push_back(&cell);
    }
    for (const auto& [row, numbers] : numbersByRow) {
        bool mulrk = numbers.size() > 1;
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const double number = std::get<double>(numbers[k]->value);
            mulrk = mulrk && number == static_cast<int>(number) && numbers[k]->column == numbers[0]->column + int(k);
        }
        if (!mulrk) {
            for (const GridCell* cell : numbers)
                records += biffRecord(
                    0x0203, cellHead(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(cell->column)) +
                                le64(std::get<double>(cell->value)));
            continue;
        }
        std::string data = le16(static_cast<std::uint16_t>(row)) + le16(static_cast<std::uint16_t>(numbers[0]->column));
        for (const GridCell* cell : numbers) // RK: an integer shifted left by two, flag 2
            data += le16(0) + le32((static_cast<std::uint32_t>(std::get<double>(cell->value)) << 2) | 2);
        data += le16(static_cast<std::uint16_t>(numbers.back()->column));
        records += biffRecord(0x00BD, data);
    }
    writeOle2(path, biffWorkbookStream({{u"Sheet1", biffRecord(0x0204, cellHead(0, 0) + biffString8(u"decoy"))},
                                        {u"Codes", records}}));
}

std::string odsRows(const std::vector<GridCell>& cells) {
    std::string rows;
    int lastRow = 0;
    for (const GridCell& cell : cells)
        lastRow = std::max(lastRow, cell.row);
    for (int row = 0; row <= lastRow; ++row) {
        rows += "<table:table-row>";
        int column = 0;
        for (const GridCell& cell : cells) {
            if (cell.row != row)
                continue;
            if (cell.column > column)
                rows += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(cell.column - column) +
                        "\"/>";
            if (const auto* text = std::get_if<std::string>(&cell.value))
                rows +=
                    "<table:table-cell office:value-type=\"string\"><text:p>" + *text + "</text:p></table:table-cell>";
            else
                rows += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                        numberText(std::get<double>(cell.value)) + "\"/>";
            column = cell.column + 1;
        }
        rows += "</table:table-row>";
    }
    return rows;
}

// The document of one table "Codes", with a table "Sheet1" put before it.
std::string withDecoySheet(std::string document) {
    const std::string decoy = "<table:table table:name=\"Sheet1\"><table:table-row><table:table-cell "
                              "office:value-type=\"string\"><text:p>decoy</text:p></table:table-cell></table:table-row>"
                              "</table:table>";
    document.insert(document.find("<table:table table:name=\"Codes\""), decoy);
    return document;
}

void writeCsv(const std::string& path, const std::vector<GridCell>& cells) {
    std::vector<std::vector<std::string>> lines;
    for (const GridCell& cell : cells) {
        lines.resize(std::max<std::size_t>(lines.size(), cell.row + 1));
        auto& fields = lines[cell.row];
        fields.resize(std::max<std::size_t>(fields.size(), cell.column + 1));
        const auto* text = std::get_if<std::string>(&cell.value);
        fields[cell.column] = text ? "\"" + *text + "\"" : numberText(std::get<double>(cell.value));
    }
    std::string content;
    for (const auto& fields : lines) {
        for (std::size_t k = 0; k < fields.size(); ++k)
            content += (k > 0 ? "," : "") + fields[k];
        content += "\r\n";
    }
    writeFile(path, content);
}

// The cells as a workbook of the format, whose sheet "Codes" holds them after a sheet "Sheet1"
// (a .csv holds them alone).
std::string writeGrid(TempFolder& dir, Format format, const std::vector<GridCell>& cells, const std::string& name) {
    const std::string path = dir.file(name + extensionOf(format));
    switch (format) {
    case Format::Xlsx:
        writeXlsx(path, cells);
        break;
    case Format::Xls:
        writeXls(path, cells);
        break;
    case Format::Ods:
        writeZip(path, odsPackageParts(withDecoySheet(odsContentXml(odsRows(cells), "Codes"))));
        break;
    case Format::Fods:
        writeFile(path, withDecoySheet(fodsDocument(odsRows(cells), "Codes")));
        break;
    case Format::Csv:
        writeCsv(path, cells);
        break;
    }
    return path;
}

ImportOptions codes(int column = 0) {
    return ImportOptions{.column = column, .numbers = NumberStyle::Plain};
}

// The sheet "Codes" (a .csv file has none) from row skip + 1, with a caption column or -1.
ImportOptions codesIn(Format format, int column, int captionColumn, std::int64_t skip) {
    ImportOptions options = codes(column);
    options.captionColumn = captionColumn;
    options.skipRows = skip;
    if (format != Format::Csv)
        options.sheet = "Codes";
    return options;
}

// Any column of the chosen sheet, from row 1 to the last used row of the whole sheet.
TEST(ImportOptions, ReadsTheChosenColumnOfTheChosenSheet) {
    TempFolder dir;
    struct Case {
        int column;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, {"Code", "x1", "x2", "", "7"}}, {1, {"Label", "first", "second", "only B", "8"}},
        {2, {"Qty", "q1", "c3", "", "9"}},  {26, {"", "far", "", "", ""}}, // AA
        {27, {"", "", "", "", ""}},                                        // AB: nothing in it, but the rows are used
    };
    for (const Format format : ALL_FORMATS) {
        const std::string path = writeGrid(dir, format, CODES, "grid");
        for (const Case& c : cases) {
            SCOPED_TRACE(path + " column " + std::to_string(c.column));
            ImportOptions options = codes(c.column);
            if (format != Format::Csv)
                options.sheet = "Codes";
            const ImportResult result = importWorkbook(path, options);
            EXPECT_EQ(result.error, "");
            EXPECT_THAT(result.texts, ElementsAreArray(c.texts));
            EXPECT_THAT(result.captions, IsEmpty());
            EXPECT_EQ(result.firstRow, 1);
        }
    }
}

// Header rows are left out, the caption column comes alongside, row for row; rows left out past
// the end leave nothing, and are no failure.
TEST(ImportOptions, LeavesOutHeaderRowsAndGathersCaptions) {
    TempFolder dir;
    struct Case {
        std::int64_t skip;
        int column;
        int captionColumn;
        std::vector<std::string> texts;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {1, 0, 1, {"x1", "x2", "", "7"}, {"first", "second", "only B", "8"}},
        {0, 2, 26, {"Qty", "q1", "c3", "", "9"}, {"", "far", "", "", ""}},
        {3, 1, 1, {"only B", "8"}, {"only B", "8"}}, // one column as both
        {4, 0, -1, {"7"}, {}},
        {5, 0, 1, {}, {}}, // exactly all rows
        {1000000, 0, 1, {}, {}},
    };
    for (const Format format : ALL_FORMATS) {
        const std::string path = writeGrid(dir, format, CODES, "grid");
        for (const Case& c : cases) {
            SCOPED_TRACE(path + " skip " + std::to_string(c.skip) + " column " + std::to_string(c.column));
            const ImportResult result = importWorkbook(path, codesIn(format, c.column, c.captionColumn, c.skip));
            EXPECT_EQ(result.error, "");
            EXPECT_THAT(result.texts, ElementsAreArray(c.texts));
            EXPECT_THAT(result.captions, ElementsAreArray(c.captions));
            EXPECT_EQ(result.firstRow, c.skip + 1);
        }
    }
}

class GatheringSink : public ImportSink {
public:
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    void take(std::vector<std::string>& more, std::vector<std::string>& moreCaptions) override {
        texts.insert(texts.end(), more.begin(), more.end());
        captions.insert(captions.end(), moreCaptions.begin(), moreCaptions.end());
    }
};

// A bound on the rows gives the first of them as if the sheet ended there, to a sink as well; a
// sheet that ends first gives what it has.
TEST(ImportOptions, MaxRowsGivesTheFirstRowsOnly) {
    TempFolder dir;
    struct Case {
        std::int64_t skip, maxRows;
        int captionColumn;
        std::vector<std::string> texts;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {0, 2, 1, {"Code", "x1"}, {"Label", "first"}},
        {3, 2, -1, {"", "7"}, {}}, // row 4 has no A
        {1, 10, 1, {"x1", "x2", "", "7"}, {"first", "second", "only B", "8"}},
        {5, 1, 1, {}, {}},
    };
    for (const Format format : ALL_FORMATS) {
        const std::string path = writeGrid(dir, format, CODES, "grid");
        for (const Case& c : cases) {
            SCOPED_TRACE(path + " skip " + std::to_string(c.skip) + " max " + std::to_string(c.maxRows));
            ImportOptions options = codesIn(format, 0, c.captionColumn, c.skip);
            options.maxRows = c.maxRows;
            const ImportResult result = importWorkbook(path, options);
            EXPECT_EQ(result.error, "");
            EXPECT_THAT(result.texts, ElementsAreArray(c.texts));
            EXPECT_THAT(result.captions, ElementsAreArray(c.captions));
            if (format == Format::Xls)
                continue; // read whole, never to a sink
            GatheringSink sink;
            options.sink = &sink;
            EXPECT_EQ(importWorkbook(path, options).error, "");
            EXPECT_THAT(sink.texts, ElementsAreArray(c.texts));
            EXPECT_THAT(sink.captions, ElementsAreArray(c.captions));
        }
    }
}

// A bounded import stops reading at the first row past its rows: what comes after them, even a
// cell that would end a whole import, is not read.
TEST(ImportOptions, MaxRowsStopsReadingAtTheFirstRowPastThem) {
    TempFolder dir;
    std::string xlsxRows, odsRows;
    for (int row = 1; row <= 3; ++row) {
        xlsxRows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
                    std::to_string(row) + "</v></c></row>";
        odsRows += R"(<table:table-row><table:table-cell office:value-type="float" office:value=")" +
                   std::to_string(row) + R"("/></table:table-row>)";
    }
    xlsxRows += R"(<row r="4"><c r="A4"><v>not a number</v></c></row>)";
    odsRows += R"(<table:table-row><table:table-cell office:value-type="float" office:value="x"/></table:table-row>)";
    const std::string xlsx = dir.file("stops.xlsx"), ods = dir.file("stops.ods"), fods = dir.file("stops.fods");
    writeZip(xlsx, simpleXlsxParts(xlsxRows));
    writeZip(ods, odsPackageParts(odsContentXml(odsRows)));
    std::ofstream(fods) << fodsDocument(odsRows);
    for (const std::string& path : {xlsx, ods, fods}) {
        SCOPED_TRACE(path);
        ImportOptions options{.skipRows = 1, .maxRows = 2, .numbers = NumberStyle::Plain};
        const ImportResult bounded = importWorkbook(path, options);
        EXPECT_EQ(bounded.error, "");
        EXPECT_THAT(bounded.texts, ElementsAre("2", "3"));
        options.maxRows = 0;
        EXPECT_NE(importWorkbook(path, options).error, "");
    }
}

// Without options the import is that of column A of "Sheet1"; a sheet that isn't there is named in
// the refusal; a text file has no sheets to name; the sheets are listed for a choice.
TEST(ImportOptions, FindsSheetsByNameAndRefusesMissingOnes) {
    TempFolder dir;
    for (const Format format : WORKBOOK_FORMATS) {
        const std::string path = writeGrid(dir, format, CODES, "grid");
        SCOPED_TRACE(path);
        EXPECT_THAT(importWorkbook(path, {}).texts, ElementsAre("decoy"));
        EXPECT_THAT(importWorkbookColumnA(path).texts, ElementsAre("decoy"));
        const ImportResult missing = importWorkbook(path, ImportOptions{.sheet = "codes"});
        expectRefused(missing, path, "the workbook has no sheet named \"codes\"");
        ASSERT_TRUE(missing.failure);
        EXPECT_EQ(missing.failure->sheet, "codes");

        const SheetList sheets = workbookSheetNames(path);
        EXPECT_EQ(sheets.error, "");
        EXPECT_THAT(sheets.names, ElementsAre("Sheet1", "Codes"));
    }
    const std::string csv = writeGrid(dir, Format::Csv, CODES, "grid");
    expectRefused(importWorkbook(csv, ImportOptions{.sheet = "Codes"}), csv,
                  "it is a text file (.csv), which has no sheets");
    const SheetList none = workbookSheetNames(csv);
    EXPECT_TRUE(none.ok());
    EXPECT_THAT(none.names, IsEmpty());

    const std::string notAWorkbook = dir.file("notes.txt");
    writeFile(notAWorkbook, "hello");
    const SheetList refused = workbookSheetNames(notAWorkbook);
    EXPECT_FALSE(refused.ok());
    EXPECT_THAT(refused.error, HasSubstr("'" + notAWorkbook + "': it is not a workbook"));
}

// Numbers as the sheet holds them: whole without decimals, others in their shortest exact form,
// never with an exponent. Texts and booleans are as in the fixed style.
TEST(ImportOptions, WritesNumbersPlainly) {
    TempFolder dir;
    const std::string digits300 = "1" + std::string(300, '0');
    struct Case {
        double number;
        std::string plain;
        std::string fixed; // empty: as each reader gave it before (an .xlsx "-0.00", an .ods "0.00")
    };
    const Case cases[] = {
        {1002, "1002", "1002.00"}, {3.5, "3.5", "3.50"}, {1e16, "10000000000000000", "10000000000000000.00"},
        {-0.0, "0", ""},           {0.1, "0.1", "0.10"}, {123456789.125, "123456789.125", "123456789.12"},
        {-2.75, "-2.75", "-2.75"},
    };
    std::vector<GridCell> cells;
    for (std::size_t k = 0; k < std::size(cases); ++k)
        cells.push_back({static_cast<int>(k), 1, cases[k].number});
    cells.push_back({static_cast<int>(std::size(cases)), 1, 1e300});
    cells.push_back({static_cast<int>(std::size(cases)) + 1, 1, "12.50 as text"});
    for (const Format format : WORKBOOK_FORMATS) {
        const std::string path = writeGrid(dir, format, cells, "numbers");
        SCOPED_TRACE(path);
        for (const NumberStyle style : {NumberStyle::Plain, NumberStyle::Fixed}) {
            const ImportResult result =
                importWorkbook(path, ImportOptions{.sheet = "Codes", .column = 1, .numbers = style});
            ASSERT_EQ(result.error, "");
            ASSERT_EQ(result.texts.size(), std::size(cases) + 2);
            for (std::size_t k = 0; k < std::size(cases); ++k) {
                if (style == NumberStyle::Plain) {
                    EXPECT_EQ(result.texts[k], cases[k].plain);
                } else if (!cases[k].fixed.empty()) {
                    EXPECT_EQ(result.texts[k], cases[k].fixed);
                }
            }
            const std::string& large = result.texts[std::size(cases)];
            EXPECT_EQ(large.size(), digits300.size() + (style == NumberStyle::Plain ? 0 : 3));
            EXPECT_EQ(large.find_first_not_of("0123456789."), std::string::npos) << large;
            EXPECT_EQ(std::stod(large), 1e300);
            EXPECT_EQ(result.texts.back(), "12.50 as text");
        }
    }
}

// The columns of a template and a column of counts, each in the chosen number style (the counts
// always plain), row for row with the texts, read whole and through a sink.
TEST(ImportOptions, GathersSeveralColumnsRowForRow) {
    TempFolder dir;
    const std::vector<GridCell> grid = {{0, 0, "Code"}, {0, 1, "Qty"}, {0, 2, "N"}, {1, 0, "x1"}, {1, 1, 2.0},
                                        {1, 2, 1.5},    {2, 0, "x2"},  {2, 1, 1e4}, {2, 2, "n"}};
    for (const Format format : ALL_FORMATS) {
        const std::string path = writeGrid(dir, format, grid, "grid");
        for (const NumberStyle numbers : {NumberStyle::Fixed, NumberStyle::Plain}) {
            SCOPED_TRACE(path + (numbers == NumberStyle::Fixed ? " fixed" : " plain"));
            ImportOptions options{.sheet = format == Format::Csv ? "" : "Codes",
                                  .column = 0,
                                  .cellColumns = std::vector<int>{2, 0},
                                  .countColumn = 1,
                                  .numbers = numbers};
            const ImportResult result = importWorkbook(path, options);
            ASSERT_EQ(result.error, "");
            EXPECT_THAT(result.texts, ElementsAre("Code", "x1", "x2"));
            EXPECT_THAT(result.counts, ElementsAre("Qty", "2", "10000"));
            ASSERT_EQ(result.cells.size(), 2U);
            EXPECT_THAT(result.cells.back(), ElementsAre("Code", "x1", "x2"));
            EXPECT_THAT(result.cells[0],
                        ElementsAre("N", numbers == NumberStyle::Fixed && format != Format::Csv ? "1.50" : "1.5", "n"));
        }
    }
    // Through a sink, chunk by chunk: every column of a row arrives with it.
    std::string csv;
    constexpr int ROWS = 20000;
    for (int row = 1; row <= ROWS; ++row)
        csv += "t" + std::to_string(row) + "," + std::to_string(row % 7) + ",c" + std::to_string(row) + "\n";
    writeFile(dir.file("long.csv"), csv);
    struct Rows : ImportSink {
        void takeRows(ImportRows& rows) override {
            for (std::size_t k = 0; k < rows.texts.size(); ++k) {
                const std::string row = std::to_string(++seen);
                ok = ok && rows.texts[k] == "t" + row && rows.cells.at(0)[k] == "c" + row &&
                     rows.counts[k] == std::to_string(seen % 7) && rows.captions.empty();
            }
        }
        int seen = 0;
        bool ok = true;
    } sink;
    const ImportResult streamed =
        importWorkbook(dir.file("long.csv"), {.column = 0, .cellColumns = {2}, .countColumn = 1, .sink = &sink});
    EXPECT_EQ(streamed.error, "");
    EXPECT_EQ(sink.seen, ROWS);
    EXPECT_TRUE(sink.ok);
}

} // namespace
