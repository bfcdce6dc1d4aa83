/*
 * Turns one text into one QR symbol and writes it in the format asked for. The command line is
 * read into a request, whose options are then tested against each other before any input is
 * touched. The text goes through charset conversion and the encoder, then to a text formatter or
 * to the picture maker passed in by the caller, and the finished bytes may be checked before they
 * are written. Failures travel as messages: empty means success, and an outcome carries its exit
 * code along. A null picture maker or checker makes the command return NeedsPictures when the
 * request needs it.
 */
#include "EncodeCommand.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

#include "CommandSupport.h"
#include "FileIo.h"
#include "SymbolFormat.h"
#include "SymbolOptions.h"

namespace {

// These ids share one table with the ids of the options common to several commands, such as
// OPT_DEPTH and OPT_HELP, and must differ from them: parseEncodeRequest offers each option to
// takeSymbolOption first, which would take one with an equal id.
enum EncodeOptionId {
    OPT_INPUT,
    OPT_CHARSET,
    OPT_FORMAT,
    OPT_OUTPUT,
    OPT_MODULE,
    OPT_BORDER,
    OPT_BACKGROUND,
    OPT_SIZE,
    OPT_DPI,
    OPT_BACKGROUND_PICTURE,
    OPT_CHECK,
    OPT_ECI,
};

// Inserted by encodeHelp() below the entry of --format. The lines carry their own indentation, in
// step with the columns of the other details.
constexpr std::string_view FORMAT_DETAILS =
    "                           txt   block characters, two module rows per line, quiet zone of\n"
    "                                 4 modules. Light modules are printed as blocks and dark modules\n"
    "                                 as spaces, as qrencode -t UTF8 does: the symbol comes out right on\n"
    "                                 a terminal with light text on a dark background (on a dark-on-light\n"
    "                                 terminal it shows inverted colours).\n"
    "                           json  one line: {\"version\":V,\"level\":\"L\",\"mask\":M,\"moduleCount\":N,\n"
    "                                 \"segments\":[{\"mode\":\"byte\",\"length\":B},...],\"modules\":[ROW,...]}\n"
    "                                 where ROW y is a string of N characters, '1' dark, '0' light; with\n"
    "                                 an ECI designator written (--eci), \"eci\":E before \"segments\"\n"
    "                           bmp   an uncompressed BMP picture of --depth bits per pixel\n"
    "                           png   a PNG picture\n"
    "                           svg   an SVG drawing with one user unit per module: width, height and\n"
    "                                 viewBox span the symbol and its border, one rect in the --bg\n"
    "                                 colour, one path of the dark modules in the --fg colour; with\n"
    "                                 --size, width and height are the size in millimetres\n"
    "                           pdf   one page exactly --size millimetres square, no margins: the dark\n"
    "                                 modules one vector path, asking viewers to print at actual size\n";

// One table for both the parser and the help. A new row also needs a case in takeEncodeOption,
// unless takeSymbolOption handles it: an id that neither knows is accepted and then ignored
// without a message.
constexpr OptionSpec ENCODE_OPTIONS[] = {
    {OPT_INPUT,
     'i',
     "input",
     "FILE",
     "read the text from FILE, bytes as they are (\"-\": standard input)",
     {},
     {},
     "input file",
     {}},
    VERSION_OPTION,
    LEVEL_OPTION,
    {OPT_CHARSET, '\0', "charset", "NAME", "how the text becomes the bytes of the symbol",
     "utf-8, gbk, shift-jis or raw", "utf-8", "charset",
     "                           utf-8      the bytes as they are, Kanji mode off\n"
     "                           gbk        converted from UTF-8 to GBK (code page 936), Kanji mode off\n"
     "                           shift-jis  converted from UTF-8 to Shift-JIS as Windows has it\n"
     "                                      (code page 932, with the NEC and IBM extensions),\n"
     "                                      Kanji mode on\n"
     "                           raw        the bytes as they are, unchecked, Kanji mode on: byte pairs\n"
     "                                      that pass the Shift-JIS test are written as Kanji\n"
     "                         utf-8, gbk and shift-jis reject input that is not valid UTF-8.\n"},
    {OPT_ECI,
     '\0',
     "eci",
     {},
     "name the character set in the symbol with an ECI designator",
     {},
     {},
     {},
     "                         26 (UTF-8) for --charset utf-8, 20 (Shift JIS) for shift-jis, before the\n"
     "                         data (ISO/IEC 18004, 7.4.2): readers then need not guess the character\n"
     "                         set. Only a text with a byte beyond ASCII gets it, and under it no Kanji\n"
     "                         mode is used (Shift JIS goes in byte mode). Not with gbk (readers agree on\n"
     "                         no designator for GBK) nor raw (raw bytes have no character set). Without\n"
     "                         --eci no designator is written\n"},
    {OPT_FORMAT,
     'f',
     "format",
     "FORMAT",
     "output format",
     "txt, json, bmp, png, svg or pdf",
     {},
     "format",
     "                         Without -f the extension of the --output file decides (.txt .json .bmp\n"
     "                         .png .svg .pdf, in any case), and any other name, or standard output, gets\n"
     "                         txt.\n"},
    {OPT_MODULE, '\0', "module", "PX", "pixels per module in bmp and png", "1 to 1000 pixels",
     "8, unless --size or --dpi is given", "module size",
     "                         Every module is exactly PX x PX pixels, so a symbol of N x N modules\n"
     "                         gives a picture of (N + 2 x border) x PX pixels square; at most 8192\n"
     "                         pixels. Not with --size or --dpi\n"},
    {OPT_SIZE, '\0', "size", "MM", "printed side of the symbol with its border in bmp, png, svg and pdf",
     "5 to 1000 millimetres, decimals allowed", "30", "size",
     "                         pdf and svg are exactly MM square. bmp and png get\n"
     "                         round(MM / (N + 2 x border) x DPI / 25.4) pixels per module (at least 1),\n"
     "                         every module exactly that square, and record DPI in the file: printed at\n"
     "                         that resolution, the side differs from MM by at most half a pixel per\n"
     "                         module (at 300 dpi 0.04 mm per module)\n"},
    {OPT_DPI,
     '\0',
     "dpi",
     "D",
     "resolution of bmp and png printed at --size",
     "72 to 2400 dots per inch",
     "300",
     "resolution",
     {}},
    LOGO_OPTION,
    LOGO_SIZE_OPTION,
    {OPT_BACKGROUND_PICTURE,
     '\0',
     "background",
     "FILE",
     "picture under the symbol and its border, stretched over both (PNG, JPEG or BMP)",
     {},
     {},
     "background file",
     "                         Light modules and the border show the picture; keep it light and calm\n"
     "                         so that the dark modules stand out\n"},
    {OPT_BORDER, '\0', "border", "N", "light quiet zone around the symbol in bmp, png, svg and pdf", "0 to 100 modules",
     "4, as ISO/IEC 18004 asks; readers may fail with less", "border",
     "                         --size includes the border: with a larger one the modules get smaller\n"},
    {OPT_FOREGROUND,
     '\0',
     "fg",
     "COLOR",
     "colour of the dark modules in bmp, png, svg and pdf",
     "#RRGGBB, six hex digits",
     "#000000",
     "colour",
     {}},
    {OPT_BACKGROUND,
     '\0',
     "bg",
     "COLOR",
     "colour of the light modules and the border",
     "#RRGGBB, six hex digits",
     "#ffffff",
     "colour",
     {}},
    {OPT_DEPTH, '\0', "depth", "BITS", "bits per pixel of bmp", "1, 4, 8, 24 or 32", "24", "bit depth",
     "                         At 1, 4 and 8 bits every colour becomes the nearest one of the file's\n"
     "                         colour table (1 bit: black and white); colours that would become the\n"
     "                         same one are refused\n"},
    {OPT_OUTPUT,
     'o',
     "output",
     "FILE",
     "write to FILE instead of standard output",
     {},
     {},
     "output file",
     "                         FILE is replaced only once the whole output has been written, and left\n"
     "                         alone on failure. bmp, png and pdf go to standard output only when it\n"
     "                         is not a terminal (a pipe or a file): on a terminal, give -o FILE. When\n"
     "                         FILE is a symbolic link, the file it names is replaced and the link stays\n"},
    {OPT_CHECK,
     '\0',
     "check",
     "strict",
     "check that the symbol as written scans, and how well: a report on standard error",
     {},
     {},
     "check mode",
     "                         The symbol is read back by two independent readers (zxing-cpp and zbar),\n"
     "                         each of which must show exactly the text, and graded in the manner of\n"
     "                         ISO/IEC 15415 from its pixels: symbol contrast, modulation, fixed pattern\n"
     "                         damage, unused error correction per block, A to F, the lowest of them the\n"
     "                         grade; with quiet zone, module size and advice. bmp and png are checked\n"
     "                         as written; svg and pdf rendered at --dpi (300) at --size (30 mm); txt\n"
     "                         and json as -f png would draw them. With -f json the output gets a\n"
     "                         \"check\" object. The verdict is one of three: \"Scans\" (both readers, grade\n"
     "                         A to C); \"Scans, with little margin\" (both read it but it grades D or F,\n"
     "                         or a Shift JIS text under ECI 20 that a reader shows otherwise); \"Will\n"
     "                         not scan\" (a reader does not read it or shows other characters). Exit\n"
     "                         status 4 when it will not scan, and with --check=strict also when it\n"
     "                         scans with little margin; the output is written all the same\n",
     true},
    HELP_OPTION,
};

constexpr CommandHelp ENCODE_HELP{
    "Usage: tessara encode [OPTIONS] [TEXT]\n",
    "Encodes a text into one QR Code symbol (ISO/IEC 18004, Model 2) and writes it.\n",
    "  TEXT                   the text; without it the text is read from --input, or from\n"
    "                         standard input. Bytes are taken as they are: a trailing newline\n"
    "                         that a file or a pipe brings is encoded too (printf '%s' or\n"
    "                         echo -n leave it out). Write \"--\" before a TEXT that starts with \"-\".\n",
    "Exit status: 0 done, 1 the text cannot be encoded, 2 usage error, 3 input/output error,\n"
    "4 --check: the symbol was written but will not scan (--check=strict: or scans with little margin).\n",
};

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 file name pass through
// as they are.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The formats made of pixels. PDF is left out because its modules are vectors: the limit on the
// picture's side does not apply to it, and callers that mean it too name it themselves.
bool isPicture(SymbolFormat format) {
    return format == SymbolFormat::Bmp || format == SymbolFormat::Png;
}

// The output is made by the picture library (the PictureFileMaker).
bool needsPictureMaker(SymbolFormat format, const PictureStyle& style) {
    // Has to agree with the formats that formatSymbol hands to makePicture. A case missing here
    // would end in an error there, where the command could have returned NeedsPictures. A plain
    // SVG is written without the picture library.
    return isPicture(format) || format == SymbolFormat::Pdf || (format == SymbolFormat::Svg && style.needsPictures());
}

// Serves messages and parsing alike: parseSymbolFormat compares these names in lower case, so
// changing one also changes what -f and file extensions accept.
std::string formatName(SymbolFormat format) {
    switch (format) {
    case SymbolFormat::Txt:
        return "txt";
    case SymbolFormat::Json:
        return "json";
    case SymbolFormat::Bmp:
        return "BMP";
    case SymbolFormat::Png:
        return "PNG";
    case SymbolFormat::Svg:
        return "svg";
    case SymbolFormat::Pdf:
        return "PDF";
    }
    return "?";
}

// The capacity is counted in bytes of data, without the error correction: version 40 at level L
// has 2956 of them, so 23648 bits.
int dataBitsAt40(int level) {
    return 8 * VersionTable[LARGEST_VERSION].dataCapacity[level];
}

// Longest run of one mode that fits capacityBits in the largest version, in text bytes.
int longestSegment(int mode, int capacityBits) {
    // Kanji grow by two bytes at a time, since half a character can't be encoded. The loop tests
    // the next length before taking it, so the result is the last one that fits, or 0 when none
    // does. In byte mode, 23648 bits less a header of 20 leave room for 2953 bytes.
    const int step = mode == MODE_KANJI ? 2 : 1;
    int length = 0;
    while (CQrEncoder::SegmentBitLength(mode, length + step, versionClassOf(LARGEST_VERSION)) <= capacityBits)
        length += step;
    return length;
}

// Each figure assumes a text of one mode only, so a mixed text may fail below all of them. Level L
// gives "at most 7089 digits, 4296 alphanumeric characters or 2953 bytes".
std::string capacityNote(int level, KanjiMode kanji) {
    const int bits = dataBitsAt40(level);
    std::string note = "at most " + std::to_string(longestSegment(MODE_NUMERIC, bits)) + " digits, " +
                       std::to_string(longestSegment(MODE_ALPHANUMERIC, bits)) + " alphanumeric characters";
    const std::string bytes = std::to_string(longestSegment(MODE_BYTE, bits)) + " bytes";
    // Kanji are named only when the encoder may use that mode. longestSegment counts in bytes, two
    // for a character, so its result is halved.
    if (kanji == KanjiMode::ShiftJis)
        note += ", " + bytes + " or " + std::to_string(longestSegment(MODE_KANJI, bits) / 2) + " Kanji characters";
    else
        note += " or " + bytes;
    return note;
}

// The Kanji classification of the encoding: none under an ECI, where every byte beyond ASCII goes
// to byte mode (an ASCII text holds no Kanji either way).
KanjiMode effectiveKanjiMode(const EncodeSettings& settings) {
    // The encoding and the capacity note in readText both ask here, so the message does not
    // promise Kanji that the encoder would not use. A charset without a designator keeps its own
    // mode even with eci set.
    return settings.eci && eciDesignatorFor(settings.charset) != 0 ? KanjiMode::Off : kanjiModeFor(settings.charset);
}

// Bits of the stream that the encoder's last analysis (versions 27-40) built, or nothing when its
// segment table does not cover the text.
std::optional<int> analysedBits(const CQrEncoder& encoder, std::size_t textLength) {
    // The count is tested before the arrays are read: one above MAX_SEGMENTS would lead past their
    // end.
    if (encoder.segmentCount <= 0 || encoder.segmentCount > MAX_SEGMENTS)
        return std::nullopt;
    // The designator's header comes before the first segment and takes room from the data, so the
    // sum starts with it.
    long long bits = CQrEncoder::EciHeaderBitLength(encoder.eci);
    std::size_t covered = 0;
    for (int k = 0; k < encoder.segmentCount; ++k) {
        bits += CQrEncoder::SegmentBitLength(encoder.segmentModes[k], encoder.segmentLengths[k],
                                             versionClassOf(LARGEST_VERSION));
        covered += static_cast<std::size_t>(encoder.segmentLengths[k]);
    }
    // Segments that do not add up to the whole text would give too small a need, and a message
    // that contradicts the refusal.
    if (covered != textLength)
        return std::nullopt;
    return static_cast<int>(bits);
}

// Names the shortage in bits when the encoder's segments are known, since bytes alone do not tell
// how much a text needs: digits take far less room than other characters. encoder is null when the
// text was refused before an encoder was made.
std::string tooLongMessage(const CQrEncoder* encoder, std::size_t textLength, int level, KanjiMode kanji) {
    const int capacity = dataBitsAt40(level);
    const std::string symbol = std::string("text too long for version 40-") + LevelLetters[level];
    const std::string note = " (" + capacityNote(level, kanji) + ")";
    const std::optional<int> need = encoder != nullptr ? analysedBits(*encoder, textLength) : std::nullopt;
    // A need that is unknown, or that would fit, does not explain the refusal, so the message
    // falls back to the length in bytes.
    if (!need || *need <= capacity) {
        return symbol + ": " + std::to_string(textLength) + " bytes, the symbol holds " + std::to_string(capacity) +
               " data bits" + note;
    }
    std::string message =
        symbol + ": needs " + std::to_string(*need) + " data bits, the symbol holds " + std::to_string(capacity) + note;
    // Lower levels hold more data. Going down one at a time finds the strongest level that still
    // fits: 13000 bits are too many for H with 10208, but Q holds 13328 and is suggested. When
    // even L is too small, nothing is added.
    for (int lower = level - 1; lower >= 0; --lower) {
        if (*need <= dataBitsAt40(lower)) {
            message += "; level " + std::string(1, LevelLetters[lower]) + " would hold it";
            break;
        }
    }
    return message;
}

} // namespace

