// What a workbook reader hands over with the cells of the texts' column: each cell's value and
// format code, and the workbook's date system, seen without the format language, so that tests
// can check what a reader found in a file's styles. Internal to the workbook readers and their
// tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CellValue.h"
#include "ColumnCollector.h"
#include "ImportResult.h"
#include "InputFile.h"
#include "NumberFormat.h"

struct CellFormats {
    // Of the rows from ImportOptions::skipRows + 1 on: values[k] and codes[k] are the cell of row
    // skipRows + 1 + k, as the collector was given it (empty, and "", for a row without one).
    std::vector<CellValue> values;
    std::vector<std::string> codes;
    DateSystem dates{.nullDate = -25569, .has1900LeapDay = true};

    // Notes the cell at row, column when it is one of the texts.
    void note(const ColumnCollector& out, std::int64_t row, std::int64_t column, const CellValue& value,
              std::string_view code) {
        if (!out.isText(row, column))
            return;
        const auto index = static_cast<std::size_t>(row - out.skipRows() - 1);
        if (index >= values.size()) {
            values.resize(index + 1);
            codes.resize(index + 1);
        }
        values[index] = value;
        codes[index] = code;
    }
};

// Hands a cell to the collector, and notes it in formats when there are any.
inline void setCell(ColumnCollector& out, CellFormats* formats, std::int64_t row, std::int64_t column,
                    const CellValue& value, std::string_view code) {
    out.setValue(row, column, value, code);
    if (formats)
        formats->note(out, row, column, value, code);
}

// Sets the collector's date system, and notes it in formats when there are any.
inline void setDates(ColumnCollector& out, CellFormats* formats, const DateSystem& dates) {
    out.setDateSystem(dates);
    if (formats)
        formats->dates = dates;
}

// Runs read(file, options, limits, result, &formats) on the file at path: the formats it noted.
// Throws ImportFailure.
template <typename Read>
CellFormats gatherCellFormats(const std::string& path, const ImportOptions& options, const ImportLimits& limits,
                              Read read) {
    InputFile file(path);
    ImportResult result;
    CellFormats formats;
    read(file, options, limits, result, &formats);
    return formats;
}
