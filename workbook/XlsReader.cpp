#include "XlsReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include "CellFormats.h"
#include "CivilDate.h"
#include "ColumnCollector.h"
#include "InputFile.h"
#include "NumberFormat.h"
#include "SharedStrings.h"
#include "TextCoding.h"

namespace {

// Record identifiers (BIFF8).
namespace Rec {
constexpr std::uint16_t FORMULA = 0x0006;
constexpr std::uint16_t EOF_ = 0x000A;
constexpr std::uint16_t FILEPASS = 0x002F;
constexpr std::uint16_t DATEMODE = 0x0022;
constexpr std::uint16_t XF = 0x00E0;
constexpr std::uint16_t FORMAT = 0x041E;
constexpr std::uint16_t CONTINUE = 0x003C;
constexpr std::uint16_t BOUNDSHEET = 0x0085;
constexpr std::uint16_t MULRK = 0x00BD;
constexpr std::uint16_t MULBLANK = 0x00BE;
constexpr std::uint16_t RSTRING = 0x00D6;
constexpr std::uint16_t SST = 0x00FC;
constexpr std::uint16_t LABELSST = 0x00FD;
constexpr std::uint16_t BLANK = 0x0201;
constexpr std::uint16_t NUMBER = 0x0203;
constexpr std::uint16_t LABEL = 0x0204;
constexpr std::uint16_t BOOLERR = 0x0205;
constexpr std::uint16_t STRING = 0x0207;
constexpr std::uint16_t ARRAY = 0x0221;
constexpr std::uint16_t TABLE = 0x0236;
constexpr std::uint16_t RK = 0x027E;
constexpr std::uint16_t SHRFMLA = 0x04BC;
constexpr std::uint16_t BOF = 0x0809;
} // namespace Rec

constexpr std::uint16_t BIFF8_VERSION = 0x0600;
constexpr std::uint16_t BOF_GLOBALS = 0x0005;
constexpr std::uint16_t BOF_WORKSHEET = 0x0010;

using Bytes = std::span<const std::uint8_t>;

std::uint16_t u16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(Bytes b, std::size_t at) {
    return std::uint32_t(u16(b, at)) | (std::uint32_t(u16(b, at + 2)) << 16);
}
double f64(Bytes b, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[at + static_cast<std::size_t>(i)];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ImportFailure damaged(DamageDetail damage) {
    return ImportFailure{.reason = ImportReason::Damaged, .damage = damage};
}

struct Record {
    std::uint16_t id = 0;
    Bytes data;
    std::size_t offset = 0;
};

// Walks the records of the workbook stream.
class RecordReader {
public:
    RecordReader(Bytes stream, std::size_t offset) : m_stream(stream), m_pos(offset) {}

    bool atEnd() const { return m_pos >= m_stream.size(); }
    Record next() {
        if (m_pos + 4 > m_stream.size())
            throw damaged(DamageDetail::RecordHeaderPastEnd);
        Record record;
        record.offset = m_pos;
        record.id = u16(m_stream, m_pos);
        const std::size_t size = u16(m_stream, m_pos + 2);
        if (m_pos + 4 + size > m_stream.size())
            throw damaged(DamageDetail::RecordPastEnd);
        record.data = m_stream.subspan(m_pos + 4, size);
        m_pos += 4 + size;
        return record;
    }
    // The record's data and the data of the CONTINUE records that follow it.
    std::vector<Bytes> continued(const Record& first) {
        std::vector<Bytes> parts{first.data};
        while (m_pos + 4 <= m_stream.size() && u16(m_stream, m_pos) == Rec::CONTINUE)
            parts.push_back(next().data);
        return parts;
    }

private:
    Bytes m_stream;
    std::size_t m_pos;
};

// Reads across a record and its continuations. Plain fields simply carry on in the next part;
// the characters of a string that cross into a new part resume after a fresh flags byte.
class ContinuedReader {
public:
    explicit ContinuedReader(std::vector<Bytes> parts) : m_parts(std::move(parts)) {}

    bool atEnd() {
        skipFinishedParts();
        return m_part >= m_parts.size();
    }
    std::uint8_t byte() {
        skipFinishedParts();
        if (m_part >= m_parts.size())
            throw damaged(DamageDetail::StringPastRecord);
        return m_parts[m_part][m_pos++];
    }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    std::uint32_t dword() { return std::uint32_t(word()) | (std::uint32_t(word()) << 16); }
    void skip(std::uint64_t count) {
        while (count > 0) {
            skipFinishedParts();
            if (m_part >= m_parts.size())
                throw damaged(DamageDetail::StringPastRecord);
            const std::size_t step =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, m_parts[m_part].size() - m_pos));
            m_pos += step;
            count -= step;
        }
    }

