// A workbook's shared-string table, held as one block of UTF-8 text and the end offset of each
// entry, so that millions of short strings cost a few bytes each. Internal to the readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ColumnCollector.h"

class SharedStrings {
public:
    // maxBytes is capped so that the 32-bit offsets cannot overflow.
    SharedStrings(std::uint64_t maxCount, std::uint64_t maxBytes)
        : m_maxCount(maxCount), m_maxBytes(maxBytes < UINT32_MAX ? maxBytes : UINT32_MAX) {}

    std::size_t size() const { return m_ends.size(); }
    std::string_view at(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }

    // The entry being built: append to it, then close it with finishEntry.
    std::string& pending() { return m_text; }
    // Throws ImportFailure when the text, with `extra` more bytes, would pass its bound.
    void checkBytes(std::uint64_t extra = 0) const {
        if (m_text.size() + extra > m_maxBytes)
            throw ImportFailure{"the shared strings exceed " + describeBytes(m_maxBytes)};
    }
    // Throws ImportFailure when one more entry would pass the bound on their number.
    void checkRoomForEntry() const {
        if (m_ends.size() >= m_maxCount)
            throw ImportFailure{"the shared-string table has more than " + std::to_string(m_maxCount) + " entries"};
    }
    void finishEntry() {
        checkBytes();
        m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
    }

private:
    std::uint64_t m_maxCount;
    std::uint64_t m_maxBytes;
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
};
