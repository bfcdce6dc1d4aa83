// Office Open XML workbooks (.xlsx, .xlsm): the zip container through libzip, every XML part
// streamed in fixed-size chunks, so memory follows column A, not the file. The sheet and the
// shared strings go through PlainXmlScanner, and through expat when it declines them; the small
// parts through expat.
#pragma once

#include <string>
#include <vector>

#include "ImportLimits.h"
#include "ImportOptions.h"
#include "ImportResult.h"

// Column A of the worksheet named "Sheet1", rows 1 to the last row that holds a cell in any
// column. The sheet is found through _rels/.rels, the workbook's sheet list and its
// relationships (entry names matched without regard to case). Shared strings, inline strings,
// rich-text runs (phonetic runs left out) and cached formula results are read (a formula without
// a cached result is an empty cell); t="d" dates become serial numbers of the workbook's date
// system. When the workbook asks to be recalculated on opening and column A holds formulas,
// result.staleFormulaCells counts them. Any DOCTYPE, two entries of one name, a part that inflates
// past its bound, a sheet part that is not a worksheet, rows out of order or beyond the grid, an
// unknown shared string and text beyond the bounds end the import with a message and no texts.
ImportResult readXlsxColumnA(const std::string& path, const ImportLimits& limits = {});

class InputFile;
// The same on a file already open, for the sheet, columns and rows that options choose. Throws
// ImportFailure. Internal to the workbook readers.
void readXlsxColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result);
// The names of the worksheets in the workbook's order (chart and other sheets left out). Throws
// ImportFailure as the import does.
std::vector<std::string> listXlsxSheets(InputFile& file, const ImportLimits& limits);
