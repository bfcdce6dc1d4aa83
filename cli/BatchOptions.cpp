/*
 * Turns the arguments of tessara batch into a filled BatchCommandLine, or into an exit status when
 * the command ends here with an error, the help or the list of sheets. One option table serves
 * both the parser and the help text. Each option is first taken alone into Choices; later steps
 * judge the combinations and fill either a PerCodeBatch or a BatchRequest with its page plan. The
 * order counts: a label sheet sets paper, rows and columns before the request is made, and the
 * page checks judge the plan made along with that request.
 */
#include "BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "ImportChoices.h"
#include "LabelOptions.h"
#include "LabelSheet.h"
#include "PageLayout.h"
#include "Paper.h"
#include "QrEncoder.h"
#include "SymbolOptions.h"
#include "SymbolPicture.h"

namespace {

// These ids link the rows of BATCH_OPTIONS to the switches that take them. Others used below, such
// as OPT_DEPTH, OPT_HELP and OPT_SERIAL, come from the included headers. Both kinds are looked up
// by id in one parsed list, so their values must not overlap.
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
    OPT_OVERWRITE,
};

// The ranges below are those of PageLayout and of the pictures.
static_assert(PageLayout::MIN_ROWS == 1 && PageLayout::MAX_ROWS == 99);
// The help texts and some messages spell these limits out as plain words. A changed constant stops
// the build here, as a reminder to change the words with it.
static_assert(PageLayout::MIN_MARGIN == 1 && PageLayout::MAX_MARGIN == 10);
static_assert(PageLayout::MIN_PAPER_MM == 100 && PageLayout::MAX_PAPER_MM == 499);
static_assert(MAX_PICTURE_SIDE == 8192 && PageLayout::MAX_PAGE_SIDE == MAX_PICTURE_SIDE);
// This bounds the number alone. A resolution within it can still give pages that are too large:
// paper of 100 mm at 10000 dpi would be 39370 pixels wide, which checkPages refuses once the plan
// has the size.
constexpr int MAX_PAGE_DPI = 10000;
// PNG pages without --dpi or --frame: the paper at its true size for print.
constexpr int DEFAULT_PNG_DPI = 300;

// The ranges and defaults in these rows are only text for the user. The ranges are enforced where
// the values are taken, in takePageOption, takeSheetOption and readPerCode, so a changed limit has
// to be changed in both places. The last field of the check row lets that option stand without a
// value: takePageOption accepts an empty value there as well as strict.
constexpr OptionSpec BATCH_OPTIONS[] = {
    {OPT_OUTPUT,
     'o',
     "output",
     "DIR|FILE",
     "the folder for the pages, made when missing; for pdf the file",
     {},
     {},
     "output",
     "                         The pages and the --per-code files replace what has their names in DIR:\n"
     "                         a symbolic link there is replaced by the new file, never written through.\n"
     "                         A PDF FILE that is a link replaces the file it names, the link stays.\n"
     "                         One batch at a time writes into a folder (the PDF's, for a PDF): another\n"
     "                         waits for it, saying so; the first to come then removes the hidden\n"
     "                         temporary files (.NAME.XXXXXX) of its kind of names that a killed batch\n"
     "                         left there, and says how many\n"},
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
     "strict",
     "check that every symbol scans, at its output size",
     {},
     {},
     "check mode",
     "                         bmp and png: on the page's pixels; pdf: each symbol rendered from the\n"
     "                         page's drawing at --dpi (300). Each symbol gets one of three verdicts:\n"
     "                         it scans (zxing-cpp and zbar both show its text, grade A to C in the\n"
     "                         manner of ISO/IEC 15415); it scans with little margin (both read it, but\n"
     "                         it grades D or F, or a Shift JIS text under ECI 20 is shown otherwise);\n"
     "                         it will not scan (a reader does not read it, or shows other characters).\n"
     "                         At the end: \"checked N symbols: A scan, B with little margin, C will not\n"
     "                         scan\" and the first rows that do not scan fully, with their reasons. Exit\n"
     "                         status 4 when a symbol will not scan, and with --check=strict also when\n"
     "                         one scans with little margin. The pages are written all the same\n",
     true},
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
    {OPT_OVERWRITE,
     '\0',
     "overwrite",
     {},
     "with --per-code: replace files of the names it writes",
     {},
     {},
     {},
     "                         Without it, a file (or link) of a name the batch would write is left as it\n"
     "                         is: the others are written, the ones left named, and the exit status is 3\n"},
    SHEET_OPTION,
    COLUMN_OPTION,
    SKIP_OPTION,
    NUMBERS_OPTION,
    LOCALE_OPTION,
    LABEL_OPTIONS[0],
    LABEL_OPTIONS[1],
    LABEL_OPTIONS[2],
    LABEL_OPTIONS[3],
    LABEL_OPTIONS[4],
    LABEL_OPTIONS[5],
    LABEL_OPTIONS[6],
    LABEL_OPTIONS[7],
    LABEL_OPTIONS[8],
    LABEL_OPTIONS[9],
    LABEL_OPTIONS[10],
    LABEL_OPTIONS[11],
    HELP_OPTION,
};
// BATCH_OPTIONS names the label options one by one, because an array cannot be unpacked into an
// initializer. Without this check an added thirteenth option would be missing from the batch
// command unnoticed.
static_assert(std::size(LABEL_OPTIONS) == 12);