    // A string: 2-byte character count, flags, optional run count and extended size, characters,
    // then the runs and extended data, which are skipped.
    void readString(std::string& out) {
        const std::uint16_t count = word();
        const std::uint8_t flags = byte();
        const std::uint16_t runs = (flags & 0x08) ? word() : 0;
        const std::uint32_t extended = (flags & 0x04) ? dword() : 0;
        readCharacters(count, (flags & 0x01) != 0, out);
        skip(4ull * runs + extended);
    }

private:
    void skipFinishedParts() {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
        }
    }

    void readCharacters(std::uint32_t count, bool wide, std::string& out) {
        std::uint16_t pendingHigh = 0;
        while (count > 0) {
            if (m_part >= m_parts.size())
                throw damaged(DamageDetail::StringPastRecord);
            const Bytes part = m_parts[m_part];
            const std::size_t width = wide ? 2 : 1;
            const std::size_t available = std::min<std::size_t>(count, (part.size() - m_pos) / width);
            if (available == 0) {
                // The characters go on in the next part, which starts with their flags byte.
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size() || m_parts[m_part].empty())
                    throw damaged(DamageDetail::StringPastRecord);
                wide = (m_parts[m_part][m_pos++] & 0x01) != 0;
                continue;
            }
            for (std::size_t i = 0; i < available; ++i) {
                if (wide)
                    appendUtf16Unit(out, u16(part, m_pos + 2 * i), pendingHigh);
                else
                    appendUtf8(out, part[m_pos + i]);
            }
            m_pos += available * width;
            count -= static_cast<std::uint32_t>(available);
        }
        flushUtf16(out, pendingHigh);
    }

    std::vector<Bytes> m_parts;
    std::size_t m_part = 0;
    std::size_t m_pos = 0;
};

double rkValue(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// ---- the container ------------------------------------------------------------------------------

struct GObjectUnref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

std::string takeMessage(GError*& error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    error = nullptr;
    return message;
}

GsfInput* childNamed(GsfInfile* folder, const char* name) {
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        const char* childName = gsf_infile_name_by_index(folder, i);
        if (childName && g_ascii_strcasecmp(childName, name) == 0)
            return gsf_infile_child_by_index(folder, i);
    }
    return nullptr;
}

// Whether the compound file has a directory entry for a stream of this name (ASCII letters, any
// case), valid or not. Directory entries are 128 bytes, in sectors of 512 or 4096 bytes after a
// header of one sector, so they lie at multiples of 128: name (64 bytes of UTF-16LE), its length
// in bytes with the terminating zero (2 bytes), object type (1 byte, 2 = stream).
bool hasStreamEntryNamed(const InputFile& file, std::u16string_view name) {
    constexpr std::size_t ENTRY = 128;
    constexpr std::size_t CHUNK = 1 << 20; // a multiple of the entry size
    const auto same = [&](const std::uint8_t* entry) {
        if (u16(Bytes(entry, ENTRY), 64) != (name.size() + 1) * 2 || entry[66] != 2)
            return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char16_t c = static_cast<char16_t>(entry[2 * i] | (entry[2 * i + 1] << 8));
            if (g_ascii_tolower(static_cast<gchar>(c)) != g_ascii_tolower(static_cast<gchar>(name[i])) || c > 0x7F)
                return false;
        }
        return true;
    };
    std::vector<std::uint8_t> chunk(CHUNK);
    for (std::uint64_t offset = 512; offset + ENTRY <= file.size(); offset += CHUNK) {
        const ssize_t got = ::pread(file.descriptor(), chunk.data(), CHUNK, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        for (std::size_t at = 0; at + ENTRY <= static_cast<std::size_t>(got); at += ENTRY) {
            if (same(chunk.data() + at))
                return true;
        }
    }
    return false;
}

