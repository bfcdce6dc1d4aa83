#include "ColumnCollector.h"

#include <algorithm>

#include "VariantToString.h"

void ColumnCollector::noteRow(std::int64_t row) {
    if (row < 1 || row > m_limits.maxRows)
        throw ImportFailure{
            .reason = ImportReason::RowBeyondGrid, .row = row, .bound = static_cast<std::uint64_t>(m_limits.maxRows)};
    // Rows past maxRows are left out as if the sheet ended with the last one kept.
    if (m_options.maxRows > 0)
        row = std::min(row, m_options.skipRows + m_options.maxRows);
    if (row > m_lastRow)
        m_lastRow = row;
}

void HeldBytes::add(std::uint64_t bytes) {
    m_held += bytes;
    if (m_held > m_limit)
        throw ImportFailure{.reason = ImportReason::MemoryBudget, .bound = m_limit};
}

void ColumnCollector::account(std::uint64_t added, std::uint64_t removed) {
    m_totalBytes = m_totalBytes - removed + added;
    if (m_totalBytes > m_limits.maxTotalTextBytes)
        throw ImportFailure{.reason = ImportReason::TextsTooLarge, .bound = m_limits.maxTotalTextBytes};
    m_held.remove(removed);
    m_held.add(added);
}

void ColumnCollector::reserveRows(std::int64_t rows) {
    if (m_options.sink != nullptr)
        return; // a few chunks are held at a time
    std::int64_t kept = rows - std::min(rows, m_options.skipRows);
    if (m_options.maxRows > 0)
        kept = std::min(kept, m_options.maxRows);
    m_texts.reserve(static_cast<std::size_t>(kept));
    if (m_options.captionColumn >= 0)
        m_captions.reserve(static_cast<std::size_t>(kept));
}

void ColumnCollector::setValue(std::int64_t row, std::int64_t column, const CellValue& value,
                               std::string_view formatCode) {
    noteRow(row);
    if (!wants(column) || !kept(row))
        return;
    if (std::holds_alternative<CellError>(value)) {
        ++m_errorCells;
        if (m_firstErrorRows.size() < FIRST_ERROR_ROWS)
            m_firstErrorRows.push_back(row);
    }
    const ShownContext context{.locale = m_options.locale, .dates = m_dates};
    if (m_options.numbers == NumberStyle::Shown)
        return setText(row, column, shownText(value, formatCode, context));
    std::string text = VariantToString(value, m_options.numbers);
    if (m_shownDifference.row == 0 && column == textColumn() && std::holds_alternative<double>(value) &&
        !formatCode.empty()) {
        if (const ShownKind kind = shownKind(formatCode); kind != ShownKind::Plain)
            m_shownDifference = {
                .row = row, .kind = kind, .imported = text, .shown = shownText(value, formatCode, context)};
    }
    setText(row, column, std::move(text));
}

void ColumnCollector::setText(std::int64_t row, std::int64_t column, std::string text) {
    noteRow(row);
    if (!kept(row))
        return;
    // The same column may be both: the caption is then a copy of the text.
    if (column == captionColumn())
        store(m_captions, row, column == textColumn() ? text : std::move(text));
    if (column == textColumn())
        store(m_texts, row, std::move(text));
}

void ColumnCollector::store(std::vector<std::string>& column, std::int64_t row, std::string text) {
    const std::int64_t position = row - 1 - m_options.skipRows - m_handedOver;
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
    const std::uint64_t slots = (index + 1 - column.size()) * sizeof(std::string);
    m_slotBytes += slots;
    m_held.add(slots);
    column.resize(index);
    column.push_back(std::move(text));
    if (m_options.sink != nullptr && column.size() >= 2 * SINK_CHUNK_ROWS)
        handOver(SINK_CHUNK_ROWS);
}

void ColumnCollector::handOver(std::size_t rows) {
    const bool captions = m_options.captionColumn >= 0;
    std::uint64_t bytes = 0;
    const auto split = [&](std::vector<std::string>& column) {
        if (column.size() < rows)
            column.resize(rows);
        std::vector<std::string> front(std::make_move_iterator(column.begin()),
                                       std::make_move_iterator(column.begin() + static_cast<std::ptrdiff_t>(rows)));
        column.erase(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(rows));
        for (const std::string& text : front)
            bytes += text.size();
        return front;
    };
    const std::int64_t first = m_handedOver;
    std::vector<std::string> texts = split(m_texts);
    std::vector<std::string> captionTexts = captions ? split(m_captions) : std::vector<std::string>{};
    m_handedOver += static_cast<std::int64_t>(rows);
    // What is handed over is no longer held here.
    m_totalBytes -= std::min(m_totalBytes, bytes);
    const std::uint64_t slots = rows * sizeof(std::string) * (captions ? 2 : 1);
    m_slotBytes -= std::min(m_slotBytes, slots);
    m_held.remove(bytes + slots);
    // Rows that went to the sink before the sheet was read again are not given twice.
    const auto given = static_cast<std::size_t>(std::clamp<std::int64_t>(m_delivered - first, 0, rows));
    if (given > 0) {
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(given));
        if (captions)
            captionTexts.erase(captionTexts.begin(), captionTexts.begin() + static_cast<std::ptrdiff_t>(given));
    }
    if (!texts.empty())
        m_options.sink->take(texts, captionTexts);
}

void ColumnCollector::restart() {
    m_held.remove(m_totalBytes + m_slotBytes);
    m_texts.clear();
    m_captions.clear();
    m_lastRow = 0;
    m_totalBytes = 0;
    m_slotBytes = 0;
    m_delivered = std::max(m_delivered, m_handedOver);
    m_handedOver = 0;
    m_errorCells = 0;
    m_firstErrorRows.clear();
    m_shownDifference = {};
}

void ColumnCollector::take(ImportResult& result) {
    result.errorCells = m_errorCells;
    result.firstErrorRows = m_firstErrorRows;
    result.shownDifference = m_shownDifference;
    result.firstRow = m_options.skipRows + 1;
    result.column = m_options.column;
    result.captionColumn = m_options.captionColumn;
    result.numbers = m_options.numbers;
    const std::int64_t rows = m_lastRow - std::min(m_lastRow, m_options.skipRows) - m_handedOver;
    if (m_options.sink != nullptr) {
        if (rows > 0)
            handOver(static_cast<std::size_t>(rows));
        return;
    }
    m_texts.resize(static_cast<std::size_t>(rows));
    result.texts = std::move(m_texts);
    if (m_options.captionColumn >= 0) {
        m_captions.resize(static_cast<std::size_t>(rows));
        result.captions = std::move(m_captions);
    }
}
