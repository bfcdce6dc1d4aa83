/*
 * Runs the two console commands that import a column of texts and print it, or draw it as pages of
 * QR Code symbols in BMP files. Both parse their arguments first, then read the input through the
 * same import, and answer with an exit code. The import command streams its escaped texts to
 * standard output in pieces. The batch command settles style and page size, checks folder and free
 * space, and only then takes rendered pages from a queue one by one, writing each before asking
 * for the next. Failures that concern one text or one page are reported and the run goes on; a
 * full or unwritable disk ends it.
 */
#include "BatchCommands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "BmpFile.h"
#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "Options.h"
#include "PageLayout.h"
#include "PageRenderer.h"
#include "QrEncoder.h"
#include "SymbolPicture.h"
#include "WorkbookReader.h"

namespace {

// These ids tie the option tables below to the code that acts on them: a new option needs an id
// here, a row in its command's table and, for the batch command, a case in the switch of
// runBatchCommand.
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

// A '\0' in the second field marks an option with no short letter, and the last field tells
// whether a value must follow.
constexpr OptionSpec IMPORT_OPTIONS[] = {
    {OptJson, '\0', "json", false},
    {OptHelp, 'h', "help", false},
};

// The symbol version is named "symversion" here and in BATCH_HELP; the two must change together,
// as must every other long name.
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
// This only bounds the number typed. The size check in runBatchCommand is stricter: 100 mm paper
// at 4161 dpi is 16382 pixels wide and passes, while at 4162 dpi it would be 16386, over the 16384
// allowed.
constexpr int MAX_DPI = 10000;
constexpr double MM_PER_INCH = 25.4;

// A pair in whichever unit the caller means: millimetres for --paper, pixels for --frame.
struct Size {
    int width = 0;
    int height = 0;
};

// "WxH" (or "WXH"), each number low to high.
std::optional<Size> parseSize(std::string_view value, int low, int high) {
    // The split is at the first cross, so in "100x200" the width is "100" and the height "200".
    // Whatever follows that cross, a second one included, goes to parseNumber as the height.
    const std::size_t cross = value.find_first_of("xX");
    if (cross == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> width = parseNumber(value.substr(0, cross), low, high);
    const std::optional<int> height = parseNumber(value.substr(cross + 1), low, high);
    // Both numbers must be there and in range; one good half is never combined with a default for
    // the other.
    if (!width || !height)
        return std::nullopt;
    return Size{*width, *height};
}

std::string range(int low, int high) {
    return std::to_string(low) + " to " + std::to_string(high);
}

// The colour of the pages, on which the symbols are drawn.
constexpr Rgb PAGE_COLOUR{255, 255, 255};

// Pages count from 0 in the code and from 1 on disk, so index 0 gives "1.bmp". The prefix is put
// in front unchanged and must already end with a slash.
std::string pageFileName(const std::string& prefix, std::size_t pageIndex) {
    return prefix + std::to_string(pageIndex + 1) + ".bmp";
}

// Errors after which no further page can be written either: the disk (or the quota, or the file
// size limit) is full, or the folder can't be written to.
bool endsTheBatch(int error) {
    // The codes left out, such as EISDIR, ENOMEM and NOT_A_REGULAR_FILE, concern one page or one
    // name, and runBatchCommand goes on to the next page after them.
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EACCES || error == EPERM;
}

// writePage's answer for a name that belongs to a device, pipe or socket.
constexpr int NOT_A_REGULAR_FILE = -1;

// Writes one page file, whole or not at all. Returns 0, NOT_A_REGULAR_FILE, ENOMEM, or the errno of
// the failure.
int writePage(const std::string& name, const QImage& image, int depth, int pixelsPerMetre) {
    // stat follows symbolic links, so a link to a device is judged as the device. When stat fails,
    // usually because there is no such file yet, the write goes ahead and reports its own error.
    struct stat existing {};
    if (::stat(name.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return S_ISDIR(existing.st_mode) ? EISDIR : NOT_A_REGULAR_FILE; // never replaced by a page
    // The whole file is built in memory before the disk is touched; an empty result is taken as a
    // lack of memory.
    const QByteArray bytes = bmpFileBytes(image, depth, pixelsPerMetre);
    if (bytes.isEmpty())
        return ENOMEM;
    return replaceFile(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::string megabytes(std::uint64_t bytes) {
    // A tenth of a MiB is 104857.6 bytes, here taken as 104858, and adding half of that first
    // rounds to the nearest tenth. So 1572864 bytes become 1625292 / 104858 = 15 tenths, printed
    // as "1.5 MiB".
    const std::uint64_t tenths = (bytes + 52428) / 104858; // MiB to one decimal, rounded
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

// Whether the pages fit in the folder's free space. Each page goes to a temporary file, renamed over
// the page of the same name from an earlier run, whose space comes back only then. Returns a
// message when they don't fit, else an empty string (also when the free space can't be known).
std::string spaceProblem(const std::string& folder, const std::string& prefix, std::size_t pages,
                         std::uint64_t pageBytes) {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0)
        return {};
    // f_bavail counts the blocks open to ordinary users, without those reserved for the superuser,
    // in units of f_frsize. The cast comes before the product so that it is worked out in 64 bits.
    const std::uint64_t available = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    std::uint64_t used = 0; // bytes the batch has added at its fullest
    std::uint64_t peak = 0;
    // This replays the batch in page order, since the fullest moment matters and not the final
    // total. Three pages of 10 MB over three old ones of 10 MB peak at 10 MB, because each rename
    // gives an old file's space back; without old files they peak at 30 MB.
    for (std::size_t p = 0; p < pages; ++p) {
        used += pageBytes;
        peak = std::max(peak, used);
        struct stat existing {};
        // The subtraction stops at zero, because an old file larger than all that was added so far
        // would make the unsigned number wrap round. The surplus it frees is not counted, which
        // errs towards asking for more space.
        if (::stat(pageFileName(prefix, p).c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            used -= std::min(used, static_cast<std::uint64_t>(existing.st_size));
    }
    if (peak <= available)
        return {};
    return "cannot write to '" + folder + "': the " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
           " need " + megabytes(peak) + " (" + megabytes(pageBytes) + " each), and the folder has " +
           megabytes(available) + " free";
}

// A raw string, so the backslash sequences in it reach the user exactly as typed. They describe
// what appendLineEscaped does and must follow any change there.
const char* const IMPORT_HELP = R"(Usage: tessara import FILE [--json]
Reads the texts that the batch window imports from FILE and prints them: column A of the sheet
named "Sheet1" of an Excel workbook (.xlsx or .xls), from row 1 to the last used row, or the first
field of every line of a .csv file (UTF-8, or GBK / GB 18030 when the whole file is that and not
UTF-8; a note on standard error says so). Empty cells give empty texts; numbers are written with
two decimals ("12.00"), booleans as -1 and 0. Formulas are not calculated: the results stored in
the file are used, and a warning on standard error says when they may be out of date.

  --json      print one JSON array of strings instead of lines
  -h, --help  show this help and exit

Without --json every text is one line, with backslash, carriage return and line feed written as
\\, \r and \n, and every other control character as \xHH (one per byte).

Exit status: 0 done, 2 usage error, 3 the file cannot be read or imported.
)";

// The ranges and defaults are written out as digits here and do not follow the constants: a change
// to DEFAULT_DEPTH, the default frame or a PageLayout limit needs the same change in this text.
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
reported; empty texts leave their cells empty silently. A batch that needs more space than the
folder has free is refused before it starts; a page that cannot be written is reported with the
reason, and a full disk stops the batch there.

Exit status: 0 done, 1 a text could not be encoded (the pages are written all the same),
2 usage error, 3 a file could not be read or written.
)";

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void appendHexEscape(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

// A text inside a JSON string, without its quotes.
void appendJsonEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        // char may be signed, and then the bytes of a multi-byte UTF-8 character would be negative
        // and pass for control characters in the test below 0x20. As unsigned values they are 0x80
        // or more and are copied unchanged.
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
            if (byte < 0x20)
                appendHexEscape(out, "\\u00", byte);
            else
                out += c;
        }
    }
}

// In UTF-8 the characters U+0080 to U+009F are the byte 0xC2 followed by the same number, so
// U+0085 is C2 85. A second byte from 0xA0 up, as in the no-break space C2 A0, belongs to a
// printable character.
bool isC1Second(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

// A text in a line of `tessara import`, without its line feed: nothing that a terminal would act on
// reaches it. Backslash, CR and LF as \\ \r \n; every other control character (C0, DEL, and the C1
// range U+0080 to U+009F, two bytes in UTF-8) as \xHH per byte.
void appendLineEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHexEscape(out, "\\x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && isC1Second(static_cast<unsigned char>(text[i + 1]))) {
            // Both bytes of the pair are escaped, so C2 85 becomes \xc2\x85. The ++i in the second
            // call steps over the byte already handled; without it that byte would be written
            // again, raw.
            appendHexEscape(out, "\\x", byte);
            appendHexEscape(out, "\\x", static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
}

// Writes the texts as lines or as one JSON array to standard output, a piece at a time, so that
// the output (up to six bytes for one byte of text) is never held whole, not even for one long
// text. Returns an error message.
std::string writeTexts(const std::vector<std::string>& texts, bool json) {
    constexpr std::size_t PIECE_BYTES = 1 << 20;
    constexpr std::size_t SLICE_BYTES = 1 << 16; // of one text, escaped at a time
    std::string piece;
    piece.reserve(PIECE_BYTES + 8 * SLICE_BYTES);
    std::string error;
    // Returns true while output may go on. After a failed write it returns false with the message
    // left in error, which the loops below then return.
    const auto flushIfFull = [&]() {
        if (piece.size() < PIECE_BYTES)
            return true;
        error = writeStandardOutput(piece);
        piece.clear();
        return error.empty();
    };
    if (json)
        piece += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view text = texts[i];
        if (json)
            piece += i > 0 ? ",\"" : "\"";
        // An empty text skips this loop and still gets its quotes or its line feed below, so the
        // number of entries matches the number of rows.
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t end = std::min(text.size(), pos + SLICE_BYTES);
            // A C1 control character is escaped as a pair of bytes: never cut between them.
            if (end < text.size() && static_cast<unsigned char>(text[end - 1]) == 0xC2)
                ++end;
            if (json)
                appendJsonEscaped(piece, text.substr(pos, end - pos));
            else
                appendLineEscaped(piece, text.substr(pos, end - pos));
            pos = end;
            if (!flushIfFull())
                return error;
        }
        piece += json ? '"' : '\n';
        if (!flushIfFull())
            return error;
    }
    if (json)
        piece += "]\n";
    // Sends what is left below PIECE_BYTES, which for a short list is the whole output. With no
    // texts at all the JSON form is still a complete array, "[]" and a line feed.
    return writeStandardOutput(piece);
}

} // namespace

// Gives in one string the same bytes that writeTexts sends out in pieces for lines, so the whole
// output is held in memory.
std::string formatTextLines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        appendLineEscaped(out, text);
        out += '\n';
    }
    return out;
}

// The counterpart of formatTextLines for JSON: the same bytes as writeTexts with json set. The
// comma goes before each text but the first, so none trails at the end.
std::string formatJsonArray(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += i > 0 ? ",\"" : "\"";
        appendJsonEscaped(out, texts[i]);
        out += '"';
    }
    out += "]\n";
    return out;
}