// The substreams of the Workbook stream that are read: the workbook globals, then the sheet.
enum class Substream { Globals, Sheet };

// Set while this thread reads a compound file with libgsf.
thread_local bool t_readingContainer = false;

// The Workbook stream of a compound file, open for reading. While it lives, libgsf's own messages
// from this thread are dropped (the import reports failures itself).
class WorkbookStream {
public:
    WorkbookStream(const InputFile& file, const ImportLimits& limits) {
        static std::once_flag initialised;
        std::call_once(initialised, [] {
            gsf_init();
            // A damaged file makes libgsf log its own findings (some without a log domain); the import
            // reports the failure itself. Only messages logged by this thread while it reads a
            // container are dropped: everything else still reaches glib's default handler.
            for (const char* domain : {"libgsf", "libgsf:msole", static_cast<const char*>(nullptr)})
                g_log_set_handler(
                    domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                    [](const gchar* logDomain, GLogLevelFlags level, const gchar* message, gpointer) {
                        if (!t_readingContainer)
                            g_log_default_handler(logDomain, level, message, nullptr);
                    },
                    nullptr);
        });
        t_readingContainer = true;
        try {
            open(file, limits);
        } catch (...) {
            t_readingContainer = false;
            throw;
        }
    }
    ~WorkbookStream() {
        m_stream.reset();
        m_container.reset();
        m_input.reset();
        t_readingContainer = false;
    }
    WorkbookStream(const WorkbookStream&) = delete;
    WorkbookStream& operator=(const WorkbookStream&) = delete;

    std::uint64_t size() const { return m_size; }

    // The substream that begins at offset: its BOF record, every record up to the EOF that closes
    // it (substreams nested in it, such as embedded charts, included), that EOF, and nothing more.
    // Read record by record, so that only this part of the stream is ever held.
    // The bytes it holds count in held.
    std::vector<std::uint8_t> substream(std::uint64_t offset, Substream which, HeldBytes& held) {
        const bool sheet = which == Substream::Sheet;
        if (offset >= m_size)
            throw damaged(sheet ? DamageDetail::SheetOffsetPastEnd : DamageDetail::WorkbookOffsetPastEnd);
        if (gsf_input_seek(m_stream.get(), static_cast<gsf_off_t>(offset), G_SEEK_SET))
            throw damaged(DamageDetail::StreamUnreadable);
        std::vector<std::uint8_t> bytes;
        std::uint64_t at = offset;
        int depth = 0;
        do {
            std::uint8_t header[4];
            if (at + 4 > m_size)
                throw damaged(sheet ? DamageDetail::SheetNoEof : DamageDetail::WorkbookNoEof);
            read(header, 4);
            const std::uint16_t id = static_cast<std::uint16_t>(header[0] | (header[1] << 8));
            const std::size_t length = static_cast<std::size_t>(header[2] | (header[3] << 8));
            if (at + 4 + length > m_size)
                throw damaged(DamageDetail::RecordPastEnd);
            const std::size_t start = bytes.size();
            held.add(4 + length);
            bytes.resize(start + 4 + length);
            std::memcpy(bytes.data() + start, header, 4);
            read(bytes.data() + start + 4, length);
            at += 4 + length;
            if (id == Rec::BOF)
                ++depth;
            else if (id == Rec::EOF_)
                --depth;
            else if (depth == 0)
                break; // a substream starts with its BOF; the caller says what is wrong
        } while (depth > 0);
        return bytes;
    }

private:
    void read(std::uint8_t* out, std::size_t count) {
        if (count > 0 && !gsf_input_read(m_stream.get(), count, out))
            throw damaged(DamageDetail::StreamUnreadable);
    }

