/*
 * Gives the batch tests their input and reads back what a command left behind. Console text is
 * caught by swapping file descriptors, BMP header fields are taken straight from the file's bytes,
 * and pixels and symbols go through QImage. Both header readers load the whole file and apply the
 * same size and signature check before they index into it.
 */
#include "BatchTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "QtSymbolReader.h"

void writeCsv(const std::string& path, const std::vector<std::string>& texts) {
    // Binary mode keeps line breaks inside a text, and the CRLF after each record, byte for byte.
    std::ofstream file(path, std::ios::binary);
    for (const std::string& text : texts) {
        std::string field = "\"";
        // A quote inside a field is doubled, so a"b is written as "a""b"; commas and line breaks
        // need only the surrounding quotes.
        for (const char c : text)
            field += c == '"' ? std::string("\"\"") : std::string(1, c);
        file << field << "\"\r\n";
    }
}

namespace {

std::string readAll(std::FILE* file) {
    std::string content;
    // The redirected descriptor shares its file offset with this stream, so after the command has
    // written, the position is at the end and reading must go back to the start.
    std::rewind(file);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    return content;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

CommandRun runCaptured(int (*command)(std::span<const char* const>), const std::vector<std::string>& args) {
    // These pointers borrow from args, which outlives the call; no null pointer ends the list, so
    // the span's size is its only bound.
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Text already buffered must reach the real streams now, or it would be flushed into the
    // capture files later.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(err), STDERR_FILENO);
    CommandRun run;
    run.exitCode = command(std::span<const char* const>(argv.data(), argv.size()));
    // Flush while the descriptors still point at the capture files; after the restore, buffered
    // output would go to the real streams and be missing from the run.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    run.out = readAll(out);
    run.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

QImage readPicture(const std::string& path) {
    return QImage(QString::fromStdString(path), "BMP").convertToFormat(QImage::Format_RGB32);
}

std::optional<std::uint16_t> bmpBitCount(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
    // below stay in range.
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return std::nullopt;
    // Little-endian: bytes 18 00 (hex) give 24. The unsigned casts stop a byte of 0x80 or more
    // from being sign-extended over the other one.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[28]) |
                                      (static_cast<unsigned char>(bytes[29]) << 8));
}

std::optional<std::int32_t> bmpPixelsPerMetre(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return std::nullopt;
    std::uint32_t value = 0;
    // Goes from the highest byte, at offset 41, down to 38: bytes 13 0B 00 00 (hex) give 0x0B13,
    // which is 2835.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[38 + i]);
    return static_cast<std::int32_t>(value);
}

bool isBlue(QRgb pixel) {
    // The mask drops the alpha byte, so only the colour is compared.
    return (pixel & 0xFFFFFF) == 0x0000FF;
}

bool isWhite(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

std::optional<DecodedSymbol> decodeArea(const QImage& picture, const QRect& area) {
    const testkit::SymbolReading reading = testkit::readSymbol(picture, area, 24, Qt::white);
    if (!reading.valid)
        return std::nullopt;
    return DecodedSymbol{reading.text, std::string(1, reading.ecLevel)};
}

int inkPixels(const QImage& picture, const QRect& area) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (!isWhite(pixel) && !isBlue(pixel))
                ++count;
        }
    }
    return count;
}