constexpr CommandHelp BATCH_HELP{
    "Usage: tessara batch FILE -o DIR [OPTIONS]\n"
    "       tessara batch FILE -o FILE.pdf [OPTIONS]\n"
    "       tessara batch FILE -o FILE.pdf --labels SHEET [OPTIONS]\n"
    "       tessara batch FILE -o DIR --per-code [--name row|text] [-f png|svg|pdf|bmp] [OPTIONS]\n"
    "       tessara batch --serial TEMPLATE --count C -o FILE.pdf [--list FILE.csv] [OPTIONS]\n"
    "       tessara batch --random C --length L -o FILE.pdf [--list FILE.csv] [OPTIONS]\n"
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
    "for a million (FILE must then be a regular file; an .xls workbook is read whole).\n"
    "--data and --caption-template build each label from several columns of its row; --serial and\n"
    "--random make the texts without FILE; --copies and --copies-column repeat each text. Page counts,\n"
    "--start-at, captions and the check count labels, not rows; with copies, --serial or --random the\n"
    "--per-code files are named by the label's running number in the job (0001.png ...).\n",
    {},
    "A text that cannot be encoded (too long for the version and level) leaves its cell empty and is\n"
    "reported; empty texts leave their cells empty silently. A batch that needs more space than the\n"
    "folder has free is refused before it starts; a page that cannot be written is reported with the\n"
    "reason, and a full disk stops the batch there.\n"
    "\n"
    "Exit status: 0 done, 1 a text could not be encoded (the pages are written all the same),\n"
    "2 usage error, 3 a file could not be read or written, 4 --check: a symbol will not scan, or\n"
    "with --check=strict scans with little margin (the pages are written all the same). When several\n"
    "happen: 2 before anything runs; else 3 before 1 before 4. Ctrl+C stops the batch with 130.\n",
};

constexpr int DEFAULT_FRAME_WIDTH = 500;
constexpr int DEFAULT_FRAME_HEIGHT = 478;
// Without --frame the request carries no frame and FrameSize{} is used in its place, as in
// checkPages. This check ties that default to the 500x478 that the help of --frame gives.
static_assert(FrameSize{}.width == DEFAULT_FRAME_WIDTH && FrameSize{}.height == DEFAULT_FRAME_HEIGHT);

// A pair of whole numbers in the order they are written. For --label-grid the width is the number
// of columns and the height the number of rows, so 3x8 means 3 across and 8 down.
struct Size {
    int width = 0;
    int height = 0;
};

// "AxB" (or "AXB"): both parts read by parse, or nothing when either fails.
template <typename Pair, typename Parse> std::optional<Pair> parsePair(std::string_view value, Parse parse) {
    // Only the first x divides the text. In "10x20x30" the second part is "20x30", and it is left
    // to parse to refuse it.
    const std::size_t cross = value.find_first_of("xX");
    if (cross == std::string_view::npos)
        return std::nullopt;
    const auto first = parse(value.substr(0, cross));
    const auto second = parse(value.substr(cross + 1));
    // One bad part spoils the whole pair, so a caller never gets half a size.
    if (!first || !second)
        return std::nullopt;
    // Pair is filled by position: its first member must be the horizontal value and its second the
    // vertical one, as in Size and Millimetres.
    return Pair{*first, *second};
}

// "WxH" (or "WXH"), each number low to high.
std::optional<Size> parseSize(std::string_view value, int low, int high) {
    return parsePair<Size>(value, [&](std::string_view part) { return parseNumber(part, low, high); });
}

// A length in millimetres with decimals ("63.5", "-1.25"), low to high.
std::optional<double> parseMillimetres(std::string_view value, double low, double high) {
    double number = 0;
    // from_chars ignores the locale, so the decimal mark is a point on every system. It also takes
    // no leading space or plus sign.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end test refuses anything after the number, as in "63.5mm". The range tests are written
    // as negated comparisons because from_chars also reads "nan": each comparison with it is
    // false, so the negated form turns it away, where number < low would let it through.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !(number >= low) ||
        !(number <= high))
        return std::nullopt;
    return number;
}

// A pair of lengths used for more than sizes: it also carries the pitch, the origin and the offset
// of a label sheet. Only the offset can be negative, because parseMillimetrePair gets a negative
// lower limit for it alone.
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
// The paper of --paper: a name (any case) or WxH.
std::optional<Millimetres> parsePaper(std::string_view value) {
    // Names are tried before the WxH form. The range for WxH is the wide one of true-size pages;
    // whether pages of the preview's size can have this paper depends on the format and --dpi,
    // which may come later on the command line, so checkPages reports that.
    if (const std::optional<PageLayout::NamedPaper> named = PageLayout::findNamedPaper(value))
        return Millimetres{named->width, named->height};
    return parseMillimetrePair(value, 1, MAX_PAPER_SIDE_MM);
}

// The names joined with commas, for the message about an unknown sheet.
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
        // Pads the name to 25 characters, or to two spaces past its end when it is longer, so the
        // geometry lines up and never touches the name: 10 characters become 25, and 30 become 32.
        name.resize(std::max<std::size_t>(name.size() + 2, 25), ' ');
        text += name + PageLayout::describeLabelSheet(sheet) + "\n";
    }
    // The list is written in one go after it has been built, and a failed write, such as to a full
    // disk, ends with the input and output status instead of passing for success.
    if (const std::string error = writeStandardOutput(text); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    // Done is a status too, not an empty optional, so takeOptions stops at this point. That is why
    // --labels list needs neither a file nor -o, and why options after it are not looked at.
    return ExitCode::Done;
}

