#include "OdsReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <zip.h>

#include "CellFormats.h"
#include "CivilDate.h"
#include "ColumnCollector.h"
#include "InputFile.h"
#include "OdfXml.h"
#include "OdsNumberStyles.h"
#include "TextCoding.h"
#include "XmlPartReader.h"
#include "ZipArchive.h"

namespace {

constexpr std::string_view OFFICE_NS = OdfNs::OFFICE;
constexpr std::string_view TABLE_NS = OdfNs::TABLE;
constexpr std::string_view TEXT_NS = OdfNs::TEXT;
constexpr std::string_view DRAW_NS = OdfNs::DRAW;
constexpr std::string_view MANIFEST_NS = OdfNs::MANIFEST;
constexpr std::string_view CALCEXT_NS = OdfNs::CALCEXT;

constexpr std::string_view ODF_MEDIA_TYPE_PREFIX = "application/vnd.oasis.opendocument.";
constexpr std::string_view SPREADSHEET_TYPE = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view SPREADSHEET_TEMPLATE_TYPE = "application/vnd.oasis.opendocument.spreadsheet-template";

const char CONTENT_PART[] = "content.xml";
const char STYLES_PART[] = "styles.xml";
const char MANIFEST_PART[] = "META-INF/manifest.xml";
const char MIMETYPE_PART[] = "mimetype";

bool isSpreadsheetType(std::string_view type) {
    return type == SPREADSHEET_TYPE || type == SPREADSHEET_TEMPLATE_TYPE;
}

// OpenDocument names are told apart by their namespaces and its entries by their exact names; a
// spreadsheet nests only a few levels deep.
constexpr XmlDialect ODS_XML{
    .names = XmlDialect::Names::Namespaced, .entryNamesAnyCase = false, .maxDepth = ImportLimit::MAX_XML_DEPTH};

// ---- values -----------------------------------------------------------------------------------

const std::int64_t EXCEL_EPOCH = daysFromCivil(1899, 12, 30);

// Reads a run of digits at text[pos], at least one, into value.
bool readDigits(std::string_view text, std::size_t& pos, std::int64_t& value, std::size_t maxDigits = 9) {
    const std::size_t begin = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - begin < maxDigits)
        value = value * 10 + (text[pos++] - '0');
    return pos > begin;
}

// Reads "." and decimals at text[pos] as a fraction, if they are there.
double readFraction(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '.')
        return 0;
    std::string decimals = "0.";
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        decimals += text[pos++];
    double fraction = 0;
    std::from_chars(decimals.data(), decimals.data() + decimals.size(), fraction);
    return fraction;
}

// An xsd:date or xsd:dateTime as days since 1970-01-01 and the seconds into the day. A time zone
// is accepted and ignored, as Excel has none.
bool parseDateTime(std::string_view text, std::int64_t& wholeDays, double& seconds) {
    std::size_t pos = 0;
    std::int64_t year, month, day;
    if (!readDigits(text, pos, year, 4) || pos != 4 || pos >= text.size() || text[pos++] != '-' ||
        !readDigits(text, pos, month, 2) || pos >= text.size() || text[pos++] != '-' || !readDigits(text, pos, day, 2))
        return false;
    static constexpr int MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > MONTH_DAYS[month - 1] + (month == 2 && leap))
        return false;
    wholeDays = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    seconds = 0;
    if (pos < text.size() && text[pos] == 'T') {
        ++pos;
        std::int64_t hour, minute, second;
        if (!readDigits(text, pos, hour, 2) || pos >= text.size() || text[pos++] != ':' ||
            !readDigits(text, pos, minute, 2) || pos >= text.size() || text[pos++] != ':' ||
            !readDigits(text, pos, second, 2) || hour > 24 || minute > 59 || second > 60)
            return false;
        seconds = static_cast<double>(hour * 3600 + minute * 60 + second) + readFraction(text, pos);
    }
    if (pos < text.size()) {
        const std::string_view zone = text.substr(pos);
        const bool offset = (zone[0] == '+' || zone[0] == '-') && zone.size() == 6 && zone[3] == ':';
        if (zone != "Z" && !offset)
            return false;
    }
    return true;
}

