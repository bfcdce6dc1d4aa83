// Excel 97-2003 workbooks (.xls, BIFF8): the OLE2 container through libgsf, the records by our own
// reader. Only what column A of one sheet needs is interpreted; every length is checked.
#pragma once

#include <string>
#include <vector>

#include "ImportLimits.h"
#include "ImportOptions.h"
#include "ImportResult.h"

// Column A of the worksheet named "Sheet1", rows 1 to the last row that holds a cell record in any
// column (found by scanning; the DIMENSIONS record is not trusted). Text from the shared-string
// table (continued records included), LABEL and RSTRING; numbers from NUMBER, RK and MULRK
// (dates as their stored serials); booleans and errors from BOOLERR; formulas by their cached
// number, boolean, error or following STRING record. BIFF5 and older files, encrypted files
// (and password-protected .xlsx files, which are OLE2 containers too) and damaged ones end the
// import with a message and no texts.
ImportResult readXlsColumnA(const std::string& path, const ImportLimits& limits = {});

class InputFile;
// The same on a file already open, for the sheet, columns and rows that options choose. Throws
// ImportFailure. Internal to the workbook readers.
void readXlsColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result);
struct CellFormats;
// The values and format codes that the import hands over for the texts' column, and the date
// system (DATEMODE), for tests. Throws ImportFailure.
CellFormats readXlsCellFormats(const std::string& path, const ImportOptions& options = {},
                               const ImportLimits& limits = {});
// The names of the worksheets in the workbook's order (chart, dialog and macro sheets left out).
// Throws ImportFailure as the import does.
std::vector<std::string> listXlsSheets(InputFile& file, const ImportLimits& limits);
