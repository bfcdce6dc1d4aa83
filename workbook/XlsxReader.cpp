/*
 * Reads one worksheet of a zipped XML workbook and hands its cells to a ColumnCollector. The
 * package relationships lead to the workbook part, whose own relationships lead to the shared
 * strings, the styles and the worksheet. They are read in that order, because SheetHandler
 * resolves a style index when a cell opens and a string index when it closes. Each part is parsed
 * by an XmlHandler subclass that tracks its place in the element tree with flags and depth
 * counters. Shared strings and worksheet may be parsed a second time from the start, so whatever
 * the first pass stored has to be reset before the second. Bad input ends the read with an
 * ImportFailure.
 */
#include "XlsxReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <zip.h>

#include "CivilDate.h"
#include "ColumnCollector.h"
#include "InputFile.h"
#include "SharedStrings.h"
#include "TextCoding.h"
#include "XmlPartReader.h"
#include "ZipArchive.h"

namespace {

// Parts are found by name without regard to case, as Office does; names are read without their
// prefixes (transitional and strict conformance use different namespaces for the same names).
// Nesting is left unbounded: neither parser recurses, so a deep part costs no more than its bytes.
constexpr XmlDialect XLSX_XML{.names = XmlDialect::Names::Local, .entryNamesAnyCase = true, .maxDepth = NO_DEPTH_BOUND};

// Attributes come as a null-terminated array of alternating names and values, so the loop steps by
// two and the value sits at a[1]. Names are compared without their prefix: "id" also finds "r:id".
// The first match wins, and nullptr means the attribute is absent, which callers tell apart from
// an empty value. The pointer belongs to the parser, so callers copy what they keep.
const char* attribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; *a; a += 2) {
        if (localName(a[0]) == name)
            return a[1];
    }
    return nullptr;
}

// ---- part names ------------------------------------------------------------------------------

std::string folderOf(const std::string& part) {
    // The slash stays in the result, so a file name can be appended directly: "xl/workbook.xml"
    // gives "xl/". A part at the package root gives an empty string.
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships part that belongs to part ("" for the package itself).
std::string relsPartOf(const std::string& part) {
    // For example "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the package itself
    // gives "_rels/.rels".
    const auto slash = part.rfind('/');
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + file + ".rels";
}

// A relationship target, relative to the source part's folder or absolute from the package root,
// as a zip entry name.
std::string resolveTarget(const std::string& sourcePart, std::string_view target) {
    // Zip entry names have no leading slash, so an absolute target loses its own. From
    // "xl/workbook.xml" the target "../docs/a.xml" is joined to "xl/../docs/a.xml"; the ".." then
    // removes "xl" and the result is "docs/a.xml".
    std::string joined =
        target.starts_with('/') ? std::string(target.substr(1)) : folderOf(sourcePart) + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // With no slash left, the segment runs to the end of the string and start becomes size() + 1,
    // which ends the loop. That is why the condition is <= and why an empty string takes one
    // harmless turn.
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            // A ".." above the package root is dropped, so the result cannot begin with "..".
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            // Empty segments, as in "a//b", and "." are skipped, so different spellings of a path
            // end up as the same entry name.
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& segment : segments)
        out += (out.empty() ? "" : "/") + segment;
    return out;
}

// ---- relationships and workbook ---------------------------------------------------------------

struct Relationship {
    // The target is kept as written in the part; resolveTarget turns it into an entry name once
    // the source part is known.
    std::string id, type, target;
    // The target lies outside the package, so it must not be looked up as a zip entry.
    bool external = false;
};

// A type ending in "/styles" is of kind "styles". A type without a slash matches no kind.
bool typeIs(const Relationship& relationship, std::string_view kind) {
    // Transitional and strict conformance use different namespaces; the last segment is the same.
    const auto slash = relationship.type.rfind('/');
    return slash != std::string::npos && std::string_view(relationship.type).substr(slash + 1) == kind;
}

// Collects the entries of one .rels part in document order. An absent attribute leaves its field
// empty: an empty type matches no kind in typeIs, and relationshipOf refuses to look for an empty
// id, so incomplete entries need no special treatment here.
class RelationshipsHandler : public XmlHandler {
public:
    std::vector<Relationship> relationships;

    void start(std::string_view name, const char** attributes) override {
        if (name != "Relationship")
            return;
        Relationship relationship;
        if (const char* id = attribute(attributes, "Id"))
            relationship.id = id;
        if (const char* type = attribute(attributes, "Type"))
            relationship.type = type;
        if (const char* target = attribute(attributes, "Target"))
            relationship.target = target;
        if (const char* mode = attribute(attributes, "TargetMode"))
            relationship.external = std::string_view(mode) == "External";
        relationships.push_back(std::move(relationship));
    }
    void end(std::string_view) override {}
};