// An xsd:duration of days, hours, minutes and seconds ("PT13H45M00S", "-PT01H00M00S",
// "P1DT2H") as a number of days.
bool parseDuration(std::string_view text, double& days) {
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++pos;
    if (pos >= text.size() || text[pos++] != 'P')
        return false;
    double seconds = 0;
    bool inTime = false, any = false;
    while (pos < text.size()) {
        if (text[pos] == 'T' && !inTime) {
            inTime = true;
            ++pos;
            continue;
        }
        std::int64_t whole;
        if (!readDigits(text, pos, whole))
            return false;
        const double amount = static_cast<double>(whole) + readFraction(text, pos);
        if (pos >= text.size())
            return false;
        const char unit = text[pos++];
        if (!inTime && unit == 'D')
            seconds += amount * 86400;
        else if (inTime && unit == 'H')
            seconds += amount * 3600;
        else if (inTime && unit == 'M')
            seconds += amount * 60;
        else if (inTime && unit == 'S')
            seconds += amount;
        else
            return false; // years and months have no fixed length in days
        any = true;
    }
    if (!any)
        return false;
    days = (negative ? -seconds : seconds) / 86400.0;
    return true;
}

bool parseDouble(std::string_view text, double& value) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

// Counts of repeats are held at REPEAT_CEILING, and row and column positions at POSITION_CEILING:
// both far beyond every grid, and their sums never overflow.
constexpr std::int64_t REPEAT_CEILING = std::int64_t{1} << 40;
constexpr std::int64_t POSITION_CEILING = std::int64_t{1} << 41;

// A count of table:number-rows-repeated or table:number-columns-repeated: a positive integer.
std::int64_t parseRepeat(const char* text, std::int64_t row) {
    if (!text)
        return 1;
    const std::string_view value(text);
    std::int64_t count = 0;
    std::size_t pos = 0;
    while (pos < value.size() && value[pos] >= '0' && value[pos] <= '9') {
        if (count < REPEAT_CEILING)
            count = count * 10 + (value[pos] - '0');
        ++pos;
    }
    if (pos == 0 || pos != value.size() || count < 1)
        throw ImportFailure{.reason = ImportReason::BadRepeatCount, .row = row, .value = FoundText::of(value)};
    return std::min(count, REPEAT_CEILING);
}

// ---- styles -----------------------------------------------------------------------------------

// Hands what lies inside office:styles and office:automatic-styles, children of the root of
// styles.xml, content.xml or the flat document, to the number styles.
class StyleSections {
public:
    explicit StyleSections(OdsNumberStyles* styles) : m_styles(styles) {}

    // Whether the element at depth (the root at 1) is the styles' or inside them: then it is theirs.
    bool start(const QName& name, std::string_view qualifiedName, const char** attributes, int depth) {
        if (m_depth) {
            m_styles->start(qualifiedName, attributes);
            return true;
        }
        if (depth == 2 && m_styles && name.ns == OFFICE_NS &&
            (name.local == "styles" || name.local == "automatic-styles")) {
            m_depth = depth;
            return true;
        }
        return false;
    }
    bool end(int depth) {
        if (!m_depth)
            return false;
        if (depth == m_depth) {
            m_depth = 0;
            ++m_sectionsRead;
        } else {
            m_styles->end();
        }
        return true;
    }
    bool text(const char* text, int length) {
        if (!m_depth)
            return false;
        m_styles->text(std::string_view(text, static_cast<std::size_t>(length)));
        return true;
    }
    // office:styles and office:automatic-styles both read.
    bool bothRead() const { return m_sectionsRead >= 2; }

private:
    OdsNumberStyles* const m_styles;
    int m_depth = 0;
    int m_sectionsRead = 0;
};

