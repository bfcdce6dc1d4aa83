// The number formats that the .ods and .fods reader hands over with each cell: number:*-style
// elements as format codes, the cell styles that name them (in content.xml, styles.xml or the
// flat document, through parents and column defaults), and the values of typed cells.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "CellFormats.h"
#include "CivilDate.h"
#include "OdsReader.h"
#include "TestFiles.h"

using ::testing::ElementsAre;

namespace {

// Adjacent literals join into one string, and each begins with a space, so the whole can follow
// the name of a root element directly. The flat document, styles.xml and content.xml below share
// it. A prefix used in a style or cell, such as loext or calcext, has to be declared here, or the
// XML uses an unbound prefix.
const char NAMESPACES[] = R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                          R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
                          R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
                          R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                          R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
                          R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
                          R"( xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0")"
                          R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0")";

// The order is that of the OpenDocument schema: settings before the table, columns before rows.
// The sheet must be called Sheet1, since the reader refuses a workbook that has no sheet of that
// name.
std::string table(const std::string& rows, const std::string& columns, const std::string& settings) {
    return "<office:body><office:spreadsheet>" + settings + R"(<table:table table:name="Sheet1">)" + columns + rows +
           "</table:table></office:spreadsheet></office:body>";
}

// A flat document whose automatic styles are `styles`.
std::string flatDocument(const std::string& styles, const std::string& rows,
                         const std::string& columns = "<table:table-column/>", const std::string& settings = "") {
    // The first literal is wrapped in a std::string because two character arrays cannot be added
    // with +. From there on each + appends to a string.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document)") + NAMESPACES +
           R"( office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">)" +
           "<office:automatic-styles>" + styles + "</office:automatic-styles>" + table(rows, columns, settings) +
           "</office:document>";
}

// Builds one row whose single cell lies in column A. With "ce1" and "1" the cell gets
// table:style-name="ce1" and office:value="1". An empty style leaves the attribute out altogether,
// which is how the tests make a cell that must take its style from the column or from "Default".
std::string floatRow(const std::string& style, const std::string& value) {
    const std::string name = style.empty() ? "" : R"( table:style-name=")" + style + R"(")";
    return "<table:table-row><table:table-cell" + name + R"( office:value-type="float" office:value=")" + value +
           R"("/></table:table-row>)";
}

// A value of another type gives a null pointer and so false, not an exception. T comes from the
// expected argument, so holds(v, 1.0) asks for a double and holds(v, true) for a bool; a number 1
// does not pass for true. Doubles are compared exactly, without tolerance, so an expected value
// has to be exact or computed to the same bits.
template <class T> bool holds(const CellValue& value, const T& expected) {
    const T* held = std::get_if<T>(&value);
    return held && *held == expected;
}

// GoogleTest builds a new fixture object for each test, so each test has a TempFolder member of
// its own and file names need to differ only within one test.
class OdsNumberStyles : public ::testing::Test {
protected:
    TempFolder dir;

    // The document goes through a real file because the reader takes a path. Every call writes the
    // same name and so replaces the document before it, which lets a test call this in a loop. The
    // result is returned by value and does not depend on the file afterwards.
    CellFormats readFlat(const std::string& document, const ImportOptions& options = {}) {
        const std::string path = dir.file("styles.fods");
        // The stream is a temporary that is destroyed at the end of this statement, and that
        // flushes and closes the file. A named stream would still hold buffered text when the
        // reader opens the path on the next line.
        std::ofstream(path) << document;
        return readOdsCellFormats(path, options);
    }
};

// One row of the table below. The style under test has to be named S, because the test adds a cell
// style that points to that name; helper styles such as SP0 are reached only through the style:map
// elements of S.
struct StyleCase {
    const char* element; // a number style named S, with the style:map targets it names
    const char* code;
};