namespace {

// The check of an outcome's output, when asked for: on failure the outcome's error.
void addCheck(EncodeOutcome& outcome, const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
              SymbolChecker checkSymbol, const std::string& outputName) {
    // An outcome that failed already keeps its own error, and there is no output to check.
    if (!settings.check || !outcome.error.empty())
        return;
    // runEncodeCommand has returned NeedsPictures before it gets this far; the error is for other
    // callers of encodeText that ask for a check without passing a checker.
    if (checkSymbol == nullptr) {
        outcome.error = "this program does not check symbols";
        outcome.exitCode = ExitCode::InputOutput;
        return;
    }
    // The checker gets the finished bytes as well as the encoder, so it can judge what will be
    // written and not only the modules.
    SymbolCheckOutcome check = checkSymbol(encoder, text, settings, outcome.output, outputName);
    if (!check.error.empty()) {
        outcome.error = std::move(check.error);
        outcome.exitCode = ExitCode::InputOutput;
        // The message stands by itself, so reportFailure must not put "cannot write" and the
        // output's name before it. The output is emptied along with it, leaving no bytes in a
        // failed outcome.
        outcome.namesItsFile = true;
        outcome.output.clear();
        return;
    }
    // The JSON symbol is one object on one line: the check becomes its last member.
    if (settings.format == SymbolFormat::Json && outcome.output.size() >= 2 &&
        outcome.output.compare(outcome.output.size() - 2, 2, "}\n") == 0)
        outcome.output.insert(outcome.output.size() - 2, ",\"check\":" + check.json);
    // Moved last, after its json has been copied into the output above.
    outcome.check = std::move(check);
}

// Declared ahead because encodeText calls it and its body follows further down.
EncodeOutcome formatSymbol(const CQrEncoder& encoder, const EncodeSettings& settings, PictureFileMaker makePicture);

} // namespace