// The colour of the pages, on which the symbols are drawn.
constexpr Rgb PAGE_COLOUR{255, 255, 255};

// Only the lower-case names are taken, so "PDF" is refused here although a file name may end in
// .PDF. svg is missing because pages cannot have it; takePageOption deals with it before calling
// this.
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
    // Without this test the subtraction below would wrap around for a short path, and substr would
    // throw.
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    // Lowers ASCII letters by hand, so the result does not depend on the locale: "Labels.PDF"
    // counts as a PDF just as "labels.pdf" does.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".pdf";
}

// The options as the loop over them takes them, before they are checked together.
struct Choices {
    explicit Choices(const ParsedArguments& arguments) : parsed(arguments) {}

    // Held by reference, so the parsed arguments must outlive the choices. In parseBatchCommand
    // both are locals, with parsed declared first.
    const ParsedArguments& parsed;
    // Gathers the rows, columns, margin, fill and line settings. Its rows and columns are not
    // final until chooseSheet has run, because a label sheet replaces them.
    PageStyle style;
    // Filled by takeSymbolOption. Pages get the version, level and colour from it at the end of
    // takeOptions, while per-code files read it directly in readPerCode.
    SymbolChoices symbol;
    // Starts at 100 x 100 mm, the default that the help names, and is replaced by --paper or by
    // the paper of a preset sheet.
    Millimetres paper{PageLayout::MIN_PAPER_MM, PageLayout::MIN_PAPER_MM};
    // Needed for the message in checkPages, which quotes the user's own words and not the parsed
    // numbers.
    std::string paperText; // as given
    // Points to the sheet that findLabelSheet returned and is null without --labels. chooseSheet
    // copies the sheet into the style.
    const PageLayout::LabelSheet* preset = nullptr;
    // Optional, so that chooseSheet can tell a missing option from any value given: a sheet of
    // one's own needs all four of these settings, counting the grid.
    std::optional<Millimetres> labelSize, labelPitch, labelOrigin;
    std::optional<Size> labelGrid;
    std::optional<Size> frame;
    // What it means depends on the output: the resolution of bmp and png pages, the resolution at
    // which the symbols of a PDF are checked, or that of per-code files, which take a narrower
    // range.
    std::optional<int> dpi;
    std::optional<std::string> folder;
    // Empty until --format is taken or checkOutput derives it from the output's name. It also
    // stays empty for svg, which readPerCode reads again from the parsed options.
    std::optional<PageFormat> format;
    std::optional<int> captionColumn;
    bool strictCheck = false; // --check=strict

    // Asks the whole command line, not just the options taken so far, so the answer does not
    // depend on the order in which they were given.
    bool has(int id) const { return hasOption(parsed, id); }
};

// The options of a label sheet and of its filling; nothing for any other option, or when the value
// is taken.
std::optional<int> takeSheetOption(const ParsedOption& option, Choices& choices) {
    const std::string& value = option.value;
    PageLayout::SheetFill& fill = choices.style.fill;
    switch (option.id) {
    case OPT_LABELS:
        // The word list ends the command, with whatever status the printing gives.
        if (value == "list")
            return printLabelSheets();
        // The assignment inside the condition is meant: a null result says that no sheet has this
        // name.
        if (!(choices.preset = PageLayout::findLabelSheet(value)))
            return usageError("batch", "no label sheet '" + value + "' (--labels list shows them): " + presetNames());
        break;
    case OPT_LABEL_SIZE:
    case OPT_LABEL_PITCH:
    case OPT_LABEL_ORIGIN: {
        // An origin of 0 is allowed, for labels that begin at the paper's edge. Sizes and pitches
        // start at 0.01 mm, so neither can be zero or negative.
        const std::optional<Millimetres> pair =
            parseMillimetrePair(value, option.id == OPT_LABEL_ORIGIN ? 0 : 0.01, MAX_PAPER_SIDE_MM);
        if (!pair)
            return usageError("batch", invalidValue(option));
        (option.id == OPT_LABEL_SIZE    ? choices.labelSize
         : option.id == OPT_LABEL_PITCH ? choices.labelPitch
                                        : choices.labelOrigin) = pair;
        break;
    }
    case OPT_LABEL_GRID:
        // One range, that of the columns, bounds both parts of the grid.
        if (!(choices.labelGrid = parseSize(value, PageLayout::MIN_COLS, PageLayout::MAX_COLS)))
            return usageError("batch", invalidValue(option));
        break;
    case OPT_ORDER:
        if (value != "columns" && value != "rows")
            return usageError("batch", invalidValue(option));
        fill.order = value == "rows" ? PageLayout::FillOrder::Rows : PageLayout::FillOrder::Columns;
        break;
    case OPT_START_AT:
        // The upper limit only keeps the number reasonable. How many places a page really has is
        // known after planPages, and checkPages then refuses a start past the last of them.
        if (const std::optional<int> number = parseNumber(value, 1, 1000000))
            fill.startAt = *number;
        else
            return usageError("batch", invalidValue(option));
        break;
    case OPT_OFFSET:
        // The lower limit is the negated upper one, so the print can be moved left and up as well
        // as right and down.
        if (const std::optional<Millimetres> offset =
                parseMillimetrePair(value, -PageLayout::MAX_OFFSET_MM, PageLayout::MAX_OFFSET_MM)) {
            fill.offsetX = offset->width;
            fill.offsetY = offset->height;
        } else {
            return usageError("batch", invalidValue(option));
        }
        break;
    case OPT_LABEL_OUTLINES:
        choices.style.labelOutlines = true;
        break;
    case OPT_TEST_PAGE:
        choices.style.testPage = true;
        break;
    }
    // An option that none of the cases names ends here as well, without an error. It is read later
    // through has() or by another reader, as --caption is in makeRequest and --name in
    // readPerCode.
    return std::nullopt;
}

