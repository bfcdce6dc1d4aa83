// A workbook's shared-string table, held as one block of UTF-8 text and the end offset of each
// entry, so that millions of short strings cost a few bytes each. Internal to the readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ColumnCollector.h"
#include "TextCoding.h"

class SharedStrings {
public:
    // maxBytes is capped so that the 32-bit offsets cannot overflow. What the table holds counts in
    // held, the import's memory.
    SharedStrings(std::uint64_t maxCount, std::uint64_t maxBytes, HeldBytes& held)
        : m_maxCount(maxCount), m_maxBytes(maxBytes < UINT32_MAX ? maxBytes : UINT32_MAX), m_held(held) {}
    ~SharedStrings() { m_held.remove(m_accounted); }
    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

    std::size_t size() const { return m_ends.size(); }
    std::string_view at(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }

    // The entry being built: append to it, then close it with finishEntry. Call makeRoom first for
    // the bytes about to come, so that a long table grows without being copied.
    std::string& pending() { return m_text; }
    void makeRoom(std::size_t extra) { reserveForGrowth(m_text, extra, m_maxBytes + 1); }
    // Throws ImportFailure when the text, with `extra` more bytes, would pass its bound.
    void checkBytes(std::uint64_t extra = 0) {
        if (m_text.size() + extra > m_maxBytes)
            throw ImportFailure{.reason = ImportReason::SharedStringsTooLarge, .bound = m_maxBytes};
        account();
    }
    // Throws ImportFailure when one more entry would pass the bound on their number.
    void checkRoomForEntry() const {
        if (m_ends.size() >= m_maxCount)
            throw ImportFailure{.reason = ImportReason::SharedStringsTooMany, .bound = m_maxCount};
    }
    void finishEntry() {
        checkBytes();
        m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
        account();
    }

    // Forgets every entry, so that the table can be read again.
    void clear() {
        m_text.clear();
        m_ends.clear();
        m_held.remove(m_accounted);
        m_accounted = 0;
    }

private:
    void account() {
        const std::uint64_t now = m_text.size() + m_ends.size() * sizeof(std::uint32_t);
        if (now > m_accounted)
            m_held.add(now - m_accounted);
        m_accounted = now;
    }

    std::uint64_t m_maxCount;
    std::uint64_t m_maxBytes;
    HeldBytes& m_held;
    std::uint64_t m_accounted = 0;
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
};