// The steps stop at the first failure, cheapest first. Errors about the text leave exitCode and
// namesItsFile as a new outcome has them; later failures, of pictures, options or the check, set
// them. On success error is empty, output holds the whole file, and check is set only when one was
// asked for.
EncodeOutcome encodeText(std::string_view input, const EncodeSettings& settings, PictureFileMaker makePicture,
                         SymbolChecker checkSymbol, const std::string& outputName, PictureReader readPictures) {
    EncodeOutcome outcome;
    // Looked for before the conversion, so that the offset counts in the caller's own bytes. The
    // encoder takes a C string and would silently encode only the part before the zero.
    if (const std::size_t zero = input.find('\0'); zero != std::string_view::npos) {
        outcome.error = "the text contains a zero byte at byte offset " + std::to_string(zero) +
                        " (the encoder's text ends at a zero byte)";
        return outcome;
    }
    if (input.empty()) {
        outcome.error = "the text is empty";
        return outcome;
    }
    CharsetConversion converted = convertText(input, settings.charset);
    if (!converted.error.empty()) {
        outcome.error = std::move(converted.error);
        return outcome;
    }

    // 0 stands for no designator, whether none was asked for or the charset has none.
    const int eci = settings.eci ? eciDesignatorFor(settings.charset) : 0;
    const KanjiMode kanji = effectiveKanjiMode(settings);
    // A reference into converted, which has to stay alive until the check is done. From here on
    // lengths count converted bytes, as the symbol stores them: a Chinese character of three UTF-8
    // bytes takes two in GBK.
    const std::string& text = converted.bytes;
    // No symbol holds more bytes than this, and the encoder's segment table has no room for them.
    if (text.size() > static_cast<std::size_t>(MAX_TEXT_LENGTH)) {
        outcome.error = tooLongMessage(nullptr, text.size(), settings.level, kanji);
        return outcome;
    }
    // About 75 KB: on the heap, left uninitialised (EncodeText sets every field it reads).
    const auto encoder = std::make_unique_for_overwrite<CQrEncoder>();
    // On failure the encoder still holds the segments of its last analysis, from which
    // tooLongMessage works out the bits needed.
    if (!encoder->EncodeText(text.c_str(), settings.requestedVersion, settings.level, kanji, eci)) {
        outcome.error = tooLongMessage(encoder.get(), text.size(), settings.level, kanji);
        return outcome;
    }
    if (readPictures != nullptr && (!settings.style.logoFile.empty() || !settings.style.backgroundFile.empty()) &&
        !settings.style.pictures) {
        // The settings belong to the caller and are const, so the pictures are read into a copy.
        // Pictures that the caller has already loaded skip this branch. The read waits until now
        // because it is given the symbol's module count.
        EncodeSettings withPictures = settings;
        if (std::string error = readPictures(withPictures.style, settings.format, encoder->moduleCount);
            !error.empty()) {
            outcome.error = std::move(error);
            outcome.exitCode = ExitCode::InputOutput;
            outcome.namesItsFile = true;
            return outcome;
        }
        // The same copy goes to the format and to the check, so that the check sees the logo and
        // background that were drawn.
        outcome = formatSymbol(*encoder, withPictures, makePicture);
        addCheck(outcome, *encoder, text, withPictures, checkSymbol, outputName);
        return outcome;
    }
    outcome = formatSymbol(*encoder, settings, makePicture);
    addCheck(outcome, *encoder, text, settings, checkSymbol, outputName);
    return outcome;
}