// The options of the pages, their files and their symbols; nothing when the value is taken.
std::optional<int> takePageOption(const ParsedOption& option, Choices& choices) {
    const std::string& value = option.value;
    std::optional<int> number;
    switch (option.id) {
    case OPT_OUTPUT:
        choices.folder = value;
        break;
    case OPT_FORMAT:
        if (value == "svg") {
            // has() sees the whole command line, so -f svg is accepted even when --per-code comes
            // after it. The format of the pages stays unset in that case, and nothing on the
            // per-code path reads it.
            if (choices.has(OPT_PER_CODE))
                break; // taken by the files of --per-code
            return usageError("batch", "-f svg applies to the files of --per-code: pages are bmp, png or pdf");
        }
        if (!(choices.format = parseFormat(value)))
            return usageError("batch", invalidValue(option));
        break;
    case OPT_ROWS:
    case OPT_COLS:
        // Rows and columns share this range, and the line below picks the one that the option
        // names. With a label sheet both values are replaced afterwards by those of the sheet.
        if (!(number = parseNumber(value, PageLayout::MIN_ROWS, PageLayout::MAX_ROWS)))
            return usageError("batch", invalidValue(option));
        (option.id == OPT_ROWS ? choices.style.rows : choices.style.cols) = *number;
        break;
    case OPT_MARGIN:
        if (!(number = parseNumber(value, PageLayout::MIN_MARGIN, PageLayout::MAX_MARGIN)))
            return usageError("batch", invalidValue(option));
        choices.style.symbol.margin = *number;
        break;
    case OPT_PAPER:
        if (const std::optional<Millimetres> paper = parsePaper(value)) {
            // The numbers and the text are set together, so a later message quotes the same paper
            // that the numbers describe.
            choices.paper = *paper;
            choices.paperText = value;
        } else {
            return usageError("batch", invalidValue(option));
        }
        break;
    case OPT_NO_GRID:
        choices.style.gridLines = false;
        break;
    case OPT_FRAME:
        // Only the range of each side is checked here. A frame within it can still leave no room
        // for a page, which checkPages reports as an empty page.
        if (!(choices.frame = parseSize(value, 1, MAX_PICTURE_SIDE)))
            return usageError("batch", invalidValue(option));
        break;
    case OPT_DPI:
        if (!(choices.dpi = parseNumber(value, 1, MAX_PAGE_DPI)))
            return usageError("batch", invalidValue(option));
        break;
    case OPT_ECI:
        // Marks the style of every page symbol; which texts really get the designator is not
        // decided here. Per-code files do not use this field: readPerCode asks for the option
        // itself.
        choices.style.symbol.eci = ECI_UTF8;
        break;
    case OPT_CHECK:
        if (!value.empty() && value != "strict")
            return usageError("batch", invalidValue(option));
        // After the test above a value that is not empty can only be strict. Plain --check is not
        // stored here; makeRequest and readPerCode ask for it with has().
        choices.strictCheck = !value.empty();
        break;
    case OPT_CAPTION_COLUMN:
        // An unset result stands for letters that name no column. The value is kept as an index
        // and becomes part of the import options in makeRequest.
        if (!(choices.captionColumn = columnOfLetters(value)))
            return usageError("batch", invalidValue(option));
        break;
    default: // the sheet's options, and those that the checks below or --per-code take
        return takeSheetOption(option, choices);
    }
    return std::nullopt;
}

// Reads every option into choices; the exit status when one is not taken or ends the command.
std::optional<int> takeOptions(Choices& choices) {
    for (const ParsedOption& option : choices.parsed.options) {
        std::string error;
        // The result says whether the option was one of the shared symbol options, and error
        // whether its value was bad. An option with a bad value is therefore not passed on to
        // takePageOption, which would let it through in silence.
        if (takeSymbolOption(option, choices.symbol, error)) {
            if (!error.empty())
                return usageError("batch", error);
            continue;
        }
        // A status here is not always a failure: --labels list ends the command through this line
        // with Done.
        if (const std::optional<int> status = takePageOption(option, choices))
            return status;
    }
    SymbolStyle& symbol = choices.style.symbol;
    // Copied after the loop, when all symbol options are in, so the style holds the last state
    // whatever the order of the options.
    symbol.requestedVersion = choices.symbol.requestedVersion;
    symbol.level = choices.symbol.level;
    const Rgb& foreground = choices.symbol.foreground;
    symbol.foreColor = QColor(foreground.red, foreground.green, foreground.blue);
    return std::nullopt;
}