    void open(const InputFile& file, const ImportLimits& limits) {
        GError* error = nullptr;
        std::FILE* const stdioStream = file.openStream();
        // libgsf closes the stream with the input (keep_open false); not when it fails to make one.
        m_input.reset(gsf_input_stdio_new_FILE(file.path().c_str(), stdioStream, FALSE));
        if (!m_input) {
            std::fclose(stdioStream);
            throw ImportFailure{.reason = ImportReason::CannotRead};
        }
        m_container.reset(gsf_infile_msole_new(m_input.get(), &error));
        if (!m_container)
            throw ImportFailure{
                .reason = ImportReason::Damaged, .damage = DamageDetail::Ole2Unreadable, .detail = takeMessage(error)};
        m_stream.reset(childNamed(m_container.get(), "Workbook"));
        if (!m_stream) {
            GPtr<GsfInput> old(childNamed(m_container.get(), "Book"));
            if (old)
                throw ImportFailure{.reason = ImportReason::OldExcel};
            // A workbook saved with a password (Office's agile or standard encryption) is an OLE2
            // container that holds the encrypted package and how to decrypt it.
            GPtr<GsfInput> info(childNamed(m_container.get(), "EncryptionInfo"));
            GPtr<GsfInput> package(childNamed(m_container.get(), "EncryptedPackage"));
            if (info || package)
                throw ImportFailure{.reason = ImportReason::EncryptedPackage};
            // libgsf leaves out directory entries that it finds impossible (a size beyond the file, a
            // start sector outside it): the stream is there, but damaged.
            if (hasStreamEntryNamed(file, u"Workbook"))
                throw damaged(DamageDetail::DirectoryEntryImpossible);
            throw ImportFailure{.reason = ImportReason::NoWorkbookStream};
        }
        const gsf_off_t size = gsf_input_size(m_stream.get());
        // The directory's claim of the stream's size can't exceed the file that holds the stream.
        if (size < 0 || static_cast<std::uint64_t>(size) > file.size())
            throw ImportFailure{.reason = ImportReason::Damaged,
                                .damage = DamageDetail::StreamSizeImpossible,
                                .amount = static_cast<std::int64_t>(size),
                                .bound = file.size()};
        if (static_cast<std::uint64_t>(size) > limits.maxXlsStreamBytes)
            throw ImportFailure{.reason = ImportReason::StreamTooLarge, .bound = limits.maxXlsStreamBytes};
        if (size == 0)
            throw damaged(DamageDetail::WorkbookStreamEmpty);

        m_size = static_cast<std::uint64_t>(size);
    }

    GPtr<GsfInput> m_input;
    GPtr<GsfInfile> m_container;
    GPtr<GsfInput> m_stream;
    std::uint64_t m_size = 0;
};

// ---- globals and the sheet ---------------------------------------------------------------------

struct SheetEntry {
    bool found = false;
    std::uint32_t offset = 0;
    std::uint8_t type = 0;
};

void checkBof(const Record& record, std::uint16_t expectedType) {
    if (record.id != Rec::BOF || record.data.size() < 4)
        throw damaged(expectedType == BOF_WORKSHEET ? DamageDetail::SheetNoBof : DamageDetail::WorkbookNoBof);
    if (u16(record.data, 0) != BIFF8_VERSION)
        throw ImportFailure{.reason = ImportReason::NotBiff8};
    if (u16(record.data, 2) != expectedType)
        throw damaged(expectedType == BOF_WORKSHEET ? DamageDetail::SheetWrongType : DamageDetail::WorkbookWrongType);
}

std::string sheetName(Bytes data) {
    // BOUNDSHEET: offset (4), state (1), type (1), character count (1), flags (1), characters.
    const std::size_t count = data[6];
    const bool wide = data[7] & 0x01;
    if (data.size() < 8 + count * (wide ? 2 : 1))
        throw damaged(DamageDetail::SheetNamePastRecord);
    std::string name;
    std::uint16_t pendingHigh = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (wide)
            appendUtf16Unit(name, u16(data, 8 + 2 * i), pendingHigh);
        else
            appendUtf8(name, data[8 + i]);
    }
    flushUtf16(name, pendingHigh);
    return name;
}