// styles.xml: the number and cell styles that the named styles define, read before content.xml.
class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(OdsNumberStyles& styles) : m_sections(&styles) {}

    void start(std::string_view qualifiedName, const char** attributes) override {
        m_sections.start(QName(qualifiedName), qualifiedName, attributes, ++m_depth);
    }
    void end(std::string_view) override { m_sections.end(m_depth--); }
    void text(const char* text, int length) override { m_sections.text(text, length); }
    // The master styles (page headers and footers) that follow hold no number formats.
    bool done() const override { return m_sections.bothRead(); }

private:
    StyleSections m_sections;
    int m_depth = 0;
};

// ---- content.xml ------------------------------------------------------------------------------

class ContentHandler : public XmlHandler {
public:
    // Reads the table named sheet into out, with the number formats of styles (which gather those
    // of the document itself); with out null, only lists the names of the tables. shown: for the
    // Shown style, where dates are days from the null date; else dates before 1900-03-01 are
    // counted as a workbook of the 1900 system counts them (with its 29 February 1900). The cells
    // handed over are noted in probe when it is given.
    ContentHandler(ColumnCollector* out, OdsNumberStyles* styles, const ImportLimits& limits, bool flat,
                   std::string sheet, bool shown = false, CellFormats* probe = nullptr)
        : m_out(out), m_styles(styles), m_sections(styles), m_limits(limits), m_flat(flat), m_sheet(std::move(sheet)),
          m_shown(shown), m_probe(probe) {
        if (m_out) {
            setDates(*m_out, m_probe, dateSystem());
            for (const std::int64_t column : m_out->wantedColumns())
                m_cells.push_back({.column = column});
        }
    }

    bool sheetFound() const { return m_sheetFound; }
    // The names of the tables seen, in their order, when listing.
    const std::vector<std::string>& tableNames() const { return m_tableNames; }
    bool done() const override { return m_done; }

    void start(std::string_view qualifiedName, const char** attributes) override {
        const QName name(qualifiedName);
        ++m_depth;
        if (!m_sawRoot) {
            m_sawRoot = true;
            checkRoot(name, attributes);
            return;
        }
        if (m_skipDepth)
            return;
        if (m_cellDepth) {
            startInCell(name, attributes);
            return;
        }
        if (!m_tableDepth && m_sections.start(name, qualifiedName, attributes, m_depth))
            return;
        if (!m_tableDepth) {
            if (name.is(OFFICE_NS, "spreadsheet") && !m_spreadsheetDepth) {
                m_spreadsheetDepth = m_depth;
            } else if (m_spreadsheetDepth && m_depth == m_spreadsheetDepth + 1 && name.is(TABLE_NS, "table")) {
                const char* tableName = attribute(attributes, TABLE_NS, "name");
                if (!m_out) {
                    m_tableNames.emplace_back(tableName ? tableName : "");
                    m_skipDepth = m_depth;
                } else if (tableName && std::string_view(tableName) == m_sheet) {
                    m_sheetFound = true;
                    m_tableDepth = m_depth;
                    m_row = 1;
                } else {
                    m_skipDepth = m_depth; // another sheet: nothing in it matters
                }
            } else if (m_spreadsheetDepth && name.is(TABLE_NS, "null-date")) {
                readNullDate(attribute(attributes, TABLE_NS, "date-value"));
            }
            return;
        }
        if (name.is(TABLE_NS, "table-column") && !m_rowDepth) {
            startColumn(attributes);
        } else if (name.is(TABLE_NS, "table-row")) {
            // A bounded import has its rows once a row past them starts: the sheet ends there.
            if (m_out && m_row > m_out->skipRows() && !m_out->kept(m_row)) {
                m_done = true;
                return;
            }
            m_rowDepth = m_depth;
            m_rowRepeat = parseRepeat(attribute(attributes, TABLE_NS, "number-rows-repeated"), m_row);
            m_column = 1;
            m_rowUsed = false;
        } else if (m_rowDepth && m_depth == m_rowDepth + 1 &&
                   (name.is(TABLE_NS, "table-cell") || name.is(TABLE_NS, "covered-table-cell"))) {
            startCell(attributes);
        } else if (name.is(OFFICE_NS, "forms") || name.is(TABLE_NS, "shapes") || name.is(TABLE_NS, "table-source") ||
                   name.is(OFFICE_NS, "dde-source")) {
            m_skipDepth = m_depth;
        }
    }

