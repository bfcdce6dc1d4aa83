// Comma-separated text (RFC 4180): the first field of every line.
#pragma once

#include <string>

#include "ImportLimits.h"
#include "ImportOptions.h"
#include "ImportResult.h"

class InputFile;

// One text per record: its first field, with the quotes of a quoted field removed and doubled
// quotes made single; a quoted field may span lines, and its line breaks are kept as they stand.
// A quote opens a quoted field only as the first character of a field, as Python's csv module
// and spreadsheet programs read it; elsewhere it is part of the text. Records end at CR LF, LF or
// CR; an empty line gives an empty text; a final line break adds no record.
// The file is UTF-8 when all of it is well-formed UTF-8 (a byte order mark at its start is
// skipped), else GB 18030 (GBK) when all of it is that, converted to UTF-8 (result.encoding says
// which); text in neither, more records than a sheet has rows, or text beyond the bound end the
// import with a message and no texts. A pipe or device is read as a stream, once.
ImportResult readCsvColumnA(const std::string& path, const ImportLimits& limits = {});

// The same on a file already open, for the fields and records that options choose (the field
// index is options.column; a sheet name is refused: a text file has none). Throws ImportFailure.
// Internal to the workbook readers.
void readCsvColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result);