void readSst(ContinuedReader reader, SharedStrings& strings) {
    reader.dword(); // references in the workbook
    const std::uint32_t unique = reader.dword();
    for (std::uint32_t i = 0; i < unique; ++i) {
        if (reader.atEnd())
            break; // some writers overstate the count; the strings present are what there is
        strings.checkRoomForEntry();
        reader.readString(strings.pending());
        strings.finishEntry();
    }
}

// The number formats of the workbook globals: the codes of the FORMAT records by their index, and
// the format index of each XF, which a cell record names by its position among the XF records.
// A cell XF's own format index is the one shown, whether or not its flags mark the format as
// differing from its parent style's.
class XlsFormats {
public:
    explicit XlsFormats(HeldBytes& held) : m_held(held) {}
    ~XlsFormats() { m_held.remove(m_accounted); }
    XlsFormats(const XlsFormats&) = delete;
    XlsFormats& operator=(const XlsFormats&) = delete;

    // FORMAT: the format index (2 bytes), then the code as a string with a 2-byte count. A later
    // record of the same index replaces the earlier one.
    void addFormat(ContinuedReader reader) {
        const std::uint16_t index = reader.word();
        std::string code;
        reader.readString(code);
        account(FORMAT_OVERHEAD_BYTES + code.size());
        m_formats.insert_or_assign(index, std::move(code));
    }
    // XF: font (2 bytes), format index (2), then type, protection, alignment, borders and area.
    void addXf(Bytes data) {
        if (m_xfFormats.size() > MAX_XF_INDEX)
            return; // cell records cannot name it
        account(sizeof(std::uint16_t));
        m_xfFormats.push_back(data.size() >= 4 ? u16(data, 2) : 0); // too short to say: General
    }
    // DATEMODE: 1 when the workbook counts its dates from 1904-01-01.
    void setDateMode(Bytes data) { m_date1904 = data.size() >= 2 && u16(data, 0) == 1; }

    // The codes of the XFs, after the globals: FORMAT records, else the built-in format of the
    // index under locale.
    void resolve(ShownLocale locale) {
        std::unordered_map<std::uint16_t, std::uint32_t> slots;
        m_xfCodes.reserve(m_xfFormats.size());
        for (const std::uint16_t index : m_xfFormats) {
            auto [slot, added] = slots.try_emplace(index, static_cast<std::uint32_t>(m_codes.size()));
            if (added) {
                const auto found = m_formats.find(index);
                m_codes.push_back(found != m_formats.end() ? found->second : builtinFormatCode(index, locale));
                account(FORMAT_OVERHEAD_BYTES + m_codes.back().size());
            }
            m_xfCodes.push_back(slot->second);
        }
        account(m_xfCodes.size() * sizeof(std::uint32_t));
    }
    // The code of a cell whose record names XF xf; empty (General) for an XF that is not there.
    std::string_view code(std::uint16_t xf) const {
        return xf < m_xfCodes.size() ? std::string_view(m_codes[m_xfCodes[xf]]) : std::string_view();
    }
    DateSystem dates() const { return excelDateSystem(m_date1904); }

private:
    // Cell records name their XF in 2 bytes.
    static constexpr std::size_t MAX_XF_INDEX = 0xFFFF;
    // What an entry costs beyond its text.
    static constexpr std::uint64_t FORMAT_OVERHEAD_BYTES = 64;

    void account(std::uint64_t bytes) {
        m_held.add(bytes);
        m_accounted += bytes;
    }

    HeldBytes& m_held;
    std::uint64_t m_accounted = 0;
    std::unordered_map<std::uint16_t, std::string> m_formats;
    std::vector<std::uint16_t> m_xfFormats;
    std::vector<std::string> m_codes;     // one per format index in use
    std::vector<std::uint32_t> m_xfCodes; // of each XF, its entry in m_codes
    bool m_date1904 = false;
};

