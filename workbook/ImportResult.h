// What an import gives back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ImportFailure.h"
#include "NumberFormat.h"
#include "VariantToString.h"

// The sheet that is imported unless another is named, found by its name in the workbook's own
// sheet list.
inline constexpr char IMPORT_SHEET_NAME[] = "Sheet1";

// The character encoding a text file (.csv) was read in.
enum class TextEncoding {
    Utf8,    // the whole file is UTF-8, with or without a byte order mark
    Gb18030, // the whole file is GB 18030 (a superset of GBK, as a Chinese Excel saves "CSV")
};

struct ImportResult {
    // The column of the sheet (A unless ImportOptions names another), from row firstRow to the
    // last used row: texts[k] is the cell of row firstRow + k, UTF-8, empty for an empty cell.
    // Empty whenever the import failed, and when the rows left out reach the last used row.
    std::vector<std::string> texts;
    // The caption column of the same rows, when ImportOptions::captionColumn names one: as many
    // as texts. Empty otherwise.
    std::vector<std::string> captions;
    // The columns of ImportOptions::cellColumns (cells[k] of cellColumns[k]) and countColumn, of
    // the same rows, as many as texts. Empty when not asked for.
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> counts;
    // The sheet row (or .csv record, 1-based) of texts[0]: ImportOptions::skipRows + 1.
    std::int64_t firstRow = 1;
    // The column of the texts, 0 for A, as ImportOptions::column; the caption column likewise (-1
    // for none), and the number style the texts were written in.
    int column = 0;
    int captionColumn = -1;
    NumberStyle numbers = NumberStyle::Fixed;
    // Set exactly when the import failed: why, with the arguments a message needs.
    std::optional<ImportFailure> failure;
    // Empty on success; otherwise importErrorMessage(*failure), the command line's English message
    // "cannot import 'FILE': reason".
    std::string error;

    // A .csv file: the encoding it was read in, converted to UTF-8 for texts.
    TextEncoding encoding = TextEncoding::Utf8;
    // Cells of the texts' column that hold a formula in a workbook that asks to be recalculated when it is
    // opened: the results stored with such formulas may be out of date (a writer that cannot
    // calculate stores 0 or nothing), and the texts hold those stored results. 0 when none.
    std::int64_t staleFormulaCells = 0;
    std::int64_t firstStaleFormulaRow = 0; // the sheet row of the first of them

    // Error values (#N/A, #DIV/0! ...) in the columns gathered (texts, captions, templates, copies), in every
    // number style: how many, and the sheet rows of the first five.
    std::int64_t errorCells = 0;
    std::vector<int> errorColumns; // the columns they are in, 0 for A, ascending, each once
    std::vector<std::int64_t> firstErrorRows;
    // With NumberStyle::Fixed or Plain: the first number of the texts' column whose format shows it
    // otherwise (kind not ShownKind::Plain): its row, what the import made of it and what the sheet
    // shows. row 0 when there is none.
    struct ShownDifference {
        std::int64_t row = 0;
        ShownKind kind = ShownKind::Plain;
        std::string imported;
        std::string shown;
    };
    ShownDifference shownDifference;

    bool ok() const { return !failure; }
};

// What the user should know about a successful import of path, in English for the command line
// (the windows word their own): "warning: ..." for formula results that may be out of date and for
// error cells (#N/A ...) in the texts' or the caption column, "note: ..." for a text file read in an
// encoding other than UTF-8 and, with NumberStyle::Fixed or Plain, for numbers whose format shows
// them otherwise (ImportResult::shownDifference). Empty when there is nothing to say.
std::vector<std::string> importNotes(const std::string& path, const ImportResult& result);