    void end(std::string_view) override {
        const int depth = m_depth--;
        if (m_sections.end(depth))
            return;
        if (m_skipDepth) {
            if (depth == m_skipDepth)
                m_skipDepth = 0;
            return;
        }
        if (m_cellDepth) {
            if (depth == m_cellDepth)
                finishCell();
            else if (depth == m_paragraphDepth)
                m_paragraphDepth = 0;
            return;
        }
        if (depth == m_rowDepth) {
            finishRow();
        } else if (depth == m_tableDepth) {
            m_done = true;
        } else if (depth == m_spreadsheetDepth) {
            m_spreadsheetDepth = 0;
        }
    }

    void text(const char* text, int length) override {
        if (m_sections.text(text, length))
            return;
        if (!m_paragraphDepth || m_skipDepth || length == 0)
            return;
        m_cellHasText = true;
        if (m_wanted)
            appendText(std::string_view(text, static_cast<std::size_t>(length)));
    }

private:
    void checkRoot(const QName& name, const char** attributes) {
        if (!m_flat) {
            if (!name.is(OFFICE_NS, "document-content"))
                throw ImportFailure{.reason = ImportReason::NotAWorkbook};
            return;
        }
        if (!name.is(OFFICE_NS, "document"))
            throw ImportFailure{.reason = ImportReason::NotAWorkbook};
        const char* type = attribute(attributes, OFFICE_NS, "mimetype");
        if (type && !isSpreadsheetType(type))
            throw ImportFailure{.reason = ImportReason::NotASpreadsheet, .value = FoundText::of(type)};
    }

    void readNullDate(const char* value) {
        double seconds;
        std::int64_t whole;
        if (value && parseDateTime(value, whole, seconds)) {
            m_nullDate = whole;
            if (m_out)
                setDates(*m_out, m_probe, dateSystem());
        }
    }

    // How the serials handed over count: from the null date, and with the 29 February 1900 of the
    // 1900 system when dates are counted as such a workbook counts them.
    DateSystem dateSystem() const {
        return DateSystem{.nullDate = m_nullDate, .has1900LeapDay = !m_shown && m_nullDate == EXCEL_EPOCH};
    }

    // table:table-column, alone or in a group: the default cell style of the wanted columns.
    void startColumn(const char** attributes) {
        const std::int64_t repeat = parseRepeat(attribute(attributes, TABLE_NS, "number-columns-repeated"), 1);
        const char* style = attribute(attributes, TABLE_NS, "default-cell-style-name");
        const auto covers = [&](std::int64_t column) {
            return column >= m_nextColumn && column - m_nextColumn < repeat;
        };
        if (m_out && style) {
            for (WantedCell& cell : m_cells) {
                if (covers(cell.column))
                    cell.columnStyle = style;
            }
        }
        m_nextColumn = std::min(m_nextColumn + repeat, POSITION_CEILING);
    }