namespace {

// The text formats return from inside the switch; what breaks out of it needs makePicture. An SVG
// goes either way, depending on whether its style has pictures.
EncodeOutcome formatSymbol(const CQrEncoder& encoder, const EncodeSettings& settings, PictureFileMaker makePicture) {
    EncodeOutcome outcome;
    switch (settings.format) {
    case SymbolFormat::Txt:
        outcome.output = formatTxt(encoder);
        return outcome;
    case SymbolFormat::Json:
        outcome.output = formatJson(encoder);
        return outcome;
    case SymbolFormat::Svg:
        if (settings.style.needsPictures())
            break;
        outcome.output = formatSvg(encoder, settings.style);
        return outcome;
    case SymbolFormat::Bmp:
    case SymbolFormat::Png:
    case SymbolFormat::Pdf:
        break;
    }

    // At a printed size the picture maker works out the pixels per module and checks the side.
    const long long side =
        !isPicture(settings.format) || settings.style.printSized()
            ? 0
            : static_cast<long long>(symbolSideModules(encoder, settings.style)) * settings.style.modulePixels;
    // A side of 0 marks the cases not judged here and passes. With a border of 4, version 40 is
    // 177 + 8 = 185 modules wide: at 44 pixels each the side is 8140 and fits within 8192, at 45
    // it is 8325 and is refused.
    if (side > MAX_PICTURE_SIDE) {
        outcome.error = "the picture would be " + std::to_string(side) + " x " + std::to_string(side) + " pixels (" +
                        std::to_string(symbolSideModules(encoder, settings.style)) + " modules with the border, " +
                        std::to_string(settings.style.modulePixels) + " pixels each), more than the largest side of " +
                        std::to_string(MAX_PICTURE_SIDE) + " pixels: choose a smaller --module or --border";
        outcome.exitCode = ExitCode::Usage;
        return outcome;
    }
    if (makePicture == nullptr) {
        outcome.error = "this program makes no " + formatName(settings.format) + " pictures";
        outcome.exitCode = ExitCode::InputOutput;
        return outcome;
    }
    // The bit depth is handed over for every format, though it has a meaning for BMP alone.
    PictureFile file = makePicture(encoder, settings.format, settings.style, settings.bmpBitsPerPixel);
    if (!file.error.empty()) {
        outcome.error = std::move(file.error);
        // Options that the maker refuses are a usage error, so the user is pointed to the help;
        // other failures count as input/output. With badInput the message already names the file
        // at fault, which is not the output.
        outcome.exitCode = file.badOptions ? ExitCode::Usage : ExitCode::InputOutput;
        outcome.namesItsFile = file.badInput;
        return outcome;
    }
    outcome.output = std::move(file.bytes);
    return outcome;
}

} // namespace

