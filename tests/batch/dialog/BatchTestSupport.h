// Shared pieces of the batch tests: CSV fixtures, running a command in-process with its output
// captured, reading page files, and decoding the symbols of a page with the test kit's reader.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Writes texts as a CSV file, one quoted field per line.
void writeCsv(const std::string& path, const std::vector<std::string>& texts);

struct CommandRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs command(args) with standard output and standard error captured.
CommandRun runCaptured(int (*command)(std::span<const char* const>), const std::vector<std::string>& args);

// The picture of a BMP file (null when it can't be read) and fields of its header.
QImage readPicture(const std::string& path);
std::optional<std::uint16_t> bmpBitCount(const std::string& path);
std::optional<std::int32_t> bmpPixelsPerMetre(const std::string& path);

bool isBlue(QRgb pixel);
bool isWhite(QRgb pixel);

struct DecodedSymbol {
    std::string text;    // UTF-8
    std::string ecLevel; // "L", "M", "Q" or "H"
};
// Decodes the QR Code symbol found in `area` of picture (a white border is added around it), or
// nothing when the reader finds none.
std::optional<DecodedSymbol> decodeArea(const QImage& picture, const QRect& area);

// Counts the pixels of `area` that are neither white nor pure blue.
int inkPixels(const QImage& picture, const QRect& area);