    void startCell(const char** attributes) {
        m_cellDepth = m_depth;
        m_columnRepeat = parseRepeat(attribute(attributes, TABLE_NS, "number-columns-repeated"), m_row);
        m_cellColumn = m_column;
        m_wanted = false;
        for (const WantedCell& cell : m_cells)
            m_wanted = m_wanted || (cell.column >= m_column && cell.column - m_column < m_columnRepeat);
        m_wanted = m_wanted && m_row + m_rowRepeat - 1 > m_out->skipRows();
        m_cellHasText = false;
        m_paragraphs = 0;
        m_text.clear();
        m_typeText.clear();
        m_valueText.clear();
        m_valueKind.clear();
        m_hasStringValue = m_hasFormula = m_isError = m_hasStyle = false;
        for (const char** a = attributes; *a; a += 2) {
            const QName attributeName(a[0]);
            if (attributeName.is(TABLE_NS, "formula")) {
                m_hasFormula = true;
            } else if (attributeName.is(TABLE_NS, "style-name")) {
                m_hasStyle = m_wanted;
                if (m_wanted)
                    m_cellStyle.assign(a[1]);
            } else if (attributeName.ns == OFFICE_NS) {
                if (attributeName.local == "value-type") {
                    m_typeText = a[1];
                } else if (attributeName.local == "string-value" && m_wanted) {
                    // What LibreOffice shows when a cell has both: the attribute, not the paragraphs.
                    m_hasStringValue = true;
                    m_text.assign(a[1]);
                    checkCellSize(0);
                } else if (m_wanted &&
                           (attributeName.local == "value" || attributeName.local == "date-value" ||
                            attributeName.local == "time-value" || attributeName.local == "boolean-value")) {
                    m_valueText.assign(a[1]);
                    m_valueKind.assign(attributeName.local);
                }
            } else if (attributeName.is(CALCEXT_NS, "value-type")) {
                m_isError = std::string_view(a[1]) == "error";
            }
        }
        // An error cell's empty string value is no text: its paragraph is the error's text.
        if (m_isError && m_hasStringValue && m_text.empty())
            m_hasStringValue = false;
    }

    void startInCell(const QName& name, const char** attributes) {
        // A comment, a shape anchored to the cell, a note: their text is not the cell's.
        if (name.is(OFFICE_NS, "annotation") || name.ns == DRAW_NS || name.is(TEXT_NS, "note") ||
            name.is(TEXT_NS, "ruby-text")) {
            m_skipDepth = m_depth;
            return;
        }
        if (!m_paragraphDepth) {
            if (m_depth == m_cellDepth + 1 && (name.is(TEXT_NS, "p") || name.is(TEXT_NS, "h"))) {
                m_paragraphDepth = m_depth;
                if (m_paragraphs++ > 0 && m_wanted && !m_hasStringValue)
                    appendText("\n");
            }
            return;
        }
        if (name.is(TEXT_NS, "s")) {
            const char* count = attribute(attributes, TEXT_NS, "c");
            std::int64_t spaces = 1;
            if (count) {
                std::size_t pos = 0;
                if (!readDigits(count, pos, spaces, 12) || spaces < 1)
                    spaces = 1;
            }
            m_cellHasText = true;
            if (m_wanted && !m_hasStringValue) {
                checkCellSize(static_cast<std::uint64_t>(spaces));
                m_text.append(static_cast<std::size_t>(spaces), ' ');
            }
        } else if (name.is(TEXT_NS, "tab")) {
            m_cellHasText = true;
            appendText("\t");
        } else if (name.is(TEXT_NS, "line-break")) {
            m_cellHasText = true;
            appendText("\n");
        }
    }

    void checkCellSize(std::uint64_t extra) const {
        if (m_text.size() + extra > m_limits.maxTotalTextBytes)
            throw ImportFailure{.reason = ImportReason::CellTooLarge,
                                .row = m_row,
                                .column = m_cellColumn,
                                .bound = m_limits.maxTotalTextBytes};
    }

    void appendText(std::string_view text) {
        if (!m_wanted || m_hasStringValue)
            return;
        checkCellSize(text.size());
        reserveForGrowth(m_text, text.size(), m_limits.maxTotalTextBytes + 1);
        m_text.append(text);
    }

    ImportFailure badValue(ImportReason reason) const {
        return ImportFailure{
            .reason = reason, .row = m_row, .column = m_cellColumn, .value = FoundText::of(m_valueText)};
    }