// Parse errors are answered before --help, so an unknown option next to -h is still a usage error.
// Help in turn comes before the count of files, so it needs no FILE.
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

    const std::string& input = parsed.operands.front();
    const ImportResult result = importWorkbookColumnA(input);
    if (!result.ok()) {
        printError(result.error);
        return ExitCode::InputOutput;
    }
    // The notes go out before the texts and leave the exit status alone: a file with warnings
    // still ends as done once its texts are written.
    for (const std::string& note : importNotes(input, result))
        printError(note);
    if (const std::string error = writeTexts(result.texts, json); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}

// Works in stages that each return on the first failure: options, colour, page size, folder,
// import, free space, and last the pages. Until the page loop starts nothing is written to the
// folder, so a refused batch leaves it as it was.
int runBatchCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, BATCH_OPTIONS);
    if (!parsed.error.empty())
        return usageError("batch", parsed.error);
    if (hasOption(parsed, OptHelp))
        return printHelp(BATCH_HELP);

    PageStyle style;
    int depth = DEFAULT_DEPTH;
    // The smallest paper allowed is also the default.
    Size paper{PageLayout::MIN_PAPER_MM, PageLayout::MIN_PAPER_MM};
    // These stay empty until their option is given, which lets the code below tell "not given"
    // from a default: --frame and --dpi exclude each other, and the folder is required.
    std::optional<Size> frame;
    std::optional<int> dpi;
    std::optional<std::string> folder;
    // A repeated option overwrites the earlier value, so "--rows 2 --rows 5" gives 5 rows. Each
    // value is still checked as it comes, and a bad one ends the command even if a later one would
    // have replaced it.
    for (const ParsedOption& option : parsed.options) {
        const std::string& value = option.value;
        // Prints the message and hands back usageError's exit code, so each caller must return the
        // result; calling it alone would let the loop go on.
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
            // One pair of limits serves both rows and columns; the id then decides which field of
            // the style receives the number.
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
            // The condition tests whether a number was parsed and not what it is, so 0, the
            // automatic version, is accepted.
            if (const std::optional<int> version = parseNumber(value, 0, LARGEST_VERSION))
                style.symbol.requestedVersion = *version;
            else
                return invalid("symbol version", "0 to 40");
            break;
        case OptLevel:
            // The level is kept as a number, which later also picks the letter from LevelLetters
            // for the message on texts that cannot be encoded.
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
    // This can only be tested after the loop, as the two options may come in either order.
    if (frame && dpi)
        return usageError("batch", "give either --frame or --dpi, not both");
    // The page is white: a foreground that is (or, in the file's colours, becomes) white draws
    // pages without a visible symbol.
    const Rgb foreground{static_cast<std::uint8_t>(style.symbol.foreColor.red()),
                         static_cast<std::uint8_t>(style.symbol.foreColor.green()),
                         static_cast<std::uint8_t>(style.symbol.foreColor.blue())};
    if (const std::optional<Rgb> merged = mergedColour(foreground, PAGE_COLOUR, depth)) {
        // Two messages are needed because the remedies differ: a colour that already equals the
        // page's stays invisible at any depth, while one that only merges with it can be kept
        // apart by more bits.
        if (foreground == PAGE_COLOUR)
            return usageError("batch", "--fg " + colourName(foreground) +
                                           " is the colour of the page: the symbols would not show");
        return usageError("batch", "at --depth " + std::to_string(depth) + " the colour " + colourName(foreground) +
                                       " of --fg becomes " + colourName(*merged) +
                                       ", the colour of the page, and the symbols would be lost: choose a darker "
                                       "--fg or more bits with --depth");
    }

    // The page in pixels: the preview's page for the frame, or the paper at its true size.
    PageLayout::PixelRect page;
    // Stays 0 for pages sized from the frame, whose pixels have no fixed size on paper; only --dpi
    // sets it.
    int pixelsPerMetre = 0;
    if (dpi) {
        // Millimetres to the nearest whole pixel: 100 mm at 300 dpi is 100 * 300 / 25.4 = 1181.1,
        // so 1181 pixels.
        const auto pixels = [&](int millimetres) {
            return static_cast<long long>(std::lround(millimetres * static_cast<double>(*dpi) / MM_PER_INCH));
        };
        const long long width = pixels(paper.width);
        const long long height = pixels(paper.height);
        // The sides are compared while they are still wide integers, before the conversion to int,
        // and before any page is allocated.
        if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
            return usageError("batch", "pages of " + std::to_string(width) + " x " + std::to_string(height) +
                                           " pixels at " + std::to_string(*dpi) + " dpi exceed the largest side of " +
                                           std::to_string(MAX_PICTURE_SIDE) + " pixels: choose a lower --dpi");
        page = {0, 0, static_cast<int>(std::max(1LL, width)), static_cast<int>(std::max(1LL, height))};
        // The resolution in the BMP header is per metre: 300 dpi becomes 300 * 1000 / 25.4,
        // rounded to 11811.
        pixelsPerMetre = static_cast<int>(std::lround(*dpi * 1000.0 / MM_PER_INCH));
    } else {
        const Size client = frame.value_or(Size{DEFAULT_FRAME_WIDTH, DEFAULT_FRAME_HEIGHT});
        page = PageLayout::savedPageRect(
            PageLayout::previewPageRect(client.width, client.height, paper.width, paper.height));
        // Frames down to 1x1 pass the option's range check, so the page worked out from the frame
        // is tested here before anything is drawn on it.
        if (page.width() < 1 || page.height() < 1)
            return usageError("batch", "the frame " + std::to_string(client.width) + "x" +
                                           std::to_string(client.height) + " gives an empty page");
    }

    std::error_code ec;
    // The forms that take an error code are used so that a path that cannot be examined gives a
    // message and not an exception. The test comes before the import, so a mistyped folder is told
    // without reading the workbook.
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
    // A reference into imported, which has to live until the last page is done, as the loop reads
    // the texts again for its messages.
    const std::vector<std::string>& texts = imported.texts;

    for (const std::string& note : importNotes(input, imported))
        printError(note);

    // "out" and "out/" both give names such as "out/1.bmp".
    const std::string prefix = folder->ends_with('/') ? *folder : *folder + "/";
    const std::size_t pages = PageLayout::pageCount(texts.size(), style.rows, style.cols);
    // All pages share one size and depth, so the size of one file is enough for the space check,
    // before any page is rendered.
    const std::uint64_t pageBytes = static_cast<std::uint64_t>(bmpFileSize(page.width(), page.height(), depth));
    if (const std::string problem = spaceProblem(*folder, prefix, pages, pageBytes); !problem.empty()) {
        printError(problem);
        return ExitCode::InputOutput;
    }

    // The code only gets worse: a text that cannot be encoded raises Done to CannotEncode, a page
    // that cannot be written sets InputOutput, and the test for Done below keeps a later bad text
    // from lowering that again.
    int result = ExitCode::Done;
    std::size_t written = 0;
    PageRenderQueue queue(page.width(), page.height(), texts, style, pages);
    for (std::size_t p = 0; p < pages; ++p) {
        const std::string name = pageFileName(prefix, p);
        // Called once for each page, ahead of every continue, so that the queue and p stay on the
        // same page even after one could not be written.
        const RenderedPage rendered = queue.next();
        // The indexes count through the whole import and not within the page. As the import starts
        // at row 1, index 0 is reported as row 1. These reports come before the page is written,
        // so they appear even if the write then fails.
        for (const std::size_t index : rendered.failedTexts) {
            if (texts[index].empty())
                continue; // an empty cell stays empty, as in the window
            const std::string& text = texts[index];
            // A std::string can hold a zero byte in its middle, where the encoder would stop
            // reading. That case gets its own message with the offset counted from 0, since the
            // level and length given otherwise would not explain it.
            const std::size_t zero = text.find('\0');
            const std::string why = zero != std::string::npos
                                        ? "the text contains a zero byte at byte offset " + std::to_string(zero) +
                                              " (the encoder's text ends at a zero byte)"
                                        : "the text (" + std::to_string(text.size()) +
                                              " bytes) cannot be encoded at level " + LevelLetters[style.symbol.level];
            printError("row " + std::to_string(index + 1) + " of '" + input + "': " + why + "; its cell on page " +
                       std::to_string(p + 1) + " is left empty");
            if (result == ExitCode::Done)
                result = ExitCode::CannotEncode;
        }
        // A null image means the page could not be allocated, and writePage is then not called.
        const int error = rendered.image.isNull() ? ENOMEM : writePage(name, rendered.image, depth, pixelsPerMetre);
        if (error != 0) {
            std::string message = "cannot write '" + name + "': " +
                                  (error == ENOMEM               ? "not enough memory for the page"
                                   : error == NOT_A_REGULAR_FILE ? "it is not a regular file"
                                                                 : std::strerror(error));
            result = ExitCode::InputOutput;
            if (endsTheBatch(error)) {
                // The count covers pages really written, not those tried, so after a skipped page
                // it is lower than p.
                printError(message + "; stopped with " + std::to_string(written) + " of " + std::to_string(pages) +
                           (pages == 1 ? " page" : " pages") + " written");
                return result;
            }
            printError(message);
            // Only this page is lost, for example because a folder already bears its name; the
            // exit status still tells of it at the end.
            continue;
        }
        ++written;
        // A name is printed only once its file is complete, so a reader of the output can open
        // each file as its name arrives. If the output itself fails the batch stops, and the pages
        // already written stay in the folder.
        if (const std::string outputError = writeStandardOutput(name + "\n"); !outputError.empty()) {
            printError(outputError);
            return ExitCode::InputOutput;
        }
    }
    return result;
}