// An xsd:boolean attribute that is present and true.
bool isTrue(const char* value) {
    // The comparison is case-sensitive, so "TRUE" counts as false, as does an absent attribute.
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

// Takes from the workbook part the list of sheets, the relationship id of the one asked for, and
// two workbook-wide settings. The ids can be resolved only after the workbook's own relationships
// have been read.
class WorkbookHandler : public XmlHandler {
public:
    explicit WorkbookHandler(std::string sheet) : m_sheet(std::move(sheet)) {}

    // Every sheet of the workbook in its order: its name and relationship id.
    std::vector<std::pair<std::string, std::string>> sheets;
    std::string sheetRelationshipId;
    // Kept apart from the id so that a sheet which is listed without an id is reported differently
    // from a sheet which is not listed at all.
    bool sheetFound = false;
    bool date1904 = false;
    bool recalculateOnLoad = false; // calcPr fullCalcOnLoad: the stored formula results may be stale

    void start(std::string_view name, const char** attributes) override {
        if (name == "sheet") {
            const char* sheetName = attribute(attributes, "name");
            // This is the prefixed relationship id (r:id). The element's sheetId attribute has
            // another local name and does not match.
            const char* id = attribute(attributes, "id");
            if (sheetName)
                sheets.emplace_back(sheetName, id ? id : "");
            // Sheet names are compared exactly, including case, and the first match is final.
            // Later sheets are still added to the list.
            if (!sheetFound && sheetName && std::string_view(sheetName) == m_sheet) {
                sheetFound = true;
                if (id)
                    sheetRelationshipId = id;
            }
        } else if (name == "workbookPr") {
            date1904 = isTrue(attribute(attributes, "date1904"));
        } else if (name == "calcPr") {
            recalculateOnLoad = isTrue(attribute(attributes, "fullCalcOnLoad"));
        }
    }
    void end(std::string_view) override {}

private:
    const std::string m_sheet;
};

std::vector<Relationship> readRelationships(const XmlPackage& package, const std::string& part,
                                            const ImportLimits& limits) {
    // The move is explicit because a member of a local object is not moved implicitly on return;
    // without it the whole vector would be copied.
    RelationshipsHandler handler;
    package.parse(part, limits.maxIndexPartBytes, handler);
    return std::move(handler.relationships);
}

// ---- shared strings ---------------------------------------------------------------------------

class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(SharedStrings& strings) : m_strings(strings) {}

    void start(std::string_view name, const char**) override {
        if (name == "si") {
            // Checked when the entry opens, before any of its text is stored, so a table over its
            // bound stops here.
            m_strings.checkRoomForEntry();
            m_inItem = true;
            // Each entry starts outside phonetic text, whatever the previous one left behind.
            m_phoneticDepth = 0;
        } else if (!m_inItem) {
            return;
        } else if (name == "rPh") {
            // An rPh element holds a reading aid for East Asian text in a <t> of its own. The
            // depth keeps that text out of the cell's string.
            ++m_phoneticDepth;
        } else if (name == "t" && m_phoneticDepth == 0) {
            // Decoded as it arrives: a long string is held once, never as its escaped XML as well.
            m_text.emplace(m_strings.pending());
        }
    }

    void end(std::string_view name) override {
        if (!m_inItem)
            return;
        if (name == "t" && m_text) {
            // The decoder is finished before it is dropped, so that input it is still holding at
            // the end of the text reaches the pending string. The size is checked after that, as
            // finishing may add to it.
            m_text->finish();
            m_text.reset();
            m_strings.checkBytes();
        } else if (name == "rPh") {
            --m_phoneticDepth;
        } else if (name == "si") {
            m_inItem = false;
            // Runs for an entry without text as well. Cells refer to entries by position, so a
            // skipped empty entry would shift every later index by one.
            m_strings.finishEntry();
        }
    }

    void text(const char* text, int length) override {
        if (!m_text)
            return;
        // Room is made for the whole chunk before it is decoded, and the byte bound is checked on
        // what decoding really produced.
        m_strings.makeRoom(static_cast<std::size_t>(length) + 6); // the decoded text is never longer
        m_text->feed(std::string_view(text, static_cast<std::size_t>(length)));
        m_strings.checkBytes();
    }

private:
    SharedStrings& m_strings;
    bool m_inItem = false;
    int m_phoneticDepth = 0;
    std::optional<XStringDecoder> m_text; // while inside a <t> of the entry
};

// ---- number formats -----------------------------------------------------------------------------