    // The value of the cell being read, as the cell of the same value in an .xlsx holds it.
    CellValue cellValue() {
        const std::string_view type = m_typeText;
        if (m_isError) // the error's text is the cell's paragraph
            return CellError{.code = 0x2A, .text = m_text};
        if (type == "float" || type == "percentage" || type == "currency") {
            double number;
            if (m_valueKind != "value" || !parseDouble(m_valueText, number))
                throw badValue(ImportReason::NotANumber);
            return number == 0 ? 0.0 : number; // -0 is 0
        }
        if (type == "date") {
            double seconds;
            std::int64_t whole;
            if (m_valueKind != "date-value" || !parseDateTime(m_valueText, whole, seconds))
                throw badValue(ImportReason::NotADate);
            // The whole days from the null date first, so that the time of day is rounded once.
            const std::int64_t wholeSerial = whole - m_nullDate;
            double serial = static_cast<double>(wholeSerial) + seconds / 86400.0;
            // Excel counts a 29 February 1900 that never was: its serials of earlier dates are one
            // lower than the days since 1899-12-30.
            if (!m_shown && m_nullDate == EXCEL_EPOCH && wholeSerial >= 1 && wholeSerial < 61)
                serial -= 1;
            return serial == 0 ? 0.0 : serial;
        }
        if (type == "time") {
            double days;
            if (m_valueKind != "time-value" || !parseDuration(m_valueText, days))
                throw badValue(ImportReason::NotADate);
            return days == 0 ? 0.0 : days;
        }
        if (type == "boolean") {
            const std::string_view value = m_valueKind == "boolean-value" ? std::string_view(m_valueText) : "";
            if (value == "true" || value == "TRUE" || value == "1")
                return true;
            if (value == "false" || value == "FALSE" || value == "0")
                return false;
            throw badValue(ImportReason::NotABoolean);
        }
        if (type == "void")
            return std::monostate{};
        return std::move(m_text); // string, or text without a type
    }

    // A formula whose result the document stores as the number 1 or 0 in General, shown as TRUE
    // or FALSE: a spreadsheet shows a boolean there (it gives the formula a boolean format), and so
    // does the Shown style. Other styles keep the number.
    CellValue shownBoolean(CellValue value, std::string_view code) const {
        const double* number = std::get_if<double>(&value);
        if (!m_shown || !m_hasFormula || !code.empty() || !number || m_typeText != "float")
            return value;
        if ((*number == 1 && m_text == "TRUE") || (*number == 0 && m_text == "FALSE"))
            return *number == 1;
        return value;
    }

    // Whether the cell holds anything that makes its row part of the used range.
    bool cellUsed() const {
        if (m_typeText == "void")
            return m_hasFormula;
        return !m_typeText.empty() || m_hasFormula || m_cellHasText || m_isError;
    }

    void finishCell() {
        m_cellDepth = 0;
        m_paragraphDepth = 0;
        const std::int64_t first = m_column;
        m_column = std::min(first + m_columnRepeat, POSITION_CEILING);
        if (!cellUsed())
            return;
        // Empty cells past the last column are how a formatted row ends; content there is not.
        if (first + m_columnRepeat - 1 > m_limits.maxColumns)
            throw ImportFailure{.reason = ImportReason::ColumnBeyondGrid,
                                .row = m_row,
                                .bound = static_cast<std::uint64_t>(m_limits.maxColumns)};
        m_rowUsed = true;
        if (m_wanted) {
            CellValue value = cellValue();
            // A cell repeated across columns holds the value in each of them; without a style of
            // its own, a cell has its column's.
            const auto covers = [&](std::int64_t column) { return column >= first && column - first < m_columnRepeat; };
            const auto code = [&](const std::string& columnStyle) {
                return m_styles->cellCode(m_hasStyle ? m_cellStyle : columnStyle);
            };
            for (WantedCell& cell : m_cells) {
                if (!covers(cell.column))
                    continue;
                cell.code = code(cell.columnStyle);
                cell.value = shownBoolean(value, cell.code);
            }
        }
        m_text = std::string();
    }