// Digits follow from the attributes: three decimals of which one is required give ".0##", and
// without a minimum all decimals are required. A display factor of 1000000 becomes two commas, one
// for each factor of 1000. Embedded text at position 3 counts from the decimal point leftwards, so
// six digits give "000-000". Language and country turn into a hexadecimal locale number, zh-CN
// into 804 and de-DE into 407. The backslashes in "?\?/?\?" keep the compiler from reading the
// characters as a trigraph; the string itself holds only question marks and a slash.
const StyleCase
    STYLE_CASES
        [] =
            {
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>)",
                 "#,##0.00"},
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="0" number:min-integer-digits="5"/></number:number-style>)",
                 "00000"},
                {R"(<number:number-style style:name="S"><number:number number:min-integer-digits="1"/><number:text> kg</number:text></number:number-style>)",
                 R"(General "kg")"},
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="3" number:min-decimal-places="1" number:min-integer-digits="0"/></number:number-style>)",
                 "#.0##"},
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="1" number:min-integer-digits="1" number:display-factor="1000000"/></number:number-style>)",
                 "0.0,,"},
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="0" number:min-integer-digits="6"><number:embedded-text number:position="3">-</number:embedded-text></number:number></number:number-style>)",
                 "000-000"},
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="2" number:min-decimal-places="0" number:min-integer-digits="0" number:decimal-replacement=" "/></number:number-style>)",
                 "#.??"},
                {R"(<number:number-style style:name="S"><number:number number:decimal-places="3" number:min-decimal-places="3" number:min-integer-digits="1"><number:embedded-text number:position="-3"> abc </number:embedded-text></number:number></number:number-style>)",
                 R"(0.00 "abc" 0)"},
                {R"(<number:percentage-style style:name="S"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)",
                 "0.00%"},
                {R"(<number:number-style style:name="S"><number:scientific-number number:decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>)",
                 "0.00E+00"},
                {R"(<number:number-style style:name="S"><number:scientific-number number:decimal-places="1" number:min-integer-digits="1" number:exponent-interval="3" number:forced-exponent-sign="false"/></number:number-style>)",
                 "##0.0E-0"},
                {R"(<number:number-style style:name="S"><number:scientific-number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true" number:min-exponent-digits="2" number:exponent-interval="4"/></number:number-style>)",
                 "#,##0.00E+00"},
                {R"(<number:number-style style:name="S"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="1" number:max-denominator-value="9"/></number:number-style>)",
                 "# ?/?"},
                {R"(<number:number-style style:name="S"><number:fraction number:min-numerator-digits="2" loext:max-numerator-digits="2" number:max-denominator-value="99"/></number:number-style>)",
                 "?\?/?\?"},
                {R"(<number:number-style style:name="S"><number:fraction number:min-numerator-digits="1" number:denominator-value="8"/></number:number-style>)",
                 "?/8"},
                {R"(<number:currency-style style:name="S"><number:currency-symbol number:language="zh" number:country="CN">¥</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)",
                 "[$¥-804]#,##0.00"},
                {R"(<number:currency-style style:name="S"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="de" number:country="DE">€</number:currency-symbol></number:currency-style>)",
                 "#,##0.00 [$€-407]"},
                {R"(<number:currency-style style:name="S"><number:currency-symbol>USD</number:currency-symbol><number:text> </number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:currency-style>)",
                 "[$USD] 0"},
                {R"(<number:currency-style style:name="S"><number:text> </number:text><number:currency-symbol/><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:currency-style>)",
                 "$0"},
                {R"(<number:date-style style:name="S" number:format-source="language"><number:day-of-week number:style="long"/><number:text> </number:text><number:day number:style="long"/></number:date-style>)",
                 "[$-F800]dddd dd"},
                {R"(<number:date-style style:name="S"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>)",
                 "yyyy-mm-dd"},
                {R"(<number:date-style style:name="S"><number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year/></number:date-style>)",
                 "d/m/yy"},
                {R"(<number:date-style style:name="S" number:language="zh" number:country="CN"><number:year number:style="long"/><number:text>年</number:text><number:month/><number:text>月</number:text><number:day/><number:text>日</number:text></number:date-style>)",
                 R"([$-804]yyyy"年"m"月"d"日")"},
                {R"(<number:date-style style:name="S"><number:day-of-week number:style="long"/><number:text>, </number:text><number:month number:style="long" number:textual="true"/><number:text> </number:text><number:day/><number:text> </number:text><number:month number:textual="true"/></number:date-style>)",
                 R"(dddd"," mmmm d mmm)"},
                {R"(<number:time-style style:name="S"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>)",
                 "hh:mm:ss"},
                {R"(<number:time-style style:name="S" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>)",
                 "[h]:mm"},
                {R"(<number:time-style style:name="S"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text> </number:text><number:am-pm/></number:time-style>)",
                 "h:mm AM/PM"},
                {R"(<number:time-style style:name="S"><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long" number:decimal-places="1"/></number:time-style>)",
                 "mm:ss.0"},
                {R"(<number:boolean-style style:name="S"><number:boolean/></number:boolean-style>)",
                 R"("TRUE";"TRUE";"FALSE")"},
                {R"(<number:text-style style:name="S"><number:text>SKU-</number:text><number:text-content/></number:text-style>)",
                 R"("SKU"-@)"},
                {R"(<number:number-style style:name="S"><number:text>say "hi"</number:text></number:number-style>)",
                 R"("say" \""hi"\")"},
                // style:map conditions become the sections of the format language.
                {R"(<number:number-style style:name="SP0" style:volatile="true"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:number-style>)"
                 R"(<number:number-style style:name="S"><style:text-properties fo:color="#ff0000"/><number:text>(</number:text><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/><number:text>)</number:text><style:map style:condition="value()&gt;=0" style:apply-style-name="SP0"/></number:number-style>)",
                 "#,##0;(#,##0)"},
                {R"(<number:number-style style:name="SP0"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>)"
                 R"(<number:number-style style:name="SP1"><number:text>-</number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>)"
                 R"(<number:number-style style:name="SP2"><number:text/></number:number-style>)"
                 R"(<number:text-style style:name="S"><number:text-content/><style:map style:condition="value()&gt;0" style:apply-style-name="SP0"/><style:map style:condition="value()&lt;0" style:apply-style-name="SP1"/><style:map style:condition="value()=0" style:apply-style-name="SP2"/></number:text-style>)",
                 "0;-0;;@"},
                {R"(<number:number-style style:name="SP0"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style>)"
                 R"(<number:number-style style:name="S"><number:number number:decimal-places="2" number:min-integer-digits="1"/><style:map style:condition="value()&gt;100" style:apply-style-name="SP0"/></number:number-style>)",
                 "[>100]0;0.00"},
};

