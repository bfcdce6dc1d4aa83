#include "ProfileFile.h"
#include "AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file is "ANSI" text: its bytes are kept as they are, only ASCII letters fold for matching,
// and every line that is not the one written is copied byte for byte. Each line keeps its own
// terminator (CR LF or LF); lines that we add take the style of the file's first line end.

namespace {

constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

constexpr char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

enum class ReadStatus { Ok, Missing, Unreadable };

// Reads the whole file. Anything but a readable regular file (a directory, a device, a file
// without read permission) is unreadable; only a path that doesn't exist counts as missing.
ReadStatus readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK so that a FIFO of that name can't hang the caller on open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Unreadable;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            bytes.clear();
            return ReadStatus::Unreadable;
        }
    }
    ::close(fd);
    return ReadStatus::Ok;
}

struct Line {
    std::size_t begin = 0;      // first byte of the line
    std::size_t contentEnd = 0; // end of the line without its terminator (CR LF or LF)
    std::size_t next = 0;       // first byte after the terminator
};

std::vector<Line> splitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        Line line;
        line.begin = pos;
        if (lf == std::string::npos) {
            line.contentEnd = line.next = bytes.size();
        } else {
            line.contentEnd = (lf > pos && bytes[lf - 1] == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

std::string lineEndingOf(const std::string& bytes) {
    const std::size_t lf = bytes.find('\n');
    return (lf != std::string::npos && lf > 0 && bytes[lf - 1] == '\r') ? "\r\n" : "\n";
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;      // section or key name, trimmed
    std::size_t valueBegin = 0; // value bytes in the file, trimmed, key lines only
    std::size_t valueEnd = 0;
};

// "[name]" opens a section (blanks allowed around the name; the last ']' closes it), "key=value"
// is a setting (the first '=' splits it), a line starting with ';' is a comment. Everything else,
// lines without '=' among them, is kept but means nothing.
ParsedLine parseLine(const std::string& bytes, const Line& line) {
    ParsedLine parsed;
    std::size_t begin = line.begin;
    // A UTF-8 byte order mark, as editors put it, doesn't hide the first section.
    if (begin == 0 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 && line.contentEnd >= 3)
        begin = 3;
    const std::string_view text(bytes.data() + begin, line.contentEnd - begin);
    const std::string_view content = trim(text);
    if (content.empty() || content.front() == ';')
        return parsed;
    if (content.front() == '[') {
        const std::size_t close = content.rfind(']');
        if (close == std::string_view::npos)
            return parsed;
        parsed.kind = LineKind::Section;
        parsed.name = trim(content.substr(1, close - 1));
        return parsed;
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return parsed;
    parsed.name = trim(text.substr(0, eq));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = LineKind::Key;
    std::size_t valueBegin = begin + eq + 1;
    std::size_t valueEnd = line.contentEnd;
    while (valueBegin < valueEnd && isBlank(bytes[valueBegin]))
        ++valueBegin;
    while (valueEnd > valueBegin && isBlank(bytes[valueEnd - 1]))
        --valueEnd;
    parsed.valueBegin = valueBegin;
    parsed.valueEnd = valueEnd;
    return parsed;
}

struct Location {
    bool sectionFound = false;
    std::size_t lastLineOfSection = 0; // the header or the section's last key line
    bool keyFound = false;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// Finds the first section of that name and in it the first key of that name: of duplicates, the
// first counts.
Location locate(const std::string& bytes, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
    Location where;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parseLine(bytes, lines[i]);
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break;
            if (equalsIgnoringCase(parsed.name, section)) {
                inSection = true;
                where.sectionFound = true;
                where.lastLineOfSection = i;
            }
        } else if (parsed.kind == LineKind::Key && inSection) {
            where.lastLineOfSection = i;
            if (equalsIgnoringCase(parsed.name, key)) {
                where.keyFound = true;
                where.valueBegin = parsed.valueBegin;
                where.valueEnd = parsed.valueEnd;
                break;
            }
        }
    }
    return where;
}

// A matching pair of quotes around a value is not part of it.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Blanks, an optional sign and decimal digits up to the first other character. The digits
// accumulate modulo 2^32 and the result is taken as a signed 32-bit value: "4294967297" reads as
// 1, "2147483648" as -2147483648.
int parseLenientInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::uint32_t total = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        total = total * 10u + static_cast<std::uint32_t>(s[i] - '0');
    if (negative)
        total = 0u - total;
    return static_cast<int>(total);
}

// Names and values that can't be written as one line and read back as the same setting.
bool writable(std::string_view section, std::string_view key, std::string_view value) {
    const auto hasLineBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    return key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

} // namespace

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path) {
    section = trim(section);
    key = trim(key);
    std::string bytes;
    if (readFile(path, bytes) != ReadStatus::Ok)
        return defaultValue;
    const Location where = locate(bytes, splitLines(bytes), section, key);
    if (!where.keyFound)
        return defaultValue;
    const std::string_view value(bytes.data() + where.valueBegin, where.valueEnd - where.valueBegin);
    return parseLenientInt(unquote(value));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path) {
    section = trim(section);
    key = trim(key);
    std::string bytes;
    if (readFile(path, bytes) != ReadStatus::Ok)
        return std::string(defaultValue);
    const Location where = locate(bytes, splitLines(bytes), section, key);
    if (!where.keyFound)
        return std::string(defaultValue);
    return std::string(unquote(std::string_view(bytes.data() + where.valueBegin, where.valueEnd - where.valueBegin)));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path) {
    section = trim(section);
    key = trim(key);
    if (!writable(section, key, value))
        return false;

    std::string bytes;
    const ReadStatus status = readFile(path, bytes);
    if (status == ReadStatus::Unreadable)
        return false;

    const std::vector<Line> lines = splitLines(bytes);
    const Location where = locate(bytes, lines, section, key);
    const std::string eol = lineEndingOf(bytes);
    std::string out;

    if (where.keyFound) {
        if (std::string_view(bytes).substr(where.valueBegin, where.valueEnd - where.valueBegin) == value)
            return true;
        out.reserve(bytes.size() + value.size());
        out.append(bytes, 0, where.valueBegin);
        out.append(value);
        out.append(bytes, where.valueEnd);
    } else if (where.sectionFound) {
        const Line& after = lines[where.lastLineOfSection];
        out.append(bytes, 0, after.next);
        if (after.next == after.contentEnd) // the last line of the file, without a terminator
            out.append(eol);
        out.append(key).append("=").append(value).append(eol);
        out.append(bytes, after.next);
    } else {
        out = bytes;
        if (!out.empty() && out.back() != '\n')
            out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
    }
    // The settings file is a file of its own: a symbolic link in its place is replaced by the new
    // file, not written through.
    return replaceFile(path, out, LinkRule::ReplaceLink) == 0;
}

bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value, const std::string& path) {
    char text[16];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec; // an int always fits
    return WritePrivateProfileString(section, key, std::string_view(text, static_cast<std::size_t>(end - text)), path);
}