// Reads the workbook globals: the shared strings, the number formats (when formats is given),
// and the sheet named `wanted`. When names is given, the names of the worksheets are added to it
// in their order.
SheetEntry readGlobals(const std::vector<std::uint8_t>& globals, SharedStrings& strings, std::string_view wanted,
                       XlsFormats* formats, std::vector<std::string>* names = nullptr) {
    RecordReader reader(Bytes(globals), 0);
    if (reader.atEnd())
        throw damaged(DamageDetail::WorkbookStreamEmpty);
    checkBof(reader.next(), BOF_GLOBALS);
    SheetEntry sheet;
    for (;;) {
        if (reader.atEnd())
            throw damaged(DamageDetail::GlobalsNoEof);
        const Record record = reader.next();
        switch (record.id) {
        case Rec::EOF_:
            return sheet;
        case Rec::FILEPASS:
            throw ImportFailure{.reason = ImportReason::Encrypted};
        case Rec::BOUNDSHEET:
            if (record.data.size() < 8)
                throw damaged(DamageDetail::BoundsheetTooShort);
            if (names) {
                if (record.data[5] == 0)
                    names->push_back(sheetName(record.data));
            } else if (!sheet.found && sheetName(record.data) == wanted) {
                sheet.found = true;
                sheet.offset = u32(record.data, 0);
                sheet.type = record.data[5];
            }
            break;
        case Rec::SST:
            if (!names)
                readSst(ContinuedReader(reader.continued(record)), strings);
            break;
        case Rec::FORMAT:
            if (formats)
                formats->addFormat(ContinuedReader(reader.continued(record)));
            break;
        case Rec::XF:
            if (formats)
                formats->addXf(record.data);
            break;
        case Rec::DATEMODE:
            if (formats)
                formats->setDateMode(record.data);
            break;
        default:
            break;
        }
    }
}

class SheetReader {
public:
    // With shownBooleans (for the Shown style), booleans are handed over as the numbers 1 and 0, as
    // a spreadsheet shows the booleans of a BIFF8 file. The cells handed over are noted in probe
    // when it is given.
    SheetReader(ColumnCollector& out, const SharedStrings& strings, const XlsFormats& formats,
                const ImportLimits& limits, bool shownBooleans, CellFormats* probe)
        : m_out(out), m_strings(strings), m_formats(formats), m_limits(limits), m_shownBooleans(shownBooleans),
          m_probe(probe) {}

    // sheet: the sheet's substream.
    void read(Bytes sheet) {
        RecordReader reader(sheet, 0);
        checkBof(reader.next(), BOF_WORKSHEET);
        int depth = 1; // charts embedded in the sheet bring their own BOF ... EOF
        while (depth > 0) {
            if (reader.atEnd())
                throw damaged(DamageDetail::SheetNoEof);
            const Record record = reader.next();
            if (record.id == Rec::BOF) {
                ++depth;
            } else if (record.id == Rec::EOF_) {
                --depth;
            } else if (depth == 1) {
                cell(reader, record);
            }
        }
    }

private:
    // Row and column (1-based) of a cell record; checks that `size` bytes are there.
    std::int64_t position(const Record& record, std::size_t size, std::int64_t& column) const {
        if (record.data.size() < size)
            throw damaged(DamageDetail::CellRecordTooShort);
        const std::int64_t row = u16(record.data, 0) + 1;
        column = u16(record.data, 2) + 1;
        if (column > m_limits.maxColumns)
            throw ImportFailure{.reason = ImportReason::ColumnBeyondGrid,
                                .row = row,
                                .bound = static_cast<std::uint64_t>(m_limits.maxColumns)};
        m_out.noteRow(row);
        return row;
    }

