/*
 * Inserts one fixed entry into a PDF's catalog and repairs the byte offsets that the insertion
 * moves. The copy works backwards from startxref to the cross-reference table, the trailer and the
 * catalog, and checks them before the first byte goes out. Then it writes in file order: the bytes
 * up to the insertion point, the entry, the remaining objects, a rebuilt table, the trailer and a
 * new startxref. The input must be seekable, since it is read out of order.
 */
#include "PdfPrintScaling.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

constexpr std::string_view PRINT_SCALING_NONE = " /ViewerPreferences << /PrintScaling /None >>";
constexpr std::size_t SLICE = 1 << 16;

struct XrefEntry {
    std::uint64_t offset = 0;
    std::string rest; // " ggggg n" or " ggggg f"
};

struct XrefSection {
    std::uint64_t first = 0;
    std::vector<XrefEntry> entries;
};

bool isPdfSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isPdfSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isPdfSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads leading digits only: what follows them is ignored, so "0 R" gives 0, while a leading
// space, a sign or a value beyond 64 bits gives nothing.
std::optional<std::uint64_t> number(std::string_view s) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end == s.data())
        return std::nullopt;
    return value;
}

std::string readAt(std::istream& in, std::uint64_t offset, std::size_t length) {
    // An earlier read may have hit the end of the file, and a stream in a failed state would
    // refuse the next read.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(length, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

// A line without its end of line; false at the end of the input.
bool readLine(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    while (in.get(c)) {
        if (c == '\n')
            return true;
        if (c == '\r') {
            if (in.peek() == '\n')
                in.get(c);
            return true;
        }
        line += c;
    }
    return !line.empty();
}

// Copies the half-open range [from, to); from must not exceed to, because the difference is
// unsigned. writeFailed is set when write refuses a slice and left alone when the input ends
// early.
bool copyRange(std::istream& in, std::uint64_t from, std::uint64_t to,
               const std::function<bool(std::string_view)>& write, bool& writeFailed) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(from));
    std::string slice(SLICE, '\0');
    for (std::uint64_t left = to - from; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, SLICE));
        if (!in.read(slice.data(), static_cast<std::streamsize>(n)))
            return false;
        if (!write(std::string_view(slice.data(), n))) {
            writeFailed = true;
            return false;
        }
        left -= n;
    }
    return true;
}

std::string tenDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

} // namespace

