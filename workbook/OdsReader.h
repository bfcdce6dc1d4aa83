// OpenDocument spreadsheets: the .ods package (a zip whose content.xml is streamed through expat
// straight from its entry) and the flat .fods document (one XML file, streamed the same way).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ImportLimits.h"
#include "ImportOptions.h"
#include "ImportResult.h"

// Column A of the first table named "Sheet1", rows 1 to the last row that holds content in any
// column (a value type, a formula or text), as the .xlsx reader gives them for the same sheet:
// numbers, percentages and currencies from office:value, dates and times as serial numbers
// (days since the document's null date, 1899-12-30 unless it says otherwise), booleans as
// -1 / 0, error results empty, and text as its paragraphs joined by line breaks. Repeated rows
// and cells are counted, never expanded in memory: a repeated empty row costs nothing wherever
// it is. A DOCTYPE, elements nested too deep, a repeat count that does not parse, content past
// the last row or column of a sheet, a content.xml that inflates past its bound, an encrypted
// package and the bounds on text end the import with a message and no texts.
ImportResult readOdsColumnA(const std::string& path, const ImportLimits& limits = {});

// The first bytes of a file (at least 84 of them) are those of an OpenDocument package: a zip
// whose first entry is the stored "mimetype" holding an OpenDocument media type.
bool looksLikeOdsPackage(std::string_view head);
// The first bytes are those of an XML document: an XML declaration or an office:document root,
// after an optional byte order mark and white space.
bool looksLikeFlatOds(std::string_view head);

class InputFile;
// The same on a file already open, for the sheet, columns and rows that options choose: the
// package when it is a zip, the flat document otherwise. Throws ImportFailure. Internal to the
// workbook readers.
void readOdsColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result);
struct CellFormats;
// The values and format codes that the import hands over for the texts' column, and the date
// system (table:null-date), for tests. Throws ImportFailure.
CellFormats readOdsCellFormats(const std::string& path, const ImportOptions& options = {},
                               const ImportLimits& limits = {});
// The names of the tables in the document's order. Throws ImportFailure as the import does.
std::vector<std::string> listOdsSheets(InputFile& file, const ImportLimits& limits);