// Runs each case through the whole reader, not through a converter alone: the number style S, a
// cell style ce1 that names it, and one cell that uses ce1. For mapped styles, the code lists the
// mapped sections first and S itself last. A condition is written out only where the section order
// does not already imply it: >=0 gives "#,##0;(#,##0)", while >100 gives "[>100]0;0.00".
TEST_F(OdsNumberStyles, EveryKindOfNumberStyleBecomesItsFormatCode) {
    for (const StyleCase& style : STYLE_CASES) {
        // The case's own elements come first and the cell style after them, all inside the
        // automatic styles. The family table-cell is what makes ce1 a style for cells, and
        // style:data-style-name is the link to S.
        const std::string styles =
            std::string(style.element) +
            R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="S"/>)";
        const CellFormats formats = readFlat(flatDocument(styles, floatRow("ce1", "1")));
        // Reading codes[0] needs an element to be there, so a wrong count ends the test at once. A
        // wrong code only records a failure and the loop goes on. Both messages print the style
        // element, since otherwise nothing would tell which of the cases failed.
        ASSERT_EQ(formats.codes.size(), 1u) << style.element;
        EXPECT_EQ(formats.codes[0], style.code) << style.element;
    }
}

// Named styles of styles.xml, their automatic children in content.xml, the column's default cell
// style, and the "Default" style for a cell without any.
TEST_F(OdsNumberStyles, CellsFindTheirStyleThroughParentsColumnsAndTheDefault) {
    // The common styles of the package. Sku leads to N1 with five digits, "00000", and Default
    // leads to N2 with one decimal, "0.0". No cell names either of them directly: Sku is reached
    // as a parent, Default when neither the cell nor its column has a style.
    const std::string stylesXml =
        std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles)") + NAMESPACES +
        R"( office:version="1.3"><office:styles>)" +
        R"(<number:number-style style:name="N1"><number:number number:decimal-places="0" number:min-integer-digits="5"/></number:number-style>)"
        R"(<number:number-style style:name="N2"><number:number number:decimal-places="1" number:min-integer-digits="1"/></number:number-style>)"
        R"(<style:style style:name="Default" style:family="table-cell" style:data-style-name="N2"/>)"
        R"(<style:style style:name="Sku" style:family="table-cell" style:data-style-name="N1"/>)"
        "</office:styles></office:document-styles>";
    // These automatic styles live in content.xml, so the lookup has to cross from one part to the
    // other. ce1 has no number style of its own and must inherit N1 from its parent Sku in
    // styles.xml; ce2 names N3, "0%", in the same part.
    const std::string automatic =
        R"(<number:percentage-style style:name="N3"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)"
        R"(<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Sku"/>)"
        R"(<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N3"/>)";
    // A1 uses ce1, A2 has no style and A3 uses ce2. In the fourth row column A is empty and column
    // B holds 4 without a style, so the row is used by the second column only.
    const std::string rows =
        floatRow("ce1", "1") + floatRow("", "2") + floatRow("ce2", "3") +
        R"(<table:table-row><table:table-cell/><table:table-cell office:value-type="float" office:value="4"/></table:table-row>)";
    // The first column has ce2 as its default cell style, which is what A2 falls back to. The
    // second column names none, so B4 can only get its format from Default.
    const std::string content = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)") +
                                NAMESPACES + R"( office:version="1.3"><office:automatic-styles>)" + automatic +
                                "</office:automatic-styles>" +
                                table(rows,
                                      R"(<table:table-column table:default-cell-style-name="ce2"/>)"
                                      R"(<table:table-column/>)",
                                      "") +
                                "</office:document-content>";
    // The package helper supplies the other parts for the given content.xml, and styles.xml is
    // added to its list before the zip is written.
    std::vector<ZipEntry> parts = odsPackageParts(content);
    parts.push_back({"styles.xml", stylesXml});
    const std::string path = dir.file("styles.ods");
    writeZip(path, parts);

    // A1 takes "00000" from the parent of ce1, A2 takes "0%" from the column default and A3 takes
    // it from ce2. The list has three entries although the sheet has a fourth used row, because
    // nothing is stored in A4.
    EXPECT_THAT(readOdsCellFormats(path).codes, ElementsAre("00000", "0%", "0%"));
    // Column 1 is the second column, as the index counts from zero. Rows 1 to 3 have no cell there
    // and yield empty codes that keep the positions aligned with the rows; B4 yields the Default
    // style's "0.0".
    EXPECT_THAT(readOdsCellFormats(path, ImportOptions{.column = 1}).codes, ElementsAre("", "", "", "0.0"));
}

