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

// Splits the bytes into records and keeps the wanted fields of each, as Python's csv module and
// spreadsheet programs read comma-separated text: a quote opens a quoted field only as the first
// character of a field; elsewhere it is an ordinary character. While it reads, it checks the whole
// file (every field) against both encodings it may be in.
class CsvParser {
public:
    CsvParser(ColumnCollector& out, std::uint64_t maxFieldBytes) : m_out(out), m_maxFieldBytes(maxFieldBytes) {
        beginField(0);
    }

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
        FieldStart,    // a later field begins
        Unquoted,      // inside an unquoted field
        Quoted,        // inside a quoted field
        QuoteInQuoted, // after a quote inside a quoted field
        AfterCr,       // a record ended at CR: an LF right after it belongs to it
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
        case State::FieldStart:
            if (c == '"') {
                m_state = State::Quoted;
                return;
            }
            m_state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == ',')
                nextField();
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
                nextField();
            } else if (c == '\r' || c == '\n') {
                lineBreak(c);
            } else {
                append(c); // text after the closing quote is kept, as spreadsheet programs do
                m_state = State::Unquoted;
            }
            return;
        }
    }

    // The 0-based field `index` of the record begins: it is kept when it is a wanted column.
    void beginField(std::int64_t index) {
        m_fieldIndex = index;
        m_keep = m_out.wants(index + 1);
    }

    void append(char c) {
        if (!m_keep)
            return;
        if (m_field.size() == m_field.capacity())
            reserveForGrowth(m_field, 1, m_maxFieldBytes + 1);
        m_field += c;
        if (m_field.size() > m_maxFieldBytes)
            throw ImportFailure{.reason = ImportReason::FieldTooLong,
                                .row = m_row + 1,
                                .column = m_fieldIndex + 1,
                                .bound = m_maxFieldBytes};
    }

    // The field ends: a wanted one is kept for the end of its record.
    void endField() {
        if (!m_keep)
            return;
        const std::vector<std::int64_t>& wanted = m_out.wantedColumns();
        const auto at = std::lower_bound(wanted.begin(), wanted.end(), m_fieldIndex + 1) - wanted.begin();
        m_fields.resize(wanted.size());
        m_fields[static_cast<std::size_t>(at)] = std::exchange(m_field, std::string());
    }

    void nextField() {
        endField();
        beginField(m_fieldIndex + 1);
        m_state = State::FieldStart;
    }

    void lineBreak(char c) {
        endRecord();
        m_state = c == '\r' ? State::AfterCr : State::LineStart;
    }

    void endRecord() {
        endField();
        ++m_row;
        // Every wanted column of the record, a field it lacks as an empty one.
        const std::vector<std::int64_t>& wanted = m_out.wantedColumns();
        m_fields.resize(wanted.size());
        for (std::size_t k = 0; k < wanted.size(); ++k)
            m_out.setText(m_row, wanted[k], std::exchange(m_fields[k], std::string()));
        beginField(0);
    }

    ColumnCollector& m_out;
    const std::uint64_t m_maxFieldBytes;
    State m_state = State::LineStart;
    std::int64_t m_fieldIndex = 0;     // of the field being read, 0-based
    bool m_keep = false;               // the field being read is a wanted one
    std::string m_field;               // the wanted field being read
    std::vector<std::string> m_fields; // the wanted fields of the record so far, as wantedColumns()
    std::int64_t m_row = 0;            // records ended so far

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

void readCsvColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result) {
    if (!options.sheet.empty())
        throw ImportFailure{.reason = ImportReason::TextHasNoSheets};
    ColumnCollector collector(limits, options);
    CsvParser parser(collector, limits.maxTotalTextBytes);
    // A regular file is read from its start (the head was read without moving the offset); a
    // stream goes on after the bytes that the head took.
    if (!file.isRegular())
        parser.feed(file.head().data(), file.head().size());
    std::unique_ptr<char[]> buffer(new char[READ_CHUNK_BYTES]);
    while (const std::size_t got = readSome(file.descriptor(), buffer.get(), READ_CHUNK_BYTES))
        parser.feed(buffer.get(), got);
    parser.finish();
    collector.take(result);
    result.encoding = parser.encoding();
    if (result.encoding == TextEncoding::Gb18030) {
        std::string converted;
        std::uint64_t total = 0;
        const auto convert = [&](std::vector<std::string>& texts) {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                const std::uint64_t room = limits.maxTotalTextBytes - std::min(total, limits.maxTotalTextBytes);
                switch (gb18030ToUtf8(texts[k], converted, static_cast<std::size_t>(room))) {
                case Conversion::Done:
                    break;
                case Conversion::TooLong:
                    throw ImportFailure{.reason = ImportReason::TextsTooLarge, .bound = limits.maxTotalTextBytes};
                case Conversion::Invalid:
                    throw notText(result.firstRow + static_cast<std::int64_t>(k));
                }
                total += converted.size();
                texts[k].swap(converted);
            }
        };
        convert(result.texts);
        convert(result.captions);
        for (std::vector<std::string>& cells : result.cells)
            convert(cells);
        convert(result.counts);
    }
}

ImportResult readCsvColumnA(const std::string& path, const ImportLimits& limits) {
    return runImport(path, ImportOptions{}, limits, readCsvColumn);
}