// Ignores case on both sides, so "PNG", "Png" and "png" are one format. The list is written out by
// hand: a format missing from it can't be chosen by -f or by an extension, even when formatName
// knows it.
std::optional<SymbolFormat> parseSymbolFormat(std::string_view name) {
    const std::string lower = lowerCase(name);
    for (const SymbolFormat format : {SymbolFormat::Txt, SymbolFormat::Json, SymbolFormat::Bmp, SymbolFormat::Png,
                                      SymbolFormat::Svg, SymbolFormat::Pdf}) {
        if (lower == lowerCase(formatName(format)))
            return format;
    }
    return std::nullopt;
}

// The folder part is cut off first, so that "out.png/symbol" has no extension. A dot in front only
// marks a hidden file: ".png" has none either. "a.b.SVG" gives svg, while a name ending in a dot
// leaves an empty extension that matches no format.
std::optional<SymbolFormat> formatOfFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return parseSymbolFormat(name.substr(dot + 1));
}

std::string encodeHelp() {
    std::string help = formatHelp(ENCODE_HELP, ENCODE_OPTIONS);
    // The formats are described under --format.
    const std::string formatEntry = "output format (txt, json, bmp, png, svg or pdf)\n";
    // The search depends on the exact wording that formatHelp makes from the row of --format. If
    // the row's text changes and this one does not, the help is still printed, but without the
    // details of the formats.
    const std::size_t at = help.find(formatEntry);
    if (at != std::string::npos)
        help.insert(at + formatEntry.size(), FORMAT_DETAILS);
    return help;
}

