// What one import takes from a workbook: which sheet, which columns, from which row, and how
// numbers are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NumberFormat.h"
#include "VariantToString.h"

// The cells of the next rows of an import, in row order: the texts' column, the caption column,
// and each of ImportOptions::cellColumns and countColumn, as many rows each (columns not asked for
// empty).
struct ImportRows {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> cells; // cells[k]: column ImportOptions::cellColumns[k]
    std::vector<std::string> counts;
};

// Takes the texts of an import while the file is read, so that a column of any length is used
// without holding all of it: the rows come in order, a few thousand at a time.
class ImportSink {
public:
    virtual ~ImportSink() = default;
    // The texts of the next rows, in row order, and their captions (as many, or none without a
    // caption column); both may be moved from. Throwing ImportFailure ends the import with it.
    virtual void take(std::vector<std::string>& /*texts*/, std::vector<std::string>& /*captions*/) {}
    // Every column of the next rows; all may be moved from. By default the texts and captions go
    // to take().
    virtual void takeRows(ImportRows& rows) { take(rows.texts, rows.captions); }
};

struct ImportOptions {
    // The sheet, by its name as the workbook lists it (matched exactly); empty: "Sheet1". A text
    // file (.csv) has no sheets, and a name given for one ends the import with a message.
    std::string sheet{};
    // The column of the texts, 0 for A ... 16383 for XFD; for a .csv file the field index (0: the
    // first field of each line).
    int column = 0;
    // A second column gathered alongside, into ImportResult::captions; -1 for none.
    int captionColumn = -1;
    // More columns gathered alongside (0-based, any order, a column at most once), into
    // ImportResult::cells: those a template names.
    std::vector<int> cellColumns{};
    // A column of counts gathered into ImportResult::counts, its numbers always written plainly
    // (NumberStyle::Plain) whatever numbers says; -1 for none.
    int countColumn = -1;
    // Rows left out at the top of the sheet (headers): texts[0] is row skipRows + 1. 0 or more;
    // past the last used row it gives no texts.
    std::int64_t skipRows = 0;
    // At most this many texts (and captions), from row skipRows + 1: the rows below them are left
    // out as if the sheet ended there, for a look at the first rows. 0: every row.
    std::int64_t maxRows = 0;
    NumberStyle numbers = NumberStyle::Fixed;
    // With NumberStyle::Shown: the conventions of locale-dependent formats (localeFromEnvironment()
    // unless the user chose one).
    ShownLocale locale = ShownLocale::EnUs;
    // When set, the texts (and captions) go to the sink as they are read, ImportResult::texts and
    // captions stay empty, and the import holds a few thousand rows at most. Rows must then come
    // in order: a cell of a row already handed over ends the import (RowOutOfOrder). Not for .xls
    // workbooks (at most 65,536 rows), whose cells may come out of order.
    ImportSink* sink = nullptr;
};
