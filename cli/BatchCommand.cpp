/*
 * Runs the batch command: reads a column of texts and writes them as pages of symbols or as one
 * file per text. runBatchCommand turns the arguments into a page style, settles the kind and size
 * of the output, then hands over to runPerCodeBatch, to PdfSaver for a single PDF, or to PageSaver
 * for numbered BMP and PNG pages. PageSaver gets the texts at once or, through StreamedPages, in
 * rounds while the file is read a second time. Ctrl+C sets one shared flag that the writers poll,
 * and the outcome comes back as an exit status.
 */
#include "BatchCommand.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "BatchCheck.h"
#include "BatchReport.h"
#include "BatchWriter.h"
#include "BmpFile.h"
#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "ImportChoices.h"
#include "LabelSheet.h"
#include "PageLayout.h"
#include "PagePdf.h"
#include "PageRenderer.h"
#include "PerCodeFiles.h"
#include "QrEncoder.h"
#include "SymbolOptions.h"
#include "SymbolPicture.h"
#include "TextCoding.h"
#include "WorkbookReader.h"

namespace {

// These ids share one table and one switch with the options defined elsewhere, such as OPT_DEPTH
// and OPT_HELP, so a new value must not equal one of theirs.
enum BatchOptionId {
    OPT_OUTPUT,
    OPT_FORMAT,
    OPT_ROWS,
    OPT_COLS,
    OPT_MARGIN,
    OPT_PAPER,
    OPT_FRAME,
    OPT_DPI,
    OPT_CHECK,
    OPT_ECI,
    OPT_CAPTION,
    OPT_CAPTION_COLUMN,
    OPT_LABELS,
    OPT_LABEL_SIZE,
    OPT_LABEL_PITCH,
    OPT_LABEL_ORIGIN,
    OPT_LABEL_GRID,
    OPT_ORDER,
    OPT_START_AT,
    OPT_OFFSET,
    OPT_NO_GRID,
    OPT_LABEL_OUTLINES,
    OPT_TEST_PAGE,
    OPT_PER_CODE,
    OPT_NAME,
    OPT_SIZE,
};

// The ranges below are those of PageLayout and of the pictures.
static_assert(PageLayout::MIN_ROWS == 1 && PageLayout::MAX_ROWS == 99);
// The option table and the messages spell these limits out as plain words. A changed constant
// stops the build here, as a reminder to change the words too.
static_assert(PageLayout::MIN_MARGIN == 1 && PageLayout::MAX_MARGIN == 10);
static_assert(PageLayout::MIN_PAPER_MM == 100 && PageLayout::MAX_PAPER_MM == 499);
static_assert(MAX_PICTURE_SIDE == 8192 && PageLayout::MAX_PAGE_SIDE == MAX_PICTURE_SIDE);
// Bounds the number alone. Whether the page is too large depends on the paper as well and is
// checked against MAX_PICTURE_SIDE once both are known.
constexpr int MAX_PAGE_DPI = 10000;
// PNG pages without --dpi or --frame: the paper at its true size for print.
constexpr int DEFAULT_PNG_DPI = 300;

// Used both to parse the arguments and to print the help. The ranges and defaults in it are words
// for the user; the limits that are enforced stand in the switch of runBatchCommand and in
// runPerCodeBatch, so both places change together.
constexpr OptionSpec BATCH_OPTIONS[] = {
    {OPT_OUTPUT,
     'o',
     "output",
     "DIR|FILE",
     "the folder for the pages, made when missing; for pdf the file",
     {},
     {},
     "output",
     {}},
    {OPT_FORMAT, 'f', "format", "bmp|png|pdf", "the pages as BMP files, PNG files, or one PDF", "bmp, png or pdf",
     "pdf when -o ends in .pdf (any case), else bmp", "format",
     "                         pdf: one file, every page the paper's size with no margins, the symbols,\n"
     "                         outline and grid as vectors; it asks viewers to print at actual size.\n"
     "                         With --per-code: bmp, png (the default), svg or pdf, one file per text\n"},
    {OPT_ROWS, '\0', "rows", "R", "rows of symbols per page", "1 to 99", "1", "number of rows", {}},
    {OPT_COLS, '\0', "cols", "C", "columns of symbols per page", "1 to 99", "1", "number of columns", {}},
    {OPT_MARGIN, '\0', "margin", "M", "light margin around each symbol", "1 to 10 modules", "1", "margin", {}},
    {OPT_PAPER, '\0', "paper", "WxH|NAME", "paper size in millimetres, or A4, A5, A6 or Letter",
     "WxH in millimetres or a name", "100x100", "paper size",
     "                         Pages at the paper's true size (pdf, png, --dpi) take any size up to\n"
     "                         2000 mm with decimals (215.9x279.4); pages of the preview's size take\n"
     "                         whole millimetres, 100 to 499 each\n"},
    {OPT_FRAME,
     '\0',
     "frame",
     "WxH",
     "client size of the batch window's preview frame, which gives the page size",
     "WxH in pixels, 1 to 8192 each",
     "500x478",
     "frame size",
     {}},
    {OPT_DPI, '\0', "dpi", "D", "instead of --frame: bmp and png pages at the paper's true size at D dots per inch",
     "1 to 10000 dots per inch", "300 for png; bmp pages take the --frame size", "resolution",
     "                         The resolution is recorded in the BMP header or the PNG file, so the\n"
     "                         pages print at their size without scaling\n"},
    VERSION_OPTION,
    LEVEL_OPTION,
    FOREGROUND_OPTION,
    {OPT_DEPTH, '\0', "depth", "BITS", "bits per pixel of bmp pages", "1, 4, 8, 24 or 32", "24", "bit depth", {}},
    {OPT_ECI,
     '\0',
     "eci",
     {},
     "name UTF-8 in every symbol of a text beyond ASCII with ECI designator 26",
     {},
     {},
     {},
     "                         The workbook's texts are UTF-8; with the designator before the data\n"
     "                         (ISO/IEC 18004, 7.4.2) readers need not guess. ASCII texts get none\n"},
    {OPT_CHECK,
     '\0',
     "check",
     {},
     "check that every symbol scans, at its output size",
     {},
     {},
     {},
     "                         bmp and png: on the page's pixels; pdf: each symbol rendered from the\n"
     "                         page's drawing at --dpi (300). A symbol fails when an independent decoder\n"
     "                         (zxing-cpp) does not read its text back or its grade (ISO/IEC 15415 manner)\n"
     "                         is F. At the end: \"checked N symbols, all scan\", or how many fail and the\n"
     "                         first rows with their reasons. The pages are written all the same\n"},
    LOGO_OPTION,
    LOGO_SIZE_OPTION,
    {OPT_CAPTION,
     '\0',
     "caption",
     {},
     "write each symbol's text in one line under it",
     {},
     {},
     {},
     "                         6 pt at the paper's size (at least 8 pixels), black, in Noto Sans CJK SC;\n"
     "                         too long for its cell or label, it ends in \"…\". Symbol and caption are\n"
     "                         centred together, the symbol smaller where it must be\n"},
    {OPT_CAPTION_COLUMN,
     '\0',
     "caption-column",
     "LETTER",
     "instead of --caption: write the cell of this column of the same row under each symbol",
     "a column, A to XFD",
     {},
     "caption column",
     {}},
    {OPT_LABELS,
     '\0',
     "labels",
     "SHEET|list",
     "one symbol centred on each label of a known label sheet; list: the sheets",
     "a sheet of --labels list",
     {},
     "label sheet",
     "                         Sets the paper, columns and rows (over --paper, --cols, --rows). Each\n"
     "                         symbol, its light margin included, fills a square 1.5 mm inside every\n"
     "                         edge of its label. Label sheets need pages at true size: -f pdf or --dpi\n"},
    {OPT_LABEL_SIZE,
     '\0',
     "label-size",
     "WxH",
     "a sheet of your own: label width x height",
     "WxH in millimetres",
     {},
     "label size",
     "                         With --label-pitch, --label-origin, --label-grid and --paper; all from\n"
     "                         the top-left corner of the sheet held portrait\n"},
    {OPT_LABEL_PITCH,
     '\0',
     "label-pitch",
     "DXxDY",
     "left edge to left edge of the next label, top edge to top edge of the next row",
     "DXxDY in millimetres",
     {},
     "label pitch",
     {}},
    {OPT_LABEL_ORIGIN,
     '\0',
     "label-origin",
     "X0xY0",
     "paper's left and top edge to the first label",
     "X0xY0 in millimetres",
     {},
     "label origin",
     {}},
    {OPT_LABEL_GRID,
     '\0',
     "label-grid",
     "COLSxROWS",
     "labels across and down the sheet",
     "COLSxROWS, 1 to 99 each",
     {},
     "label grid",
     {}},
    {OPT_ORDER,
     '\0',
     "order",
     "columns|rows",
     "fill the cells or labels down each column, or across each row",
     "columns or rows",
     "columns",
     "fill order",
     {}},
    {OPT_START_AT,
     '\0',
     "start-at",
     "N",
     "begin at cell or label N of the first page, for a sheet already partly used",
     "1 or more",
     "1",
     "first label",
     {}},
    {OPT_OFFSET, '\0', "offset", "XxY", "move everything printed on a label sheet right and down (negative: left, up)",
     "XxY in millimetres, -50 to 50 each", "0x0", "offset",
     "                         For a printer that places the page a little off: measure a --test-page\n"},
    {OPT_NO_GRID, '\0', "no-grid", {}, "pages without the blue outline and grid", {}, {}, {}, {}},
    {OPT_LABEL_OUTLINES,
     '\0',
     "label-outlines",
     {},
     "draw the outline of every label of a label sheet",
     {},
     {},
     {},
     {}},
    {OPT_TEST_PAGE,
     '\0',
     "test-page",
     {},
     "with a label sheet: one page of every label's outline and number, no symbols; FILE may be left out",
     {},
     {},
     {},
     "                         Print it on plain paper, lay it on a sheet of labels against the light,\n"
     "                         and correct the printer's placement with --offset\n"},
    {OPT_PER_CODE,
     '\0',
     "per-code",
     {},
     "one file per text instead of pages: the symbol as 'tessara encode' writes it",
     {},
     {},
     {},
     "                         DIR/0001.png, DIR/0002.png ... (--name), in the format of -f. Takes -v, -l,\n"
     "                         --fg, --eci, --depth, --check, --size and --dpi (72 to 2400) as encode\n"
     "                         does, and --margin, the quiet zone, 4 modules unless given (ISO/IEC 18004,\n"
     "                         6.3.8); the options of pages are refused. An empty text gets no file\n"},
    {OPT_NAME, '\0', "name", "row|text", "with --per-code: name each file by its sheet row, or by its text",
     "row or text", "row", "file naming",
     "                         row: the row zero-padded to the digits of the last row, at least 4\n"
     "                         (0001.png). text: '/', '\\' and control characters become '_', so does a\n"
     "                         leading '-' or '.', cut to 200 bytes; an empty text name becomes the row\n"
     "                         name, and a name already taken gets \" (2)\", \" (3)\" ... in row order\n"},
    {OPT_SIZE, '\0', "size", "MM", "with --per-code: printed side of each symbol with its quiet zone",
     "5 to 1000 millimetres, decimals allowed", "30 for pdf; bmp, png and svg 8 pixels or units per module", "size",
     "                         bmp and png at --dpi (300) with the resolution recorded, svg in millimetres\n"},
    SHEET_OPTION,
    COLUMN_OPTION,
    SKIP_OPTION,
    NUMBERS_OPTION,
    HELP_OPTION,
};

// formatHelp joins this with the option table. The exit statuses and their precedence are promised
// here, so a change to the order of the returns further down has to be matched in this text.
constexpr CommandHelp BATCH_HELP{
    "Usage: tessara batch FILE -o DIR [OPTIONS]\n"
    "       tessara batch FILE -o FILE.pdf [OPTIONS]\n"
    "       tessara batch FILE -o FILE.pdf --labels SHEET [OPTIONS]\n"
    "       tessara batch FILE -o DIR --per-code [--name row|text] [-f png|svg|pdf|bmp] [OPTIONS]\n"
    "       tessara batch --labels list\n",
    "Imports the texts of FILE as 'tessara import' does and writes them as pages of QR Code symbols,\n"
    "as the batch window does: DIR/1.bmp, DIR/2.bmp ... (DIR/1.png ... with -f png), or all pages in\n"
    "one PDF. Each page is white with a blue outline and grid; its cells hold one symbol each, filled\n"
    "column by column; there are as many pages as the texts fill, and one empty page for no texts.\n"
    "With --labels (or a sheet of your own) each page is a sheet of labels with one symbol centred on\n"
    "each label and no lines; print such pages at actual size (100 %, no fitting to the page).\n"
    "Files of an earlier run with higher numbers are left alone. Prints the name of every file\n"
    "written; with standard error on a terminal, a line there shows how many pages are written. The\n"
    "PDF appears whole or not at all. BMP and PNG pages (without --check) are written while FILE is\n"
    "read, after a first reading that counts its rows: memory stays the same for a thousand rows and\n"
    "for a million (FILE must then be a regular file; an .xls workbook is read whole).\n",
    {},
    "A text that cannot be encoded (too long for the version and level) leaves its cell empty and is\n"
    "reported; empty texts leave their cells empty silently. A batch that needs more space than the\n"
    "folder has free is refused before it starts; a page that cannot be written is reported with the\n"
    "reason, and a full disk stops the batch there.\n"
    "\n"
    "Exit status: 0 done, 1 a text could not be encoded (the pages are written all the same),\n"
    "2 usage error, 3 a file could not be read or written, 4 --check: a symbol does not scan (the\n"
    "pages are written all the same). When several happen: 2 before anything runs; else 3 before 1\n"
    "before 4. Ctrl+C stops the batch with 130.\n",
};

// The same 500x478 that the help gives as the default of --frame.
constexpr int DEFAULT_FRAME_WIDTH = 500;
constexpr int DEFAULT_FRAME_HEIGHT = 478;

// Whole numbers: pixels for a frame, but labels for --label-grid, where width holds the columns
// and height the rows.
struct Size {
    int width = 0;
    int height = 0;
};

// "AxB" (or "AXB"): both parts read by parse, or nothing when either fails.
template <typename Pair, typename Parse> std::optional<Pair> parsePair(std::string_view value, Parse parse) {
    // The split is at the first cross, so "0x0" gives "0" and "0" and is not taken for a
    // hexadecimal number. A second cross stays in the second part, for parse to refuse.
    const std::size_t cross = value.find_first_of("xX");
    if (cross == std::string_view::npos)
        return std::nullopt;
    const auto first = parse(value.substr(0, cross));
    const auto second = parse(value.substr(cross + 1));
    if (!first || !second)
        return std::nullopt;
    // Braces refuse a narrowing conversion, so the number type that parse returns has to fit the
    // members of Pair.
    return Pair{*first, *second};
}

// "WxH" (or "WXH"), each number low to high.
std::optional<Size> parseSize(std::string_view value, int low, int high) {
    // One range serves both halves, so a pair whose sides need different limits can't be read with
    // this.
    return parsePair<Size>(value, [&](std::string_view part) { return parseNumber(part, low, high); });
}

// A length in millimetres with decimals ("63.5", "-1.25"), low to high.
std::optional<double> parseMillimetres(std::string_view value, double low, double high) {
    // from_chars ignores the locale, so the decimal sign is a point on every system. It takes
    // neither leading blanks nor a leading plus sign.
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole text must be used up: "63.5mm" stops at the "m" and fails. The range tests are
    // written as negated comparisons because from_chars also accepts "nan", for which each
    // comparison is false; number < low would let it through.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !(number >= low) ||
        !(number <= high))
        return std::nullopt;
    return number;
}