namespace {

// What one encode command line asks for, once its options are read.
struct EncodeRequest {
    EncodeSettings settings;              // the format decided by -f or the output's extension
    // Optional so that an empty argument still counts as given: it is then refused as an empty
    // text, and standard input is not read in its place.
    std::optional<std::string> text;      // the TEXT argument
    std::optional<std::string> inputPath; // --input
    std::string outputPath = "-";         // "-": standard output
    // modulePixels holds a usable value even without the option, so it can't tell whether the user
    // set it; requestConflict has to know.
    bool moduleGiven = false;             // --module
};

// Takes a value that the option's parser found into field; the message for the option's value when
// it found none.
template <typename T> std::string takeValue(const std::optional<T>& value, T& field, const ParsedOption& option) {
    // A failed parse leaves the field untouched. The parsers passed in here return nothing both
    // for malformed text and for numbers out of range, so one message covers both.
    if (!value)
        return invalidValue(option);
    field = *value;
    return {};
}

// Takes one of the encode command's own options into request; returns the message for a value
// that the option does not take.
std::string takeEncodeOption(const ParsedOption& option, EncodeRequest& request,
                             std::optional<SymbolFormat>& chosenFormat) {
    // Works on one option at a time and leaves conflicts between options to requestConflict, since
    // the other option may still follow.
    const std::string& value = option.value;
    PictureStyle& style = request.settings.style;
    switch (option.id) {
    case OPT_INPUT:
        request.inputPath = value;
        return {};
    case OPT_OUTPUT:
        request.outputPath = value;
        return {};
    case OPT_CHARSET:
        if (const std::optional<TextCharset> charset = parseTextCharset(value)) {
            request.settings.charset = *charset;
            return {};
        }
        return "unknown charset '" + value + "' (utf-8, gbk, shift-jis or raw)";
    case OPT_FORMAT:
        if (const std::optional<SymbolFormat> format = parseSymbolFormat(value)) {
            // Kept apart from the settings until all options are read, because the output name
            // that would decide otherwise may come before or after -f.
            chosenFormat = *format;
            return {};
        }
        return "unknown format '" + value + "' for " + option.name + " (txt, json, bmp, png, svg or pdf)";
    case OPT_MODULE:
        request.moduleGiven = true;
        return takeValue(parseNumber(value, 1, MAX_MODULE_PIXELS), style.modulePixels, option);
    case OPT_BORDER:
        return takeValue(parseNumber(value, 0, MAX_BORDER), style.border, option);
    case OPT_BACKGROUND:
        return takeValue(parseColour(value), style.background, option);
    case OPT_SIZE:
        return takeValue(parseDecimal(value, MIN_PRINT_SIZE_MM, MAX_PRINT_SIZE_MM), style.sizeMm, option);
    case OPT_DPI:
        return takeValue(parseNumber(value, MIN_PRINT_DPI, MAX_PRINT_DPI), style.dpi, option);
    case OPT_BACKGROUND_PICTURE:
        // An empty backgroundFile means no background later on, so an empty name would be dropped
        // without a word if it were let through.
        if (value.empty())
            return "the " + option.name + " file name is empty";
        style.backgroundFile = value;
        return {};
    case OPT_CHECK:
        // The value is optional: empty means the plain check, "strict" the stricter one, and other
        // words are refused.
        if (!value.empty() && value != "strict")
            return invalidValue(option);
        request.settings.check = true;
        request.settings.checkStrict = !value.empty();
        return {};
    case OPT_ECI:
        request.settings.eci = true;
        return {};
    }
    // Reached by ids without a case above, which are passed over without an error.
    return {};
}

// Copies every choice, given or not, so the initial values of SymbolChoices replace those that
// EncodeSettings starts with.
void applySymbolChoices(const SymbolChoices& symbol, EncodeSettings& settings) {
    settings.requestedVersion = symbol.requestedVersion;
    settings.level = symbol.level;
    settings.style.foreground = symbol.foreground;
    settings.style.logoFile = symbol.logoFile;
    settings.style.logoPercent = symbol.logoPercent;
    settings.bmpBitsPerPixel = symbol.bitsPerPixel;
}

// Reads the options and the text argument into request, in their order; returns the message of
// the first that is wrong.
std::string parseEncodeRequest(const ParsedArguments& parsed, EncodeRequest& request) {
    SymbolChoices symbol;
    std::optional<SymbolFormat> chosenFormat;
    for (const ParsedOption& option : parsed.options) {
        // A fresh message for each option: takeSymbolOption returns true for an option that is its
        // own and fills error if the value is bad, so the second call is made only for options it
        // does not know.
        std::string error;
        if (!takeSymbolOption(option, symbol, error))
            error = takeEncodeOption(option, request, chosenFormat);
        if (!error.empty())
            return error;
    }
    applySymbolChoices(symbol, request.settings);
    // Looked at after the options, so a wrong option is reported before a surplus argument, such
    // as the words of a text without quotes.
    if (parsed.operands.size() > 1)
        return "too many arguments: give the text as one argument (quote it)";
    if (!parsed.operands.empty())
        request.text = parsed.operands.front();
    // -f wins over the extension, and the extension over txt: "-o a.svg -f png" writes a PNG into
    // a.svg. The "-" of standard output has no dot and so falls through to txt.
    request.settings.format = chosenFormat.value_or(formatOfFileName(request.outputPath).value_or(SymbolFormat::Txt));
    return {};
}

// The message for options that do not go together, or for an output that can't go where it is
// asked to; empty when the request can be made.
std::string requestConflict(const EncodeRequest& request) {
    // Runs once all options are in place, as each test compares the final values. Only the first
    // conflict is reported.
    const EncodeSettings& settings = request.settings;
    if (request.text && request.inputPath)
        return "give the text either as an argument or with --input, not both";
    if (settings.eci && settings.charset == TextCharset::Gbk)
        return "--eci does not go with --charset gbk: readers do not agree on an ECI designator for GBK (use utf-8, "
               "or gbk without --eci)";
    if (settings.eci && settings.charset == TextCharset::Raw)
        return "--eci does not go with --charset raw: raw bytes have no character set to name";
    // An empty name can only come from the option itself, as the request starts with "-".
    if (request.outputPath.empty())
        return "the output file name is empty";
    if (request.moduleGiven && settings.style.printSized())
        return "--module sets the pixels per module, --size and --dpi the printed size: give one or the other";
    // txt and json draw nothing in these colours, so equal ones do no harm there.
    if (settings.format != SymbolFormat::Txt && settings.format != SymbolFormat::Json &&
        settings.style.foreground == settings.style.background)
        return "--fg and --bg are the same colour (" + colourName(settings.style.foreground) +
               "): the symbol would not show";
    // A picture on a terminal is only noise, and may leave the terminal in a strange state.
    if ((isPicture(settings.format) || settings.format == SymbolFormat::Pdf) && request.outputPath == "-" &&
        ::isatty(STDOUT_FILENO) == 1)
        return "a " + formatName(settings.format) +
               " picture is not written to a terminal: name a file with -o FILE, or redirect standard output";
    return {};
}

// The text of the request, from its argument or its input; on failure the message is printed and
// the exit code returned, else ExitCode::Done.
int readText(const EncodeRequest& request, std::string& text) {
    // An argument is taken at any length; encodeText measures it after the conversion.
    if (request.text) {
        text = *request.text;
        return ExitCode::Done;
    }
    // No symbol holds more than MAX_TEXT_LENGTH bytes in any charset (digits are the densest and
    // are one byte each), so reading stops there: an endless input ends too.
    ReadResult read = readInput(request.inputPath.value_or("-"), MAX_TEXT_LENGTH);
    if (!read.error.empty()) {
        printError(read.error);
        return ExitCode::InputOutput;
    }
    const EncodeSettings& settings = request.settings;
    // More bytes than the limit mean that the input goes on beyond it. Its full length is not
    // known then, so the message says "more than" and gives no total.
    if (read.bytes.size() > static_cast<std::size_t>(MAX_TEXT_LENGTH)) {
        printError("text too long for version 40-" + std::string(1, LevelLetters[settings.level]) +
                   ": the input holds more than " + std::to_string(MAX_TEXT_LENGTH) +
                   " bytes, more than any symbol holds (" + capacityNote(settings.level, effectiveKanjiMode(settings)) +
                   ")");
        return ExitCode::CannotEncode;
    }
    text = std::move(read.bytes);
    return ExitCode::Done;
}

// Prints the error of a failed outcome; returns the exit code.
int reportFailure(const EncodeOutcome& outcome, const std::string& outputPath) {
    // Tested before the exit code, because such an outcome may also carry Usage or InputOutput,
    // whose wording would add a second file or a hint about the options.
    if (outcome.namesItsFile) {
        printError(outcome.error);
        return outcome.exitCode;
    }
    if (outcome.exitCode == ExitCode::Usage)
        return usageError("encode", outcome.error);
    // The error is only the reason here, so the output it concerns is put in front.
    if (outcome.exitCode == ExitCode::InputOutput) {
        printError((outputPath == "-" ? "cannot write to standard output" : "cannot write '" + outputPath + "'") +
                   ": " + outcome.error);
        return ExitCode::InputOutput;
    }
    // What remains is about the text, and the message is complete as it stands.
    printError(outcome.error);
    return outcome.exitCode;
}

// Writes the symbol of a finished outcome, then its check's report; returns the exit code: 4 when the
// symbol will not scan or, with strict, scans with little margin.
int writeOutcome(const EncodeOutcome& outcome, const std::string& outputPath, bool strict) {
    // The output is written before the verdict is looked at, so a symbol that will not scan is
    // still delivered, along with its status. If the write fails, the report is not shown, as
    // there is no file it could describe.
    if (const std::string error = writeOutputFile(outputPath, outcome.output); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    if (outcome.check) {
        // Sent to standard error, so that standard output carries the bytes of the symbol and
        // nothing else.
        std::fputs(outcome.check->report.c_str(), stderr);
        if (outcome.check->willNotScan || (strict && outcome.check->littleMargin))
            return ExitCode::CheckFailed;
    }
    return ExitCode::Done;
}

} // namespace

// Returning NeedsPictures is a request and not a failure: it prints nothing and has read nothing
// from standard input, so the command can be run again from its start with the same arguments.
int runEncodeCommand(std::span<const char* const> args, PictureFileMaker makePicture, SymbolChecker checkSymbol,
                     PictureReader readPictures) {
    const ParsedArguments parsed = parseArguments(args, ENCODE_OPTIONS);
    if (!parsed.error.empty())
        return usageError("encode", parsed.error);
    // Help wins over wrong values and conflicts, which are examined later, but not over arguments
    // that the parser itself refuses.
    if (hasOption(parsed, OPT_HELP))
        return printHelp(encodeHelp());

    EncodeRequest request;
    std::string error = parseEncodeRequest(parsed, request);
    if (error.empty())
        error = requestConflict(request);
    if (!error.empty())
        return usageError("encode", error);
    // Decided before any input is read, so that the program that makes pictures gets all of it.
    if ((needsPictureMaker(request.settings.format, request.settings.style) && makePicture == nullptr) ||
        (request.settings.check && checkSymbol == nullptr))
        return ExitCode::NeedsPictures;

    std::string text;
    if (const int read = readText(request, text); read != ExitCode::Done)
        return read;
    // The name by which the check's report speaks of the output: the quoted path, or plain words
    // when it goes to standard output.
    const std::string outputName = request.outputPath == "-" ? "the symbol" : "'" + request.outputPath + "'";
    const EncodeOutcome outcome =
        encodeText(text, request.settings, makePicture, checkSymbol, outputName, readPictures);
    // Success is told by the empty error and not by exitCode, which matters only once there is an
    // error.
    if (!outcome.error.empty())
        return reportFailure(outcome, request.outputPath);
    return writeOutcome(outcome, request.outputPath, request.settings.checkStrict);
}