// The number format of each cell style (cellXfs, in order): the workbook's own codes (numFmts) or
// the built-in ones of their ids.
class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(HeldBytes& held) : m_held(held) {}
    // Gives back exactly what this handler added to the shared byte count. The count is held by
    // reference, so it must outlive the handler. Copying is deleted because a copy would give the
    // same bytes back twice.
    ~StylesHandler() override { m_held.remove(m_accounted); }
    StylesHandler(const StylesHandler&) = delete;
    StylesHandler& operator=(const StylesHandler&) = delete;

    void start(std::string_view name, const char** attributes) override {
        if (name == "cellXfs") {
            // An xf element also occurs in cellStyleXfs, and numFmt may occur outside numFmts. A
            // cell's style index counts the entries of cellXfs, so taking in others would shift
            // the indexes.
            m_inCellXfs = true;
        } else if (name == "numFmts") {
            m_inNumFmts = true;
        } else if (name == "xf" && m_inCellXfs) {
            // An xf without a readable numFmtId is stored as -1 rather than skipped, because its
            // position is the style index.
            m_xfFormats.push_back(number(attribute(attributes, "numFmtId")));
            account(sizeof(int));
        } else if (name == "numFmt" && m_inNumFmts) {
            const char* code = attribute(attributes, "formatCode");
            const int id = number(attribute(attributes, "numFmtId"));
            if (code && id >= 0) {
                // Counted before the code is copied, so a bound enforced by the count applies
                // before the memory is taken.
                account(std::strlen(code) + sizeof(std::pair<int, std::string>));
                m_codes.emplace_back(id, code);
            }
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs")
            m_inCellXfs = false;
        else if (name == "numFmts")
            m_inNumFmts = false;
    }

    // The code of every cell style, built-in ids resolved under locale.
    std::vector<std::string> formatCodes(ShownLocale locale) const {
        std::vector<std::string> codes;
        codes.reserve(m_xfFormats.size());
        for (const int id : m_xfFormats) {
            // Searched from the back, so that the last of several definitions of one id wins. The
            // workbook's own code also takes precedence over a built-in one of the same id.
            const auto own =
                std::find_if(m_codes.rbegin(), m_codes.rend(), [id](const auto& c) { return c.first == id; });
            codes.push_back(own != m_codes.rend() ? own->second : builtinFormatCode(id, locale));
        }
        return codes;
    }

private:
    static int number(const char* text) {
        // from_chars leaves the value untouched when it fails, so -1 stands for an absent,
        // unreadable or overflowing number. Codes with a negative id are not stored, so -1 can
        // match none of the workbook's own.
        int value = -1;
        if (text)
            std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    void account(std::uint64_t bytes) {
        m_held.add(bytes);
        m_accounted += bytes;
    }

    HeldBytes& m_held;
    std::uint64_t m_accounted = 0;
    bool m_inCellXfs = false;
    bool m_inNumFmts = false;
    std::vector<int> m_xfFormats;
    std::vector<std::pair<int, std::string>> m_codes;
};

// ---- dates ------------------------------------------------------------------------------------

bool isLeap(int y) {
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Reads exactly `width` digits at text[pos].
bool digits(std::string_view text, std::size_t& pos, int width, int& value) {
    // The length is tested first, so the loop never reads past the end. pos moves only on success;
    // on failure value may hold a partial number and must not be used.
    if (pos + static_cast<std::size_t>(width) > text.size())
        return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(width);
    return true;
}

// An ISO 8601 date, date-time or time as a serial number: days since 1899-12-30 with the
// fictitious 29 February 1900 counted (so 1900-01-01 is 1 and 1900-03-01 is 61), or days since
// 1904-01-01 in the 1904 date system. A time zone designator is accepted and ignored.
bool isoToSerial(std::string_view text, bool date1904, double& serial) {
    // pos runs through the text once: the date, then "T", the time and the zone. A time alone
    // keeps days at 0, so "12:00" gives 0.5. serial is written only when the whole text has been
    // accepted.
    std::size_t pos = 0;
    double days = 0;
    // The fifth character tells a date from a time: it is '-' in "1900-03-01" but '0' in
    // "12:30:15.25". The length test makes that access valid and also covers the unchecked reads
    // of the two dashes below.
    const bool hasDate = text.size() >= 10 && text[4] == '-';
    if (hasDate) {
        int year, month, day;
        if (!digits(text, pos, 4, year) || text[pos++] != '-' || !digits(text, pos, 2, month) || text[pos++] != '-' ||
            !digits(text, pos, 2, day))
            return false;
        static constexpr int MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The month is tested before it indexes the table. The comparison with February adds one
        // day in leap years, so "1900-02-29" is refused.
        if (month < 1 || month > 12 || day < 1 || day > MONTH_DAYS[month - 1] + (month == 2 && isLeap(year)))
            return false;
        const unsigned m = static_cast<unsigned>(month), d = static_cast<unsigned>(day);
        // Counting from 1899-12-30 gives the right serial from 1900-03-01 on, where the invented
        // leap day has been absorbed: that date is 61 days later. In the 1904 system 1904-01-01 is
        // 0 and needs no correction.
        std::int64_t count = date1904 ? daysFromCivil(year, m, d) - daysFromCivil(1904, 1, 1)
                                      : daysFromCivil(year, m, d) - daysFromCivil(1899, 12, 30);
        // 1900-01-01 is 2 days after the base and becomes 1; 1900-02-28 is 60 and becomes 59.
        // Serial 60, the invented day, is therefore never produced from a date.
        if (!date1904 && count >= 1 && count < 61)
            --count; // before 1900-03-01 the 1900 system has no room for its invented leap day
        days = static_cast<double>(count);
        if (pos == text.size()) {
            serial = days;
            return true;
        }
        if (text[pos++] != 'T')
            return false;
    }
    int hour, minute, second = 0;
    // Hours and minutes are required, seconds are optional. The bounds test before the colon is
    // needed because the text may end right after the hour.
    if (!digits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' || !digits(text, pos, 2, minute))
        return false;
    double fraction = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!digits(text, pos, 2, second))
            return false;
        if (pos < text.size() && text[pos] == '.') {
            const std::size_t begin = pos;
            ++pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            // The slice starts at the point, so ".25" becomes "0.25". A point without digits after
            // it leaves the fraction at 0.
            std::string decimals = "0" + std::string(text.substr(begin, pos - begin));
            std::from_chars(decimals.data(), decimals.data() + decimals.size(), fraction);
        }
    }
    if (hour > 24 || minute > 59 || second > 60)
        return false;
    if (pos < text.size()) {
        const std::string_view zone = text.substr(pos);
        int zh, zm;
        // Starts behind the sign: "+02:00" has its hours at 1, its colon at 3 and its minutes at
        // 4. The length test comes first and excludes trailing characters.
        std::size_t zpos = 1;
        const bool offset = (zone[0] == '+' || zone[0] == '-') && zone.size() == 6 && digits(zone, zpos, 2, zh) &&
                            zone[zpos++] == ':' && digits(zone, zpos, 2, zm);
        if (zone != "Z" && !offset)
            return false;
    }
    // The time becomes a fraction of the day's 86400 seconds: "1900-03-01T06:00" gives 61 + 21600
    // / 86400 = 61.25.
    serial = days + (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    return true;
}

// ---- the worksheet ----------------------------------------------------------------------------

std::string_view trimmed(std::string_view text) {
    // Blank text returns an empty view, which callers test for. The result points into the
    // argument and is valid only as long as that is.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool parseNumber(std::string_view text, double& value) {
    text = trimmed(text);
    // from_chars does not accept a leading plus sign, so it is removed first. It is used because
    // it ignores the process locale: the decimal separator is always a point.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed, so "12abc" is refused, and so is a number out of the
    // range of double.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Walks a worksheet from root to sheetData, row, cell and value. start sets the flags and end
// clears them; a cell's content is gathered in m_value or m_inlineText and delivered by finishCell
// when the cell closes. The collector, strings, format codes and limits are held by reference and
// must outlive the handler. An instance serves one pass, because its row position and formula
// counts are not reset.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(ColumnCollector& out, const SharedStrings& strings, const std::vector<std::string>& formatCodes,
                 bool date1904, const ImportLimits& limits, const ImportOptions& options, std::string part)
        : m_out(out), m_strings(strings), m_formatCodes(formatCodes), m_date1904(date1904), m_limits(limits),
          m_skipRows(options.skipRows), m_shown(options.numbers == NumberStyle::Shown), m_part(std::move(part)) {}

    // Cells of the texts that hold a formula, and the row of the first.
    std::int64_t formulaCells = 0;
    std::int64_t firstFormulaRow = 0;

    // A bounded import has its rows once a row past them starts: the sheet ends there.
    bool done() const override { return m_previousRow > m_skipRows && !m_out.kept(m_previousRow); }

    void start(std::string_view name, const char** attributes) override {
        if (done())
            return; // the rest of the scanner's chunk
        if (!m_sawRoot) {
            // A relationship of the worksheet type may still point at some other part.
            m_sawRoot = true;
            if (name != "worksheet")
                throw ImportFailure{
                    .reason = ImportReason::SheetPartNotWorksheet, .part = m_part, .value = FoundText::of(name)};
        }
        if (!m_inSheetData) {
            // Everything outside sheetData is ignored, except the dimension element, which
            // normally precedes it and so can still help with the first allocation.
            m_inSheetData = name == "sheetData";
            if (name == "dimension")
                reserveFromDimension(attribute(attributes, "ref"));
            return;
        }
        if (m_inCell) {
            if (!m_wanted)
                return;
            if (name == "v") {
                m_inValue = true;
                // Set when the element opens, even if no text follows, so that finishCell can tell
                // an empty <v> from an absent one.
                m_hasValue = true;
            } else if (name == "f") {
                // The counter is tested before it is incremented, so the row is recorded for the
                // first formula only.
                if (m_out.isText(m_row, m_column) && formulaCells++ == 0)
                    firstFormulaRow = m_row;
            } else if (name == "is") {
                m_inInline = true;
                m_hasInline = true;
            } else if (m_inInline) {
                if (name == "rPh") {
                    ++m_phoneticDepth;
                } else if (name == "t" && m_phoneticDepth == 0) {
                    // Several <t> elements of a rich inline string each get a new decoder but
                    // append to the same text.
                    m_inlineDecoder.emplace(m_inlineText);
                }
            }
            return;
        }
        if (name == "row")
            startRow(attributes);
        else if (name == "c" && m_inRow)
            startCell(attributes);
    }

    void end(std::string_view name) override {
        if (done())
            return;
        if (!m_inSheetData)
            return;
        if (m_inCell) {
            if (name == "c") {
                // Cleared for unwanted cells too; otherwise the elements after them would be taken
                // for cell content.
                m_inCell = false;
                if (m_wanted)
                    finishCell();
            } else if (!m_wanted) {
                return;
            } else if (name == "v") {
                m_inValue = false;
            } else if (name == "is") {
                m_inInline = false;
            } else if (m_inInline && name == "rPh") {
                --m_phoneticDepth;
            } else if (m_inlineDecoder && name == "t") {
                m_inlineDecoder->finish();
                m_inlineDecoder.reset();
            }
            return;
        }
        if (name == "row") {
            // A row without a number and without cells still takes up a row. After row 3, an empty
            // <row/> becomes 4 and the next unnumbered row 5; without this step the later rows
            // would move up by one.
            if (m_rowNumberPending)
                beginRowNumber(m_previousRow + 1);
            m_inRow = false;
        } else if (name == "sheetData") {
            m_inSheetData = false;
        }
    }

    void text(const char* text, int length) override {
        if (done())
            return;
        // Text may arrive in several chunks, so it is appended rather than assigned. Unescaping of
        // <v> waits until the cell's type is known, while inline text is decoded on arrival.
        std::string* target;
        const auto size = static_cast<std::size_t>(length);
        if (m_inValue) {
            target = &m_value;
            reserveForGrowth(m_value, size, m_limits.maxTotalTextBytes + 1);
            target->append(text, size);
        } else if (m_inlineDecoder) {
            target = &m_inlineText;
            reserveForGrowth(m_inlineText, size + 6, m_limits.maxTotalTextBytes + 1);
            m_inlineDecoder->feed(std::string_view(text, size));
        } else {
            return;
        }
        // The sum is tested after every chunk, so an oversized cell ends the import while it is
        // still being read, not once it is complete.
        if (target->size() > m_limits.maxTotalTextBytes)
            throw ImportFailure{.reason = ImportReason::CellTooLarge,
                                .row = m_row,
                                .column = m_column,
                                .bound = m_limits.maxTotalTextBytes};
    }

private:
    std::uint64_t lastRow() const { return static_cast<std::uint64_t>(m_limits.maxRows); }
    std::uint64_t lastColumn() const { return static_cast<std::uint64_t>(m_limits.maxColumns); }

    // The value of the cell being read is not of its type.
    ImportFailure badValue(ImportReason reason) const {
        // Quotes m_value, so it has to be called before the value is moved away or cleared.
        return ImportFailure{.reason = reason, .row = m_row, .column = m_column, .value = FoundText::of(m_value)};
    }

    void beginRowNumber(std::int64_t row) {
        // Row numbers must rise strictly: after row 7, another row 7 is refused just like row 5.
        // Gaps are allowed. The rest of the class relies on this, as done() and the numbering of
        // unnumbered rows both work from m_previousRow.
        if (row <= m_previousRow)
            throw ImportFailure{.reason = ImportReason::RowOutOfOrder, .row = row, .amount = m_previousRow};
        if (row > m_limits.maxRows)
            throw ImportFailure{.reason = ImportReason::RowBeyondGrid, .row = row, .bound = lastRow()};
        m_row = row;
        m_previousRow = row;
        m_rowNumberPending = false;
    }

    // The sheet's own claim of its extent is only a hint for the first allocation: the rows are
    // counted as they come, and the claim is held to the bound on rows.
    void reserveFromDimension(const char* reference) {
        if (!reference)
            return;
        const std::string_view text(reference);
        // Takes the digits at the end of the reference: "A1:C250" gives 250 and "A1" gives 1.
        // Without digits, or with a number too large to read, rows stays 0 and nothing is
        // reserved.
        std::size_t end = text.size();
        while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9')
            --end;
        std::int64_t rows = 0;
        std::from_chars(text.data() + end, text.data() + text.size(), rows);
        if (rows > 0)
            m_out.reserveRows(std::min(rows, m_limits.maxRows));
    }

    std::int64_t parseRow(std::string_view text) const {
        std::int64_t row = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), row);
        // A number that does not fit 64 bits is reported as beyond the grid, like any other that
        // is too large. What remains for the second test is malformed text such as "12x", and
        // numbers below 1.
        if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && row > m_limits.maxRows))
            throw ImportFailure{
                .reason = ImportReason::RowBeyondGrid, .value = FoundText::of(text), .bound = lastRow()};
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || row < 1)
            throw ImportFailure{.reason = ImportReason::BadRowNumber, .value = FoundText::of(text)};
        return row;
    }

    void startRow(const char** attributes) {
        m_inRow = true;
        // Columns start afresh in each row, so a first cell without a reference is in column 1.
        m_previousColumn = 0;
        if (const char* r = attribute(attributes, "r"))
            beginRowNumber(parseRow(r));
        else
            m_rowNumberPending = true; // numbered by its first cell's reference, else after the last row
    }

    void startCell(const char** attributes) {
        m_inCell = true;
        // The defaults for a cell without a reference: the column after the previous cell, and row
        // 0, which stands for no row given. parseReference overwrites them as far as the reference
        // goes.
        std::int64_t column = m_previousColumn + 1;
        std::int64_t referenceRow = 0;
        const char* type = nullptr;
        const char* style = nullptr;
        // One pass over the attributes picks up all three, instead of a search for each; this runs
        // for every cell of the sheet.
        for (const char** a = attributes; *a; a += 2) {
            const std::string_view name = localName(a[0]);
            if (name == "r")
                parseReference(a[1], column, referenceRow);
            else if (name == "t")
                type = a[1];
            else if (name == "s")
                style = a[1];
        }
        if (column > m_limits.maxColumns)
            throw ImportFailure{.reason = ImportReason::ColumnBeyondGrid,
                                .row = referenceRow ? referenceRow : m_row,
                                .bound = lastColumn()};
        // Recorded for unwanted cells as well, since the position of a following cell without a
        // reference depends on it.
        m_previousColumn = column;
        // The reference's row counts only while the row has no number yet. This has to come before
        // m_row is used below.
        if (m_rowNumberPending)
            beginRowNumber(referenceRow ? referenceRow : m_previousRow + 1);
        // Called before the wanted test, so cells in columns that are not imported are reported to
        // the collector too.
        m_out.noteRow(m_row);
        m_column = column;
        // Cells of other columns and of the skipped header rows are only stepped over: their text
        // is not stored and their values are not checked.
        m_wanted = m_out.wants(column) && m_row > m_skipRows;
        if (!m_wanted)
            return;
        // A cell without a type is numeric. The type is copied because the attribute memory
        // belongs to the parser and the type is needed again when the cell closes.
        m_type.assign(type ? type : "n");
        m_format = formatOfStyle(style);
        // Clearing rather than replacing the strings keeps their capacity for the next cell.
        m_value.clear();
        m_inlineText.clear();
        m_hasValue = m_hasInline = false;
        m_inValue = m_inInline = false;
        m_inlineDecoder.reset();
        m_phoneticDepth = 0;
    }

    // "AB12": column letters, then an optional row number.
    void parseReference(std::string_view reference, std::int64_t& column, std::int64_t& row) const {
        std::size_t pos = 0;
        std::int64_t letters = 0;
        // The letters are digits in base 26 running from 1 to 26: in "AB12", A gives 1 and B gives
        // 1 * 26 + 2 = 28, and the rest is row 12. Lower-case letters count the same.
        while (pos < reference.size()) {
            char c = reference[pos];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c < 'A' || c > 'Z')
                break;
            letters = letters * 26 + (c - 'A' + 1);
            // Testing after each letter keeps a long run of letters from overflowing the sum.
            if (letters > m_limits.maxColumns)
                throw ImportFailure{
                    .reason = ImportReason::ColumnBeyondGrid, .value = FoundText::of(reference), .bound = lastColumn()};
            ++pos;
        }
        if (pos == 0)
            throw ImportFailure{.reason = ImportReason::BadCellReference, .value = FoundText::of(reference)};
        column = letters;
        // With letters alone, row keeps the caller's value.
        if (pos < reference.size())
            row = parseRow(reference.substr(pos));
    }

    void finishCell() {
        // The type decides how the text is read. The string types come first, because an empty
        // value is still text for them; the common test for an empty value below applies to the
        // others. A type not named here is read as a number.
        if (m_type == "s") {
            if (!m_hasValue)
                return m_out.setText(m_row, m_column, {});
            const std::string_view text = trimmed(m_value);
            std::uint64_t index = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), index);
            // The index counts from 0, so with 3 strings an index of 3 is refused. Unlike a
            // missing <v>, an empty one is an error here.
            if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
                index >= m_strings.size()) {
                throw ImportFailure{.reason = ImportReason::BadSharedStringIndex,
                                    .row = m_row,
                                    .column = m_column,
                                    .value = FoundText::of(m_value),
                                    .bound = m_strings.size()};
            }
            // The string is copied because many cells may refer to the same entry.
            return textCell(std::string(m_strings.at(index)));
        }
        if (m_type == "inlineStr") {
            // An inlineStr cell without an <is> element falls back to its <v>.
            if (m_hasInline)
                return textCell(std::move(m_inlineText));
            return valueAsText();
        }
        if (m_type == "str")
            return valueAsText();
        // No value, or an empty one: a formula whose result was never calculated (writers that
        // cannot calculate leave <v></v>) is an empty cell like any other without a value.
        if (!m_hasValue || trimmed(m_value).empty())
            return m_out.setText(m_row, m_column, {});
        if (m_type == "b") {
            const std::string_view text = trimmed(m_value);
            if (text == "1" || text == "true")
                return m_out.setValue(m_row, m_column, true, m_format);
            if (text == "0" || text == "false")
                return m_out.setValue(m_row, m_column, false, m_format);
            throw badValue(ImportReason::NotABoolean);
        }
        if (m_type == "e")
            return m_out.setValue(m_row, m_column, CellError{.text = std::string(trimmed(m_value))}, m_format);
        double number = 0;
        if (m_type == "d") {
            if (!isoToSerial(trimmed(m_value), m_date1904, number))
                throw badValue(ImportReason::NotADate);
            return m_out.setValue(m_row, m_column, number, m_format);
        }
        if (!parseNumber(m_value, number))
            throw badValue(ImportReason::NotANumber);
        m_out.setValue(m_row, m_column, number, m_format);
    }

    // The format code of the cell style index as written; General for none, or one past the styles.
    std::string_view formatOfStyle(const char* style) const {
        if (!style)
            return {};
        // No style, an unreadable index and one past the table all give an empty view, so a cell
        // with a bad style still keeps its value. A found code is a view into m_formatCodes, which
        // must not change during the parse.
        std::size_t index = 0;
        const std::string_view text(style);
        const auto result = std::from_chars(text.data(), text.data() + text.size(), index);
        if (result.ec != std::errc() || index >= m_formatCodes.size())
            return {};
        return m_formatCodes[index];
    }

    // Text goes through its format's text section only when numbers are shown and there is one.
    void textCell(std::string text) {
        if (m_shown && !m_format.empty())
            return m_out.setValue(m_row, m_column, CellValue(std::move(text)), m_format);
        m_out.setText(m_row, m_column, std::move(text));
    }

    void valueAsText() {
        if (!m_hasValue)
            return m_out.setText(m_row, m_column, {});
        // Escapes have the form _xHHHH_, so text without "_x" can contain none and is moved out
        // whole.
        if (m_value.find("_x") == std::string::npos)
            return textCell(std::exchange(m_value, std::string())); // nothing to decode: no copy
        std::string text;
        appendUnescapedXString(text, m_value);
        m_value = std::string(); // a long value is not held beyond its cell
        textCell(std::move(text));
    }

    ColumnCollector& m_out;
    const SharedStrings& m_strings;
    const std::vector<std::string>& m_formatCodes; // of each cell style
    const bool m_date1904;
    const ImportLimits& m_limits;
    const std::int64_t m_skipRows; // header rows: their cells are not read
    const bool m_shown;            // texts too go through their format
    const std::string m_part;

    bool m_sawRoot = false;
    bool m_inSheetData = false;
    bool m_inRow = false;
    // True from the start of a row without a number until its first cell or its end numbers it.
    bool m_rowNumberPending = false;
    std::int64_t m_row = 0;
    // The last row that was given a number, or 0 before the first. m_row names the same row for
    // cells and messages.
    std::int64_t m_previousRow = 0;
    std::int64_t m_previousColumn = 0;

    bool m_inCell = false;
    std::int64_t m_column = 0; // of the cell being read, 1-based
    bool m_wanted = false;     // the cell is one that the collector keeps
    std::string m_type;        // the t attribute of a wanted cell
    std::string_view m_format; // its number format code
    bool m_inValue = false, m_hasValue = false;
    bool m_inInline = false, m_hasInline = false;
    int m_phoneticDepth = 0;
    std::string m_value;                           // character data of <v>
    std::string m_inlineText;                      // the inline string so far
    std::optional<XStringDecoder> m_inlineDecoder; // while inside a <t> of the inline string
};