    void finishRow() {
        m_rowDepth = 0;
        const std::int64_t first = m_row;
        m_row = std::min(first + m_rowRepeat, POSITION_CEILING);
        if (!m_rowUsed) {
            for (WantedCell& cell : m_cells)
                cell.value.reset();
            return; // empty rows cost nothing, however many they are and wherever they lie
        }
        const std::int64_t last = first + m_rowRepeat - 1;
        if (last > m_limits.maxRows)
            throw ImportFailure{.reason = ImportReason::RowBeyondGrid,
                                .row = last,
                                .bound = static_cast<std::uint64_t>(m_limits.maxRows)};
        m_out->noteRow(last);
        // Rows left out are not set, however many times a row is repeated into them.
        const std::int64_t from = std::max(first, m_out->skipRows() + 1);
        const auto set = [&](std::int64_t column, std::optional<CellValue>& value, std::string_view code) {
            if (!value)
                return;
            for (std::int64_t row = from; row <= last; ++row)
                setCell(*m_out, m_probe, row, column, *value, code);
            value.reset();
        };
        for (WantedCell& cell : m_cells)
            set(cell.column, cell.value, cell.code);
    }

    ColumnCollector* const m_out;
    OdsNumberStyles* const m_styles;
    StyleSections m_sections;
    const ImportLimits& m_limits;
    const bool m_flat;
    const std::string m_sheet;
    const bool m_shown;
    CellFormats* const m_probe;
    std::int64_t m_nullDate = EXCEL_EPOCH;
    std::int64_t m_nextColumn = 1; // the column that the next table:table-column starts at
    // A column the collector wants: its default cell style, and in the row being read its value
    // and format code (held by m_styles).
    struct WantedCell {
        std::int64_t column = 0;
        std::string columnStyle;
        std::optional<CellValue> value;
        std::string_view code;
    };
    std::vector<WantedCell> m_cells;

    bool m_sawRoot = false;
    bool m_sheetFound = false;
    bool m_done = false;
    int m_depth = 0;
    int m_skipDepth = 0; // an element whose whole subtree is passed over
    int m_spreadsheetDepth = 0;
    int m_tableDepth = 0;
    int m_rowDepth = 0;
    int m_cellDepth = 0;
    int m_paragraphDepth = 0;

    std::int64_t m_row = 1; // the row that the next table-row starts at
    std::int64_t m_rowRepeat = 1;
    bool m_rowUsed = false;

    std::int64_t m_column = 1; // the column that the next cell starts at
    std::int64_t m_columnRepeat = 1;
    std::int64_t m_cellColumn = 1; // the first column of the cell being read
    bool m_wanted = false;
    bool m_cellHasText = false;
    bool m_hasFormula = false;
    bool m_hasStringValue = false;
    bool m_isError = false;
    bool m_hasStyle = false; // the cell names its style: m_cellStyle
    int m_paragraphs = 0;
    std::string m_typeText;
    std::string m_valueText;
    std::string m_valueKind; // the local name of the value attribute: value, date-value ...
    std::string m_text;      // the text of a wanted cell
    std::string m_cellStyle;
    std::vector<std::string> m_tableNames;
};

// ---- the package ------------------------------------------------------------------------------

// Whether the manifest says that content.xml is encrypted.
class ManifestHandler : public XmlHandler {
public:
    bool contentEncrypted = false;

    void start(std::string_view qualifiedName, const char** attributes) override {
        const QName name(qualifiedName);
        if (name.is(MANIFEST_NS, "file-entry")) {
            const char* path = attribute(attributes, MANIFEST_NS, "full-path");
            m_inContent = path && std::string_view(path) == CONTENT_PART;
        } else if (m_inContent && name.is(MANIFEST_NS, "encryption-data")) {
            contentEncrypted = true;
        }
    }
    void end(std::string_view name) override {
        if (QName(name).is(MANIFEST_NS, "file-entry"))
            m_inContent = false;
    }
    bool done() const override { return contentEncrypted; }

private:
    bool m_inContent = false;
};

// The media type the package declares in its mimetype entry, at most a line's worth of it.
std::string packageMediaType(const XmlPackage& package) {
    ZipPart entry = package.open(MIMETYPE_PART);
    char buffer[128];
    std::size_t have = 0;
    for (;;) {
        const std::size_t got = entry.read(buffer + have, sizeof buffer - have);
        if (got == 0 || (have += got) == sizeof buffer)
            break;
    }
    return std::string(buffer, have);
}

