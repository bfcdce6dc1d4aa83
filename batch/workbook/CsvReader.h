// Comma-separated text (RFC 4180): the first field of every line.
#pragma once

#include <string>

#include "ImportLimits.h"
#include "ImportResult.h"

// One text per record: its first field, with the quotes of a quoted field removed and doubled
// quotes made single; a quoted field may span lines, and its line breaks are kept as they stand.
// Records end at CR LF, LF or CR; an empty line gives an empty text; a final line break adds no
// record. A UTF-8 byte order mark is skipped. Text that is not UTF-8, more records than a sheet
// has rows, or text beyond the bound end the import with a message and no texts.
ImportResult readCsvColumnA(const std::string& path, const ImportLimits& limits = {});
