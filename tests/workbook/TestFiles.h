// Fixture files for the workbook reader tests, written at run time into a private folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ImportResult.h"
#include "TempFolder.h"

// A refusal: no texts, and a message that names the file and contains `reason`.
void expectRefused(const ImportResult& result, const std::string& path, const std::string& reason);

// ---- .xlsx written from literal parts --------------------------------------------------------

struct ZipEntry {
    std::string name;
    std::string content;
};

// A zip holding the entries, deflated.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// The same, with one more entry of prefix, `count` copies of `fill`, then suffix, generated while
// the zip is written (nothing that size is held in memory).
void writeZipWithLargeEntry(const std::string& path, const std::vector<ZipEntry>& entries, const std::string& name,
                            const std::string& prefix, char fill, std::uint64_t count, const std::string& suffix);

// The parts of a plain workbook whose only sheet "Sheet1" holds sheetData (the rows, without the
// <sheetData> element) and, if sharedStrings is not empty, a shared-string part holding the <si>
// items given.
std::vector<ZipEntry> simpleXlsxParts(const std::string& sheetData, const std::string& sharedItems = "");
std::string worksheetXml(const std::string& sheetData);
// Adds to parts of simpleXlsxParts a second worksheet `name` holding sheetData.
void addSecondWorksheet(std::vector<ZipEntry>& parts, const std::string& name, const std::string& sheetData);

// ---- OpenDocument spreadsheets written from literal XML -----------------------------------------

// content.xml of a spreadsheet whose one table holds rows (table:table-row elements, with the
// office, table, text, draw and calcext prefixes declared).
std::string odsContentXml(const std::string& rows, const std::string& sheetName = "Sheet1");
// The entries of an .ods package for writeZip: mimetype (stored, first), content.xml, manifest.
std::vector<ZipEntry> odsPackageParts(const std::string& contentXml);
// A flat .fods document holding the same, pretty-printed as LibreOffice writes it.
std::string fodsDocument(const std::string& rows, const std::string& sheetName = "Sheet1");

// ---- .xls written from BIFF8 records ----------------------------------------------------------

std::string le16(std::uint16_t value);
std::string le32(std::uint32_t value);
std::string le64(double value);

// One record: id, size, data.
std::string biffRecord(std::uint16_t id, const std::string& data);
// A string in 8-bit form (characters below U+0100, given as UTF-8) with a 2-byte count.
std::string biffString8(const std::u16string& text);
// A string in 16-bit form with a 2-byte count.
std::string biffString16(const std::u16string& text);
// Cell record head: row and column 0-based, format index 0.
std::string cellHead(std::uint16_t row, std::uint16_t column);

struct BiffSheet {
    std::u16string name;
    std::string records; // the records between the sheet's BOF and EOF
    std::uint8_t type = 0;
};

// A BIFF8 workbook stream: globals (BOF, the BOUNDSHEETs with their true offsets, globalRecords,
// EOF), then each sheet as BOF, records, EOF.
std::string biffWorkbookStream(const std::vector<BiffSheet>& sheets, const std::string& globalRecords = "");

// An OLE2 compound file holding stream as streamName.
void writeOle2(const std::string& path, const std::string& stream, const char* streamName = "Workbook");