// The operands, the folder and the colours of --per-code, and that the pictures can be made.
std::optional<int> checkPerCode(const Choices& choices, PerCodeBatch& batch) {
    const ParsedArguments& parsed = choices.parsed;
    const EncodeSettings& settings = batch.settings;
    const SymbolChoices& symbol = choices.symbol;
    // --serial and --random make the texts themselves, so only without them is a file required.
    if (parsed.operands.empty() && !choices.has(OPT_SERIAL) && !choices.has(OPT_RANDOM))
        return usageError("batch", "no file given: tessara batch FILE -o DIR --per-code");
    if (parsed.operands.size() > 1)
        return usageError("batch", "too many arguments: give one file");
    if (!choices.folder || choices.folder->empty())
        return usageError("batch", "no output folder given: -o DIR");
    // The format in settings is the one readPerCode has settled by now, png included when none was
    // given. --depth without -f bmp is therefore refused.
    if (settings.format != SymbolFormat::Bmp && choices.has(OPT_DEPTH))
        return usageError("batch", "--depth applies to bmp files only");
    const Rgb background = settings.style.background;
    // Equal colours are caught first, with a message of their own, because neither a deeper bmp
    // nor another format would help there.
    if (symbol.foreground == background)
        return usageError("batch", "--fg " + colourName(background) +
                                       " is the colour of the background: the symbols would not show");
    if (settings.format == SymbolFormat::Bmp) {
        // With few bits per pixel two different colours can fall together. mergedColour gives the
        // colour they share in that case, so a pale foreground is refused at a low depth but may
        // pass at a higher one.
        if (const std::optional<Rgb> merged = mergedColour(symbol.foreground, background, symbol.bitsPerPixel))
            return usageError("batch", "at --depth " + std::to_string(symbol.bitsPerPixel) + " the colour " +
                                           colourName(symbol.foreground) + " of --fg becomes " + colourName(*merged) +
                                           ", the colour of the background: choose a darker --fg or more bits with "
                                           "--depth");
    }
    // Svg and pdf files have no pixel size, so the limit on the side applies to bmp and png alone.
    const bool raster = settings.format == SymbolFormat::Bmp || settings.format == SymbolFormat::Png;
    if (const long long side = largestPerCodeSide(settings.style); raster && side > MAX_PICTURE_SIDE)
        return usageError("batch", "pictures of " + std::to_string(side) + " x " + std::to_string(side) +
                                       " pixels exceed the largest side of " + std::to_string(MAX_PICTURE_SIDE) +
                                       " pixels: choose a smaller --size or a lower --dpi");
    std::error_code ec;
    // A folder that does not exist yet passes, since it is made when the files are written. The
    // overloads with ec keep a file system error from being thrown. A file in the folder's place
    // ends with the input and output status and not as a usage error.
    if (std::filesystem::exists(*choices.folder, ec) && !std::filesystem::is_directory(*choices.folder, ec)) {
        printError("cannot write to '" + *choices.folder + "': not a folder");
        return ExitCode::InputOutput;
    }
    // An empty name stands for a job without a file, as with --serial or --random.
    batch.input = parsed.operands.empty() ? std::string() : parsed.operands.front();
    batch.folder = *choices.folder;
    return std::nullopt;
}

// `tessara batch --per-code`: the options that it takes over those of the pages, checked. margin
// and dpi are as the option loop took them.
std::optional<int> readPerCode(const Choices& choices, PerCodeBatch& batch) {
    // Options that act on pages only. They are refused and not ignored, so nobody waits for an
    // effect that per-code files cannot have. When several are given, the first in this list is
    // the one named.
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
        if (choices.has(id))
            return usageError("batch", std::string(name) + " concerns pages: it does not go with --per-code");
    }
    for (const auto& [id, name] :
         {std::pair{OPT_CAPTION, "--caption"}, std::pair{OPT_CAPTION_COLUMN, "--caption-column"}}) {
        if (choices.has(id))
            return usageError("batch", std::string(name) + " applies to pages: per-code files have no captions yet");
    }
    batch.overwrite = choices.has(OPT_OVERWRITE);
    EncodeSettings& settings = batch.settings;
    // Per-code files are png unless -f says otherwise, while pages fall back to bmp or pdf. The
    // default is set before the loop so that --format can replace it.
    settings.format = SymbolFormat::Png;
    // A second pass over the same options. The first pass checked those that pages share, but it
    // let --name and --size through unread and left svg unstored.
    for (const ParsedOption& option : choices.parsed.options) {
        switch (option.id) {
        case OPT_FORMAT: // bmp, png, pdf or svg, as the option loop let through
            settings.format = parseSymbolFormat(option.value).value_or(SymbolFormat::Png);
            break;
        case OPT_NAME:
            if (option.value != "row" && option.value != "text")
                return usageError("batch", invalidValue(option));
            batch.naming = option.value == "text" ? PerCodeNaming::Text : PerCodeNaming::Row;
            break;
        case OPT_SIZE:
            if (const std::optional<double> size = parseDecimal(option.value, MIN_PRINT_SIZE_MM, MAX_PRINT_SIZE_MM))
                settings.style.sizeMm = *size;
            else
                return usageError("batch", invalidValue(option));
            break;
        }
    }
    const std::optional<int> dpi = choices.dpi;
    // takePageOption has already accepted 1 to 10000, the range of pages. Per-code files take
    // less, 72 to 2400 by the help, so --dpi 5000 gets past the first test and is refused by this
    // one.
    if (dpi && (*dpi < MIN_PRINT_DPI || *dpi > MAX_PRINT_DPI))
        return usageError("batch", "invalid resolution '" + std::to_string(*dpi) + "' for --dpi with --per-code (" +
                                       std::to_string(MIN_PRINT_DPI) + " to " + std::to_string(MAX_PRINT_DPI) +
                                       " dots per inch)");
    const SymbolChoices& symbol = choices.symbol;
    // 0 stands for no --dpi given. The real range starts above it, so the two cannot be confused.
    settings.style.dpi = dpi.value_or(0);
    // The margin in the page style cannot simply be copied: without --margin it holds the default
    // of pages, 1 module, while per-code files need their own quiet zone of 4. Hence the question
    // whether the option was given.
    settings.style.border = choices.has(OPT_MARGIN) ? choices.style.symbol.margin : DEFAULT_BORDER;
    settings.style.foreground = symbol.foreground;
    settings.style.logoFile = symbol.logoFile;
    settings.style.logoPercent = symbol.logoPercent;
    settings.requestedVersion = symbol.requestedVersion;
    settings.level = symbol.level;
    settings.bmpBitsPerPixel = symbol.bitsPerPixel;
    settings.eci = choices.has(OPT_ECI);
    settings.check = choices.has(OPT_CHECK);
    settings.checkStrict = choices.strictCheck;
    // Has to come last, because checkPerCode judges the settings filled above: the format, the
    // colours, and the side in pixels that follows from size, dpi and border.
    return checkPerCode(choices, batch);
}

