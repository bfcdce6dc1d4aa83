#include "ColumnCollector.h"

#include "VariantToString.h"

void ColumnCollector::noteRow(std::int64_t row) {
    if (row < 1 || row > m_limits.maxRows)
        throw ImportFailure{"row " + std::to_string(row) + " lies beyond the last row of a sheet (" +
                            std::to_string(m_limits.maxRows) + ")"};
    if (row > m_lastRow)
        m_lastRow = row;
}

void HeldBytes::add(std::uint64_t bytes) {
    m_held += bytes;
    if (m_held > m_limit)
        throw ImportFailure{"importing it would take more than " + describeBytes(m_limit) +
                            " of memory (its shared strings and the texts of column A together)"};
}

void ColumnCollector::account(std::uint64_t added, std::uint64_t removed) {
    m_totalBytes = m_totalBytes - removed + added;
    if (m_totalBytes > m_limits.maxTotalTextBytes)
        throw ImportFailure{"the texts of column A exceed " + describeBytes(m_limits.maxTotalTextBytes) + " together"};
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
    m_held.add((index + 1 - m_texts.size()) * sizeof(std::string));
    m_texts.resize(index);
    m_texts.push_back(std::move(text));
}

std::vector<std::string> ColumnCollector::take() {
    m_texts.resize(static_cast<std::size_t>(m_lastRow));
    return std::move(m_texts);
}

std::string cellName(std::int64_t column, std::int64_t row) {
    std::string letters;
    for (std::int64_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return "cell " + letters + std::to_string(row);
}

std::string describeBytes(std::uint64_t bytes) {
    if (bytes != 0 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes != 0 && bytes % 1024 == 0)
        return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string importErrorMessage(const std::string& path, const std::string& reason) {
    return "cannot import '" + path + "': " + reason;
}
