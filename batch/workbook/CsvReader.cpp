#include "CsvReader.h"

#include <memory>

#include "ColumnCollector.h"
#include "InputFile.h"
#include "TextCoding.h"

namespace {

constexpr std::size_t READ_CHUNK_BYTES = 1 << 20;
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

ImportFailure notText(std::int64_t line) {
    return ImportFailure{.reason = ImportReason::NotText, .row = line};
}

// Splits the bytes into records and keeps the first field of each, as Python's csv module and
// spreadsheet programs read comma-separated text: a quote opens a quoted field only as the first
// character of a field; elsewhere it is an ordinary character. While it reads, it checks the whole
// file (every field) against both encodings it may be in.
class CsvParser {
public:
    CsvParser(ColumnCollector& out, std::uint64_t maxFieldBytes) : m_out(out), m_maxFieldBytes(maxFieldBytes) {}

    void feed(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (m_atStart) {
                // A byte order mark is taken off the stream before anything else, so that a
                // quote right after it still opens a quoted field.
                if (m_markBytes < 3 && c == BYTE_ORDER_MARK[m_markBytes]) {
                    if (++m_markBytes == 3) {
                        m_atStart = false;
                        m_byteOrderMark = true;
                    }
                    continue;
                }
                m_atStart = false;
                feedHeld(m_markBytes); // only part of a mark: ordinary bytes after all
            }
            take(c);
        }
    }

    void finish() {
        if (m_atStart)
            feedHeld(m_markBytes);
        if (m_state != State::LineStart && m_state != State::AfterCr)
            endRecord();
        // A character cut off by the end of the file is found only here, on the last line.
        if (!m_utf8.finish() && m_firstBadLine == 0)
            m_firstBadLine = m_line;
        m_gb18030.finish();
        if (m_utf8.ok() || (!m_byteOrderMark && m_gb18030.ok()))
            return;
        throw notText(m_firstBadLine);
    }

    // GB 18030 when the file is not UTF-8 but is GB 18030 throughout (a file with a byte order
    // mark is UTF-8 by its own declaration). Only after finish().
    TextEncoding encoding() const { return m_utf8.ok() ? TextEncoding::Utf8 : TextEncoding::Gb18030; }

private:
    enum class State {
        LineStart,     // the first field of a record begins
        Unquoted,      // inside an unquoted first field
        Quoted,        // inside a quoted first field
        QuoteInQuoted, // after a quote inside a quoted first field
        FieldStart,    // a later field begins
        OtherUnquoted, // inside an unquoted later field
        OtherQuoted,   // inside a quoted later field
        OtherQuoteInQuoted,
        AfterCr, // a record ended at CR: an LF right after it belongs to it
    };

    void feedHeld(int count) {
        for (int k = 0; k < count; ++k)
            take(BYTE_ORDER_MARK[k]);
        m_markBytes = 0;
    }

    void take(char c) {
        check(static_cast<unsigned char>(c));
        step(c);
    }

    void check(unsigned char byte) {
        if (byte == '\n') {
            if (!m_afterCr)
                ++m_line;
            m_afterCr = false;
        } else if (byte == '\r') {
            ++m_line;
            m_afterCr = true;
        } else {
            m_afterCr = false;
        }
        m_utf8.feed(byte);
        m_gb18030.feed(byte);
        if (!m_utf8.ok()) {
            if (m_firstBadLine == 0)
                m_firstBadLine = m_line;
            // Neither encoding fits: no need to read on.
            if (m_byteOrderMark || !m_gb18030.ok())
                throw notText(m_firstBadLine);
        }
    }

