// Bounds on what an imported file may make the reader do. Workbooks come from outside and are
// treated as hostile: every bound below ends the import with a message naming the file.
#pragma once

#include <cstdint>

namespace ImportLimit {
inline constexpr std::uint64_t MiB = 1024 * 1024;

// Bytes that one part of an .xlsx (a member of the zip) may inflate to, counted as they are
// delivered: the sizes the archive declares are not trusted.
inline constexpr std::uint64_t MAX_PART_BYTES = 512 * MiB;
// The same for the small parts that locate the sheet: relationships and workbook.xml.
inline constexpr std::uint64_t MAX_INDEX_PART_BYTES = 16 * MiB;
// Bytes of an .xls workbook stream.
inline constexpr std::uint64_t MAX_XLS_STREAM_BYTES = 512 * MiB;

// The grid of a worksheet: rows 1 .. 1,048,576, columns A .. XFD.
inline constexpr std::int64_t MAX_ROWS = 1048576;
inline constexpr std::int64_t MAX_COLUMNS = 16384;

// Depth of nested elements in an OpenDocument content part. A spreadsheet nests a dozen deep
// (document, body, table, row groups, row, cell, paragraph, spans); a deep pile of elements is
// only a way to make a parser work.
inline constexpr int MAX_XML_DEPTH = 256;

// Shared-string table: number of entries and bytes of their UTF-8 text.
inline constexpr std::uint64_t MAX_SHARED_STRINGS = 16 * MiB;
inline constexpr std::uint64_t MAX_SHARED_STRING_BYTES = 256 * MiB;

// Bytes of all imported texts together. A small file can reference one long shared string from
// every row; this bound stops it long before memory runs out.
inline constexpr std::uint64_t MAX_TOTAL_TEXT_BYTES = 256 * MiB;

// Bytes that an import holds at once: the shared strings (4 more per entry), the texts (32 more
// per row) and the records of an .xls substream being read. The bounds above each allow half of
// it; together, with the reader's own buffers, an import stays below 600 MB of memory.
inline constexpr std::uint64_t MAX_HELD_BYTES = 512 * MiB;
} // namespace ImportLimit

// The bounds in force for one import. Callers use the defaults; tests lower them to show that a
// bound holds without feeding half a gigabyte through the reader.
struct ImportLimits {
    std::uint64_t maxPartBytes = ImportLimit::MAX_PART_BYTES;
    std::uint64_t maxIndexPartBytes = ImportLimit::MAX_INDEX_PART_BYTES;
    std::uint64_t maxXlsStreamBytes = ImportLimit::MAX_XLS_STREAM_BYTES;
    std::int64_t maxRows = ImportLimit::MAX_ROWS;
    std::int64_t maxColumns = ImportLimit::MAX_COLUMNS;
    std::uint64_t maxSharedStrings = ImportLimit::MAX_SHARED_STRINGS;
    std::uint64_t maxSharedStringBytes = ImportLimit::MAX_SHARED_STRING_BYTES;
    std::uint64_t maxTotalTextBytes = ImportLimit::MAX_TOTAL_TEXT_BYTES;
    std::uint64_t maxHeldBytes = ImportLimit::MAX_HELD_BYTES;
};
