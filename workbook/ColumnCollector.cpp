/*
 * Turns the cells that a reader reports into columns of text, one slot for each pair of column and
 * conversion, while counting the bytes held against the limits. setValue and setText note the row,
 * drop what is not kept and pass the text to store, which places it relative to the rows already
 * handed over. With a sink, store gives away chunks through handOver and take sends the rest;
 * without one, take moves the slots into the result. The date system must be set before the cells
 * that need it, and restart must come before the same sheet is read again.
 */
#include "ColumnCollector.h"

#include <algorithm>
#include <optional>

#include "VariantToString.h"

void ColumnCollector::noteRow(std::int64_t row) {
    // The row is checked as it came, before it is cut down to the last one kept, so a row beyond
    // the grid is refused even where the options would drop it.
    if (row < 1 || row > m_limits.maxRows)
        throw ImportFailure{
            .reason = ImportReason::RowBeyondGrid, .row = row, .bound = static_cast<std::uint64_t>(m_limits.maxRows)};
    // Rows past maxRows are left out as if the sheet ended with the last one kept.
    if (m_options.maxRows > 0)
        row = std::min(row, m_options.skipRows + m_options.maxRows);
    // With skipRows 1 and maxRows 10, row 500 has become 11 by now, so m_lastRow stops at 11.
    if (row > m_lastRow)
        m_lastRow = row;
}

// Holding exactly m_limit bytes is allowed. The bytes are counted before the check, so they stay
// counted when it throws.
void HeldBytes::add(std::uint64_t bytes) {
    m_held += bytes;
    if (m_held > m_limit)
        throw ImportFailure{.reason = ImportReason::MemoryBudget, .bound = m_limit};
}

// Swaps the size of an old text for that of a new one in both totals. removed must already be part
// of m_totalBytes, as the arithmetic is unsigned.
void ColumnCollector::account(std::uint64_t added, std::uint64_t removed) {
    m_totalBytes = m_totalBytes - removed + added;
    if (m_totalBytes > m_limits.maxTotalTextBytes)
        throw ImportFailure{.reason = ImportReason::TextsTooLarge, .bound = m_limits.maxTotalTextBytes};
    // Removing comes before adding so that a replacement is judged by its net size: with a bound
    // of 100 and 90 held, replacing 50 bytes by 55 ends at 95, where adding first would reach 145
    // and throw.
    m_held.remove(removed);
    m_held.add(added);
}

// Keeps references to limits and options, so both must outlive the collector. Uses that name the
// same column with the same conversion share one slot, and its text is stored once.
ColumnCollector::ColumnCollector(const ImportLimits& limits, const ImportOptions& options)
    : m_limits(limits), m_options(options), m_held(limits.maxHeldBytes) {
    m_textSlot = slotOf(options.column, false);
    if (options.captionColumn >= 0)
        m_captionSlot = slotOf(options.captionColumn, false);
    for (const int column : options.cellColumns)
        m_cellSlots.push_back(slotOf(column, false));
    // Counts need plain numbers whatever style the texts use. When the chosen style is Plain
    // already, false is passed so that the counts can share a slot with another use of their
    // column.
    if (options.countColumn >= 0)
        m_countSlot = slotOf(options.countColumn, options.numbers != NumberStyle::Plain);
    for (const Slot& slot : m_slots)
        m_columns.push_back(slot.column);
    // wants() does a binary search, so the list must be sorted. A column with both a styled and a
    // plain slot would appear twice without the unique step.
    std::sort(m_columns.begin(), m_columns.end());
    m_columns.erase(std::unique(m_columns.begin(), m_columns.end()), m_columns.end());
}

// Takes a 0-based column and stores it 1-based, widened before the addition so that it cannot
// overflow. An index is returned and not a pointer, since a later push_back may move the slots.
int ColumnCollector::slotOf(int column, bool plain) {
    const std::int64_t wanted = std::int64_t{column} + 1;
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        if (m_slots[s].column == wanted && m_slots[s].plain == plain)
            return static_cast<int>(s);
    }
    m_slots.push_back({.column = wanted, .plain = plain, .rows = {}});
    return static_cast<int>(m_slots.size() - 1);
}

void ColumnCollector::reserveRows(std::int64_t rows) {
    if (m_options.sink != nullptr)
        return; // a few chunks are held at a time
    // Never negative: 3 rows with 10 to skip give 3 - 3 = 0. Reserving charges nothing to m_held;
    // store does that as the rows arrive.
    std::int64_t kept = rows - std::min(rows, m_options.skipRows);
    if (m_options.maxRows > 0)
        kept = std::min(kept, m_options.maxRows);
    for (Slot& slot : m_slots)
        slot.rows.reserve(static_cast<std::size_t>(kept));
}