// Returns the first internal relationship of the kind, or nullptr. The pointer refers into the
// vector and is valid only while that stays unchanged.
const Relationship* findRelationship(const std::vector<Relationship>& relationships, std::string_view kind) {
    for (const auto& relationship : relationships) {
        if (typeIs(relationship, kind) && !relationship.external)
            return &relationship;
    }
    return nullptr;
}

// Parts are found by name without regard to case, as Office does; two entries whose names differ
// only in case (or not at all) would leave it open which one is meant, and readers disagree.
void refuseDuplicateNames(zip_t* zip) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    std::unordered_set<std::string> seen;
    // A negative count, which signals an error, would turn into a huge size in the cast, so it is
    // raised to 0.
    seen.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag asks for the name's bytes as stored, without conversion to another
        // encoding.
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name)
            continue;
        std::string key(name);
        // Only ASCII letters are folded, independent of the locale: "xl/Workbook.xml" and
        // "xl/workbook.xml" make the same key. The message still quotes the name as it is stored.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (!seen.insert(std::move(key)).second)
            throw ImportFailure{
                .reason = ImportReason::Damaged, .damage = DamageDetail::DuplicateParts, .value = FoundText::of(name)};
    }
}

// The package's workbook part, read: the sheets it lists and the one asked for.
struct OpenWorkbook {
    // Filled in two steps: openWorkbook sets the archive, the part name and the handler's results,
    // and readWorkbookRelationships needs that part name to add the relationships.
    explicit OpenWorkbook(std::string sheet) : handler(std::move(sheet)) {}

