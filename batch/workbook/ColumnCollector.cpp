/*
 * Stores texts by row, in whatever order a reader delivers them, and throws ImportFailure once a
 * row, the total text or the held bytes pass their bound. Sizes are counted before a text is
 * stored.
 */
#include "ColumnCollector.h"

#include "VariantToString.h"

void ColumnCollector::noteRow(std::int64_t row) {
    if (row < 1 || row > m_limits.maxRows)
        throw ImportFailure{
            .reason = ImportReason::RowBeyondGrid, .row = row, .bound = static_cast<std::uint64_t>(m_limits.maxRows)};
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
    // Removing first keeps a replaced text from counting alongside its successor.
    m_held.remove(removed);
    m_held.add(added);
}

void ColumnCollector::setValue(std::int64_t row, const CellValue& value) {
    setText(row, VariantToString(value));
}

void ColumnCollector::setText(std::int64_t row, std::string text) {
    noteRow(row);
    const auto index = static_cast<std::size_t>(row - 1);
    if (index < m_texts.size()) {
        account(text.size(), m_texts[index].size());
        m_texts[index] = std::move(text);
        return;
    }
    account(text.size(), 0);
    // Row 5 after two texts adds three string objects: empty rows 3 and 4, and row 5 itself.
    m_held.add((index + 1 - m_texts.size()) * sizeof(std::string));
    m_texts.resize(index);
    m_texts.push_back(std::move(text));
}

std::vector<std::string> ColumnCollector::take() {
    // Rows seen only through noteRow become empty texts; m_lastRow is never below the stored
    // count, so nothing is cut.
    m_texts.resize(static_cast<std::size_t>(m_lastRow));
    return std::move(m_texts);
}