void ColumnCollector::setValue(std::int64_t row, std::int64_t column, const CellValue& value,
                               std::string_view formatCode) {
    // Comes before the filter, so a cell in a column nobody asked for still extends the used
    // range.
    noteRow(row);
    if (!wants(column) || !kept(row))
        return;
    if (std::holds_alternative<CellError>(value)) {
        ++m_errorCells;
        if (m_firstErrorRows.size() < FIRST_ERROR_ROWS)
            m_firstErrorRows.push_back(row);
        const int index = static_cast<int>(column - 1);
        // Keeps the 0-based error columns sorted and free of duplicates: 3 goes into {1, 4} before
        // the 4, and a second 3 is found and left out.
        if (const auto at = std::lower_bound(m_errorColumns.begin(), m_errorColumns.end(), index);
            at == m_errorColumns.end() || *at != index)
            m_errorColumns.insert(at, index);
    }
    const ShownContext context{.locale = m_options.locale, .dates = m_dates};
    // Each text is made once, however many slots the column fills.
    std::optional<std::string> styled;
    std::optional<std::string> plain;
    for (Slot& slot : m_slots) {
        if (slot.column != column)
            continue;
        if (slot.plain) {
            if (!plain)
                plain = VariantToString(value, NumberStyle::Plain);
            store(slot, row, *plain);
            continue;
        }
        if (!styled) {
            styled = m_options.numbers == NumberStyle::Shown ? shownText(value, formatCode, context)
                                                             : VariantToString(value, m_options.numbers);
            // Sits in the branch that makes the styled text, so it runs at most once per cell and
            // never for the plain text of the counts.
            noteShownDifference(row, column, value, formatCode, context, *styled);
        }
        store(slot, row, *styled);
    }
}

void ColumnCollector::noteShownDifference(std::int64_t row, std::int64_t column, const CellValue& value,
                                          std::string_view formatCode, const ShownContext& context,
                                          const std::string& imported) {
    // Rows start at 1, so a row of 0 means that nothing has been noted yet; after the first hit
    // all later cells are passed over.
    if (m_options.numbers == NumberStyle::Shown || m_shownDifference.row != 0 || column != textsColumn() ||
        !std::holds_alternative<double>(value) || formatCode.empty())
        return;
    // The kind of the format decides; the two texts are not compared. "0%" is noted as Percent,
    // while "0.00" is Plain and passed over.
    if (const ShownKind kind = shownKind(formatCode); kind != ShownKind::Plain)
        m_shownDifference = {
            .row = row, .kind = kind, .imported = imported, .shown = shownText(value, formatCode, context)};
}

void ColumnCollector::setText(std::int64_t row, std::int64_t column, std::string text) {
    noteRow(row);
    if (!kept(row))
        return;
    // The same column may be gathered more than once: each but the last gets a copy.
    Slot* last = nullptr;
    for (Slot& slot : m_slots) {
        if (slot.column != column)
            continue;
        // A slot is stored only once the next match turns up, so the final match is known and can
        // take the text by move. store does not change m_slots itself, so the pointer stays valid.
        if (last != nullptr)
            store(*last, row, text);
        last = &slot;
    }
    if (last != nullptr)
        store(*last, row, std::move(text));
}

void ColumnCollector::store(Slot& slot, std::int64_t row, std::string text) {
    std::vector<std::string>& column = slot.rows;
    // With skipRows 1 and 4096 rows handed over, row 4098 lands at 4098 - 1 - 1 - 4096 = 0. This
    // is worked out for each slot anew, because storing into one slot can trigger a handover
    // before the next is filled.
    const std::int64_t position = row - 1 - m_options.skipRows - m_handedOver;
    // The row has already gone to the sink and can no longer be changed.
    if (position < 0)
        throw ImportFailure{
            .reason = ImportReason::RowOutOfOrder, .row = row, .amount = m_handedOver + m_options.skipRows};
    const auto index = static_cast<std::size_t>(position);
    if (index < column.size()) {
        account(text.size(), column[index].size());
        column[index] = std::move(text);
        return;
    }
    account(text.size(), 0);
    // Charges the gap as well as the new text: with 3 rows held and index 5, 5 + 1 - 3 = 3 strings
    // are paid for, two of them empty ones added by the resize. Both charges come before the
    // column grows.
    const std::uint64_t slots = (index + 1 - column.size()) * sizeof(std::string);
    m_slotBytes += slots;
    m_held.add(slots);
    column.resize(index);
    column.push_back(std::move(text));
    // Waiting for two chunks and giving away one leaves at least the latest 4096 rows open to
    // cells that arrive late or replace others.
    if (m_options.sink != nullptr && column.size() >= 2 * SINK_CHUNK_ROWS)
        handOver(SINK_CHUNK_ROWS);
}

namespace {

// The columns of the rows taken for each use: a slot used more than once is copied for all but its
// last use.
class SlotUses {
public:
    SlotUses(std::vector<std::vector<std::string>>& slots, int text, int caption, const std::vector<int>& cells,
             int count)
        : m_slots(slots), m_uses(slots.size(), 0), m_text(text), m_caption(caption), m_cells(cells), m_count(count) {
        // A cell slot always exists, while caption and count may be -1 for a use that was not
        // asked for.
        for (const int slot : cells)
            ++m_uses[static_cast<std::size_t>(slot)];
        for (const int slot : {text, caption, count}) {
            if (slot >= 0)
                ++m_uses[static_cast<std::size_t>(slot)];
        }
    }
    // Can run only once per object, since the last use of each slot leaves it empty.
    void fill(ImportRows& rows) {
        rows.texts = give(m_text);
        rows.captions = give(m_caption);
        rows.cells.clear();
        for (const int slot : m_cells)
            rows.cells.push_back(give(slot));
        rows.counts = give(m_count);
    }

private:
    // The rows of slot, moved out by its last use.
    std::vector<std::string> give(int slot) {
        if (slot < 0)
            return {};
        const auto s = static_cast<std::size_t>(slot);
        // With two uses left the counter drops to 1 and the rows are copied; the next call drops
        // it to 0 and moves them out.
        return --m_uses[s] > 0 ? m_slots[s] : std::move(m_slots[s]);
    }