    void cell(RecordReader& reader, const Record& record) {
        const std::uint16_t id = record.id;
        if (id != Rec::SHRFMLA && id != Rec::ARRAY && id != Rec::TABLE && id != Rec::STRING && id != Rec::CONTINUE)
            m_pendingStringRow = 0;
        std::int64_t column = 0;
        switch (id) {
        case Rec::LABELSST: {
            const std::int64_t row = position(record, 10, column);
            const std::uint32_t index = u32(record.data, 6);
            if (index >= m_strings.size())
                throw ImportFailure{.reason = ImportReason::BadSharedStringIndex,
                                    .row = row,
                                    .column = column,
                                    .amount = index,
                                    .bound = m_strings.size()};
            if (m_out.wants(column))
                set(row, column, std::string(m_strings.at(index)), xfOf(record.data));
            break;
        }
        case Rec::LABEL:
        case Rec::RSTRING: {
            const std::int64_t row = position(record, 9, column);
            auto parts = reader.continued(record);
            if (m_out.wants(column)) {
                parts[0] = parts[0].subspan(6);
                std::string text;
                ContinuedReader(std::move(parts)).readString(text);
                set(row, column, std::move(text), xfOf(record.data));
            }
            break;
        }
        case Rec::NUMBER: {
            const std::int64_t row = position(record, 14, column);
            if (m_out.wants(column))
                set(row, column, f64(record.data, 6), xfOf(record.data));
            break;
        }
        case Rec::RK: {
            const std::int64_t row = position(record, 10, column);
            if (m_out.wants(column))
                set(row, column, rkValue(u32(record.data, 6)), xfOf(record.data));
            break;
        }
        case Rec::MULRK: {
            // Row, first column, then 6 bytes (format, RK value) per cell, and the last column.
            const std::int64_t row = position(record, 12, column);
            forWantedCells(column, (record.data.size() - 6) / 6, [&](std::int64_t at, std::size_t k) {
                set(row, at, rkValue(u32(record.data, 4 + 6 * k + 2)), u16(record.data, 4 + 6 * k));
            });
            break;
        }
        case Rec::BOOLERR: {
            const std::int64_t row = position(record, 8, column);
            if (m_out.wants(column)) {
                if (record.data[7] == 0)
                    setBoolean(row, column, record.data[6] != 0, xfOf(record.data), true);
                else
                    set(row, column, CellError{record.data[6]}, xfOf(record.data));
            }
            break;
        }
        case Rec::BLANK: {
            const std::int64_t row = position(record, 6, column);
            if (m_out.wants(column))
                m_out.setText(row, column, {});
            break;
        }
        case Rec::MULBLANK: {
            // Row, first column, then 2 bytes (format) per cell, and the last column.
            const std::int64_t row = position(record, 6, column);
            forWantedCells(column, (record.data.size() - 6) / 2,
                           [&](std::int64_t at, std::size_t) { m_out.setText(row, at, {}); });
            break;
        }
        case Rec::FORMULA: {
            const std::int64_t row = position(record, 14, column);
            if (m_out.wants(column))
                formulaResult(record.data, row, column);
            break;
        }
        case Rec::STRING:
            if (m_pendingStringRow != 0) {
                std::string text;
                ContinuedReader(reader.continued(record)).readString(text);
                set(m_pendingStringRow, m_pendingStringColumn, std::move(text), m_pendingStringXf);
                m_pendingStringRow = 0;
            }
            break;
        default:
            break;
        }
    }

    // The wanted ones of `cells` cells in a row from column `first` on: fn(column, k) for the k-th.
    template <typename Fn> void forWantedCells(std::int64_t first, std::size_t cells, Fn fn) {
        for (std::size_t k = 0; k < cells; ++k) {
            const std::int64_t at = first + static_cast<std::int64_t>(k);
            if (m_out.wants(at))
                fn(at, k);
        }
    }

    // A cell record's XF: after its row and column.
    static std::uint16_t xfOf(Bytes data) { return u16(data, 4); }

    void set(std::int64_t row, std::int64_t column, const CellValue& value, std::uint16_t xf) {
        setCell(m_out, m_probe, row, column, value, m_formats.code(xf));
    }
    // A boolean of a BOOLERR record (constant) or of a formula's result. A spreadsheet shows those
    // of a BIFF8 file as the numbers 1 and 0: a formula's through its cell's format, a constant's
    // in General whatever its cell's format says.
    void setBoolean(std::int64_t row, std::int64_t column, bool value, std::uint16_t xf, bool constant) {
        if (!m_shownBooleans)
            set(row, column, value, xf);
        else if (constant)
            setCell(m_out, m_probe, row, column, value ? 1.0 : 0.0, {});
        else
            set(row, column, value ? 1.0 : 0.0, xf);
    }

