// Import of a list of texts from a spreadsheet file: the entry point of the batch window and of
// `tessara import`. Plain C++, no user interface; safe to call from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ImportLimits.h"
#include "ImportOptions.h"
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

// The texts of one column of one sheet (of one field of each line of a .csv file), and of the
// caption column when options name one, from row options.skipRows + 1 to the last used row of
// the sheet (the last row that holds a cell in any column), converted by VariantToString in the
// number style of options. On failure (unreadable file, not a workbook, no sheet of the name, a
// sheet named for a .csv file, damaged or hostile content, a bound of ImportLimits passed) texts
// and captions are empty, failure says why, and error words it in English:
// "cannot import 'FILE': reason". Rows left out reaching past the last used row are no failure:
// the texts are empty.
ImportResult importWorkbook(const std::string& path, const ImportOptions& options, const ImportLimits& limits = {});

// Column A of the sheet named "Sheet1" (the first field of a .csv file) from row 1, numbers with
// two decimals: importWorkbook(path, {}, limits).
ImportResult importWorkbookColumnA(const std::string& path, const ImportLimits& limits = {});

// The sheets of a workbook, for a choice among them.
struct SheetList {
    // The worksheets in the workbook's order (chart and macro sheets left out); empty for a .csv
    // file, which has no sheets, and on failure.
    std::vector<std::string> names;
    // Set when the file cannot be read as a workbook, as by the import; error words it in English.
    std::optional<ImportFailure> failure;
    std::string error;

    bool ok() const { return !failure; }
};
SheetList workbookSheetNames(const std::string& path, const ImportLimits& limits = {});
