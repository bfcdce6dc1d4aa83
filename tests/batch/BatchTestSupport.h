// Shared pieces of the batch tests: CSV fixtures, running a command in-process with its output
// captured, reading page files and PDFs, and decoding the symbols of a page with the test kit's
// reader.
#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>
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

// Every symbol of page pageIndex (0-based) of texts laid out rows x cols, in a picture of the
// whole page at any resolution, decodes to its text (GoogleTest failures otherwise); the page must
// hold at least one symbol.
void expectPageSymbols(const QImage& page, std::size_t pageIndex, const std::vector<std::string>& texts, int rows,
                       int cols);

// Standard output of a shell command (poppler's pdfinfo, pdfimages, pdftoppm), standard error with it.
std::string commandOutput(const std::string& command);
// path in single quotes, for a shell command.
std::string quoted(const std::string& path);

// Whether zbarimg (zbar-tools), a reader the program does not use, is installed.
bool haveZbar();
// The texts that zbarimg reads in a picture file (PNG, BMP ...), one per symbol it finds, sorted;
// empty when it finds none. zbar takes the character set from an ECI designator, and guesses it
// without one.
std::vector<std::string> zbarTexts(const std::string& path);

// What poppler's tools tell of a PDF.
struct PdfFacts {
    std::string info;                // pdfinfo's report, for messages
    bool readable = false;           // pdfinfo read it without an error
    std::vector<QSizeF> pageSizesMm; // every page's size in millimetres, in order
    int pictures = -1;               // raster pictures that pdfimages lists
};
PdfFacts pdfFacts(const std::string& pdf);

// The pages of pdf rendered by pdftoppm at dpi (through PNG files in a temporary folder), in
// order; empty when pdftoppm fails.
std::vector<QImage> renderPdfPages(const std::string& pdf, int dpi);