// A label sheet: a preset, or one of the user's own from all four of its options, with its paper,
// rows and columns; without one, the options of sheets are refused.
std::optional<int> chooseSheet(Choices& choices) {
    PageStyle& style = choices.style;
    // One of the four options is enough to count as a sheet of one's own, so that an incomplete
    // set is reported below and not passed over.
    const bool custom = choices.labelSize || choices.labelPitch || choices.labelOrigin || choices.labelGrid;
    if (choices.preset && custom)
        return usageError("batch", "give either --labels or a sheet of your own (--label-size ...), not both");
    if (choices.preset) {
        // A copy, so the style does not depend on the list of presets.
        style.sheet = *choices.preset;
    } else if (custom) {
        if (!choices.labelSize || !choices.labelPitch || !choices.labelOrigin || !choices.labelGrid)
            return usageError("batch", "a sheet of your own needs all of --label-size, --label-pitch, "
                                       "--label-origin and --label-grid (and --paper)");
        PageLayout::LabelSheet sheet;
        // A sheet of one's own lies on the paper of --paper, or on the default of 100 x 100 mm
        // when that is missing.
        sheet.paperWidth = choices.paper.width;
        sheet.paperHeight = choices.paper.height;
        sheet.width = choices.labelSize->width;
        sheet.height = choices.labelSize->height;
        sheet.pitchX = choices.labelPitch->width;
        sheet.pitchY = choices.labelPitch->height;
        sheet.originX = choices.labelOrigin->width;
        sheet.originY = choices.labelOrigin->height;
        sheet.cols = choices.labelGrid->width;
        sheet.rows = choices.labelGrid->height;
        // Asked only once all fields are set, because a sheet can fail as a whole although each
        // value passed its own range. An empty answer means that it fits.
        if (const std::string problem = PageLayout::sheetProblem(sheet); !problem.empty())
            return usageError("batch", "the label sheet does not add up: " + problem);
        style.sheet = sheet;
    }
    if (style.sheet) {
        // From here on the sheet decides for both kinds. Any --rows and --cols are overridden, and
        // with a preset --paper as well. Rows and columns must equal those of the sheet, since
        // they describe the same labels.
        choices.paper = {style.sheet->paperWidth, style.sheet->paperHeight};
        style.rows = style.sheet->rows;
        style.cols = style.sheet->cols;
        return std::nullopt;
    }
    // These options need the geometry of a sheet. --order and --start-at are not among them,
    // because they work on the cells of plain pages too.
    for (const auto& [id, name] : {std::pair{OPT_OFFSET, "--offset"}, std::pair{OPT_LABEL_OUTLINES, "--label-outlines"},
                                   std::pair{OPT_TEST_PAGE, "--test-page"}}) {
        if (choices.has(id))
            return usageError("batch", std::string(name) + " applies to label sheets: give --labels SHEET");
    }
    return std::nullopt;
}

// The operands, the output and the format with --frame and --dpi.
std::optional<int> checkOutput(Choices& choices) {
    const ParsedArguments& parsed = choices.parsed;
    // A test page prints outlines and numbers without symbols, so it needs no texts, and --serial
    // and --random bring their own.
    if (parsed.operands.empty() && !choices.style.testPage && !choices.has(OPT_SERIAL) && !choices.has(OPT_RANDOM))
        return usageError("batch", "no file given: tessara batch FILE -o DIR");
    if (parsed.operands.size() > 1)
        return usageError("batch", "too many arguments: give one file");
    if (!choices.folder || choices.folder->empty())
        return usageError("batch", "no output folder given: -o DIR (or -o FILE.pdf)");
    // Both would settle the size of the pages in pixels: --frame through the preview, --dpi
    // through the paper.
    if (choices.frame && choices.dpi)
        return usageError("batch", "give either --frame or --dpi, not both");
    // Only the ending .pdf is looked at: "out.PDF" gives a PDF, while any other name, even
    // "out.png", is taken as the folder of bmp pages. After this line format always holds a value,
    // on which makeRequest relies.
    if (!choices.format)
        choices.format = endsWithPdf(*choices.folder) ? PageFormat::Pdf : PageFormat::Bmp;
    // With --check, --dpi of a PDF is the resolution its symbols are checked at.
    if (*choices.format == PageFormat::Pdf && (choices.frame || (choices.dpi && !choices.has(OPT_CHECK))))
        return usageError("batch", std::string(choices.frame ? "--frame" : "--dpi") +
                                       " applies to bmp and png pages: a PDF page has the paper's size");
    return std::nullopt;
}