// Holds pairs of several meanings: paper and label sizes, but also pitches, origins and offsets,
// where width is the distance across and height the distance down.
struct Millimetres {
    double width = 0;
    double height = 0;
};

// "WxH" in millimetres with decimals, each low to high.
std::optional<Millimetres> parseMillimetrePair(std::string_view value, double low, double high) {
    return parsePair<Millimetres>(value, [&](std::string_view part) { return parseMillimetres(part, low, high); });
}

// Largest side of the paper of true-size pages.
constexpr double MAX_PAPER_SIDE_MM = 2000;
// Largest printer offset: more is not a printer's error but a wrong sheet.
constexpr double MAX_OFFSET_MM = 50;

// The paper of --paper: a name (any case) or WxH.
std::optional<Millimetres> parsePaper(std::string_view value) {
    // A copy is put in lower case for the names; the size below is parsed from the value as given.
    std::string name(value);
    // Lower-cased by hand for ASCII letters only: this doesn't depend on the locale and leaves the
    // bytes of other characters as they are.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    if (name == "a4")
        return Millimetres{210, 297};
    if (name == "a5")
        return Millimetres{148, 210};
    if (name == "a6")
        return Millimetres{105, 148};
    if (name == "letter")
        return Millimetres{215.9, 279.4};
    // What is no known name has to be a size. A mistyped name has no two numbers around a cross
    // and so ends as an invalid value.
    return parseMillimetrePair(value, 1, MAX_PAPER_SIDE_MM);
}

// The names in one line, separated by commas, for the message about an unknown sheet.
std::string presetNames() {
    std::string names;
    for (const PageLayout::LabelSheet& sheet : PageLayout::labelSheetPresets())
        names += (names.empty() ? "" : ", ") + sheet.name;
    return names;
}