// The package's content.xml into content, after its styles.xml into styles when they are given.
void readPackage(InputFile& file, const ImportLimits& limits, ContentHandler& content, OdsNumberStyles* styles) {
    const std::unique_ptr<zip_t, ZipDiscard> zip(openZip(file));
    const XmlPackage package(zip.get(), ODS_XML);
    const std::string type = packageMediaType(package);
    if (!isSpreadsheetType(type))
        throw ImportFailure{.reason = ImportReason::NotASpreadsheet, .value = FoundText::of(type)};
    if (package.has(MANIFEST_PART)) {
        ManifestHandler manifest;
        package.parse(MANIFEST_PART, limits.maxIndexPartBytes, manifest);
        if (manifest.contentEncrypted)
            throw ImportFailure{.reason = ImportReason::EncryptedPackage};
    }
    if (styles && package.has(STYLES_PART)) {
        StylesHandler handler(*styles);
        package.parse(STYLES_PART, limits.maxPartBytes, handler);
    }
    package.parse(CONTENT_PART, limits.maxPartBytes, content);
}

void readFlat(InputFile& file, const ImportLimits& limits, ContentHandler& content) {
    // A stream has given up its first bytes to the format check: they come first.
    std::string_view pending = file.isRegular() ? std::string_view() : file.head();
    const std::string& path = file.path();
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    parseXml(ODS_XML, name, limits.maxPartBytes, content, [&](char* buffer, std::size_t size) {
        if (!pending.empty()) {
            const std::size_t taken = std::min(size, pending.size());
            std::memcpy(buffer, pending.data(), taken);
            pending.remove_prefix(taken);
            return taken;
        }
        return readSome(file.descriptor(), buffer, size);
    });
}

} // namespace

bool looksLikeOdsPackage(std::string_view head) {
    constexpr std::string_view ZIP_LOCAL_HEADER("PK\x03\x04", 4);
    return head.size() >= 38 + ODF_MEDIA_TYPE_PREFIX.size() && head.starts_with(ZIP_LOCAL_HEADER) &&
           head.substr(30, 8) == "mimetype" && head.substr(38).starts_with(ODF_MEDIA_TYPE_PREFIX);
}

bool looksLikeFlatOds(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n'))
        head.remove_prefix(1);
    return head.starts_with("<?xml") || head.starts_with("<office:document");
}

namespace {

// Runs content over the package or the flat document (with styles, styles.xml before it).
void readContent(InputFile& file, const ImportLimits& limits, ContentHandler& content, bool package,
                 OdsNumberStyles* styles = nullptr) {
    if (package)
        readPackage(file, limits, content, styles);
    else
        readFlat(file, limits, content);
}

bool isPackage(const InputFile& file) {
    return file.head().starts_with(std::string_view("PK\x03\x04", 4));
}

} // namespace

namespace {

void readOdsCells(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result,
                  CellFormats* probe) {
    const bool package = isPackage(file);
    ColumnCollector collector(limits, options);
    OdsNumberStyles styles(collector.heldBytes(), options.locale);
    ContentHandler content(&collector, &styles, limits, !package,
                           options.sheet.empty() ? IMPORT_SHEET_NAME : options.sheet,
                           options.numbers == NumberStyle::Shown, probe);
    readContent(file, limits, content, package, &styles);
    if (!content.sheetFound())
        throw ImportFailure{.reason = ImportReason::NoSheet1};
    collector.take(result);
}

} // namespace

void readOdsColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result) {
    readOdsCells(file, options, limits, result, nullptr);
}

CellFormats readOdsCellFormats(const std::string& path, const ImportOptions& options, const ImportLimits& limits) {
    return gatherCellFormats(path, options, limits, readOdsCells);
}

std::vector<std::string> listOdsSheets(InputFile& file, const ImportLimits& limits) {
    const bool package = isPackage(file);
    ContentHandler content(nullptr, nullptr, limits, !package, {});
    readContent(file, limits, content, package);
    return content.tableNames();
}

ImportResult readOdsColumnA(const std::string& path, const ImportLimits& limits) {
    return runImport(path, ImportOptions{}, limits, readOdsColumn);
}