// The request of the pages as the choices make it, with their size.
void makeRequest(const Choices& choices, BatchCommandLine& line) {
    BatchRequest& request = line.request;
    request.style = choices.style;
    // The paper's width is kept twice, in the style and in the request, and both must hold the
    // same value.
    request.style.paperWidthMm = choices.paper.width;
    request.paperWidthMm = choices.paper.width;
    request.paperHeightMm = choices.paper.height;
    // format and folder are read without a test here and in the next line, so checkOutput must
    // have run and succeeded.
    request.format = *choices.format;
    request.output = *choices.folder;
    request.check = choices.has(OPT_CHECK);
    request.checkStrict = choices.strictCheck;
    request.depth = choices.symbol.bitsPerPixel;
    request.input = choices.parsed.operands.empty() ? std::string() : choices.parsed.operands.front();
    // -1 stands for no caption column, since 0 and above are real columns.
    request.import.captionColumn = choices.captionColumn.value_or(-1);
    // --caption would win over --caption-column here, but that choice never reaches a job:
    // parseBatchCommand refuses the two together after this call.
    request.captions = choices.has(OPT_CAPTION) ? CaptionSource::Texts
                       : choices.captionColumn  ? CaptionSource::Column
                                                : CaptionSource::None;
    if (request.format == PageFormat::Pdf) {
        // A PDF page has no resolution of its own, so --dpi goes only to the check, and
        // request.dpi is left as it was. 0 leaves the choice to the check's default.
        request.checkDpi = choices.dpi.value_or(0);
    } else {
        if (choices.frame)
            request.frame = FrameSize{choices.frame->width, choices.frame->height};
        // PNG pages without --dpi or --frame: the paper at its true size for print.
        request.dpi = choices.dpi.value_or(request.format == PageFormat::Png && !choices.frame ? DEFAULT_PNG_DPI : 0);
    }
    // planPages reads the request, so it must come after paper, style, format, frame and
    // resolution are set. A field changed later would leave the plan out of step with the job.
    line.plan = planPages(request);
    // Only the name of the logo's file is passed on. The picture itself is read by the pages'
    // command, because the size it is read at depends on this plan.
    line.logoFile = choices.symbol.logoFile;
    line.logoPercent = choices.symbol.logoPercent;
}

// Why the pages' size or colours cannot be had, in the order the user is told.
std::optional<int> checkPages(const Choices& choices, const BatchCommandLine& line) {
    const PagePlan& plan = line.plan;
    const BatchRequest& request = line.request;
    // With a sheet of 24 labels and --start-at 30 the message reads "--start-at 30 is past the
    // last of the 24 labels of a page". A page with a single place gets its own wording.
    if (plan.problem == PagePlanProblem::StartPastPage) {
        const std::string places = request.style.sheet ? "label" : "cell";
        return usageError("batch",
                          "--start-at " + std::to_string(request.style.fill.startAt) + " is past the " +
                              (plan.places == 1 ? "only " + places
                                                : "last of the " + std::to_string(plan.places) + " " + places + "s") +
                              " of a page");
    }
    if (plan.problem == PagePlanProblem::SheetNeedsTrueSize)
        return usageError("batch", "label sheets need pages at their true size: -f pdf, or --dpi D for bmp and png");
    // Pages of the preview's size are the only ones with this limit, so the message points to the
    // two ways out, a PDF or a resolution.
    if (plan.problem == PagePlanProblem::PaperNotWhole)
        return usageError("batch", "invalid paper size '" + choices.paperText +
                                       "': pages of the preview's size take whole millimetres, 100 to 499 each; "
                                       "for other paper write true-size pages with -f pdf or --dpi");
    // Asked after the format is settled, so a --depth given with an output that became a PDF by
    // its name is refused as well.
    if (request.format != PageFormat::Bmp && choices.has(OPT_DEPTH))
        return usageError("batch", "--depth applies to bmp pages only");
    // The page is white: a foreground that is (or, in the file's colours, becomes) white draws
    // pages without a visible symbol.
    const Rgb foreground = choices.symbol.foreground;
    const int depth = request.depth;
    // Only bmp pages are stored with the chosen depth. For png and pdf the default depth stands
    // in, so a foreground is not refused for bits that those files do not have.
    if (const std::optional<Rgb> merged =
            mergedColour(foreground, PAGE_COLOUR, request.format == PageFormat::Bmp ? depth : DEFAULT_BMP_DEPTH)) {
        // White itself gets a message without advice on --depth, because more bits would not make
        // it visible.
        if (foreground == PAGE_COLOUR)
            return usageError("batch", "--fg " + colourName(foreground) +
                                           " is the colour of the page: the symbols would not show");
        return usageError("batch", "at --depth " + std::to_string(depth) + " the colour " + colourName(foreground) +
                                       " of --fg becomes " + colourName(*merged) +
                                       ", the colour of the page, and the symbols would be lost: choose a darker "
                                       "--fg or more bits with --depth");
    }
    // A4 at 1200 dpi would be about 9921 x 14031 pixels, more than the 8192 allowed for a side.
    if (plan.problem == PagePlanProblem::TooLarge)
        return usageError("batch", "pages of " + std::to_string(plan.width) + " x " + std::to_string(plan.height) +
                                       " pixels at " + std::to_string(request.dpi) +
                                       " dpi exceed the largest side of " + std::to_string(MAX_PICTURE_SIDE) +
                                       " pixels: choose a lower --dpi");
    if (plan.problem == PagePlanProblem::EmptyPage) {
        // Without --frame the page came from the default frame, so that is the size to name.
        const FrameSize client = request.frame.value_or(FrameSize{});
        return usageError("batch", "the frame " + std::to_string(client.width) + "x" + std::to_string(client.height) +
                                       " gives an empty page");
    }
    return std::nullopt;
}

