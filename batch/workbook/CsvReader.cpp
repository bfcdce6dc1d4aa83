#include "CsvReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ColumnCollector.h"
#include "TextCoding.h"

namespace {

constexpr std::size_t READ_CHUNK_BYTES = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class CsvParser {
public:
    CsvParser(ColumnCollector& out, std::uint64_t maxFieldBytes) : m_out(out), m_maxFieldBytes(maxFieldBytes) {}

    void feed(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            step(data[i]);
    }

    void finish() {
        if (m_state != State::LineStart && m_state != State::AfterCr)
            endRecord();
    }

private:
    enum class State { LineStart, Unquoted, Quoted, QuoteInQuoted, OtherFields, OtherQuoted, AfterCr };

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
                m_state = State::OtherFields;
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
                m_state = State::OtherFields;
            } else if (c == '\r' || c == '\n') {
                lineBreak(c);
            } else {
                append(c); // text after the closing quote is kept, as spreadsheet programs do
                m_state = State::Unquoted;
            }
            return;
        case State::OtherFields:
            if (c == '"')
                m_state = State::OtherQuoted;
            else if (c == '\r' || c == '\n')
                lineBreak(c);
            return;
        case State::OtherQuoted:
            if (c == '"')
                m_state = State::OtherFields; // a doubled quote re-enters the quotes at once
            return;
        }
    }

    void append(char c) {
        m_field += c;
        if (m_field.size() > m_maxFieldBytes)
            throw ImportFailure{"the first field of line " + std::to_string(m_row + 1) + " is longer than " +
                                describeBytes(m_maxFieldBytes)};
    }

    void lineBreak(char c) {
        endRecord();
        m_state = c == '\r' ? State::AfterCr : State::LineStart;
    }

    void endRecord() {
        ++m_row;
        if (m_row == 1 && m_field.starts_with("\xEF\xBB\xBF"))
            m_field.erase(0, 3);
        const std::size_t bad = findInvalidUtf8(m_field);
        if (bad != std::string::npos)
            throw ImportFailure{"line " + std::to_string(m_row) + " is not UTF-8 text (save the file as CSV UTF-8)"};
        m_out.setText(m_row, m_field);
    }

    ColumnCollector& m_out;
    const std::uint64_t m_maxFieldBytes;
    State m_state = State::LineStart;
    std::string m_field;
    std::int64_t m_row = 0;
};

std::vector<std::string> readColumn(const std::string& path, const ImportLimits& limits) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImportFailure{std::string("it cannot be opened (") + std::strerror(errno) + ")"};
    ColumnCollector collector(limits);
    CsvParser parser(collector, limits.maxTotalTextBytes);
    std::unique_ptr<char[]> buffer(new char[READ_CHUNK_BYTES]);
    std::size_t got;
    while ((got = std::fread(buffer.get(), 1, READ_CHUNK_BYTES, file.get())) > 0)
        parser.feed(buffer.get(), got);
    if (std::ferror(file.get()))
        throw ImportFailure{std::string("it cannot be read (") + std::strerror(errno) + ")"};
    parser.finish();
    return collector.take();
}

} // namespace

ImportResult readCsvColumnA(const std::string& path, const ImportLimits& limits) {
    return runImport(path, limits, readColumn);
}
