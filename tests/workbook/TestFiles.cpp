/*
 * Makes spreadsheet files for tests out of strings and checks how an import refuses one. Some
 * functions build content without touching the disk: XML parts for .xlsx and .ods, flat XML for
 * .fods, binary records for .xls. Zip parts then go to writeZip or writeZipWithLargeEntry, which
 * share the steps create, add and close; a record stream goes to writeOle2, which wraps it in a
 * compound file. Strings from the caller enter the XML unescaped, so the caller must escape
 * whatever is meant as plain text. The writers throw std::runtime_error when a step they check
 * fails.
 */
#include "TestFiles.h"

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

#include <gmock/gmock.h>

// A refused import must give no texts at all, and its error must hold the path in single quotes as
// well as the reason. The EXPECT forms let all three checks report in one run.
void expectRefused(const ImportResult& result, const std::string& path, const std::string& reason) {
    EXPECT_THAT(result.texts, ::testing::IsEmpty());
    EXPECT_THAT(result.error, ::testing::HasSubstr("'" + path + "'"));
    EXPECT_THAT(result.error, ::testing::HasSubstr(reason));
}

namespace {

zip_t* createZip(const std::string& path) {
    int code = 0;
    // ZIP_TRUNCATE drops whatever an existing file at this path holds, so entries from an earlier
    // run cannot mix with the new ones.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        throw std::runtime_error("cannot create zip " + path);
    return zip;
}

// Entries keep the order of the vector. A name that occurs twice throws, because zip_file_add
// refuses an existing name unless told to overwrite.
void addEntries(zip_t* zip, const std::vector<ZipEntry>& entries) {
    for (const auto& entry : entries) {
        // The buffer must outlive zip_close: copy it into memory that libzip frees.
        void* copy = std::malloc(entry.content.size() + 1);
        std::memcpy(copy, entry.content.data(), entry.content.size());
        zip_source_t* source = zip_source_buffer(zip, copy, entry.content.size(), 1);
        // A null source takes the same path as a failed add: both give -1 and throw below.
        const zip_int64_t index = source ? zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0)
            throw std::runtime_error("cannot add " + entry.name);
        // An OpenDocument package stores its media type uncompressed, so that it can be seen at
        // a fixed offset.
        if (entry.name == "mimetype")
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
}

// libzip reads the sources and writes the archive only here, so errors in the data or on the disk
// show up at this step. A failed zip_close leaves the handle open, which is why its error text can
// still be read.
void closeZip(zip_t* zip) {
    if (zip_close(zip) != 0)
        throw std::runtime_error(std::string("cannot close zip: ") + zip_strerror(zip));
}

// Content of an entry that is never held in memory as a whole: prefix, then fill repeated count
// times, then suffix. position is the offset of the next byte across all three.
struct Generated {
    std::string prefix, suffix;
    char fill;
    std::uint64_t count;
    std::uint64_t position = 0;
};

// The callback through which libzip pulls the bytes of a Generated. With prefix "ab", count 5,
// suffix "c" and reads of 4 bytes, the first read gives "ab" and 2 fill bytes, the second gives 3
// fill bytes and "c", and the third returns 0, which means the end.
zip_int64_t generate(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* g = static_cast<Generated*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        g->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        zip_uint64_t done = 0;
        const std::uint64_t total = g->prefix.size() + g->count + g->suffix.size();
        while (done < length && g->position < total) {
            const std::uint64_t p = g->position;
            if (p < g->prefix.size()) {
                out[done] = g->prefix[p];
            } else if (p < g->prefix.size() + g->count) {
                // The run stops at the end of the buffer or of the fill, whichever is nearer. Both
                // distances are above zero here, so the loop always moves on.
                const std::uint64_t n = std::min<std::uint64_t>(length - done, g->prefix.size() + g->count - p);
                std::memset(out + done, g->fill, n);
                done += n;
                g->position += n;
                continue;
            } else {
                out[done] = g->suffix[p - g->prefix.size() - g->count];
            }
            ++done;
            ++g->position;
        }
        return static_cast<zip_int64_t>(done);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        // No field is marked valid, so the size is not announced and libzip finds it by reading to
        // the end.
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    // The source owns its state: libzip sends this command when it drops the source, and nothing
    // may use the state afterwards.
    case ZIP_SOURCE_FREE:
        delete g;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Seeking is not listed, so the data can only be read forward from an open. The -1 ends
        // the argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zip_t* zip = createZip(path);
    addEntries(zip, entries);
    closeZip(zip);
}

// Adds the generated entry after the ordinary ones. Memory use does not grow with count, since the
// bytes are made piece by piece while closeZip runs.
void writeZipWithLargeEntry(const std::string& path, const std::vector<ZipEntry>& entries, const std::string& name,
                            const std::string& prefix, char fill, std::uint64_t count, const std::string& suffix) {
    zip_t* zip = createZip(path);
    addEntries(zip, entries);
    auto* state = new Generated{prefix, suffix, fill, count};
    zip_source_t* source = zip_source_function(zip, generate, state);
    if (!source)
        throw std::runtime_error("cannot make a source");
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0)
        throw std::runtime_error("cannot add " + name);
    // Level 1 is deflate's fastest; a long run of one byte still shrinks to a small fraction of
    // its size.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    closeZip(zip);
}

