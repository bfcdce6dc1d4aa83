// Import of a list of texts from a spreadsheet file: the entry point of the batch window and of
// `tessara import`. Plain C++, no user interface; safe to call from any thread.
#pragma once

#include <string>

#include "ImportLimits.h"
#include "ImportResult.h"

enum class WorkbookFormat {
    Xlsx, // zip container (first bytes "PK" 03 04, or "PK" 05 06 for an empty archive)
    Xls,  // OLE2 compound file (first bytes D0 CF 11 E0 A1 B1 1A E1)
    Ods,  // OpenDocument package: a zip whose first entry is "mimetype" with an OpenDocument type
    Fods, // flat OpenDocument: XML (an XML declaration or <office:document), unless named .csv
    Csv,  // anything else whose name ends in ".csv", in any case
    Unknown,
};

// Tells the format by the file's first bytes, then by its extension. Unknown when the file
// can't be read.
WorkbookFormat detectWorkbookFormat(const std::string& path);

// The texts of column A of the sheet named "Sheet1" (or of the first field of each line of a
// .csv file), from row 1 to the last used row of the sheet, converted by VariantToString.
// On failure (unreadable file, not a workbook, no sheet "Sheet1", damaged or hostile content,
// a bound of ImportLimits passed) texts is empty, failure says why, and error words it in English:
// "cannot import 'FILE': reason".
ImportResult importWorkbookColumnA(const std::string& path, const ImportLimits& limits = {});