std::string copyPdfWithPrintScalingNone(std::istream& in, const std::function<bool(std::string_view)>& write) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end <= 0)
        return "not a PDF: empty";
    const auto size = static_cast<std::uint64_t>(end);

    // startxref near the end of the file.
    const std::uint64_t tailStart = size > 1024 ? size - 1024 : 0;
    const std::string tail = readAt(in, tailStart, static_cast<std::size_t>(size - tailStart));
    const std::size_t startxref = tail.rfind("startxref");
    if (startxref == std::string::npos)
        return "not a PDF: no startxref";
    std::string_view afterKeyword = std::string_view(tail).substr(startxref + 9);
    afterKeyword = trimmed(afterKeyword.substr(0, afterKeyword.find("%%EOF")));
    const std::optional<std::uint64_t> xrefOffset = number(afterKeyword);
    if (!xrefOffset || *xrefOffset >= size)
        return "not a PDF: bad startxref";

    // The cross-reference table and the trailer.
    in.clear();
    in.seekg(static_cast<std::streamoff>(*xrefOffset));
    std::string line;
    if (!readLine(in, line) || trimmed(line) != "xref")
        return "no classic cross-reference table at startxref";
    std::vector<XrefSection> sections;
    std::uint64_t trailerStart = 0;
    for (;;) {
        // Noted before each line is read, so that after the break it points at the trailer line
        // itself.
        trailerStart = static_cast<std::uint64_t>(in.tellg());
        if (!readLine(in, line))
            return "cross-reference table without trailer";
        const std::string_view header = trimmed(line);
        if (header.starts_with("trailer"))
            break;
        const std::size_t space = header.find(' ');
        const auto first = number(header.substr(0, space));
        const auto count = space == std::string_view::npos ? std::nullopt : number(trimmed(header.substr(space)));
        if (!first || !count)
            return "bad cross-reference subsection";
        XrefSection section{*first, {}};
        // The count comes from the file, and an entry takes 20 bytes, so size / 20 bounds the
        // reservation however large the stated count is.
        section.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*count, size / 20)));
        for (std::uint64_t i = 0; i < *count; ++i) {
            if (!readLine(in, line))
                return "cross-reference table cut short";
            const std::string_view entry = trimmed(line);
            const auto offset = number(entry.substr(0, 10));
            // Ten digits, a space, five digits, a space and the type letter make 18 characters;
            // the size test comes first so that entry[17] exists.
            if (entry.size() != 18 || !offset || (entry[17] != 'n' && entry[17] != 'f'))
                return "bad cross-reference entry";
            section.entries.push_back({*offset, std::string(entry.substr(10))});
        }
        sections.push_back(std::move(section));
    }
    // The trailer dictionary: from "trailer" to "startxref".
    const std::string afterTable = readAt(in, trailerStart, static_cast<std::size_t>(size - trailerStart));
    const std::size_t trailerKeyword = afterTable.find("trailer");
    const std::size_t trailerEnd = afterTable.find("startxref");
    if (trailerKeyword == std::string::npos || trailerEnd == std::string::npos || trailerEnd < trailerKeyword)
        return "bad trailer";
    const std::string trailer = afterTable.substr(trailerKeyword, trailerEnd - trailerKeyword);
    // /Prev links to an older table, whose offsets this copy would not move.
    if (trailer.find("/Prev") != std::string::npos)
        return "updated PDF (more than one cross-reference table)";
    const std::size_t root = trailer.find("/Root");
    if (root == std::string::npos)
        return "trailer without /Root";
    std::istringstream rootRef(trailer.substr(root + 5));
    std::uint64_t rootObject = 0;
    if (!(rootRef >> rootObject))
        return "bad /Root";

    // The catalog, and where its dictionary opens.
    std::optional<std::uint64_t> catalogOffset;
    for (const XrefSection& section : sections) {
        // The first comparison keeps the unsigned subtraction from wrapping. With first = 3 and
        // four entries, object 5 is index 2.
        if (rootObject >= section.first && rootObject - section.first < section.entries.size()) {
            const XrefEntry& entry = section.entries[static_cast<std::size_t>(rootObject - section.first)];
            if (entry.rest.back() == 'n')
                catalogOffset = entry.offset;
        }
    }
    if (!catalogOffset || *catalogOffset >= *xrefOffset)
        return "catalog not found";
    // The read stops at the table, so the "<<" found in it, and with it insertAt, never lies
    // beyond xrefOffset; the later range copy depends on that.
    const std::string catalog = readAt(
        in, *catalogOffset, static_cast<std::size_t>(std::min<std::uint64_t>(*xrefOffset - *catalogOffset, 4096)));
    const std::size_t open = catalog.find("<<");
    const std::size_t objEnd = catalog.find("endobj");
    // The offset must lead to the object itself: its number comes first, and "obj" stands before
    // the dictionary opens. A missing "obj" is npos, which is greater than open and so refused
    // too.
    if (!catalog.starts_with(std::to_string(rootObject) + " ") || open == std::string::npos ||
        catalog.find("obj") > open || catalog.find("/Catalog") == std::string::npos)
        return "catalog not found";
    if (catalog.substr(0, objEnd).find("/ViewerPreferences") != std::string::npos)
        return "the catalog has viewer preferences already";
    // Directly behind "<<". A catalog at offset 15 that begins "1 0 obj", a line feed and "<<" has
    // open = 8, so insertAt = 25.
    const std::uint64_t insertAt = *catalogOffset + open + 2;
    const std::uint64_t shift = PRINT_SCALING_NONE.size();

    bool writeFailed = false;
    const auto put = [&](std::string_view bytes) {
        if (!writeFailed && !write(bytes))
            writeFailed = true;
        return !writeFailed;
    };
    // Up to here nothing has been written, so the refusals above leave the output untouched.
    if (!copyRange(in, 0, insertAt, write, writeFailed) || !put(PRINT_SCALING_NONE) ||
        !copyRange(in, insertAt, *xrefOffset, write, writeFailed))
        return writeFailed ? "write failed" : "input cut short";
    std::string table = "xref\n";
    for (const XrefSection& section : sections) {
        table += std::to_string(section.first) + " " + std::to_string(section.entries.size()) + "\n";
        for (const XrefEntry& entry : section.entries) {
            // Only objects in use at or behind the insertion point move: with insertAt = 25 and
            // the 45 inserted bytes, 200 becomes 245. The catalog starts before that point and
            // keeps its offset, and a free entry's number is not a byte position.
            const bool moves = entry.rest.back() == 'n' && entry.offset >= insertAt;
            // Ten digits, the 8 kept characters, a space and a line feed: the 20 bytes an entry
            // must have.
            table += tenDigits(moves ? entry.offset + shift : entry.offset) + entry.rest + " \n";
            if (table.size() >= SLICE) {
                if (!put(table))
                    return "write failed";
                table.clear();
            }
        }
    }
    table += trailer;
    // The table lies behind the insertion, so its own offset moves by the full length.
    table += "startxref\n" + std::to_string(*xrefOffset + shift) + "\n%%EOF\n";
    if (!put(table))
        return "write failed";
    return {};
}

std::optional<std::string> pdfWithPrintScalingNone(std::string_view pdf) {
    std::istringstream in{std::string(pdf)};
    std::string out;
    out.reserve(pdf.size() + PRINT_SCALING_NONE.size());
    if (!copyPdfWithPrintScalingNone(in, [&](std::string_view bytes) {
             out.append(bytes);
             return true;
         }).empty())
        return std::nullopt;
    return out;
}