    void step(char c) {
        switch (m_state) {
        case State::AfterCr:
            m_state = State::LineStart;
            if (c == '\n')
                return;
            [[fallthrough]];
        case State::LineStart:
            m_field.clear();
            if (c == '"') {
                m_state = State::Quoted;
                return;
            }
            m_state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == ',')
                m_state = State::FieldStart;
            else if (c == '\r' || c == '\n')
                lineBreak(c);
            else
                append(c);
            return;
        case State::Quoted:
            if (c == '"')
                m_state = State::QuoteInQuoted;
            else
                append(c);
            return;
        case State::QuoteInQuoted:
            if (c == '"') {
                append('"');
                m_state = State::Quoted;
            } else if (c == ',') {
                m_state = State::FieldStart;
            } else if (c == '\r' || c == '\n') {
                lineBreak(c);
            } else {
                append(c); // text after the closing quote is kept, as spreadsheet programs do
                m_state = State::Unquoted;
            }
            return;
        case State::FieldStart:
            if (c == '"') {
                m_state = State::OtherQuoted;
                return;
            }
            m_state = State::OtherUnquoted;
            [[fallthrough]];
        case State::OtherUnquoted:
            if (c == ',')
                m_state = State::FieldStart;
            else if (c == '\r' || c == '\n')
                lineBreak(c);
            return;
        case State::OtherQuoted:
            if (c == '"')
                m_state = State::OtherQuoteInQuoted;
            return;
        case State::OtherQuoteInQuoted:
            if (c == '"')
                m_state = State::OtherQuoted; // a doubled quote
            else if (c == ',')
                m_state = State::FieldStart;
            else if (c == '\r' || c == '\n')
                lineBreak(c);
            else
                m_state = State::OtherUnquoted;
            return;
        }
    }

    void append(char c) {
        if (m_field.size() == m_field.capacity())
            reserveForGrowth(m_field, 1, m_maxFieldBytes + 1);
        m_field += c;
        if (m_field.size() > m_maxFieldBytes)
            throw ImportFailure{.reason = ImportReason::FieldTooLong, .row = m_row + 1, .bound = m_maxFieldBytes};
    }

    void lineBreak(char c) {
        endRecord();
        m_state = c == '\r' ? State::AfterCr : State::LineStart;
    }

    void endRecord() {
        ++m_row;
        m_out.setText(m_row, std::move(m_field));
        m_field = std::string();
    }

    ColumnCollector& m_out;
    const std::uint64_t m_maxFieldBytes;
    State m_state = State::LineStart;
    std::string m_field;
    std::int64_t m_row = 0; // records ended so far

    bool m_atStart = true; // no byte taken yet: a byte order mark may come
    int m_markBytes = 0;   // bytes of a byte order mark seen at the start
    bool m_byteOrderMark = false;

    Utf8Checker m_utf8;
    Gb18030Checker m_gb18030;
    std::int64_t m_line = 1; // physical line of the byte being checked
    bool m_afterCr = false;
    std::int64_t m_firstBadLine = 0;
};

} // namespace

void readCsvColumn(InputFile& file, const ImportLimits& limits, ImportResult& result) {
    ColumnCollector collector(limits);
    CsvParser parser(collector, limits.maxTotalTextBytes);
    // A regular file is read from its start (the head was read without moving the offset); a
    // stream goes on after the bytes that the head took.
    if (!file.isRegular())
        parser.feed(file.head().data(), file.head().size());
    std::unique_ptr<char[]> buffer(new char[READ_CHUNK_BYTES]);
    while (const std::size_t got = readSome(file.descriptor(), buffer.get(), READ_CHUNK_BYTES))
        parser.feed(buffer.get(), got);
    parser.finish();
    result.texts = collector.take();
    result.encoding = parser.encoding();
    if (result.encoding == TextEncoding::Gb18030) {
        std::string converted;
        std::uint64_t total = 0;
        for (std::size_t k = 0; k < result.texts.size(); ++k) {
            const std::uint64_t room = limits.maxTotalTextBytes - std::min(total, limits.maxTotalTextBytes);
            switch (gb18030ToUtf8(result.texts[k], converted, static_cast<std::size_t>(room))) {
            case Conversion::Done:
                break;
            case Conversion::TooLong:
                throw ImportFailure{.reason = ImportReason::TextsTooLarge, .bound = limits.maxTotalTextBytes};
            case Conversion::Invalid:
                throw notText(static_cast<std::int64_t>(k + 1));
            }
            total += converted.size();
            result.texts[k].swap(converted);
        }
    }
}

ImportResult readCsvColumnA(const std::string& path, const ImportLimits& limits) {
    return runImport(path, limits, readCsvColumn);
}