// Reads the same five rows three times: with the default options, with the numbers as shown, and
// with a null date of 1904. Only the options or the settings change between the reads, so a
// difference in the values comes from them.
TEST_F(OdsNumberStyles, TypedCellsAndTheNullDate) {
    // The last row needs the raw string delimiter x, because its formula contains a closing
    // parenthesis followed by a quote, which would end a plain raw string too early. That cell is
    // a formula with a stored number 1 and the displayed text TRUE.
    const std::string rows =
        R"(<table:table-row><table:table-cell office:value-type="date" office:date-value="1900-01-01"/></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="date" office:date-value="2024-03-05T12:00:00"/></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="time" office:time-value="PT13H45M30S"/></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row>)"
        R"x(<table:table-row><table:table-cell table:formula="of:=TRUE()" office:value-type="float" office:value="1"><text:p>TRUE</text:p></table:table-cell></table:table-row>)x";
    // 1900-01-01 lies two days after 1899-12-30, yet the 1900 system calls it day 1. That system
    // counts a 29 February 1900 that never existed, so its numbers match the true distance from
    // 1899-12-30 only from 1 March 1900 on.
    const CellFormats fixed = readFlat(flatDocument("", rows));
    EXPECT_TRUE(holds(fixed.values[0], 1.0)); // as the 1900 system counts it
    // 2024-03-05 is day 45356 from 1899-12-30, and noon adds one half.
    EXPECT_TRUE(holds(fixed.values[1], 45356.5));
    // 13:45:30 is 49530 seconds, divided by the 86400 of a day. Writing the division out gives the
    // nearest double, which the exact comparison in holds needs; a rounded decimal would fail.
    EXPECT_TRUE(holds(fixed.values[2], (13 * 3600 + 45 * 60 + 30) / 86400.0));
    EXPECT_TRUE(holds(fixed.values[3], true));
    // By default the formula's result stays the number stored in the file, even though its
    // paragraph reads TRUE. The read with NumberStyle::Shown below turns the same cell into a
    // boolean.
    EXPECT_TRUE(holds(fixed.values[4], 1.0));
    EXPECT_EQ(fixed.dates.nullDate, daysFromCivil(1899, 12, 30));
    EXPECT_TRUE(fixed.dates.has1900LeapDay);

    // Shown: days from the null date, and a formula's boolean as the sheet shows it.
    const CellFormats shown = readFlat(flatDocument("", rows), ImportOptions{.numbers = NumberStyle::Shown});
    // The same 1900-01-01 is 2 here, since no day is taken off for the leap day; has1900LeapDay is
    // false to match. Code that turns such a number back into a date has to use the dates that
    // came with it.
    EXPECT_TRUE(holds(shown.values[0], 2.0));
    EXPECT_TRUE(holds(shown.values[4], true));
    EXPECT_FALSE(shown.dates.has1900LeapDay);

    // The setting moves day zero to 1904-01-01. It has to be passed as the last argument of
    // flatDocument, so the default for the columns is spelled out in the call.
    const std::string nullDate =
        R"(<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>)";
    const CellFormats from1904 = readFlat(flatDocument("", rows, "<table:table-column/>", nullDate));
    // 1904-01-01 is day 1462 from 1899-12-30, and 45356.5 - 1462 = 43894.5. A null date in 1904
    // lies after February 1900, so the extra leap day plays no part.
    EXPECT_TRUE(holds(from1904.values[1], 43894.5));
    EXPECT_EQ(from1904.dates.nullDate, daysFromCivil(1904, 1, 1));
    EXPECT_FALSE(from1904.dates.has1900LeapDay);
}