    std::unique_ptr<zip_t, ZipDiscard> zip;
    std::string part;
    WorkbookHandler handler;
    std::vector<Relationship> relationships;

    // The package works on the archive owned here, so it must not be used after this object is
    // gone.
    XmlPackage package() const { return XmlPackage(zip.get(), XLSX_XML); }
};

void openWorkbook(InputFile& file, const ImportLimits& limits, OpenWorkbook& workbook) {
    workbook.zip.reset(openZip(file));
    zip_t* zip = workbook.zip.get();
    // Done before any part is looked up, because every later lookup by name relies on names being
    // unique.
    refuseDuplicateNames(zip);
    const XmlPackage package = workbook.package();
    if (!package.has("_rels/.rels"))
        throw ImportFailure{.reason = ImportReason::NotAPackage};

    const auto packageRelationships = readRelationships(package, "_rels/.rels", limits);
    const Relationship* document = findRelationship(packageRelationships, "officeDocument");
    if (!document)
        throw ImportFailure{.reason = ImportReason::NoWorkbookPart};
    // The source is the package itself, so the target is resolved from the root.
    workbook.part = resolveTarget("", document->target);
    package.parse(workbook.part, limits.maxIndexPartBytes, workbook.handler);
}

void readWorkbookRelationships(const ImportLimits& limits, OpenWorkbook& workbook) {
    workbook.relationships = readRelationships(workbook.package(), relsPartOf(workbook.part), limits);
}

