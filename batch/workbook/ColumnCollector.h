// Gathers the texts of column A while a reader walks a sheet, and enforces the bounds on rows and
// on the total text. Internal to the workbook readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CellValue.h"
#include "ImportLimits.h"

// Thrown inside the readers; the reader's entry point turns it into ImportResult::error.
struct ImportFailure {
    std::string reason;
};

class ColumnCollector {
public:
    explicit ColumnCollector(const ImportLimits& limits) : m_limits(limits) {}

    // A cell of any column exists at row (1-based): the used range reaches at least that row.
    // Throws ImportFailure past the last row of a sheet.
    void noteRow(std::int64_t row);
    // Cell A(row) holds value. A later value for the same row replaces the earlier one.
    // Throws ImportFailure when the texts together would exceed the bound.
    void setValue(std::int64_t row, const CellValue& value);
    void setText(std::int64_t row, std::string text);

    // Room for `rows` texts, as a hint; nothing else changes.
    void reserveRows(std::int64_t rows) { m_texts.reserve(static_cast<std::size_t>(rows)); }

    // The texts of rows 1 .. last used row.
    std::vector<std::string> take();

private:
    void account(std::uint64_t added, std::uint64_t removed);

    const ImportLimits& m_limits;
    std::vector<std::string> m_texts;
    std::int64_t m_lastRow = 0;
    std::uint64_t m_totalBytes = 0;
};

// "cell A12" style names for messages.
std::string cellName(std::int64_t column, std::int64_t row);
// "512 MiB", "16 KiB" or "100 bytes" for messages.
std::string describeBytes(std::uint64_t bytes);
// The message of a failed import: "cannot import 'FILE': reason".
std::string importErrorMessage(const std::string& path, const std::string& reason);