// A currency style that names no symbol has the locale's; an error cell's text is its paragraph.
TEST_F(OdsNumberStyles, LocaleCurrencyAndErrorTexts) {
    // The currency symbol element is empty and carries no language or country, so the symbol must
    // come from the locale in the options. Under the default options the table above expects "$0"
    // for such a style.
    const std::string styles =
        R"(<number:currency-style style:name="S"><number:currency-symbol/><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:currency-style>)"
        R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="S"/>)";
    // The cell claims to be a string with an empty string-value, and only calcext:value-type marks
    // it as an error. The paragraph is the one place that holds #DIV/0!, so taking the
    // string-value would lose the text.
    const std::string rows =
        floatRow("ce1", "1") +
        R"(<table:table-row><table:table-cell table:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>)";
    const CellFormats zh =
        readFlat(flatDocument(styles, rows), ImportOptions{.numbers = NumberStyle::Shown, .locale = ShownLocale::ZhCn});
    // The symbol is the fullwidth yen sign U+FFE5, placed in quotes so that the format code treats
    // it as literal text before the digit.
    EXPECT_EQ(zh.codes[0], "\"\uFFE5\"0");
    // The pointer is checked with ASSERT_NE because the next statement dereferences it; a cell
    // read as plain text would give null here.
    const CellError* error = std::get_if<CellError>(&zh.values[1]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(shownText(*error, zh.codes[1], {}), "#DIV/0!");
}

// The document LibreOffice converted to data/formats/formats-1904.xls, read as it is.
TEST_F(OdsNumberStyles, ReadsTheSourceOfTheLibreOfficeXls) {
    // The data folder macro has to expand to a string literal, since it is joined with the path by
    // literal concatenation at compile time.
    const CellFormats formats = readOdsCellFormats(TESSARA_WORKBOOK_TEST_DATA "/formats/formats-1904.fods");
    EXPECT_THAT(formats.codes, ElementsAre("00000", "#,##0.00", "0.00%", "yyyy-mm-dd", "[$¥-804]#,##0.00", "hh:mm:ss",
                                           "", "00000", ""));
    // The file brings its own null date, so this also covers the 1904 setting in a document that
    // no test helper built.
    EXPECT_EQ(formats.dates.nullDate, daysFromCivil(1904, 1, 1));
}

} // namespace

namespace {

// Styles count in the import's memory, as its other parts do.
TEST_F(OdsNumberStyles, StylesAreBoundLikeTheRestOfTheImport) {
    // Each element is more than 130 characters long, so 2000 of them make over 260000 bytes, about
    // four times the bound of 64 KiB set below. All names differ, N0 to N1999, so none can replace
    // another. The sheet has a single cell without a style, so its contents cannot be what exceeds
    // the bound.
    std::string styles;
    for (int i = 0; i < 2000; ++i)
        styles += R"(<number:number-style style:name="N)" + std::to_string(i) +
                  R"("><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>)";
    const std::string path = dir.file("many-styles.fods");
    std::ofstream(path) << flatDocument(styles, floatRow("", "1"));
    ImportLimits limits;
    limits.maxHeldBytes = 64 * 1024;
    expectRefused(readOdsColumnA(path, limits), path, "more than 64 KiB of memory");
    // The same file reads without an error under the default limits, which shows that the refusal
    // came from the lowered bound and not from the document.
    EXPECT_EQ(readOdsColumnA(path).error, "");
}

} // namespace
