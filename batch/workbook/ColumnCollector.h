// Gathers the texts of column A while a reader walks a sheet, and enforces the bounds on rows and
// on the total text. Internal to the workbook readers.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CellValue.h"
#include "ImportFailure.h"
#include "ImportLimits.h"
#include "ImportResult.h"
#include "InputFile.h"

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

// Opens path once and runs read(file, limits, result), which fills in result and throws
// ImportFailure on a refusal. Gives the texts, or the failure (or memory running out) with its
// message and everything else left empty.
template <typename Read> ImportResult runImport(const std::string& path, const ImportLimits& limits, Read read) {
    ImportResult result;
    ImportFailure failure;
    try {
        InputFile file(path);
        read(file, limits, result);
        return result;
    } catch (ImportFailure& thrown) {
        failure = std::move(thrown);
    } catch (const std::bad_alloc&) {
        failure = ImportFailure{.reason = ImportReason::OutOfMemory};
    }
    result = ImportResult{};
    failure.path = path;
    result.error = importErrorMessage(failure);
    result.failure = std::move(failure);
    return result;
}
