// Gathers the texts of the chosen columns (the texts', the caption column, those a template names,
// a column of counts) while a reader walks a sheet, and enforces the bounds on rows and on the
// total text. Internal to the workbook readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CellValue.h"
#include "ImportFailure.h"
#include "ImportLimits.h"
#include "ImportOptions.h"
#include "ImportResult.h"
#include "InputFile.h"
#include "NumberFormat.h"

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
    ColumnCollector(const ImportLimits& limits, const ImportOptions& options);

    // What this import holds: the texts count here, and so do the shared strings and records that
    // a reader keeps while it fills the collector.
    HeldBytes& heldBytes() { return m_held; }

    // Whether the cells of column (1-based) are gathered.
    bool wants(std::int64_t column) const { return std::binary_search(m_columns.begin(), m_columns.end(), column); }
    // The columns gathered, 1-based, ascending, each once.
    const std::vector<std::int64_t>& wantedColumns() const { return m_columns; }
    // The rows left out at the top.
    std::int64_t skipRows() const { return m_options.skipRows; }
    // Whether the cell at row, column (1-based) is one of the texts: in their column and not a
    // row left out.
    bool isText(std::int64_t row, std::int64_t column) const { return column == textsColumn() && kept(row); }
    // The column of the texts, 1-based (ImportOptions::column + 1).
    std::int64_t textsColumn() const { return std::int64_t{m_options.column} + 1; }
    // Whether the cells of row are kept: not a row left out at the top, nor one past
    // ImportOptions::maxRows.
    bool kept(std::int64_t row) const {
        return row > m_options.skipRows && (m_options.maxRows <= 0 || row <= m_options.skipRows + m_options.maxRows);
    }

    // A cell of any column exists at row (1-based): the used range reaches at least that row.
    // Throws ImportFailure past the last row of a sheet.
    void noteRow(std::int64_t row);
    // The cell at row, column (both 1-based) holds value; kept when the column is wanted and the
    // row is kept. A later value for the same cell replaces the earlier one.
    // Throws ImportFailure when the texts together would exceed the bound.
    // formatCode is the cell's number format (NumberFormat.h; empty: General), which the Shown style
    // writes the value through and the other styles compare against (ImportResult::shownDifference).
    void setValue(std::int64_t row, std::int64_t column, const CellValue& value, std::string_view formatCode = {});
    // How the workbook counts dates, for the Shown style; the 1900 system of .xlsx until set.
    void setDateSystem(const DateSystem& dates) { m_dates = dates; }
    void setText(std::int64_t row, std::int64_t column, std::string text);

    // Room for `rows` texts, as a hint; nothing else changes.
    void reserveRows(std::int64_t rows);

    // Forgets the rows gathered so far, so that the sheet can be read again from its start. The
    // same rows must then come again: those already handed to the sink are not handed over twice.
    void restart();

    // The texts (and captions) of rows skipRows + 1 .. last used row, with firstRow and column;
    // with a sink, the rows not yet handed over go to the sink.
    void take(ImportResult& result);

    // With a sink: rows are handed over a chunk at a time, once twice as many are held.
    static constexpr std::size_t SINK_CHUNK_ROWS = 4096;
    // Error cells whose rows ImportResult::firstErrorRows lists.
    static constexpr std::size_t FIRST_ERROR_ROWS = 5;

private:
    // The cells of one column as one conversion writes them: the chosen number style, or plain
    // (the column of counts).
    struct Slot {
        std::int64_t column = 0; // 1-based
        bool plain = false;
        std::vector<std::string> rows;
    };
    int slotOf(int column, bool plain);
    void store(Slot& slot, std::int64_t row, std::string text);
    // With fixed or plain numbers: the first number of the texts' column whose format shows it
    // otherwise than imported (ImportResult::shownDifference).
    void noteShownDifference(std::int64_t row, std::int64_t column, const CellValue& value, std::string_view formatCode,
                             const ShownContext& context, const std::string& imported);
    // Hands the first `rows` rows held to the sink and forgets them.
    void handOver(std::size_t rows);
    void account(std::uint64_t added, std::uint64_t removed);

    const ImportLimits& m_limits;
    const ImportOptions& m_options;
    HeldBytes m_held;
    std::vector<Slot> m_slots;
    std::vector<std::int64_t> m_columns; // of the slots, ascending, each once
    int m_textSlot = 0;
    int m_captionSlot = -1;
    std::vector<int> m_cellSlots; // of ImportOptions::cellColumns
    int m_countSlot = -1;
    std::int64_t m_lastRow = 0;
    std::uint64_t m_totalBytes = 0;
    std::int64_t m_handedOver = 0; // rows already given to the sink: rows[0] of a slot is the next
    std::int64_t m_delivered = 0;  // rows given to the sink before a restart
    std::uint64_t m_slotBytes = 0; // what the held rows cost in m_held beyond their text
    DateSystem m_dates{.nullDate = -25569, .has1900LeapDay = true};
    std::int64_t m_errorCells = 0;
    std::vector<std::int64_t> m_firstErrorRows;
    std::vector<int> m_errorColumns;
    ImportResult::ShownDifference m_shownDifference;
};

// Opens path once and runs read(file, options, limits, result), which fills in result and throws
// ImportFailure on a refusal. Gives the texts, or the failure (or memory running out) with its
// message and everything else left empty.
template <typename Read>
ImportResult runImport(const std::string& path, const ImportOptions& options, const ImportLimits& limits, Read read) {
    ImportResult result;
    ImportFailure failure;
    try {
        InputFile file(path);
        read(file, options, limits, result);
        return result;
    } catch (ImportFailure& thrown) {
        failure = std::move(thrown);
    } catch (const std::bad_alloc&) {
        failure = ImportFailure{.reason = ImportReason::OutOfMemory};
    }
    result = ImportResult{};
    failure.path = path;
    failure.sheet = options.sheet;
    result.error = importErrorMessage(failure);
    result.failure = std::move(failure);
    return result;
}