// --labels list: each sheet with its geometry, one a line.
int printLabelSheets() {
    std::string text;
    for (const PageLayout::LabelSheet& sheet : PageLayout::labelSheetPresets()) {
        std::string name = sheet.name;
        // Pads the name to a column of 25 characters and keeps at least two blanks after a longer
        // one: a name of 10 characters fills 25, one of 24 grows to 26.
        name.resize(std::max<std::size_t>(name.size() + 2, 25), ' ');
        text += name + PageLayout::describeLabelSheet(sheet) + "\n";
    }
    // The list is written in one call, and a failure to write it, such as a closed pipe, turns
    // into an exit status instead of being lost.
    if (const std::string error = writeStandardOutput(text); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}

// Captions are drawn with Qt's fonts, whose database lives in a QGuiApplication: one on the
// offscreen platform, as no window is shown. Null when an application exists already.
std::unique_ptr<QGuiApplication> fontApplication() {
    // Qt allows one application object at a time, so an existing one is used and stays with its
    // owner.
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    // Has to be set before the application is constructed, as the platform is chosen then. Without
    // it a machine that has no display would fail to start Qt.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and the pointer to argv for its whole life, so
    // these are static and outlive this call.
    static int argc = 1;
    static char name[] = "tessara";
    static char* argv[] = {name, nullptr};
    // Its start-up remarks (a missing runtime folder) say nothing about the pages.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    // Messages are silenced during the construction alone; what Qt reports later, while captions
    // are drawn, goes the usual way again.
    qInstallMessageHandler(previous);
    return application;
}

// The colour of the pages, on which the symbols are drawn.
constexpr Rgb PAGE_COLOUR{255, 255, 255};

// Formats of whole pages. svg is missing on purpose of the option loop: it exists for --per-code
// and is read there as a SymbolFormat.
enum class PageFormat { Bmp, Png, Pdf };

// Compares exactly, so "PNG" in capitals is refused, unlike paper names and the .pdf ending of the
// output.
std::optional<PageFormat> parseFormat(std::string_view value) {
    if (value == "bmp")
        return PageFormat::Bmp;
    if (value == "png")
        return PageFormat::Png;
    if (value == "pdf")
        return PageFormat::Pdf;
    return std::nullopt;
}

bool endsWithPdf(const std::string& path) {
    // Keeps size() - 4 from wrapping around to a huge position, for which substr would throw.
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".pdf";
}

// File names count from 1: index 0 with prefix "out/" is "out/1.bmp". What isn't Png gets .bmp, so
// this is for the two picture formats; the PDF is written under the name the user gave.
std::string pageFileName(const std::string& prefix, std::size_t pageIndex, PageFormat format = PageFormat::Bmp) {
    return prefix + std::to_string(pageIndex + 1) + (format == PageFormat::Png ? ".png" : ".bmp");
}

// The folder for the pages, made with its parents when missing. Returns a message when it can't be
// had, else an empty string.
std::string preparedFolder(const std::string& folder) {
    std::error_code ec;
    // The error_code overloads report a failure by their result instead of throwing. A path that
    // can't be examined counts as missing here and ends in the message of create_directories.
    if (std::filesystem::is_directory(folder, ec))
        return {};
    // Tested apart from the creation so that a file in the way gets a plain message rather than
    // the system's.
    if (std::filesystem::exists(folder, ec))
        return "cannot write to '" + folder + "': not a folder";
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return "cannot make the folder '" + folder + "': " + ec.message();
    return {};
}

// What the user is told of a text that could not be encoded, or nothing for an empty text (its
// cell stays empty silently, as in the window).
// firstRow is the sheet row of texts[0].
std::string textProblem(const std::string& input, const std::vector<std::string>& texts, std::size_t index,
                        std::size_t pageIndex, int level, std::int64_t firstRow) {
    const std::string& text = texts[index];
    if (text.empty())
        return {};
    // The zero byte is looked for first because it explains the failure better than the length
    // would. What remains is put down to the version and level, with the size in bytes, not
    // characters.
    const std::size_t zero = text.find('\0');
    const std::string why =
        zero != std::string::npos
            ? "the text contains a zero byte at byte offset " + std::to_string(zero) +
                  " (the encoder's text ends at a zero byte)"
            : "the text (" + std::to_string(text.size()) + " bytes) cannot be encoded at level " + LevelLetters[level];
    // index counts from 0 within texts, and firstRow may lie further down than the header when
    // only a part of the column is passed. pageIndex counts from 0 over the whole batch and is
    // shown from 1.
    return "row " + std::to_string(static_cast<std::int64_t>(index) + firstRow) + " of '" + input + "': " + why +
           "; its cell on page " + std::to_string(pageIndex + 1) + " is left empty";
}

std::string megabytes(std::uint64_t bytes) {
    // 104858 is a tenth of 1048576 rounded up, and 52428 about half of that, which makes the
    // division round to the nearest. 5000000 bytes give 5052428 / 104858 = 48 tenths, shown as
    // "4.8 MiB".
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
    // f_bavail counts the blocks open to ordinary users, without the reserve for root, in units of
    // f_frsize. The cast comes before the product so that it is formed in 64 bits.
    const std::uint64_t available = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    std::uint64_t used = 0; // bytes the batch has added at its fullest
    std::uint64_t peak = 0;
    for (std::size_t p = 0; p < pages; ++p) {
        used += pageBytes;
        peak = std::max(peak, used);
        struct stat existing {};
        // min keeps the unsigned total from wrapping below zero when an old page is larger than
        // what has been added so far.
        if (::stat(pageFileName(prefix, p).c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            used -= std::min(used, static_cast<std::uint64_t>(existing.st_size));
    }
    if (peak <= available)
        return {};
    return "cannot write to '" + folder + "': the " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
           " need " + megabytes(peak) + " (" + megabytes(pageBytes) + " each), and the folder has " +
           megabytes(available) + " free";
}

// Set by SIGINT while pages are written: the batch stops after the page being written.
volatile std::sig_atomic_t g_interrupted = 0;

// Ctrl+C stops the batch cleanly while this object lives; the previous handler comes back after.
class InterruptGuard {
public:
    // Starts from a cleared flag, so an interrupt from an earlier batch in the same process
    // doesn't stop this one at its first page.
    InterruptGuard() {
        g_interrupted = 0;
        struct sigaction action {};
        // Storing a sig_atomic_t is about all a signal handler may do; messages and cleaning up
        // are left to the code that polls the flag.
        action.sa_handler = [](int) { g_interrupted = 1; };
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_previous);
    }
    // From here on Ctrl+C does what it did before, so an object of this class has to live until
    // the last page is written.
    ~InterruptGuard() { ::sigaction(SIGINT, &m_previous, nullptr); }
    // A copy would put the previous handler back twice, the first time while the other object
    // still counts on its own.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction m_previous {};
};

// Draws and writes the pages through the batch writer, and tells on the terminal what happens.
class PageSaver : public BatchObserver {
public:
    // input, texts and style are kept by reference and must outlive the object. checker may be
    // null, which means no check; pages is the total of the batch, also when it is written in
    // several rounds.
    PageSaver(const std::string& input, const std::vector<std::string>& texts, const PageStyle& style,
              const PageLayout::PixelRect& page, PageFormat format, int depth, int pixelsPerMetre, std::string prefix,
              std::size_t pages, PageChecker* checker = nullptr, double mmPerPixel = 0)
        : m_input(input), m_texts(texts), m_style(style), m_page(page), m_format(format), m_depth(depth),
          m_pixelsPerMetre(pixelsPerMetre), m_prefix(std::move(prefix)), m_pages(pages), m_checker(checker),
          m_mmPerPixel(mmPerPixel), m_progress(::isatty(STDERR_FILENO) == 1),
          m_listOnTerminal(::isatty(STDOUT_FILENO) == 1) {}

    std::int64_t firstRow = 1; // the sheet row of the first text, for messages

    // Every page from the texts given to the constructor.
    int run() {
        // Only this way of writing sets its own guard. A caller that uses writeRound directly has
        // to hold one around all its rounds.
        const InterruptGuard interrupt;
        // The whole batch is a single round from page 0 and text 0, so it ends the same way as a
        // streamed one.
        return finish(writeRound(0, m_pages, 0, m_texts, m_style).end);
    }

    // Pages firstPage .. firstPage + count - 1 of the batch, whose texts begin with text firstText of
    // the column: texts holds them, and style lays them out from the first of these pages on.
    BatchOutcome writeRound(std::size_t firstPage, std::size_t count, std::size_t firstText,
                            const std::vector<std::string>& texts, const PageStyle& style) {
        // makePage and tellTexts read the round from here while writeBatch runs. The pointers are
        // borrowed, so texts and style have to stay in place until this method returns.
        m_round = Round{firstPage, firstText, &texts, &style};
        BatchJob job;
        job.fileCount = count;
        // The job counts its files from 0 in each round, the names count over the batch: index 0
        // of a round that starts at firstPage 256 is page 257.
        job.fileName = [&](std::size_t index) { return pageFileName(m_prefix, firstPage + index, m_format); };
        job.makeFile = [&](std::size_t index) { return makePage(index); };
        // The page while it is drawn, and its file (a PNG page at most about as large as a 32-bit one).
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(m_page.width()) * static_cast<std::uint64_t>(m_page.height());
        // An estimate of memory for each page at work. A page of 1000 x 1000 pixels takes 4000000
        // bytes as a picture, and 4000000 more as PNG or about 3000000 as a 24-bit BMP.
        job.bytesPerFile =
            4ull * pixels + (m_format == PageFormat::Png
                                 ? 4ull * pixels
                                 : static_cast<std::uint64_t>(bmpFileSize(m_page.width(), m_page.height(), m_depth)));
        // The pages of every round go to their names together, with one flush of the disk.
        const BatchOutcome outcome = writeBatch(job, *this, m_commit);
        // Added up over the rounds, as the closing message and the exit status speak of the whole
        // batch.
        m_written += outcome.written;
        m_failed += outcome.failed;
        return outcome;
    }

    // What the batch ended with, told on the terminal; the exit status. The pages still under
    // their temporary names go to their own first.
    int finish(BatchOutcome::End end) {
        // Has to run once, after the last round, also when the batch was cut short: the pages
        // finished until then still need their own names.
        const BatchOutcome committed = m_commit.commit();
        m_written += committed.written;
        m_failed += committed.failed;
        // Just this end overrides the caller's. Files that failed in the commit without stopping
        // it are already counted in m_failed.
        if (committed.end == BatchOutcome::End::Stopped)
            end = BatchOutcome::End::Stopped;
        // Cleared last, so that the closing message doesn't begin behind a leftover progress line.
        clearProgress();
        return reportBatchEnd({.end = end,
                               .written = m_written,
                               .total = m_pages,
                               .unit = "page",
                               .stopMessage = m_stopMessage,
                               .outputError = m_outputError,
                               .checker = m_checker,
                               .firstRow = firstRow,
                               .writeFailed = m_failed > 0,
                               .textsFailed = m_textsFailed});
    }

    // Besides Ctrl+C, a failure to write the list of names ends the batch: once the reader of
    // standard output is gone, the rest couldn't be reported.
    bool keepGoing() override { return g_interrupted == 0 && m_outputError.empty(); }

    // Pages count once made; their names are listed once they stand under them.
    void made(std::size_t index, const std::string&, const MadeFile& file) override {
        // The problems of the page come before the new progress line, so that they are left
        // standing above it.
        tellTexts(index, file);
        // m_made runs on through the rounds, so the line shows progress over the whole batch and
        // doesn't fall back to zero.
        showProgress(++m_made);
    }

    void written(std::size_t, const std::string& path, const MadeFile&) override {
        // Both streams share the screen here: without clearing, the name would be printed over the
        // progress line. The line is drawn again below the name.
        if (m_listOnTerminal)
            clearProgress();
        // The error is kept rather than returned; keepGoing sees it and stops, and finish passes
        // it on for the report.
        if (const std::string error = writeStandardOutput(path + "\n"); !error.empty())
            m_outputError = error;
        if (m_listOnTerminal)
            showProgress(m_made);
    }

    void failed(std::size_t, const std::string& path, int error, const MadeFile& file) override {
        const std::string message = writeFailureMessage(path, error, file);
        // An error such as a full disk would strike the pages after this one as well, so its
        // message is held back for the end. Other errors concern one page: they are told at once
        // and the batch goes on.
        if (error > 0 && endsWriting(error)) {
            m_stopMessage = message; // said with the count when the batch has stopped
        } else {
            clearProgress();
            printError(message);
        }
    }

private:
    // The pages being written: from which page and text on, their texts and their layout.
    struct Round {
        // Added to an index of the job to get the page of the batch, for names and messages.
        std::size_t firstPage = 0;
        // Added to an index into texts to get the text's place in the column, for the row numbers
        // of messages.
        std::size_t firstText = 0;
        // Null until the first writeRound; afterwards valid just for the length of that call, as
        // the streamed texts are locals of the caller.
        const std::vector<std::string>* texts = nullptr;
        const PageStyle* style = nullptr;
    };

    // On a terminal, a line on standard error with the pages written so far, at most five times a
    // second (after every file when the list of files goes to the same terminal, below it).
    void showProgress(std::size_t done) {
        // Output sent to a file or a pipe gets no progress at all, so no carriage returns end up
        // in a log.
        if (!m_progress)
            return;
        // The steady clock doesn't jump when the system's time is set, which could otherwise
        // silence the line for long.
        const auto now = std::chrono::steady_clock::now();
        // The last page passes in spite of the limit, so the line ends at the full count.
        if (!m_listOnTerminal && done < m_pages && now - m_lastProgress < std::chrono::milliseconds(200))
            return;
        m_lastProgress = now;
        // The carriage return writes each line over the one before. The share is rounded down, so
        // 3 of 8 shows 37 % and 100 % appears with the last page; a total of zero is kept out of
        // the division.
        const std::string line = "\rwriting pages: " + std::to_string(done) + " of " + std::to_string(m_pages) + " (" +
                                 std::to_string(m_pages == 0 ? 100 : done * 100 / m_pages) + " %)";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        m_progressShown = true;
    }
    void clearProgress() {
        // Nothing is sent unless a line stands there, so this can be called freely before a
        // message.
        if (!m_progressShown)
            return;
        // Back to the first column, then the terminal's sequence that erases to the end of the
        // line.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_progressShown = false;
    }

    // Runs on the worker threads, hence const: it reads the round and the style but changes no
    // member. What it finds out travels in the returned file and is told by made or failed.
    MadeFile makePage(std::size_t index) const {
        // Each worker draws its pages into one picture of its own, over and over.
        thread_local QImage image;
        MadeFile file;
        // With a check, the checker draws the page itself and grades the symbols on those same
        // pixels. It gets no texts here because it was built with them, which fits a batch written
        // in one round, where the round's index is the page's index. Both ways note the texts that
        // had no symbol in itemNotes.
        const bool drawn = m_checker != nullptr
                               ? m_checker->renderCheckedPageInto(image, m_page.width(), m_page.height(), index,
                                                                  m_mmPerPixel, &file.itemNotes)
                               : renderPageInto(image, m_page.width(), m_page.height(), index, *m_round.texts,
                                                *m_round.style, &file.itemNotes);
        // Encoding is skipped when drawing failed, as the picture may then hold nothing usable. A
        // resolution of 0 is passed on for pages of the preview's size.
        const bool made =
            drawn && (m_format == PageFormat::Png ? pngFileBytes(image, m_pixelsPerMetre, file.bytes)
                                                  : bmpFileInto(file.bytes, image, m_depth, m_pixelsPerMetre));
        // The message goes along in the file; failed hands it to writeFailureMessage.
        if (!made)
            file.error = "not enough memory for the page";
        return file;
    }

    // A PNG file of image into bytes, with pixelsPerMetre (0: none recorded) in its pHYs chunk. A
    // page holds three colours (the page, its lines, the symbols): as an 8-bit palette picture, the
    // same pixels take a quarter of the bytes to compress.
    bool pngFileBytes(const QImage& page, int pixelsPerMetre, std::string& bytes) const {
        // The table has to hold the colours a page is drawn in, since each pixel is replaced by an
        // entry of it: a new colour in the page drawing needs a new entry here. With captions it
        // has seven entries, far below the 256 of an 8-bit picture.
        QList<QRgb> colours{qRgb(255, 255, 255), PAGE_LINE_COLOR.rgb(), m_style.symbol.foreColor.rgb()};
        // Captions add black and the greys of their smoothed edges; a logo has colours of its own.
        if (m_style.captions != nullptr)
            colours << qRgb(0, 0, 0) << qRgb(64, 64, 64) << qRgb(128, 128, 128) << qRgb(192, 192, 192);
        // A logo would lose its colours in so small a palette, so such pages stay in full colour.
        // AvoidDither picks a single entry for a pixel instead of mixing a pattern of dots, which
        // would roughen the modules' edges.
        QImage image = m_style.symbol.drawsLogo() ? page.copy()
                                                  : page.convertToFormat(QImage::Format_Indexed8, colours,
                                                                         Qt::ThresholdDither | Qt::AvoidDither);
        // Qt returns a null picture when the memory for it can't be had.
        if (image.isNull())
            return false;
        if (pixelsPerMetre > 0) {
            // Stored in dots per metre, the unit of PNG: 300 dpi are about 11811. It is set on the
            // converted copy, so the worker's own picture stays as it is.
            image.setDotsPerMeterX(pixelsPerMetre);
            image.setDotsPerMeterY(pixelsPerMetre);
        }
        // Compressed into memory first, as the batch writer takes complete files as bytes and puts
        // them under their temporary names itself.
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return false;
        bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
        return true;
    }

    // The texts of page `index` of the round that could not be encoded.
    void tellTexts(std::size_t pageIndex, const MadeFile& file) {
        // The notes index the texts of the round, so the row is found by adding both offsets:
        // index 3 in a round that starts at text 5120, with firstRow 2, is row 5125.
        for (const std::size_t index : file.itemNotes) {
            if (const std::string problem =
                    textProblem(m_input, *m_round.texts, index, m_round.firstPage + pageIndex, m_style.symbol.level,
                                firstRow + static_cast<std::int64_t>(m_round.firstText));
                !problem.empty()) {
                // An empty text gives no message and so doesn't count as a failure either; the
                // flag is set for real problems alone.
                clearProgress();
                printError(problem);
                m_textsFailed = true;
            }
        }
    }

    // This and the next two are borrowed from the caller. m_texts serves run, while a streamed
    // batch passes its texts round by round.
    const std::string& m_input;
    const std::vector<std::string>& m_texts;
    // The style of the whole batch, for level, colours and the presence of captions. The layout of
    // the current pages comes from m_round.style, which may start at another cell.
    const PageStyle& m_style;
    const PageLayout::PixelRect m_page;
    const PageFormat m_format;
    const int m_depth;
    const int m_pixelsPerMetre;
    const std::string m_prefix;
    const std::size_t m_pages;
    // Null without --check.
    PageChecker* const m_checker;
    const double m_mmPerPixel;
    const bool m_progress;       // standard error is a terminal
    const bool m_listOnTerminal; // so is standard output, where the names of the files go
    bool m_progressShown = false;
    std::chrono::steady_clock::time_point m_lastProgress{};
    Round m_round;
    // Gathers the finished pages of the rounds until finish commits them, so it has to live as
    // long as the object and not just for one round.
    BatchCommit m_commit;
    // Pages drawn and handed over, for the progress line. m_written counts those reported as
    // written, which can be fewer.
    std::size_t m_made = 0;
    std::size_t m_written = 0;
    std::size_t m_failed = 0;
    bool m_textsFailed = false;
    std::string m_stopMessage;
    std::string m_outputError;
};

// The pages of a column that is read while they are written: the texts come from the reader a
// few thousand at a time, and each round of pages is written as soon as all its texts are here,
// so that memory stays the same for a thousand rows and for a million. The number of texts is
// known beforehand (a first reading that only counts), so that the pages are numbered, counted and
// checked for space exactly as when the column is read whole.
class StreamedPages : public ImportSink {
public:
    // Pages written at a time: the worker pool drains between two rounds.
    static constexpr std::size_t ROUND_PAGES = 256;

    // Where a round's captions come from: nowhere, the texts themselves, or a second column that
    // the reader delivers along with the texts.
    enum class CaptionSource { None, Texts, Column };

    // saver and style are borrowed. Pages are counted from the full number of texts with the
    // user's first cell, so that the total matches what the saver was told. A page holds the
    // labels of its sheet or rows times columns, at least one.
    StreamedPages(PageSaver& saver, const PageStyle& style, std::size_t textCount, CaptionSource captions)
        : m_saver(saver), m_style(style), m_textCount(textCount), m_pages(pageCountOf(textCount, style)),
          m_perPage(style.sheet ? style.sheet->labelCount()
                                : static_cast<std::size_t>(std::max(1, style.rows)) *
                                      static_cast<std::size_t>(std::max(1, style.cols))),
          m_captionSource(captions) {}

    // The texts come in GB 18030, as the first reading of a text file found.
    bool convertFromGb18030 = false;

    void take(std::vector<std::string>& texts, std::vector<std::string>& captions) override {
        // Tested before the texts are added: more than were counted means that the file has grown,
        // and they would need pages that the batch hasn't planned.
        if (m_base + m_texts.size() + texts.size() > m_textCount)
            throw ImportFailure{.reason = ImportReason::Damaged}; // changed since it was counted
        if (convertFromGb18030) {
            std::string converted;
            // Captions come from the same file and so are in the same encoding; converting just
            // the texts would garble them.
            for (std::vector<std::string>* column : {&texts, &captions}) {
                for (std::string& text : *column) {
                    if (gb18030ToUtf8(text, converted, MAX_TEXT_BYTES) != Conversion::Done)
                        throw ImportFailure{.reason = ImportReason::Damaged};
                    // The swap leaves the old text's memory in converted, to be used again for the
                    // next one.
                    text.swap(converted);
                }
            }
        }
        // Moved, not copied, so the reader's vectors are left with hollow strings; its batch is
        // used up after this call.
        m_texts.insert(m_texts.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
        // Without a caption column there is nothing to add here, which writeReady allows for.
        m_captions.insert(m_captions.end(), std::make_move_iterator(captions.begin()),
                          std::make_move_iterator(captions.end()));
        // Throwing is the way to make the reader stop early. The reason given is a stand-by: the
        // caller looks at end() first and reports that.
        if (!writeReady())
            throw ImportFailure{.reason = ImportReason::Damaged}; // ends the reading; end() says why
    }

    // Writes the rounds whose texts are all here; true while the batch goes on.
    bool writeReady() {
        // One call may write no round, one or several, depending on how many texts have gathered.
        // An end other than Done is kept, so no further round starts after it.
        while (m_end == BatchOutcome::End::Done && m_nextPage < m_pages) {
            const std::size_t endPage = std::min(m_nextPage + ROUND_PAGES, m_pages);
            // The last page of the round tells which text the round ends with. The slots are asked
            // with the user's startAt over the whole batch: with 20 cells a page and a start at
            // cell 5, the first 256 pages take 16 + 255 x 20 = 5116 texts.
            const PageLayout::PageSlots last =
                PageLayout::pageSlots(endPage - 1, m_textCount, m_perPage, m_style.fill.startAt);
            // Never below m_base, or the unsigned difference used for the sizes below would wrap
            // around when the last page holds no text.
            const std::size_t textEnd = std::max(last.firstText + last.count, m_base);
            // The round still lacks texts. That isn't a failure: the reader goes on and the next
            // take tries again.
            if (m_base + m_texts.size() < textEnd)
                return true;
            const auto used = static_cast<std::ptrdiff_t>(textEnd - m_base);
            // The round gets its own vector beginning with its first text, since indices in it
            // count from 0 and m_base is passed separately.
            std::vector<std::string> texts(std::make_move_iterator(m_texts.begin()),
                                           std::make_move_iterator(m_texts.begin() + used));
            m_texts.erase(m_texts.begin(), m_texts.begin() + used);
            std::vector<std::string> captions;
            if (m_captionSource == CaptionSource::Column) {
                // There may be fewer captions than texts at hand, so the end is limited to what is
                // there.
                const auto kept = std::min<std::ptrdiff_t>(used, static_cast<std::ptrdiff_t>(m_captions.size()));
                captions.assign(std::make_move_iterator(m_captions.begin()),
                                std::make_move_iterator(m_captions.begin() + kept));
                m_captions.erase(m_captions.begin(), m_captions.begin() + kept);
                // Filled up with empty captions, so that an index into texts is valid for captions
                // as well.
                captions.resize(texts.size());
            }
            // From the second round on, the round's first page is a full one.
            PageStyle style = m_style;
            // The cells skipped on a partly used sheet belong to the first page of the batch. Left
            // as it is, the setting would skip them again at the start of each round.
            if (m_nextPage > 0)
                style.fill.startAt = 1;
            // Points to the locals of this pass, which is enough as writeRound returns after its
            // pages are made. The caller's own captions pointer isn't used for drawing here.
            style.captions = m_captionSource == CaptionSource::Texts    ? &texts
                             : m_captionSource == CaptionSource::Column ? &captions
                                                                        : nullptr;
            // An end other than Done stops the loop and makes this method return false.
            m_end = m_saver.writeRound(m_nextPage, endPage - m_nextPage, m_base, texts, style).end;
            // Moved on after the round, because writeRound needs the old value as the place of the
            // round's first text.
            m_base = textEnd;
            m_nextPage = endPage;
        }
        return m_end == BatchOutcome::End::Done;
    }

    // Whether every text counted beforehand has come, and how the batch ended.
    bool complete() const { return m_base + m_texts.size() == m_textCount; }
    // Anything but Done means that writing stopped the reading, not a fault of the input file.
    BatchOutcome::End end() const { return m_end; }

private:
    // A single text may grow up to the limit the import has for all its texts together; a
    // conversion beyond it counts as a failure.
    static constexpr std::size_t MAX_TEXT_BYTES = ImportLimit::MAX_TOTAL_TEXT_BYTES;

    PageSaver& m_saver;
    const PageStyle& m_style;
    const std::size_t m_textCount;
    // Fixed from the first count, so page numbers and the space check don't depend on the second
    // reading.
    const std::size_t m_pages;
    const std::size_t m_perPage;
    const CaptionSource m_captionSource;
    std::vector<std::string> m_texts; // texts m_base ... not yet on a page
    std::vector<std::string> m_captions;
    // The place in the column of m_texts[0], which equals the number of texts already handed to a
    // round.
    std::size_t m_base = 0;
    std::size_t m_nextPage = 0;
    // The end of the latest round; Done also before the first.
    BatchOutcome::End m_end = BatchOutcome::End::Done;
};

// Counts the texts of a column without keeping them.
class CountingSink : public ImportSink {
public:
    // Keeps the number and leaves the texts to the reader, so the first pass needs memory for one
    // batch of texts at a time.
    void take(std::vector<std::string>& texts, std::vector<std::string>&) override { count += texts.size(); }
    std::size_t count = 0;
};

// Draws the pages into one PDF and tells on the terminal what happens.
class PdfSaver : public PdfPageObserver {
public:
    // input, texts and style are borrowed and must outlive the object. checkDpi matters only with
    // a checker; 0 leaves the resolution to the check.
    PdfSaver(const std::string& input, const std::vector<std::string>& texts, const PageStyle& style, Millimetres paper,
             std::string path, PageChecker* checker = nullptr, int checkDpi = 0)
        : m_input(input), m_texts(texts), m_style(style), m_paper(paper), m_path(std::move(path)), m_checker(checker),
          m_checkDpi(checkDpi) {}

    std::int64_t firstRow = 1; // the sheet row of the first text, for messages

    int run() {
        // Held for the whole method, so the flag also covers the time in which the pages are
        // checked.
        const InterruptGuard interrupt;
        const PdfOutcome outcome = writePagesPdf(m_path, m_texts, m_style, m_paper.width, m_paper.height, *this);
        switch (outcome.end) {
        // An interrupted PDF isn't listed on standard output, and its status differs from a
        // failure to write.
        case PdfOutcome::End::Cancelled:
            printError("interrupted: '" + m_path + "' not written");
            return INTERRUPTED_STATUS;
        case PdfOutcome::End::Failed:
            // A system error number gives the system's words; 0 means that the failure came from
            // elsewhere and carries a message of its own.
            printError("cannot write '" + m_path +
                       "': " + (outcome.error != 0 ? std::string(std::strerror(outcome.error)) : outcome.message));
            return ExitCode::InputOutput;
        case PdfOutcome::End::Done:
            break;
        }
        // Goes to standard error, so that standard output holds the name of the file and nothing
        // else for a script to read.
        if (m_checker != nullptr)
            std::fputs(batchCheckSummary(*m_checker, firstRow).c_str(), stderr);
        if (const std::string error = writeStandardOutput(m_path + "\n"); !error.empty()) {
            printError(error);
            return ExitCode::InputOutput;
        }
        // Tested before the check's result, as a text that couldn't be encoded takes precedence:
        // with both, the status is 1 and not 4.
        if (m_textsFailed)
            return ExitCode::CannotEncode;
        return m_checker != nullptr && m_checker->anyFailed() ? ExitCode::CheckFailed : ExitCode::Done;
    }

    // Polled while the PDF is drawn. A false answer ends in the outcome Cancelled.
    bool keepGoing() override { return g_interrupted == 0; }

    // The symbols of the page are rendered from the drawing at the paper's size and checked, not
    // read back out of the PDF file.
    void pageMade(std::size_t pageIndex) override {
        if (m_checker != nullptr)
            m_checker->checkVectorPage(pageIndex, m_paper.width, m_paper.height, m_checkDpi);
    }

    // The texts are complete here, so an index into them gives the row directly, without the
    // offset that a streamed round needs.
    void pageDrawn(std::size_t pageIndex, const std::vector<std::size_t>& failedTexts) override {
        for (const std::size_t index : failedTexts) {
            if (const std::string problem =
                    textProblem(m_input, m_texts, index, pageIndex, m_style.symbol.level, firstRow);
                !problem.empty()) {
                printError(problem);
                m_textsFailed = true;
            }
        }
    }

private:
    const std::string& m_input;
    const std::vector<std::string>& m_texts;
    const PageStyle& m_style;
    const Millimetres m_paper;
    const std::string m_path;
    PageChecker* const m_checker;
    const int m_checkDpi;
    bool m_textsFailed = false;
};

// `tessara batch --per-code`: the options that it takes over those of the pages, then one file per
// text. margin and dpi are as the option loop took them.
int runPerCodeBatch(const ParsedArguments& parsed, const SymbolChoices& symbol, int margin, std::optional<int> dpi,
                    const std::optional<std::string>& folder) {
    // Giving one of these is refused rather than ignored, so that nobody expects a layout which
    // single files don't have. A new option for pages belongs in this list too.
    constexpr std::pair<int, const char*> PAGE_OPTIONS[] = {
        {OPT_ROWS, "--rows"},
        {OPT_COLS, "--cols"},
        {OPT_PAPER, "--paper"},
        {OPT_FRAME, "--frame"},
        {OPT_LABELS, "--labels"},
        {OPT_LABEL_SIZE, "--label-size"},
        {OPT_LABEL_PITCH, "--label-pitch"},
        {OPT_LABEL_ORIGIN, "--label-origin"},
        {OPT_LABEL_GRID, "--label-grid"},
        {OPT_ORDER, "--order"},
        {OPT_START_AT, "--start-at"},
        {OPT_OFFSET, "--offset"},
        {OPT_NO_GRID, "--no-grid"},
        {OPT_LABEL_OUTLINES, "--label-outlines"},
        {OPT_TEST_PAGE, "--test-page"},
    };
    for (const auto& [id, name] : PAGE_OPTIONS) {
        if (hasOption(parsed, id))
            return usageError("batch", std::string(name) + " concerns pages: it does not go with --per-code");
    }

    PerCodeBatch batch;
    // A reference into batch, so what is set below is already part of what writePerCodeFiles gets.
    EncodeSettings& settings = batch.settings;
    // The default here is PNG whatever the output is called; the .pdf ending that decides for
    // pages isn't looked at.
    settings.format = SymbolFormat::Png;
    // A second pass over the options: the first one accepted these values or let them by, as their
    // meaning depends on --per-code.
    for (const ParsedOption& option : parsed.options) {
        switch (option.id) {
        case OPT_FORMAT: // bmp, png, pdf or svg, as the option loop let through
            // The option loop has refused unknown names before, so the fallback is there just to
            // unwrap the value.
            settings.format = parseSymbolFormat(option.value).value_or(SymbolFormat::Png);
            break;
        case OPT_NAME:
            if (option.value != "row" && option.value != "text")
                return usageError("batch", invalidValue(option));
            batch.naming = option.value == "text" ? PerCodeNaming::Text : PerCodeNaming::Row;
            break;
        case OPT_SIZE:
            // Decimals are allowed, within MIN_PRINT_SIZE_MM and MAX_PRINT_SIZE_MM. Without the
            // option the style keeps its own default size.
            if (const std::optional<double> size = parseDecimal(option.value, MIN_PRINT_SIZE_MM, MAX_PRINT_SIZE_MM))
                settings.style.sizeMm = *size;
            else
                return usageError("batch", invalidValue(option));
            break;
        }
    }
    // Narrower than the range of pages: 50 passes the option loop but is refused here, since
    // single symbols accept 72 to 2400.
    if (dpi && (*dpi < MIN_PRINT_DPI || *dpi > MAX_PRINT_DPI))
        return usageError("batch", "invalid resolution '" + std::to_string(*dpi) + "' for --dpi with --per-code (" +
                                       std::to_string(MIN_PRINT_DPI) + " to " + std::to_string(MAX_PRINT_DPI) +
                                       " dots per inch)");
    // 0 stands for a resolution that wasn't given.
    settings.style.dpi = dpi.value_or(0);
    // margin alone can't tell a given 1 from the default of pages, which is also 1, so the
    // arguments are asked. Without the option the full quiet zone applies.
    settings.style.border = hasOption(parsed, OPT_MARGIN) ? margin : DEFAULT_BORDER;
    settings.style.foreground = symbol.foreground;
    settings.style.logoFile = symbol.logoFile;
    settings.style.logoPercent = symbol.logoPercent;
    settings.requestedVersion = symbol.requestedVersion;
    settings.level = symbol.level;
    settings.bmpBitsPerPixel = symbol.bitsPerPixel;
    settings.eci = hasOption(parsed, OPT_ECI);
    settings.check = hasOption(parsed, OPT_CHECK);

    if (parsed.operands.empty())
        return usageError("batch", "no file given: tessara batch FILE -o DIR --per-code");
    if (parsed.operands.size() > 1)
        return usageError("batch", "too many arguments: give one file");
    if (!folder || folder->empty())
        return usageError("batch", "no output folder given: -o DIR");
    if (settings.format != SymbolFormat::Bmp && hasOption(parsed, OPT_DEPTH))
        return usageError("batch", "--depth applies to bmp files only");
    const Rgb background = settings.style.background;
    // Compared before any depth is considered, as this holds for every format.
    if (symbol.foreground == background)
        return usageError("batch", "--fg " + colourName(background) +
                                       " is the colour of the background: the symbols would not show");
    if (settings.format == SymbolFormat::Bmp) {
        // With few bits a pale colour can fall together with the background in the file's palette,
        // though the two differ as given.
        if (const std::optional<Rgb> merged = mergedColour(symbol.foreground, background, symbol.bitsPerPixel))
            return usageError("batch", "at --depth " + std::to_string(symbol.bitsPerPixel) + " the colour " +
                                           colourName(symbol.foreground) + " of --fg becomes " + colourName(*merged) +
                                           ", the colour of the background: choose a darker --fg or more bits with "
                                           "--depth");
    }
    const bool raster = settings.format == SymbolFormat::Bmp || settings.format == SymbolFormat::Png;
    // Only pictures have a largest side; svg and pdf are drawn in units and may be of any size
    // that --size allows. Tested with the largest possible symbol, before the texts are known.
    if (const long long side = largestPerCodeSide(settings.style); raster && side > MAX_PICTURE_SIDE)
        return usageError("batch", "pictures of " + std::to_string(side) + " x " + std::to_string(side) +
                                       " pixels exceed the largest side of " + std::to_string(MAX_PICTURE_SIDE) +
                                       " pixels: choose a smaller --size or a lower --dpi");

    std::error_code ec;
    // Refused before the workbook is read, which may take long.
    if (std::filesystem::exists(*folder, ec) && !std::filesystem::is_directory(*folder, ec)) {
        printError("cannot write to '" + *folder + "': not a folder");
        return ExitCode::InputOutput;
    }
    batch.input = parsed.operands.front();
    std::string importError; // the values were checked before
    // No sink is set, so the texts come back whole in the result.
    ImportResult imported = importWorkbook(batch.input, importOptionsOf(parsed, importError));
    if (!imported.ok()) {
        printError(imported.error);
        return ExitCode::InputOutput;
    }
    for (const std::string& note : importNotes(batch.input, imported))
        printError(note);
    // Made after the import has succeeded, so a file that can't be read leaves no empty folder
    // behind.
    if (const std::string problem = preparedFolder(*folder); !problem.empty()) {
        printError(problem);
        return ExitCode::InputOutput;
    }
    // The texts can be many, so they are moved; the other members of imported are still valid and
    // the row is taken from it next.
    batch.texts = std::move(imported.texts);
    batch.firstRow = imported.firstRow;
    batch.folder = *folder;
    // Set after the import: while the workbook is read, Ctrl+C still ends the program in the
    // ordinary way.
    const InterruptGuard interrupt;
    return writePerCodeFiles(batch, [] { return g_interrupted != 0; });
}

} // namespace

// Works in a fixed order: parse, check the options against each other, settle the page's size,
// look at the output's place, read the input, write. Usage errors are thus found before a file is
// touched, and the output folder is made only when there are texts to write.
int runBatchCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, BATCH_OPTIONS);
    if (!parsed.error.empty())
        return usageError("batch", parsed.error);
    // Comes before the other options are examined, so --help works next to a wrong value.
    if (hasOption(parsed, OPT_HELP))
        return printHelp(formatHelp(BATCH_HELP, BATCH_OPTIONS));
    std::string importError;
    // Kept unchanged as the base for the import; the caption column and the sink are added to a
    // copy later.
    const ImportOptions chosenImport = importOptionsOf(parsed, importError);
    if (!importError.empty())
        return usageError("batch", importError);

    PageStyle style;
    SymbolChoices symbol;
    // 100 x 100 mm unless --paper or a label sheet says otherwise, a size that pages of the
    // preview's kind accept too.
    Millimetres paper{PageLayout::MIN_PAPER_MM, PageLayout::MIN_PAPER_MM};
    std::string paperText; // as given
    const PageLayout::LabelSheet* preset = nullptr;
    std::optional<Millimetres> labelSize, labelPitch, labelOrigin;
    std::optional<Size> labelGrid;
    std::optional<Size> frame;
    std::optional<int> dpi;
    std::optional<std::string> folder;
    std::optional<PageFormat> format;
    std::optional<int> captionColumn;
    for (const ParsedOption& option : parsed.options) {
        std::string error;
        // Handles the options shared with other commands. True means that the option was one of
        // them, valid or not; the error text tells which.
        if (takeSymbolOption(option, symbol, error)) {
            if (!error.empty())
                return usageError("batch", error);
            continue;
        }
        const std::string& value = option.value;
        std::optional<int> number;
        std::optional<Size> size;
        switch (option.id) {
        case OPT_OUTPUT:
            folder = value;
            break;
        case OPT_FORMAT:
            // Let through for --per-code without setting format, which has no value for it.
            if (value == "svg") {
                if (hasOption(parsed, OPT_PER_CODE))
                    break; // taken by runPerCodeBatch
                return usageError("batch", "-f svg applies to the files of --per-code: pages are bmp, png or pdf");
            }
            // The assignment is meant: it stores the format and tests whether there was one.
            if (!(format = parseFormat(value)))
                return usageError("batch", invalidValue(option));
            break;
        case OPT_ROWS:
        case OPT_COLS:
            // Both counts use the limits of rows.
            if (!(number = parseNumber(value, PageLayout::MIN_ROWS, PageLayout::MAX_ROWS)))
                return usageError("batch", invalidValue(option));
            (option.id == OPT_ROWS ? style.rows : style.cols) = *number;
            break;
        case OPT_MARGIN:
            if (!(number = parseNumber(value, PageLayout::MIN_MARGIN, PageLayout::MAX_MARGIN)))
                return usageError("batch", invalidValue(option));
            style.symbol.margin = *number;
            break;
        case OPT_PAPER: {
            const std::optional<Millimetres> named = parsePaper(value);
            if (!named)
                return usageError("batch", invalidValue(option));
            paper = *named;
            // Kept as typed for the message about a size that preview pages can't take.
            paperText = value;
            break;
        }
        case OPT_LABELS:
            // Acts as soon as it is reached, so it needs neither an input file nor -o. Errors in
            // options before it still come first.
            if (value == "list")
                return printLabelSheets();
            if (!(preset = PageLayout::findLabelSheet(value)))
                return usageError("batch",
                                  "no label sheet '" + value + "' (--labels list shows them): " + presetNames());
            break;
        case OPT_LABEL_SIZE:
        case OPT_LABEL_PITCH:
        case OPT_LABEL_ORIGIN: {
            const std::optional<Millimetres> pair =
                parseMillimetrePair(value, option.id == OPT_LABEL_ORIGIN ? 0 : 0.01, MAX_PAPER_SIDE_MM);
            if (!pair)
                return usageError("batch", invalidValue(option));
            (option.id == OPT_LABEL_SIZE ? labelSize : option.id == OPT_LABEL_PITCH ? labelPitch : labelOrigin) = pair;
            break;
        }
        case OPT_LABEL_GRID:
            // width takes the columns and height the rows, in the order of COLSxROWS.
            if (!(labelGrid = parseSize(value, PageLayout::MIN_COLS, PageLayout::MAX_COLS)))
                return usageError("batch", invalidValue(option));
            break;
        case OPT_ORDER:
            if (value != "columns" && value != "rows")
                return usageError("batch", invalidValue(option));
            style.fill.order = value == "rows" ? PageLayout::FillOrder::Rows : PageLayout::FillOrder::Columns;
            break;
        case OPT_START_AT:
            // The upper limit just bounds the number; how many cells a page has isn't known yet at
            // this point.
            if (!(number = parseNumber(value, 1, 1000000)))
                return usageError("batch", invalidValue(option));
            style.fill.startAt = *number;
            break;
        case OPT_OFFSET: {
            // Negative values are allowed here, for a move to the left or up.
            const std::optional<Millimetres> offset = parseMillimetrePair(value, -MAX_OFFSET_MM, MAX_OFFSET_MM);
            if (!offset)
                return usageError("batch", invalidValue(option));
            style.fill.offsetX = offset->width;
            style.fill.offsetY = offset->height;
            break;
        }
        case OPT_NO_GRID:
            style.gridLines = false;
            break;
        case OPT_LABEL_OUTLINES:
            style.labelOutlines = true;
            break;
        case OPT_TEST_PAGE:
            style.testPage = true;
            break;
        case OPT_FRAME:
            if (!(frame = parseSize(value, 1, MAX_PICTURE_SIDE)))
                return usageError("batch", invalidValue(option));
            break;
        case OPT_DPI:
            // Kept apart from a default, because later rules ask whether the option was given at
            // all.
            if (!(dpi = parseNumber(value, 1, MAX_PAGE_DPI)))
                return usageError("batch", invalidValue(option));
            break;
        // Nothing to take here: these are looked up with hasOption when they matter, or are read
        // in runPerCodeBatch.
        case OPT_CHECK:
        case OPT_PER_CODE:
        case OPT_NAME: // taken by runPerCodeBatch
        case OPT_SIZE:
            break;
        case OPT_ECI:
            style.symbol.eci = ECI_UTF8;
            break;
        case OPT_CAPTION:
            break;
        case OPT_CAPTION_COLUMN:
            if (!(captionColumn = columnOfLetters(value)))
                return usageError("batch", invalidValue(option));
            break;
        }
    }
    style.symbol.requestedVersion = symbol.requestedVersion;
    style.symbol.level = symbol.level;
    style.symbol.foreColor = QColor(symbol.foreground.red, symbol.foreground.green, symbol.foreground.blue);
    const int depth = symbol.bitsPerPixel;
    // Branches off after the loop, so the shared values are already checked, and before the rules
    // for pages, which don't apply.
    if (hasOption(parsed, OPT_PER_CODE))
        return runPerCodeBatch(parsed, symbol, style.symbol.margin, dpi, folder);
    // Reached by pages only, where a name or a size for single files would have no effect.
    for (const auto& [id, name] : {std::pair{OPT_NAME, "--name"}, std::pair{OPT_SIZE, "--size"}}) {
        if (hasOption(parsed, id))
            return usageError("batch", std::string(name) + " applies to the files of --per-code");
    }

    // A label sheet: a preset, or one of the user's own from all four of its options.
    const bool custom = labelSize || labelPitch || labelOrigin || labelGrid;
    if (preset && custom)
        return usageError("batch", "give either --labels or a sheet of your own (--label-size ...), not both");
    if (preset) {
        // Copied, so a preset and a sheet of one's own are the same from here on.
        style.sheet = *preset;
    } else if (custom) {
        // No part is guessed from the others. The paper may be left out and is then 100 x 100 mm.
        if (!labelSize || !labelPitch || !labelOrigin || !labelGrid)
            return usageError("batch", "a sheet of your own needs all of --label-size, --label-pitch, "
                                       "--label-origin and --label-grid (and --paper)");
        PageLayout::LabelSheet sheet;
        sheet.paperWidth = paper.width;
        sheet.paperHeight = paper.height;
        sheet.width = labelSize->width;
        sheet.height = labelSize->height;
        sheet.pitchX = labelPitch->width;
        sheet.pitchY = labelPitch->height;
        sheet.originX = labelOrigin->width;
        sheet.originY = labelOrigin->height;
        sheet.cols = labelGrid->width;
        sheet.rows = labelGrid->height;
        // Each number was valid by itself; this tests that they fit together.
        if (const std::string problem = PageLayout::sheetProblem(sheet); !problem.empty())
            return usageError("batch", "the label sheet does not add up: " + problem);
        style.sheet = sheet;
    }
    if (style.sheet) {
        // The sheet wins over --paper, --rows and --cols, whichever order they were given in,
        // because this runs after the loop.
        paper = {style.sheet->paperWidth, style.sheet->paperHeight};
        style.rows = style.sheet->rows;
        style.cols = style.sheet->cols;
    } else {
        // Without a sheet these would do nothing, so they are refused instead of ignored.
        for (const auto& [id, name] :
             {std::pair{OPT_OFFSET, "--offset"}, std::pair{OPT_LABEL_OUTLINES, "--label-outlines"},
              std::pair{OPT_TEST_PAGE, "--test-page"}}) {
            if (hasOption(parsed, id))
                return usageError("batch", std::string(name) + " applies to label sheets: give --labels SHEET");
        }
    }
    // A test page draws no texts and therefore gets by without a file. The output is needed all
    // the same.
    if (parsed.operands.empty() && !style.testPage)
        return usageError("batch", "no file given: tessara batch FILE -o DIR");
    if (parsed.operands.size() > 1)
        return usageError("batch", "too many arguments: give one file");
    if (!folder || folder->empty())
        return usageError("batch", "no output folder given: -o DIR (or -o FILE.pdf)");
    if (frame && dpi)
        return usageError("batch", "give either --frame or --dpi, not both");
    // The ending of -o decides just when -f wasn't given: with -f png, a name ending in .pdf is
    // taken for a folder.
    if (!format)
        format = endsWithPdf(*folder) ? PageFormat::Pdf : PageFormat::Bmp;
    const bool check = hasOption(parsed, OPT_CHECK);
    // With --check, --dpi of a PDF is the resolution its symbols are checked at.
    if (*format == PageFormat::Pdf && (frame || (dpi && !check)))
        return usageError("batch", std::string(frame ? "--frame" : "--dpi") +
                                       " applies to bmp and png pages: a PDF page has the paper's size");
    // 0 when no resolution was given, or when the pages are pictures, which are checked on their
    // own pixels.
    const int checkDpi = *format == PageFormat::Pdf ? dpi.value_or(0) : 0;
    // Pages of the preview's size have no true size: labels would not line up.
    const bool previewSize = *format == PageFormat::Bmp && !dpi;
    // The frame is asked for as well, since a PNG page of the preview's size has no true size
    // either.
    if (style.sheet && (previewSize || frame))
        return usageError("batch", "label sheets need pages at their true size: -f pdf, or --dpi D for bmp and png");
    // The casts are exact for whole sizes and can't overflow, as a paper side is at most 2000 mm.
    // A Letter sheet, 215.9 mm wide, fails here.
    const bool wholePaper =
        paper.width == static_cast<int>(paper.width) && paper.height == static_cast<int>(paper.height);
    // The default paper passes this test, and label sheets were turned away above, so a size that
    // fails was typed by the user and paperText isn't empty.
    if ((previewSize || frame) &&
        (!wholePaper || paper.width < PageLayout::MIN_PAPER_MM || paper.width > PageLayout::MAX_PAPER_MM ||
         paper.height < PageLayout::MIN_PAPER_MM || paper.height > PageLayout::MAX_PAPER_MM))
        return usageError("batch", "invalid paper size '" + paperText +
                                       "': pages of the preview's size take whole millimetres, 100 to 499 each; "
                                       "for other paper write true-size pages with -f pdf or --dpi");
    if (*format != PageFormat::Bmp && hasOption(parsed, OPT_DEPTH))
        return usageError("batch", "--depth applies to bmp pages only");
    // The page is white: a foreground that is (or, in the file's colours, becomes) white draws
    // pages without a visible symbol.
    const Rgb foreground = symbol.foreground;
    // For PNG and PDF the comparison is made at the default depth, as --depth doesn't apply to
    // them.
    if (const std::optional<Rgb> merged =
            mergedColour(foreground, PAGE_COLOUR, *format == PageFormat::Bmp ? depth : DEFAULT_BMP_DEPTH)) {
        // The two messages differ in their remedy: a foreground equal to the page needs another
        // colour, one that merges with it can also be saved by more bits.
        if (foreground == PAGE_COLOUR)
            return usageError("batch", "--fg " + colourName(foreground) +
                                           " is the colour of the page: the symbols would not show");
        return usageError("batch", "at --depth " + std::to_string(depth) + " the colour " + colourName(foreground) +
                                       " of --fg becomes " + colourName(*merged) +
                                       ", the colour of the page, and the symbols would be lost: choose a darker "
                                       "--fg or more bits with --depth");
    }

    // The page in pixels: the preview's page for the frame, or the paper at its true size.
    if (*format == PageFormat::Png && !frame && !dpi)
        dpi = DEFAULT_PNG_DPI;
    // Left empty for a PDF, which has no pixels.
    PageLayout::PixelRect page;
    // 0 means that no resolution is recorded, as for pages sized by the frame.
    int pixelsPerMetre = 0;
    if (*format == PageFormat::Pdf) {
        // Drawn by PagePdf at the paper's size.
    } else if (dpi) {
        // Worked out in 64 bits and compared before the cast to int. At 700 dpi the 297 mm of A4
        // come to about 8185 pixels, at 701 to about 8197, which is over the limit of 8192.
        const long long width = PageLayout::pixelsAtDpi(paper.width, *dpi);
        const long long height = PageLayout::pixelsAtDpi(paper.height, *dpi);
        if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
            return usageError("batch", "pages of " + std::to_string(width) + " x " + std::to_string(height) +
                                           " pixels at " + std::to_string(*dpi) + " dpi exceed the largest side of " +
                                           std::to_string(MAX_PICTURE_SIDE) + " pixels: choose a lower --dpi");
        // A tiny paper at a low resolution could round to nothing; a page has at least one pixel
        // each way.
        page = {0, 0, static_cast<int>(std::max(1LL, width)), static_cast<int>(std::max(1LL, height))};
        pixelsPerMetre = PageLayout::pixelsPerMetre(*dpi);
    } else {
        // The cast to int loses nothing: the test above let only whole millimetres through to
        // here.
        const Size client = frame.value_or(Size{DEFAULT_FRAME_WIDTH, DEFAULT_FRAME_HEIGHT});
        page = PageLayout::savedPageRect(PageLayout::previewPageRect(
            client.width, client.height, static_cast<int>(paper.width), static_cast<int>(paper.height)));
        // A very small frame can leave no room for the page. This also keeps the division by the
        // page's width further down from meeting zero.
        if (page.width() < 1 || page.height() < 1)
            return usageError("batch", "the frame " + std::to_string(client.width) + "x" +
                                           std::to_string(client.height) + " gives an empty page");
    }

    // Refused before the input is read: an existing file where the folder should be, a folder
    // where the PDF should be.
    std::error_code ec;
    if (*format == PageFormat::Pdf) {
        // The error_code overloads keep a path that can't be examined from throwing; such a path
        // passes here and fails when it is written.
        if (std::filesystem::is_directory(*folder, ec)) {
            printError("cannot write '" + *folder + "': it is a folder");
            return ExitCode::InputOutput;
        }
        // An existing target has to be an ordinary file, because the finished PDF takes its place
        // as a whole; a device or a pipe is refused.
        if (std::filesystem::exists(*folder, ec) && !std::filesystem::is_regular_file(*folder, ec)) {
            printError("cannot write '" + *folder + "': it is not a regular file");
            return ExitCode::InputOutput;
        }
    } else if (std::filesystem::exists(*folder, ec) && !std::filesystem::is_directory(*folder, ec)) {
        printError("cannot write to '" + *folder + "': not a folder");
        return ExitCode::InputOutput;
    }

    if (hasOption(parsed, OPT_CAPTION) && captionColumn)
        return usageError("batch", "give either --caption or --caption-column, not both");
    style.paperWidthMm = paper.width;
    if (!symbol.logoFile.empty()) {
        std::string error;
        // Read before the workbook, so a wrong picture is noticed at once and not after a long
        // import.
        style.symbol.logo = readSymbolPicture(symbol.logoFile, "logo", error);
        if (style.symbol.logo.isNull()) {
            printError(error);
            return ExitCode::InputOutput;
        }
        style.symbol.logoPercent = symbol.logoPercent;
    }

    // A test page needs no texts: it has none.
    const std::string input = parsed.operands.empty() ? std::string() : parsed.operands.front();
    ImportOptions importOptions = chosenImport;
    // -1 stands for no caption column.
    importOptions.captionColumn = captionColumn.value_or(-1);
    // Pages without the check are written while the column is read, when the file can be read twice
    // (a regular file) and its rows come in order (not .xls, which holds 65,536 rows at most).
    struct stat inputStatus {};
    // A check rules out streaming because the checker is given all the texts when it is built.
    // stat follows links, so a link to a regular file can be streamed, while a pipe, which can be
    // read just once, is read whole.
    const bool streamed = !style.testPage && !check && *format != PageFormat::Pdf &&
                          ::stat(input.c_str(), &inputStatus) == 0 && S_ISREG(inputStatus.st_mode) &&
                          detectWorkbookFormat(input) != WorkbookFormat::Xls;
    // Lives in this function since importOptions keeps its address during the first reading.
    CountingSink counted;
    if (streamed)
        importOptions.sink = &counted;
    ImportResult imported;
    if (!style.testPage) {
        // In a streamed batch this reading delivers the number of rows, the encoding and the first
        // row, with the texts going to the sink.
        imported = importWorkbook(input, importOptions);
        if (!imported.ok()) {
            printError(imported.error);
            return ExitCode::InputOutput;
        }
        for (const std::string& note : importNotes(input, imported))
            printError(note);
    }
    // Empty for a test page and in a streamed batch, where the number of texts is taken from the
    // sink instead.
    const std::vector<std::string>& texts = imported.texts;
    if (hasOption(parsed, OPT_CAPTION))
        style.captions = &texts;
    else if (captionColumn)
        style.captions = &imported.captions;
    // Has to stay alive until the last caption is drawn, so it is held here to the end of the
    // function. In a streamed batch the captions pointer leads to no texts but still tells that
    // captions are wanted, here and for the palette of PNG pages.
    const std::unique_ptr<QGuiApplication> fonts = style.captions != nullptr ? fontApplication() : nullptr;

    // Built after the style is complete, captions and logo included, as the checker draws the
    // pages with it.
    std::optional<PageChecker> checker;
    if (check)
        checker.emplace(texts, style);
    if (*format == PageFormat::Pdf) {
        // A PDF makes no folder: the output is the file itself, and the saver reports in its own
        // way.
        PdfSaver saver(input, texts, style, paper, *folder, checker ? &*checker : nullptr, checkDpi);
        saver.firstRow = imported.firstRow;
        return saver.run();
    }

    // Only now is something created on the disk, after the input has proved readable.
    if (const std::string problem = preparedFolder(*folder); !problem.empty()) {
        printError(problem);
        return ExitCode::InputOutput;
    }
    // File names are formed by appending to this, so exactly one slash is made sure of: both "out"
    // and "out/" give "out/1.bmp".
    const std::string prefix = folder->ends_with('/') ? *folder : *folder + "/";
    const std::size_t textCount = streamed ? counted.count : texts.size();
    // Counted with the label sheet and the first cell in the style, and passed on as the total for
    // messages and progress.
    const std::size_t pages = pageCountOf(textCount, style);
    // PNG pages are compressed by an amount known only once drawn: their space is not checked ahead.
    if (*format == PageFormat::Bmp) {
        // The size of a BMP follows from its sides and depth alone, so the need can be told before
        // a page is drawn.
        const std::uint64_t pageBytes = static_cast<std::uint64_t>(bmpFileSize(page.width(), page.height(), depth));
        if (const std::string problem = spaceProblem(*folder, prefix, pages, pageBytes); !problem.empty()) {
            printError(problem);
            return ExitCode::InputOutput;
        }
    }

    // A pixel's printed size: at --dpi the resolution's, else the paper's width over the page's.
    const double mmPerPixel = dpi ? 25.4 / *dpi : paper.width / page.width();
    PageSaver saver(input, texts, style, page, *format, depth, pixelsPerMetre, prefix, pages,
                    checker ? &*checker : nullptr, mmPerPixel);
    // Set after the construction and before the first page, as the messages about texts add it to
    // their index.
    saver.firstRow = imported.firstRow;
    if (!streamed)
        return saver.run();

    // Covers both the second reading and the writing, since rounds are written from within the
    // import.
    const InterruptGuard interrupt;
    // Gets the same count that the total of pages was formed from.
    StreamedPages streamedPages(saver, style, textCount,
                                hasOption(parsed, OPT_CAPTION) ? StreamedPages::CaptionSource::Texts
                                : captionColumn                ? StreamedPages::CaptionSource::Column
                                                               : StreamedPages::CaptionSource::None);
    // The encoding is judged from the file as a whole in the first reading; the second one passes
    // pieces on and relies on that result.
    streamedPages.convertFromGb18030 = imported.encoding == TextEncoding::Gb18030;
    // The second reading differs from the first in its sink alone, so it delivers the same rows in
    // the same order as long as the file is unchanged.
    importOptions.sink = &streamedPages;
    const ImportResult read = importWorkbook(input, importOptions);
    // Asked before the result of the import: when writing stopped, the sink broke off the reading
    // with a failure that would otherwise be reported as a damaged file.
    if (streamedPages.end() != BatchOutcome::End::Done)
        return saver.finish(streamedPages.end());
    // Fewer texts than counted don't make the import itself fail, so completeness is tested
    // separately.
    if (!read.ok() || !streamedPages.complete()) {
        // The rounds already written are brought to their own names before the error is told; the
        // status of this call is dropped in favour of the input error.
        saver.finish(BatchOutcome::End::Done);
        // The sink uses Damaged for a file that no longer matches its first reading, hence the
        // wording; other reasons have a message of their own.
        printError(!read.ok() && read.failure->reason != ImportReason::Damaged
                       ? read.error
                       : "cannot import '" + input + "': the file changed while it was read; pages may be missing");
        return ExitCode::InputOutput;
    }
    // With no texts at all, take may not have been called, and the one empty page is written here.
    // Otherwise the last round went out with the last texts and this does nothing.
    streamedPages.writeReady();
    return saver.finish(streamedPages.end());
}