    std::vector<std::vector<std::string>>& m_slots;
    std::vector<int> m_uses;
    const int m_text;
    const int m_caption;
    const std::vector<int>& m_cells;
    const int m_count;
};

} // namespace

void ColumnCollector::handOver(std::size_t rows) {
    std::uint64_t bytes = 0;
    std::vector<std::vector<std::string>> fronts;
    for (Slot& slot : m_slots) {
        std::vector<std::string>& column = slot.rows;
        // A column whose last cells are empty may hold fewer rows than the others; it is padded so
        // that every front has the same length.
        if (column.size() < rows)
            column.resize(rows);
        std::vector<std::string> front(std::make_move_iterator(column.begin()),
                                       std::make_move_iterator(column.begin() + static_cast<std::ptrdiff_t>(rows)));
        column.erase(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(rows));
        for (const std::string& text : front)
            bytes += text.size();
        fronts.push_back(std::move(front));
    }
    const std::int64_t first = m_handedOver;
    m_handedOver += static_cast<std::int64_t>(rows);
    // What is handed over is no longer held here.
    m_totalBytes -= std::min(m_totalBytes, bytes);
    const std::uint64_t slots = rows * sizeof(std::string) * m_slots.size();
    // Rows padded above were never charged, so slots can exceed m_slotBytes; the minimum keeps the
    // unsigned value from wrapping.
    m_slotBytes -= std::min(m_slotBytes, slots);
    m_held.remove(bytes + slots);
    // Rows that went to the sink before the sheet was read again are not given twice.
    const auto given = static_cast<std::size_t>(std::clamp<std::int64_t>(m_delivered - first, 0, rows));
    // After a restart with 4096 rows delivered, the first chunk has given = 4096 and stops here,
    // with the totals and m_handedOver already updated. With 6000 delivered, the second chunk
    // drops its first 6000 - 4096 = 1904 rows.
    if (given == rows)
        return;
    for (std::vector<std::string>& front : fronts)
        front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(given));
    ImportRows taken;
    SlotUses(fronts, m_textSlot, m_captionSlot, m_cellSlots, m_countSlot).fill(taken);
    m_options.sink->takeRows(taken);
}

void ColumnCollector::restart() {
    // Returns only this collector's share; what a reader has charged through heldBytes() stays
    // counted.
    m_held.remove(m_totalBytes + m_slotBytes);
    for (Slot& slot : m_slots)
        slot.rows.clear();
    m_lastRow = 0;
    m_totalBytes = 0;
    m_slotBytes = 0;
    // The maximum matters for a second restart that comes before the reading has caught up: 8192
    // delivered and 4096 handed over must stay 8192.
    m_delivered = std::max(m_delivered, m_handedOver);
    m_handedOver = 0;
    m_errorCells = 0;
    m_firstErrorRows.clear();
    m_errorColumns.clear();
    m_shownDifference = {};
}

// Ends the gathering, as the rows are moved out. The facts about the sheet are filled in first
// because the path with a sink returns early and leaves the texts in the result untouched.
void ColumnCollector::take(ImportResult& result) {
    result.errorCells = m_errorCells;
    result.firstErrorRows = m_firstErrorRows;
    result.errorColumns = m_errorColumns;
    result.shownDifference = m_shownDifference;
    result.firstRow = m_options.skipRows + 1;
    result.column = m_options.column;
    result.captionColumn = m_options.captionColumn;
    result.numbers = m_options.numbers;
    // Counts up to the last used row, not the last stored text: a last row of 10 with 2 skipped
    // gives 8, and a sheet that ends within the skipped rows gives 0.
    const std::int64_t rows = m_lastRow - std::min(m_lastRow, m_options.skipRows) - m_handedOver;
    if (m_options.sink != nullptr) {
        if (rows > 0)
            handOver(static_cast<std::size_t>(rows));
        return;
    }
    std::vector<std::vector<std::string>> columns;
    for (Slot& slot : m_slots) {
        // Only ever lengthens a column, filling in the empty cells at its end, so that all columns
        // line up row by row.
        slot.rows.resize(static_cast<std::size_t>(rows));
        columns.push_back(std::move(slot.rows));
    }
    ImportRows taken;
    SlotUses(columns, m_textSlot, m_captionSlot, m_cellSlots, m_countSlot).fill(taken);
    result.texts = std::move(taken.texts);
    result.captions = std::move(taken.captions);
    result.cells = std::move(taken.cells);
    result.counts = std::move(taken.counts);
}
