// Gathers the texts of column A while a reader walks a sheet, and enforces the bounds on rows and
// on the total text. Internal to the workbook readers.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "CellValue.h"
#include "ImportLimits.h"
#include "ImportResult.h"
#include "InputFile.h"

// Thrown inside the readers; the reader's entry point turns it into ImportResult::error.
struct ImportFailure {
    std::string reason;
};

// The bytes that one import holds, against ImportLimits::maxHeldBytes.
class HeldBytes {
public:
    explicit HeldBytes(std::uint64_t limit) : m_limit(limit) {}
    // Throws ImportFailure when the bytes held would pass the bound.
    void add(std::uint64_t bytes);
    void remove(std::uint64_t bytes) { m_held -= bytes < m_held ? bytes : m_held; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_held = 0;
};

class ColumnCollector {
public:
    explicit ColumnCollector(const ImportLimits& limits) : m_limits(limits), m_held(limits.maxHeldBytes) {}

    // What this import holds: the texts count here, and so do the shared strings and records that
    // a reader keeps while it fills the collector.
    HeldBytes& heldBytes() { return m_held; }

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
    HeldBytes m_held;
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

// Opens path once and runs read(file, limits, result), which fills in result and throws
// ImportFailure on a refusal. Gives the texts, or the message of the failure (or of memory running
// out) with everything else left empty.
template <typename Read> ImportResult runImport(const std::string& path, const ImportLimits& limits, Read read) {
    ImportResult result;
    try {
        InputFile file(path);
        read(file, limits, result);
        return result;
    } catch (const ImportFailure& failure) {
        result = ImportResult{};
        result.error = importErrorMessage(path, failure.reason);
    } catch (const std::bad_alloc&) {
        result = ImportResult{};
        result.error = importErrorMessage(path, "there is not enough memory");
    }
    return result;
}