const Relationship* relationshipOf(const OpenWorkbook& workbook, const std::string& id) {
    // An empty id stands for a sheet listed without one; it must not match a relationship that
    // lacks an id as well.
    if (id.empty())
        return nullptr;
    const Relationship* found = nullptr;
    for (const auto& relationship : workbook.relationships) {
        // The search goes on after a match, so the last of several relationships with the same id
        // is returned.
        if (relationship.id == id)
            found = &relationship;
    }
    return found;
}

// The shared-string table of the workbook into strings.
void readSharedStrings(const XmlPackage& package, const std::string& part, const ImportLimits& limits,
                       SharedStrings& strings) {
    std::optional<SharedStringsHandler> handler(std::in_place, strings);
    package.parsePlainFirst(part, limits.maxPartBytes, *handler, [&]() -> XmlHandler& {
        // Called when the part has to be read again: entries of the first pass would otherwise
        // stay at the front and shift every index. The new handler also drops an entry left half
        // read.
        strings.clear();
        return handler.emplace(strings);
    });
#if defined(__GLIBC__)
    // The table grew by doubling; glibc keeps the blocks it left behind in the heap. Handing them
    // back before the texts take their room keeps the import's peak near its content.
    malloc_trim(0);
#endif
}

} // namespace

void readXlsxColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result) {
    OpenWorkbook workbook(options.sheet.empty() ? IMPORT_SHEET_NAME : options.sheet);
    openWorkbook(file, limits, workbook);
    // Tested before the relationships are read, so a workbook without the sheet is reported as
    // such even if its relationships are damaged.
    if (!workbook.handler.sheetFound)
        throw ImportFailure{.reason = ImportReason::NoSheet1};
    readWorkbookRelationships(limits, workbook);

    const Relationship* sheet = relationshipOf(workbook, workbook.handler.sheetRelationshipId);
    // An external target is treated like a missing one, since there is no part in the package to
    // read.
    if (!sheet || sheet->external)
        throw ImportFailure{
            .reason = ImportReason::Damaged, .damage = DamageDetail::SheetHasNoPart, .part = relsPartOf(workbook.part)};
    if (!typeIs(*sheet, "worksheet"))
        throw ImportFailure{.reason = ImportReason::SheetNotWorksheet};

    // Declared before the strings and styles, which count their bytes in the collector's total.
    // Destruction runs in reverse order, so the total still exists when StylesHandler gives its
    // bytes back.
    ColumnCollector collector(limits, options);
    SharedStrings strings(limits.maxSharedStrings, limits.maxSharedStringBytes, collector.heldBytes());
    // The two large parts go through the fast scanner; one that it declines is read again by expat.
    const XmlPackage package = workbook.package();
    if (const Relationship* shared = findRelationship(workbook.relationships, "sharedStrings"))
        readSharedStrings(package, resolveTarget(workbook.part, shared->target), limits, strings);

    StylesHandler styles(collector.heldBytes());
    if (const Relationship* part = findRelationship(workbook.relationships, "styles")) {
        const std::string stylesPart = resolveTarget(workbook.part, part->target);
        // Styles affect only formats, so a relationship that points at no part is passed over. The
        // code list is then empty and every cell gets an empty format.
        if (package.has(stylesPart))
            package.parse(stylesPart, limits.maxIndexPartBytes, styles);
    }
    // Resolved once into a plain list before the sheet is read, so that a cell's format is a
    // single index access.
    const std::vector<std::string> formatCodes = styles.formatCodes(options.locale);
    collector.setDateSystem(excelDateSystem(workbook.handler.date1904));

    const std::string sheetPart = resolveTarget(workbook.part, sheet->target);
    std::optional<SheetHandler> handler;
    // Used for both passes. emplace destroys the previous handler, so rows, flags and formula
    // counts start from zero, while the collector's own content is reset separately before the
    // second pass.
    const auto newHandler = [&]() -> XmlHandler& {
        return handler.emplace(collector, strings, formatCodes, workbook.handler.date1904, limits, options, sheetPart);
    };
    package.parsePlainFirst(sheetPart, limits.maxPartBytes, newHandler(), [&]() -> XmlHandler& {
        collector.restart();
        return newHandler();
    });
    collector.take(result);
    // The handler is the one that finished the parse, so its count covers one complete pass. The
    // result fields are set only if the workbook asks for recalculation and at least one imported
    // text cell holds a formula.
    if (workbook.handler.recalculateOnLoad && handler->formulaCells > 0) {
        result.staleFormulaCells = handler->formulaCells;
        result.firstStaleFormulaRow = handler->firstFormulaRow;
    }
}

std::vector<std::string> listXlsxSheets(InputFile& file, const ImportLimits& limits) {
    // Every sheet is gathered whether or not it is the one sought, so the name given here has no
    // bearing on the list.
    OpenWorkbook workbook{std::string()};
    openWorkbook(file, limits, workbook);
    readWorkbookRelationships(limits, workbook);
    std::vector<std::string> names;
    for (const auto& [name, id] : workbook.handler.sheets) {
        const Relationship* sheet = relationshipOf(workbook, id);
        // A sheet is listed only if its id leads to a worksheet part inside the package. That
        // leaves out chart sheets and the like, and entries without a usable relationship.
        if (sheet && !sheet->external && typeIs(*sheet, "worksheet"))
            names.push_back(name);
    }
    return names;
}

ImportResult readXlsxColumnA(const std::string& path, const ImportLimits& limits) {
    // readXlsxColumn is passed as the reader for runImport to use, with default options.
    return runImport(path, ImportOptions{}, limits, readXlsxColumn);
}
