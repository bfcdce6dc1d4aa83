#include "BatchCommands.h"

#include <QFile>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "BitmapEx.h"
#include "CommandSupport.h"
#include "DisplayDepth.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "Options.h"
#include "PageLayout.h"
#include "PageRenderer.h"
#include "QrEncoder.h"
#include "SymbolPicture.h"
#include "WorkbookReader.h"

namespace {

enum OptionId {
    OptJson,
    OptOutput,
    OptRows,
    OptCols,
    OptMargin,
    OptPaper,
    OptFrame,
    OptDpi,
    OptVersion,
    OptLevel,
    OptForeground,
    OptDepth,
    OptHelp
};

constexpr OptionSpec IMPORT_OPTIONS[] = {
    {OptJson, '\0', "json", false},
    {OptHelp, 'h', "help", false},
};

constexpr OptionSpec BATCH_OPTIONS[] = {
    {OptOutput, 'o', "output", true},  {OptRows, '\0', "rows", true},         {OptCols, '\0', "cols", true},
    {OptMargin, '\0', "margin", true}, {OptPaper, '\0', "paper", true},       {OptFrame, '\0', "frame", true},
    {OptDpi, '\0', "dpi", true},       {OptVersion, 'v', "symversion", true}, {OptLevel, 'l', "level", true},
    {OptForeground, '\0', "fg", true}, {OptDepth, '\0', "depth", true},       {OptHelp, 'h', "help", false},
};

// The preview frame of the batch window as the command assumes it, in pixels.
constexpr int DEFAULT_FRAME_WIDTH = 500;
constexpr int DEFAULT_FRAME_HEIGHT = 478;
constexpr int DEFAULT_DEPTH = 24;
constexpr int LARGEST_VERSION = 40;
constexpr int MAX_DPI = 10000;
constexpr double MM_PER_INCH = 25.4;

struct Size {
    int width = 0;
    int height = 0;
};

// "WxH" (or "WXH"), each number low to high.
std::optional<Size> parseSize(std::string_view value, int low, int high) {
    const std::size_t cross = value.find_first_of("xX");
    if (cross == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> width = parseNumber(value.substr(0, cross), low, high);
    const std::optional<int> height = parseNumber(value.substr(cross + 1), low, high);
    if (!width || !height)
        return std::nullopt;
    return Size{*width, *height};
}

std::string range(int low, int high) {
    return std::to_string(low) + " to " + std::to_string(high);
}

// Restores the display depth's default provider when the command ends.
class DepthGuard {
public:
    explicit DepthGuard(int bits) { DisplayDepth::setFixed(bits); }
    ~DepthGuard() { DisplayDepth::setProvider({}); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

const char* const IMPORT_HELP = R"(Usage: tessara import FILE [--json]
Reads the texts that the batch window imports from FILE and prints them: column A of the sheet
named "Sheet1" of an Excel workbook (.xlsx or .xls), from row 1 to the last used row, or the first
field of every line of a .csv file (UTF-8). Empty cells give empty texts; numbers are written with
two decimals ("12.00"), booleans as -1 and 0.

  --json      print one JSON array of strings instead of lines
  -h, --help  show this help and exit

Without --json every text is one line, with backslash, carriage return and line feed written as
\\, \r and \n.

Exit status: 0 done, 2 usage error, 3 the file cannot be read or imported.
)";

const char* const BATCH_HELP = R"(Usage: tessara batch FILE -o DIR [OPTIONS]
Imports the texts of FILE as 'tessara import' does and writes them as pages of QR Code symbols,
as the batch window does: DIR/1.bmp, DIR/2.bmp ... Each page is white with a blue outline and
grid; its cells hold one symbol each, filled column by column. Files of an earlier run with
higher numbers are left alone. Prints the name of every file written.

  -o, --output DIR      the folder for the pages; it must exist
      --rows R          rows of symbols per page, 1 to 99 (default 1)
      --cols C          columns of symbols per page, 1 to 99 (default 1)
      --margin M        light margin around each symbol, 1 to 10 modules (default 1)
      --paper WxH       paper size in millimetres, 100 to 499 each (default 100x100)
      --frame WxH       client size in pixels of the batch window's preview frame, from which
                        the page size in pixels comes (default 500x478); 1 to 16384 each
      --dpi D           instead of --frame: draw every page at the paper's true size at D dots
                        per inch (1 to 10000) and record that resolution in the BMP header, so
                        the pages print at size without scaling
  -v, --symversion N    smallest acceptable symbol version 1..40, 0 = automatic (default 0)
  -l, --level L|M|Q|H   error correction level (default L)
      --fg COLOR        colour of the dark modules: #RRGGBB (default #000000)
      --depth BITS      bits per pixel of the pages: 1, 4, 8, 24 or 32 (default 24)
  -h, --help            show this help and exit

A text that cannot be encoded (too long for the version and level) leaves its cell empty and is
reported; empty texts leave their cells empty silently.

Exit status: 0 done, 1 a text could not be encoded (the pages are written all the same),
2 usage error, 3 a file could not be read or written.
)";

void appendJsonString(std::string& out, const std::string& text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += HEX[byte >> 4];
                out += HEX[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

std::string formatTextLines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        for (const char c : text) {
            switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
            }
        }
        out += '\n';
    }
    return out;
}

std::string formatJsonArray(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, texts[i]);
    }
    out += "]\n";
    return out;
}

int runImportCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, IMPORT_OPTIONS);
    if (!parsed.error.empty())
        return usageError("import", parsed.error);
    if (hasOption(parsed, OptHelp))
        return printHelp(IMPORT_HELP);
    if (parsed.operands.empty())
        return usageError("import", "no file given: tessara import FILE");
    if (parsed.operands.size() > 1)
        return usageError("import", "too many arguments: give one file");
    bool json = false;
    for (const ParsedOption& option : parsed.options)
        json = json || option.id == OptJson;

    const ImportResult result = importWorkbookColumnA(parsed.operands.front());
    if (!result.ok()) {
        printError(result.error);
        return ExitCode::InputOutput;
    }
    if (const std::string error =
            writeStandardOutput(json ? formatJsonArray(result.texts) : formatTextLines(result.texts));
        !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}

int runBatchCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, BATCH_OPTIONS);
    if (!parsed.error.empty())
        return usageError("batch", parsed.error);
    if (hasOption(parsed, OptHelp))
        return printHelp(BATCH_HELP);

    PageStyle style;
    int depth = DEFAULT_DEPTH;
    Size paper{PageLayout::MIN_PAPER_MM, PageLayout::MIN_PAPER_MM};
    std::optional<Size> frame;
    std::optional<int> dpi;
    std::optional<std::string> folder;
    for (const ParsedOption& option : parsed.options) {
        const std::string& value = option.value;
        const auto invalid = [&](const std::string& what, const std::string& allowed) {
            return usageError("batch",
                              "invalid " + what + " '" + value + "' for " + option.name + " (" + allowed + ")");
        };
        switch (option.id) {
        case OptOutput:
            folder = value;
            break;
        case OptRows:
        case OptCols: {
            const std::optional<int> count = parseNumber(value, PageLayout::MIN_ROWS, PageLayout::MAX_ROWS);
            if (!count)
                return invalid(option.id == OptRows ? "number of rows" : "number of columns",
                               range(PageLayout::MIN_ROWS, PageLayout::MAX_ROWS));
            (option.id == OptRows ? style.rows : style.cols) = *count;
            break;
        }
        case OptMargin:
            if (const std::optional<int> margin = parseNumber(value, PageLayout::MIN_MARGIN, PageLayout::MAX_MARGIN))
                style.symbol.margin = *margin;
            else
                return invalid("margin", range(PageLayout::MIN_MARGIN, PageLayout::MAX_MARGIN) + " modules");
            break;
        case OptPaper:
            if (const std::optional<Size> size = parseSize(value, PageLayout::MIN_PAPER_MM, PageLayout::MAX_PAPER_MM))
                paper = *size;
            else
                return invalid("paper size", "WxH in millimetres, " +
                                                 range(PageLayout::MIN_PAPER_MM, PageLayout::MAX_PAPER_MM) + " each");
            break;
        case OptFrame:
            if (const std::optional<Size> size = parseSize(value, 1, MAX_PICTURE_SIDE))
                frame = *size;
            else
                return invalid("frame size", "WxH in pixels, " + range(1, MAX_PICTURE_SIDE) + " each");
            break;
        case OptDpi:
            if (const std::optional<int> dots = parseNumber(value, 1, MAX_DPI))
                dpi = *dots;
            else
                return invalid("resolution", range(1, MAX_DPI) + " dots per inch");
            break;
        case OptVersion:
            if (const std::optional<int> version = parseNumber(value, 0, LARGEST_VERSION))
                style.symbol.requestedVersion = *version;
            else
                return invalid("symbol version", "0 to 40");
            break;
        case OptLevel:
            if (const std::optional<int> level = parseLevel(value))
                style.symbol.level = *level;
            else
                return invalid("error correction level", "L, M, Q or H");
            break;
        case OptForeground:
            if (const std::optional<Rgb> colour = parseColour(value))
                style.symbol.foreColor = QColor(colour->red, colour->green, colour->blue);
            else
                return invalid("colour", "#RRGGBB, six hex digits");
            break;
        case OptDepth:
            if (const std::optional<int> bits = parseBitDepth(value))
                depth = *bits;
            else
                return invalid("bit depth", "1, 4, 8, 24 or 32");
            break;
        }
    }
    if (parsed.operands.empty())
        return usageError("batch", "no file given: tessara batch FILE -o DIR");
    if (parsed.operands.size() > 1)
        return usageError("batch", "too many arguments: give one file");
    if (!folder || folder->empty())
        return usageError("batch", "no output folder given: -o DIR");
    if (frame && dpi)
        return usageError("batch", "give either --frame or --dpi, not both");

    // The page in pixels: the preview's page for the frame, or the paper at its true size.
    PageLayout::PixelRect page;
    int pixelsPerMetre = 0;
    if (dpi) {
        const auto pixels = [&](int millimetres) {
            return static_cast<long long>(std::lround(millimetres * static_cast<double>(*dpi) / MM_PER_INCH));
        };
        const long long width = pixels(paper.width);
        const long long height = pixels(paper.height);
        if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
            return usageError("batch", "pages of " + std::to_string(width) + " x " + std::to_string(height) +
                                           " pixels at " + std::to_string(*dpi) + " dpi exceed the largest side of " +
                                           std::to_string(MAX_PICTURE_SIDE) + " pixels: choose a lower --dpi");
        page = {0, 0, static_cast<int>(std::max(1LL, width)), static_cast<int>(std::max(1LL, height))};
        pixelsPerMetre = static_cast<int>(std::lround(*dpi * 1000.0 / MM_PER_INCH));
    } else {
        const Size client = frame.value_or(Size{DEFAULT_FRAME_WIDTH, DEFAULT_FRAME_HEIGHT});
        page = PageLayout::savedPageRect(
            PageLayout::previewPageRect(client.width, client.height, paper.width, paper.height));
        if (page.width() < 1 || page.height() < 1)
            return usageError("batch", "the frame " + std::to_string(client.width) + "x" +
                                           std::to_string(client.height) + " gives an empty page");
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(*folder, ec)) {
        printError("cannot write to '" + *folder +
                   "': " + (std::filesystem::exists(*folder, ec) ? "not a folder" : "no such folder"));
        return ExitCode::InputOutput;
    }

    const std::string& input = parsed.operands.front();
    const ImportResult imported = importWorkbookColumnA(input);
    if (!imported.ok()) {
        printError(imported.error);
        return ExitCode::InputOutput;
    }
    const std::vector<std::string>& texts = imported.texts;

    const DepthGuard depthGuard(depth);
    const std::string prefix = folder->ends_with('/') ? *folder : *folder + "/";
    const std::size_t pages = PageLayout::pageCount(texts.size(), style.rows, style.cols);
    int result = ExitCode::Done;
    PageRenderQueue queue(page.width(), page.height(), texts, style, pages);
    for (std::size_t p = 0; p < pages; ++p) {
        const std::string name = prefix + std::to_string(p + 1) + ".bmp";
        const RenderedPage rendered = queue.next();
        for (const std::size_t index : rendered.failedTexts) {
            if (texts[index].empty())
                continue; // an empty cell stays empty, as in the window
            printError("row " + std::to_string(index + 1) + " of '" + input + "': the text (" +
                       std::to_string(texts[index].size()) + " bytes) cannot be encoded at level " +
                       LevelLetters[style.symbol.level] + "; its cell on page " + std::to_string(p + 1) +
                       " is left empty");
            if (result == ExitCode::Done)
                result = ExitCode::CannotEncode;
        }
        CBitmapEx bitmap;
        if (!rendered.image.isNull()) {
            bitmap.setImage(rendered.image);
            bitmap.setPixelsPerMetre(pixelsPerMetre);
        }
        if (rendered.image.isNull() || !bitmap.SaveBmp(QFile::decodeName(QByteArray::fromStdString(name)))) {
            printError("cannot write '" + name + "'" +
                       (rendered.image.isNull() ? ": not enough memory for the page" : ""));
            result = ExitCode::InputOutput;
            continue;
        }
        if (const std::string error = writeStandardOutput(name + "\n"); !error.empty()) {
            printError(error);
            return ExitCode::InputOutput;
        }
    }
    return result;
}
