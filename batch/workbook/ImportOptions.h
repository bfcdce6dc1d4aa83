// What one import takes from a workbook: which sheet, which columns, from which row, and how
// numbers are written.
#pragma once

#include <cstdint>
#include <string>

#include "VariantToString.h"

struct ImportOptions {
    // The sheet, by its name as the workbook lists it (matched exactly); empty: "Sheet1". A text
    // file (.csv) has no sheets, and a name given for one ends the import with a message.
    std::string sheet{};
    // The column of the texts, 0 for A ... 16383 for XFD; for a .csv file the field index (0: the
    // first field of each line).
    int column = 0;
    // A second column gathered alongside, into ImportResult::captions; -1 for none.
    int captionColumn = -1;
    // Rows left out at the top of the sheet (headers): texts[0] is row skipRows + 1. 0 or more;
    // past the last used row it gives no texts.
    std::int64_t skipRows = 0;
    NumberStyle numbers = NumberStyle::Fixed;
};