    // FORMULA: row, column, XF, then the result in 8 bytes: a double, or (when its last two bytes
    // are 0xFFFF) a kind in its first byte and a boolean or error code in its third.
    void formulaResult(Bytes data, std::int64_t row, std::int64_t column) {
        if (data[12] != 0xFF || data[13] != 0xFF)
            return set(row, column, f64(data, 6), xfOf(data));
        switch (data[6]) {
        case 0: // the text follows in a STRING record
            m_out.setText(row, column, {});
            m_pendingStringRow = row;
            m_pendingStringColumn = column;
            m_pendingStringXf = xfOf(data);
            break;
        case 1:
            setBoolean(row, column, data[8] != 0, xfOf(data), false);
            break;
        case 2:
            set(row, column, CellError{data[8]}, xfOf(data));
            break;
        default:
            m_out.setText(row, column, {});
            break;
        }
    }

    ColumnCollector& m_out;
    const SharedStrings& m_strings;
    const XlsFormats& m_formats;
    const ImportLimits& m_limits;
    const bool m_shownBooleans;
    CellFormats* const m_probe;
    std::int64_t m_pendingStringRow = 0;
    std::int64_t m_pendingStringColumn = 0;
    std::uint16_t m_pendingStringXf = 0;
};

} // namespace

namespace {

void readXlsCells(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result,
                  CellFormats* probe) {
    WorkbookStream stream(file, limits);
    ColumnCollector collector(limits, options);
    SharedStrings strings(limits.maxSharedStrings, limits.maxSharedStringBytes, collector.heldBytes());
    XlsFormats formats(collector.heldBytes());
    // The globals, then the sheet: each substream is held only while it is read.
    const auto readSubstream = [&](std::uint64_t offset, Substream which, auto&& read) {
        const std::vector<std::uint8_t> records = stream.substream(offset, which, collector.heldBytes());
        read(records);
        collector.heldBytes().remove(records.size());
    };
    const std::string wanted = options.sheet.empty() ? IMPORT_SHEET_NAME : options.sheet;
    SheetEntry sheet;
    readSubstream(0, Substream::Globals, [&](const std::vector<std::uint8_t>& globals) {
        sheet = readGlobals(globals, strings, wanted, &formats);
    });
    if (!sheet.found)
        throw ImportFailure{.reason = ImportReason::NoSheet1};
    if (sheet.type != 0)
        throw ImportFailure{.reason = ImportReason::SheetNotWorksheet};
    formats.resolve(options.locale);
    setDates(collector, probe, formats.dates());
    readSubstream(sheet.offset, Substream::Sheet, [&](const std::vector<std::uint8_t>& records) {
        SheetReader(collector, strings, formats, limits, options.numbers == NumberStyle::Shown, probe).read(records);
    });
    collector.take(result);
}

} // namespace

void readXlsColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result) {
    readXlsCells(file, options, limits, result, nullptr);
}

CellFormats readXlsCellFormats(const std::string& path, const ImportOptions& options, const ImportLimits& limits) {
    return gatherCellFormats(path, options, limits, readXlsCells);
}

std::vector<std::string> listXlsSheets(InputFile& file, const ImportLimits& limits) {
    WorkbookStream stream(file, limits);
    HeldBytes held(limits.maxHeldBytes);
    SharedStrings strings(limits.maxSharedStrings, limits.maxSharedStringBytes, held);
    std::vector<std::string> names;
    const std::vector<std::uint8_t> globals = stream.substream(0, Substream::Globals, held);
    readGlobals(globals, strings, {}, nullptr, &names);
    return names;
}

ImportResult readXlsColumnA(const std::string& path, const ImportLimits& limits) {
    return runImport(path, ImportOptions{}, limits, readXlsColumn);
}