std::string worksheetXml(const std::string& sheetData) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>";
}

// Expects parts as simpleXlsxParts orders them: index 2 is the workbook and 3 its relationships.
// The id rId9 stays clear of rId1 and rId2 used there. Id, sheetId and part name are fixed, so
// call it once per set of parts.
void addSecondWorksheet(std::vector<ZipEntry>& parts, const std::string& name, const std::string& sheetData) {
    parts[2].content.insert(parts[2].content.find("</sheets>"),
                            "<sheet name=\"" + name + "\" sheetId=\"2\" r:id=\"rId9\"/>");
    parts[3].content.insert(
        parts[3].content.rfind("</Relationships>"),
        R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)");
    parts.push_back({"xl/worksheets/sheet2.xml", worksheetXml(sheetData)});
}

// The order of the first four parts matters, because addSecondWorksheet and the code below find
// them by index. The content types part declares nothing, so the relationships are what leads from
// the package to the workbook and on to its sheet.
std::vector<ZipEntry> simpleXlsxParts(const std::string& sheetData, const std::string& sharedItems) {
    std::vector<ZipEntry> parts{
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
         R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml", worksheetXml(sheetData)},
    };
    // Empty sharedItems leaves out both the part and its relationship, giving a workbook without a
    // shared string table.
    if (!sharedItems.empty()) {
        std::string& rels = parts[3].content;
        rels.insert(
            rels.rfind("</Relationships>"),
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)");
        parts.push_back(
            {"xl/sharedStrings.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                 sharedItems + "</sst>"});
    }
    return parts;
}

// Low byte first, whatever the byte order of the machine: 0x0809 becomes 09 08.
std::string le16(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string le32(std::uint32_t value) {
    return le16(value & 0xFFFF) + le16(static_cast<std::uint16_t>(value >> 16));
}

// Copies the bit pattern of the double instead of converting its value: 1.0 is 0x3FF0000000000000
// and gives six zero bytes, then F0 3F.
std::string le64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return le32(static_cast<std::uint32_t>(bits)) + le32(static_cast<std::uint32_t>(bits >> 32));
}

// A record is its id, the length of its data and the data. The length has 16 bits and nothing is
// split here, so data must stay below 65536 bytes.
std::string biffRecord(std::uint16_t id, const std::string& data) {
    return le16(id) + le16(static_cast<std::uint16_t>(data.size())) + data;
}

// The zero byte after the count marks one byte per character. Only the low byte of each is kept,
// so the text must not go beyond U+00FF.
std::string biffString8(const std::u16string& text) {
    std::string out = le16(static_cast<std::uint16_t>(text.size())) + '\0';
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

// The flag 1 marks two bytes per character. The count is in UTF-16 units, so a surrogate pair
// counts as two.
std::string biffString16(const std::u16string& text) {
    std::string out = le16(static_cast<std::uint16_t>(text.size())) + '\x01';
    for (char16_t c : text)
        out += le16(c);
    return out;
}

// The six bytes that open a cell record: row and column, both counted from zero, then format index
// 0.
std::string cellHead(std::uint16_t row, std::uint16_t column) {
    return le16(row) + le16(column) + le16(0);
}

namespace {
// Starts a substream: type 5 for the workbook globals, 0x0010 for a worksheet. It takes 20 bytes
// for either type, 4 of header and 16 of data.
std::string bof(std::uint16_t type) {
    return biffRecord(0x0809, le16(0x0600) + le16(type) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(0x0206));
}
const std::string EOF_RECORD = biffRecord(0x000A, "");
} // namespace

// Lays out the globals, then one substream per sheet in the same order. sheet.type goes only into
// the BOUNDSHEET record; the substream opens as a worksheet whatever it says.
std::string biffWorkbookStream(const std::vector<BiffSheet>& sheets, const std::string& globalRecords) {
    // Each BOUNDSHEET holds the absolute offset of its sheet, so the size of the globals must be
    // known before the first is written. One sheet "Sheet1" without global records gives 20 + 4 +
    // (4 + 8 + 6) = 42, where its substream starts.
    std::size_t globalsSize = bof(5).size() + globalRecords.size() + EOF_RECORD.size();
    for (const auto& sheet : sheets)
        globalsSize += 4 + 8 + sheet.name.size();
    std::string globals = bof(5);
    std::string body;
    std::size_t offset = globalsSize;
    for (const auto& sheet : sheets) {
        std::string name = biffString8(sheet.name);
        name.erase(1, 1); // BOUNDSHEET counts the characters in one byte
        // The 8 bytes counted above besides the name are the offset (4), visibility, type, name
        // length and character flag. Changing this layout means changing that sum.
        globals +=
            biffRecord(0x0085, le32(static_cast<std::uint32_t>(offset)) + '\0' + static_cast<char>(sheet.type) + name);
        const std::string substream = bof(0x0010) + sheet.records + EOF_RECORD;
        body += substream;
        offset += substream.size();
    }
    return globals + globalRecords + EOF_RECORD + body;
}

// Stores the bytes as a single stream in an OLE2 container.
void writeOle2(const std::string& path, const std::string& stream, const char* streamName) {
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &error);
    if (!sink)
        throw std::runtime_error("cannot create " + path);
    GsfOutfile* container = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(container, streamName, FALSE);
    gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    // The child is closed before its container, whose own close completes the file's tables from
    // the finished children.
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(container));
    g_object_unref(container);
    g_object_unref(sink);
}

// ---- OpenDocument spreadsheets ------------------------------------------------------------------

namespace {

// Starts with a space because it is put straight after an element name. A prefix used in rows must
// be declared here or in the rows themselves.
const char ODF_NAMESPACES[] =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0")";

} // namespace

std::string odsContentXml(const std::string& rows, const std::string& sheetName) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)") + ODF_NAMESPACES +
           R"( office:version="1.3"><office:body><office:spreadsheet><table:table table:name=")" + sheetName +
           R"("><table:table-column/>)" + rows +
           "</table:table></office:spreadsheet></office:body></office:document-content>";
}

// The mimetype entry must stay first: addEntries keeps this order, and only at the front of the
// package does the media type have a fixed offset.
std::vector<ZipEntry> odsPackageParts(const std::string& contentXml) {
    return {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", contentXml},
        {"META-INF/manifest.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
         R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
         R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
         R"(</manifest:manifest>)"}};
}

// The same table as odsContentXml in one plain file, with the media type as an attribute of the
// root instead of an entry. Line breaks and indents between the elements give a reader whitespace
// text that the packaged form lacks.
std::string fodsDocument(const std::string& rows, const std::string& sheetName) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<office:document") + ODF_NAMESPACES +
           " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
           " <office:body>\n  <office:spreadsheet>\n   <table:table table:name=\"" +
           sheetName + "\">\n    <table:table-column/>\n" + rows +
           "   </table:table>\n  </office:spreadsheet>\n </office:body>\n</office:document>\n";
}
