/*
 * Supports tests that run commands in-process and then inspect what they wrote. It writes CSV
 * input, captures a command's exit code and output, and reads results back as BMP header fields,
 * pixels, decoded symbols or PDF facts. An image from readPicture or renderPdfPages can go to
 * expectPageSymbols, which recomputes the page layout and decodes each placed symbol. The PDF and
 * zbar helpers start external programs through the shell and parse their text or load their files.
 */
#include "BatchTestSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <unistd.h>

#include "PageLayout.h"
#include "QtSymbolReader.h"

// Each text becomes one quoted single-column record, with inner quotes doubled: a"b is written as
// "a""b". Binary mode keeps the CRLF endings and any line breaks inside a text unchanged.
void writeCsv(const std::string& path, const std::vector<std::string>& texts) {
    std::ofstream file(path, std::ios::binary);
    for (const std::string& text : texts) {
        std::string field = "\"";
        for (const char c : text)
            field += c == '"' ? std::string("\"\"") : std::string(1, c);
        file << field << "\"\r\n";
    }
}

namespace {

std::string readAll(std::FILE* file) {
    std::string content;
    // A duplicated descriptor shares its file offset, so after a captured run the position stands
    // at the end of the written data and reading must start over.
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

// Redirects at descriptor level, so writes that bypass stdio and output of child processes are
// captured too. The argv pointers borrow from args and are good only during this call.
CommandRun runCaptured(int (*command)(std::span<const char* const>), const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Text buffered before the run must reach the real streams now, or it would end up in the
    // captured files.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(err), STDERR_FILENO);
    CommandRun run;
    run.exitCode = command(std::span<const char* const>(argv.data(), argv.size()));
    // Pushes the command's buffered text into the temporary files while the descriptors still
    // point there; after the restore it would go to the real streams.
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
    // The 14-byte file header and 40-byte info header make 54 bytes. A file that can't be opened
    // reads as empty and also gives nullopt.
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[28]) |
                                      (static_cast<unsigned char>(bytes[29]) << 8));
}

std::optional<std::int32_t> bmpPixelsPerMetre(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return std::nullopt;
    // The horizontal resolution is little-endian at bytes 38 to 41, so the loop starts at the
    // highest byte: 13 0B 00 00 gives 0x0B13, or 2835. The unsigned cast prevents sign extension.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[38 + i]);
    return static_cast<std::int32_t>(value);
}

// The mask drops alpha, so opaque blue, 0xFF0000FF, matches.
bool isBlue(QRgb pixel) {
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
    // QRect's bottom() and right() are inclusive: a width of 10 from x = 5 covers 5 to 14.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (!isWhite(pixel) && !isBlue(pixel))
                ++count;
        }
    }
    return count;
}

// A failed ASSERT returns from this function only; the calling test carries on unless it checks
// for fatal failures itself.
void expectPageSymbols(const QImage& page, std::size_t pageIndex, const std::vector<std::string>& texts, int rows,
                       int cols) {
    ASSERT_FALSE(page.isNull());
    const PageLayout::PageGrid grid =
        PageLayout::pageGrid(PageLayout::PixelRect{0, 0, page.width(), page.height()}, rows, cols);
    const std::vector<PageLayout::SymbolPlacement> symbols = grid.symbols(pageIndex, texts.size());
    // Without this check, a page with no placements would pass with nothing compared.
    ASSERT_FALSE(symbols.empty());
    for (const PageLayout::SymbolPlacement& symbol : symbols) {
        SCOPED_TRACE(symbol.textIndex);
        const QRect area(symbol.rect.left, symbol.rect.top, symbol.rect.width(), symbol.rect.height());
        const auto decoded = decodeArea(page, area);
        ASSERT_TRUE(decoded);
        // textIndex counts through the whole texts list, not from the start of this page.
        EXPECT_EQ(decoded->text, texts[symbol.textIndex]);
    }
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

bool haveZbar() {
    return std::system("command -v zbarimg >/dev/null 2>&1") == 0;
}

// The braces keep the inner redirect in force, because commandOutput appends its own 2>&1. Results
// are sorted, so compare them with a sorted list: "b\na\n" gives a, b.
std::vector<std::string> zbarTexts(const std::string& path) {
    // zbarimg writes each symbol's text and a newline; what it tells on standard error stays out.
    const std::string out =
        commandOutput("{ zbarimg --quiet --raw -Sdisable -Sqrcode.enable " + quoted(path) + " 2>/dev/null; }");
    std::vector<std::string> texts;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        texts.push_back(out.substr(start, end - start));
    std::sort(texts.begin(), texts.end());
    return texts;
}

PdfFacts pdfFacts(const std::string& pdf) {
    PdfFacts facts;
    facts.info = commandOutput("pdfinfo -f 1 -l 999 " + quoted(pdf));
    // commandOutput merges standard error, so pdfinfo's error messages can be found here.
    facts.readable = facts.info.find("Error") == std::string::npos && facts.info.find("Pages:") != std::string::npos;
    const std::regex pageSize("Page +(\\d+) size: +([\\d.]+) x ([\\d.]+) pts");
    // Points become millimetres at 72 points and 25.4 mm to the inch: 595.28 x 841.89 pts is about
    // 210 x 297 mm.
    for (auto it = std::sregex_iterator(facts.info.begin(), facts.info.end(), pageSize); it != std::sregex_iterator();
         ++it)
        facts.pageSizesMm.emplace_back(std::stod((*it)[2]) * 25.4 / 72, std::stod((*it)[3]) * 25.4 / 72);
    const std::string images = commandOutput("pdfimages -list " + quoted(pdf));
    // The list starts with two lines of heading.
    facts.pictures = static_cast<int>(std::count(images.begin(), images.end(), '\n')) - 2;
    return facts;
}

// Pages come back in order, loaded into memory before the temporary folder is removed on return. A
// failed render gives an empty list.
std::vector<QImage> renderPdfPages(const std::string& pdf, int dpi) {
    std::vector<QImage> pages;
    const QTemporaryDir folder;
    if (!folder.isValid())
        return pages;
    const std::string prefix = folder.filePath(QStringLiteral("page")).toStdString();
    const std::string command = "pdftoppm -png -r " + std::to_string(dpi) + " " + quoted(pdf) + " " + quoted(prefix);
    if (std::system(command.c_str()) != 0)
        return pages;
    // pdftoppm pads the page numbers to the width of the last one.
    for (int page = 1;; ++page) {
        // Tries "1", "01" and so on up to six digits; in a 12-page document page 1 is found as
        // "01". The first number with no loadable file ends the outer loop.
        QImage picture;
        for (std::string number = std::to_string(page); picture.isNull() && number.size() <= 6; number.insert(0, "0"))
            picture.load(QString::fromStdString(prefix + "-" + number + ".png"));
        if (picture.isNull())
            break;
        pages.push_back(picture);
    }
    return pages;
}
