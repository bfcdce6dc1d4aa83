// The number formats that the .xls reader hands over with each cell: FORMAT and XF records, the
// XF index of each kind of cell record, built-in format ids, and the date system of DATEMODE.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CellFormats.h"
#include "CivilDate.h"
#include "TestFiles.h"
#include "XlsReader.h"

namespace {

constexpr std::uint16_t FORMULA = 0x0006, DATEMODE = 0x0022, XF = 0x00E0, MULRK = 0x00BD, SST = 0x00FC,
                        LABELSST = 0x00FD, NUMBER = 0x0203, BOOLERR = 0x0205, STRING = 0x0207, RK = 0x027E,
                        FORMAT = 0x041E;

// Cell record head with an XF index.
std::string head(std::uint16_t row, std::uint16_t xf) {
    return le16(row) + le16(0) + le16(xf);
}
// XF: font, format index, type and parent (a style XF when style), the attributes-used byte
// (0x04: the number format differs from the parent's), the rest zero.
std::string xf(std::uint16_t format, bool style, std::uint8_t used) {
    const std::uint16_t type = style ? 0xFFF5 : 0x0001;
    return biffRecord(XF, le16(0) + le16(format) + le16(type) + std::string(3, '\0') + static_cast<char>(used) +
                              std::string(10, '\0'));
}
std::string formatRecord(std::uint16_t index, const std::string& string) {
    return biffRecord(FORMAT, le16(index) + string);
}
std::string formulaResult(std::uint16_t row, std::uint16_t xfIndex, const std::string& result) {
    return biffRecord(FORMULA, head(row, xfIndex) + result + le16(0) + le32(0) + le16(1) + "\x1E");
}
template <class T> bool holds(const CellValue& value, const T& expected) {
    const T* held = std::get_if<T>(&value);
    return held && *held == expected;
}

std::string booleanResult(bool value) {
    return std::string{'\x01', '\0', static_cast<char>(value), '\0', '\0', '\0', '\xFF', '\xFF'};
}

// XF 0 a style, 1 "00000", 2 the built-in id 14, 3 a 16-bit FORMAT whose flags say it is the
// parent's (a writer's shortcut: the cell's own index still counts), 4 the built-in id 10.
std::string globals(bool date1904) {
    std::string r = biffRecord(DATEMODE, le16(date1904 ? 1 : 0));
    r += formatRecord(164, biffString8(u"00000"));
    r += formatRecord(165, biffString16(u"yyyy\"年\"m\"月\""));
    r += xf(0, true, 0x00) + xf(164, false, 0x04) + xf(14, false, 0x04) + xf(165, false, 0xF8) + xf(10, false, 0x04);
    r += biffRecord(SST, le32(1) + le32(1) + biffString8(u"SKU"));
    return r;
}

std::string cells() {
    std::string r;
    r += biffRecord(NUMBER, head(0, 1) + le64(123));
    r += biffRecord(RK, head(1, 2) + le32((45356u << 2) | 2));
    // MULRK: A3 with XF 3, B3 with XF 1.
    r += biffRecord(MULRK, le16(2) + le16(0) + le16(3) + le32((7u << 2) | 2) + le16(1) + le32((8u << 2) | 2) + le16(1));
    r += biffRecord(LABELSST, head(3, 1) + le32(0));
    r += biffRecord(BOOLERR, head(4, 4) + '\x01' + '\0');
    r += formulaResult(5, 4, booleanResult(true));
    r += formulaResult(6, 4, le64(0.125));
    r += formulaResult(7, 1, std::string{'\0', '\0', '\0', '\0', '\0', '\0', '\xFF', '\xFF'});
    r += biffRecord(STRING, biffString8(u"text"));
    r += biffRecord(NUMBER, head(8, 99) + le64(1)); // no XF 99: General
    return r;
}

TEST(XlsReader, HandsEachCellTheFormatOfItsXf) {
    for (const ShownLocale locale : {ShownLocale::EnUs, ShownLocale::ZhCn}) {
        TempFolder dir;
        const std::string path = dir.file("formats.xls");
        writeOle2(path, biffWorkbookStream({{u"Sheet1", cells()}}, globals(false)));
        const CellFormats formats = readXlsCellFormats(path, ImportOptions{.locale = locale});
        const std::string date = builtinFormatCode(14, locale);
        const std::string percent = builtinFormatCode(10, locale);
        EXPECT_THAT(formats.codes, ::testing::ElementsAre("00000", date, "yyyy\"年\"m\"月\"", "00000", percent, percent,
                                                          percent, "00000", ""));
        EXPECT_TRUE(holds(formats.values[3], std::string("SKU")));
        EXPECT_TRUE(holds(formats.values[4], true)); // fixed and plain keep booleans as they were
        EXPECT_TRUE(holds(formats.values[7], std::string("text")));
        EXPECT_EQ(formats.dates.nullDate, daysFromCivil(1899, 12, 30));
        EXPECT_FALSE(formats.dates.has1900LeapDay); // shown as LibreOffice shows them
    }
}

TEST(XlsReader, DatemodeSetsThe1904DateSystem) {
    TempFolder dir;
    const std::string path = dir.file("formats.xls");
    writeOle2(path, biffWorkbookStream({{u"Sheet1", cells()}}, globals(true)));
    const CellFormats formats = readXlsCellFormats(path);
    EXPECT_EQ(formats.dates.nullDate, daysFromCivil(1904, 1, 1));
    EXPECT_FALSE(formats.dates.has1900LeapDay);
    EXPECT_TRUE(holds(formats.values[1], 45356.0)); // serials as stored
}

// As a spreadsheet shows the booleans of a BIFF8 file: 1 and 0, a constant's in General, a
// formula's through its cell's format.
TEST(XlsReader, ShownBooleansAreTheNumbersASpreadsheetShows) {
    TempFolder dir;
    const std::string path = dir.file("formats.xls");
    writeOle2(path, biffWorkbookStream({{u"Sheet1", cells()}}, globals(false)));
    const CellFormats formats = readXlsCellFormats(path, ImportOptions{.numbers = NumberStyle::Shown});
    EXPECT_TRUE(holds(formats.values[4], 1.0));
    EXPECT_EQ(formats.codes[4], "");
    EXPECT_TRUE(holds(formats.values[5], 1.0));
    EXPECT_EQ(formats.codes[5], builtinFormatCode(10, ShownLocale::EnUs));
}

// A workbook that LibreOffice saved (data/formats/make-formats-xls.sh): its codes as it wrote
// them, the 1904 system of its DATEMODE record.
TEST(XlsReader, ReadsTheFormatsLibreOfficeWrites) {
    const CellFormats formats = readXlsCellFormats(TESSARA_WORKBOOK_TEST_DATA "/formats/formats-1904.xls");
    EXPECT_THAT(formats.codes,
                ::testing::ElementsAre("00000", "#,##0.00", "0.00%", "yyyy\\-mm\\-dd", "[$¥-804]#,##0.00", "hh:mm:ss",
                                       "\"TRUE\";\"TRUE\";\"FALSE\"", "00000", "General"));
    EXPECT_TRUE(holds(formats.values[3], static_cast<double>(daysFromCivil(2024, 3, 5) - daysFromCivil(1904, 1, 1))));
    EXPECT_EQ(formats.dates.nullDate, daysFromCivil(1904, 1, 1));
    EXPECT_FALSE(formats.dates.has1900LeapDay);
}

} // namespace