// Refused before the input is read: an existing file where the folder should be, a folder where the
// PDF should be.
std::optional<int> checkTarget(const BatchRequest& request) {
    const std::string& target = request.output;
    std::error_code ec;
    if (request.format == PageFormat::Pdf) {
        // A folder is reported apart from the test below, which would refuse it too, so that the
        // user learns the real cause.
        if (std::filesystem::is_directory(target, ec)) {
            printError("cannot write '" + target + "': it is a folder");
            return ExitCode::InputOutput;
        }
        // Refuses things such as devices and pipes, which cannot be replaced by a finished file.
        // The test follows symbolic links, so a link to a regular file passes. A file that does
        // not exist yet passes too.
        if (std::filesystem::exists(target, ec) && !std::filesystem::is_regular_file(target, ec)) {
            printError("cannot write '" + target + "': it is not a regular file");
            return ExitCode::InputOutput;
        }
    } else if (std::filesystem::exists(target, ec) && !std::filesystem::is_directory(target, ec)) {
        printError("cannot write to '" + target + "': not a folder");
        return ExitCode::InputOutput;
    }
    return std::nullopt;
}

} // namespace

// Returns nothing when line is complete and the job may run, otherwise the status to exit with.
// The line is filled step by step, so after a returned status it may be half done and must not be
// used.
std::optional<int> parseBatchCommand(std::span<const char* const> args, BatchCommandLine& line) {
    const ParsedArguments parsed = parseArguments(args, BATCH_OPTIONS);
    if (!parsed.error.empty())
        return usageError("batch", parsed.error);
    // Asked before the combinations are judged, so --help also works on a command line that would
    // be refused further down. Only arguments that cannot be parsed at all come first.
    if (hasOption(parsed, OPT_HELP))
        return printHelp(formatHelp(BATCH_HELP, BATCH_OPTIONS));
    std::string importError;
    // Read for both kinds of batch, because the per-code job takes its import options from the
    // request as well.
    line.request.import = importOptionsOf(parsed, importError);
    if (!importError.empty())
        return usageError("batch", importError);

    Choices choices(parsed);
    if (const std::optional<int> status = takeOptions(choices))
        return status;
    if (choices.has(OPT_PER_CODE)) {
        line.perCode = true;
        // The per-code path ends inside this block. No page plan is made, and of the request only
        // the import and label options are filled.
        if (const std::optional<int> status = readPerCode(choices, line.perCodeBatch))
            return status;
        // The second argument tells readLabelOptions which kind of job it reads for: true here,
        // false for pages.
        return readLabelOptions(parsed, true, line.request, line.list);
    }
    // The counterpart of the refusals in readPerCode: these three have no effect on pages.
    for (const auto& [id, name] :
         {std::pair{OPT_NAME, "--name"}, std::pair{OPT_SIZE, "--size"}, std::pair{OPT_OVERWRITE, "--overwrite"}}) {
        if (choices.has(id))
            return usageError("batch", std::string(name) + " applies to the files of --per-code");
    }
    // Comes before makeRequest, which copies the paper, rows and columns that the sheet may
    // replace.
    if (const std::optional<int> status = chooseSheet(choices))
        return status;
    if (const std::optional<int> status = checkOutput(choices))
        return status;
    // From here on the request and its plan are fixed. The two checks that follow only read them,
    // and the first refusal ends the command.
    makeRequest(choices, line);
    if (const std::optional<int> status = checkPages(choices, line))
        return status;
    if (const std::optional<int> status = checkTarget(line.request))
        return status;
    if (choices.has(OPT_CAPTION) && choices.captionColumn)
        return usageError("batch", "give either --caption or --caption-column, not both");
    if (const std::optional<int> status = readLabelOptions(parsed, false, line.request, line.list))
        return status;
    // Only a warning: the job goes on, because labels partly off the paper may be acceptable for a
    // small correction. The message reads style.sheet without a test, so it relies on planPages
    // counting such labels only when there is a sheet.
    if (const std::size_t off = line.plan.labelsOffPaper; off > 0) {
        const PageLayout::SheetFill& fill = line.request.style.fill;
        printError("warning: with --offset " + PageLayout::millimetresText(fill.offsetX) + "x" +
                   PageLayout::millimetresText(fill.offsetY) + ", " + std::to_string(off) + " of the " +
                   std::to_string(line.request.style.sheet->labelCount()) + " labels " + (off == 1 ? "lies" : "lie") +
                   " partly outside the paper");
    }
    return std::nullopt;
}
