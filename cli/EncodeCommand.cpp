#include "EncodeCommand.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

#include "CommandSupport.h"
#include "ExitCodes.h"
#include "FileIo.h"
#include "Options.h"
#include "SymbolFormat.h"

namespace {

enum OptionId {
    OptInput,
    OptVersion,
    OptLevel,
    OptCharset,
    OptFormat,
    OptOutput,
    OptModule,
    OptBorder,
    OptForeground,
    OptBackground,
    OptDepth,
    OptHelp
};

constexpr OptionSpec ENCODE_OPTIONS[] = {
    {OptInput, 'i', "input", true},      {OptVersion, 'v', "symversion", true}, {OptLevel, 'l', "level", true},
    {OptCharset, '\0', "charset", true}, {OptFormat, 'f', "format", true},      {OptOutput, 'o', "output", true},
    {OptModule, '\0', "module", true},   {OptBorder, '\0', "border", true},     {OptForeground, '\0', "fg", true},
    {OptBackground, '\0', "bg", true},   {OptDepth, '\0', "depth", true},       {OptHelp, 'h', "help", false},
};

constexpr int LARGEST_VERSION = 40;

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool isPicture(SymbolFormat format) {
    return format == SymbolFormat::Bmp || format == SymbolFormat::Png;
}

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
    }
    return "?";
}

int dataBitsAt40(int level) {
    return 8 * VersionTable[LARGEST_VERSION].dataCapacity[level];
}

// Longest run of one mode that fits capacityBits in the largest version, in text bytes.
int longestSegment(int mode, int capacityBits) {
    const int step = mode == MODE_KANJI ? 2 : 1;
    int length = 0;
    while (CQrEncoder::SegmentBitLength(mode, length + step, versionClassOf(LARGEST_VERSION)) <= capacityBits)
        length += step;
    return length;
}

std::string capacityNote(int level, KanjiMode kanji) {
    const int bits = dataBitsAt40(level);
    std::string note = "at most " + std::to_string(longestSegment(MODE_NUMERIC, bits)) + " digits, " +
                       std::to_string(longestSegment(MODE_ALPHANUMERIC, bits)) + " alphanumeric characters";
    const std::string bytes = std::to_string(longestSegment(MODE_BYTE, bits)) + " bytes";
    if (kanji == KanjiMode::ShiftJis)
        note += ", " + bytes + " or " + std::to_string(longestSegment(MODE_KANJI, bits) / 2) + " Kanji characters";
    else
        note += " or " + bytes;
    return note;
}

// Bits of the stream that the encoder's last analysis (versions 27-40) built, or nothing when its
// segment table does not cover the text.
std::optional<int> analysedBits(const CQrEncoder& encoder, std::size_t textLength) {
    if (encoder.segmentCount <= 0 || encoder.segmentCount > MAX_SEGMENTS)
        return std::nullopt;
    long long bits = 0;
    std::size_t covered = 0;
    for (int k = 0; k < encoder.segmentCount; ++k) {
        bits += CQrEncoder::SegmentBitLength(encoder.segmentModes[k], encoder.segmentLengths[k],
                                             versionClassOf(LARGEST_VERSION));
        covered += static_cast<std::size_t>(encoder.segmentLengths[k]);
    }
    if (covered != textLength)
        return std::nullopt;
    return static_cast<int>(bits);
}

std::string tooLongMessage(const CQrEncoder* encoder, std::size_t textLength, int level, KanjiMode kanji) {
    const int capacity = dataBitsAt40(level);
    const std::string symbol = std::string("text too long for version 40-") + LevelLetters[level];
    const std::string note = " (" + capacityNote(level, kanji) + ")";
    const std::optional<int> need = encoder != nullptr ? analysedBits(*encoder, textLength) : std::nullopt;
    if (!need || *need <= capacity) {
        return symbol + ": " + std::to_string(textLength) + " bytes, the symbol holds " + std::to_string(capacity) +
               " data bits" + note;
    }
    std::string message =
        symbol + ": needs " + std::to_string(*need) + " data bits, the symbol holds " + std::to_string(capacity) + note;
    for (int lower = level - 1; lower >= 0; --lower) {
        if (*need <= dataBitsAt40(lower)) {
            message += "; level " + std::string(1, LevelLetters[lower]) + " would hold it";
            break;
        }
    }
    return message;
}

} // namespace

EncodeOutcome encodeText(std::string_view input, const EncodeSettings& settings) {
    EncodeOutcome outcome;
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

    const KanjiMode kanji = kanjiModeFor(settings.charset);
    const std::string& text = converted.bytes;
    // No symbol holds more bytes than this, and the encoder's segment table has no room for them.
    if (text.size() > static_cast<std::size_t>(MAX_TEXT_LENGTH)) {
        outcome.error = tooLongMessage(nullptr, text.size(), settings.level, kanji);
        return outcome;
    }
    // About 75 KB: on the heap.
    const auto encoder = std::make_unique<CQrEncoder>();
    if (!encoder->EncodeText(text.c_str(), settings.requestedVersion, settings.level, kanji)) {
        outcome.error = tooLongMessage(encoder.get(), text.size(), settings.level, kanji);
        return outcome;
    }
    switch (settings.format) {
    case SymbolFormat::Txt:
        outcome.output = formatTxt(*encoder);
        return outcome;
    case SymbolFormat::Json:
        outcome.output = formatJson(*encoder);
        return outcome;
    case SymbolFormat::Svg:
        outcome.output = formatSvg(*encoder, settings.style);
        return outcome;
    case SymbolFormat::Bmp:
    case SymbolFormat::Png:
        break;
    }

    const long long side =
        static_cast<long long>(symbolSideModules(*encoder, settings.style)) * settings.style.modulePixels;
    if (side > MAX_PICTURE_SIDE) {
        outcome.error = "the picture would be " + std::to_string(side) + " x " + std::to_string(side) + " pixels (" +
                        std::to_string(symbolSideModules(*encoder, settings.style)) + " modules with the border, " +
                        std::to_string(settings.style.modulePixels) + " pixels each), more than the largest side of " +
                        std::to_string(MAX_PICTURE_SIDE) + " pixels: choose a smaller --module or --border";
        outcome.exitCode = ExitCode::Usage;
        return outcome;
    }
    const QImage picture = renderSymbol(*encoder, settings.style);
    if (picture.isNull()) {
        outcome.error =
            "not enough memory for a picture of " + std::to_string(side) + " x " + std::to_string(side) + " pixels";
        outcome.exitCode = ExitCode::InputOutput;
        return outcome;
    }
    PictureFile file =
        settings.format == SymbolFormat::Bmp ? encodeBmp(picture, settings.bmpBitsPerPixel) : encodePng(picture);
    if (!file.error.empty()) {
        outcome.error = std::move(file.error);
        outcome.exitCode = file.badOptions ? ExitCode::Usage : ExitCode::InputOutput;
        return outcome;
    }
    outcome.output = std::move(file.bytes);
    return outcome;
}

std::optional<SymbolFormat> parseSymbolFormat(std::string_view name) {
    const std::string lower = lowerCase(name);
    for (const SymbolFormat format :
         {SymbolFormat::Txt, SymbolFormat::Json, SymbolFormat::Bmp, SymbolFormat::Png, SymbolFormat::Svg}) {
        if (lower == lowerCase(formatName(format)))
            return format;
    }
    return std::nullopt;
}

std::optional<SymbolFormat> formatOfFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return parseSymbolFormat(name.substr(dot + 1));
}

std::string encodeHelp() {
    return R"(Usage: tessara encode [OPTIONS] [TEXT]
Encodes a text into one QR Code symbol (ISO/IEC 18004, Model 2) and writes it.

  TEXT                   the text; without it the text is read from --input, or from
                         standard input. Bytes are taken as they are: a trailing newline
                         that a file or a pipe brings is encoded too (printf '%s' or
                         echo -n leave it out). Write "--" before a TEXT that starts with "-".
  -i, --input FILE       read the text from FILE, bytes as they are ("-": standard input)
  -v, --symversion N     smallest acceptable symbol version 1..40, 0 = automatic (default 0);
                         a text that needs a larger version gets the larger one
  -l, --level L|M|Q|H    error correction level (default L)
      --charset NAME     how the text becomes the bytes of the symbol:
                           utf-8      the bytes as they are, Kanji mode off (default)
                           gbk        converted from UTF-8 to GBK (code page 936), Kanji mode off
                           shift-jis  converted from UTF-8 to Shift-JIS as Windows has it
                                      (code page 932, with the NEC and IBM extensions), Kanji mode on
                           raw        the bytes as they are, unchecked, Kanji mode on: byte pairs
                                      that pass the Shift-JIS test are written as Kanji
                         utf-8, gbk and shift-jis reject input that is not valid UTF-8.
  -f, --format FORMAT    output format: txt, json, bmp, png or svg. Without -f the extension
                         of the --output file decides (.txt .json .bmp .png .svg, in any case),
                         and any other name, or standard output, gets txt.
                           txt   block characters, two module rows per line, quiet zone of
                                 4 modules. Light modules are printed as blocks and dark modules
                                 as spaces, as qrencode -t UTF8 does: the symbol comes out right on
                                 a terminal with light text on a dark background (on a dark-on-light
                                 terminal it shows inverted colours).
                           json  one line: {"version":V,"level":"L","mask":M,"moduleCount":N,
                                 "segments":[{"mode":"byte","length":B},...],"modules":[ROW,...]}
                                 where ROW y is a string of N characters, '1' dark, '0' light
                           bmp   an uncompressed BMP picture of --depth bits per pixel
                           png   a PNG picture
                           svg   an SVG drawing with one user unit per module: width, height and
                                 viewBox span the symbol and its border, one rect in the --bg
                                 colour, one path of the dark modules in the --fg colour
      --module PX        pixels per module in bmp and png, 1 to 1000 (default 8). Every module
                         is exactly PX x PX pixels, so a symbol of N x N modules gives a picture
                         of (N + 2 x border) x PX pixels square; at most 8192 pixels
      --border N         light quiet zone around the symbol in bmp, png and svg, 0 to 100 modules
                         (default 4, as ISO/IEC 18004 asks; readers may fail with less)
      --fg COLOR         colour of the dark modules in bmp, png and svg: #RRGGBB (default #000000)
      --bg COLOR         colour of the light modules and the border: #RRGGBB (default #ffffff)
      --depth BITS       bits per pixel of bmp: 1, 4, 8, 24 or 32 (default 24). At 1, 4 and 8 bits
                         every colour becomes the nearest one of the file's colour table (1 bit:
                         black and white); colours that would become the same one are refused
  -o, --output FILE      write to FILE instead of standard output; FILE is replaced only
                         once the whole output has been written, and left alone on failure.
                         bmp and png go to standard output only when it is not a terminal
                         (a pipe or a file): on a terminal, give -o FILE
  -h, --help             show this help and exit

Exit status: 0 done, 1 the text cannot be encoded, 2 usage error, 3 input/output error.
)";
}

int runEncodeCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, ENCODE_OPTIONS);
    if (!parsed.error.empty())
        return usageError("encode", parsed.error);
    if (hasOption(parsed, OptHelp))
        return printHelp(encodeHelp());

    EncodeSettings settings;
    std::optional<SymbolFormat> chosenFormat;
    std::optional<std::string> inputPath;
    std::string outputPath = "-";
    for (const ParsedOption& option : parsed.options) {
        const std::string& value = option.value;
        switch (option.id) {
        case OptInput:
            inputPath = value;
            break;
        case OptOutput:
            outputPath = value;
            break;
        case OptVersion:
            if (const std::optional<int> version = parseNumber(value, 0, LARGEST_VERSION))
                settings.requestedVersion = *version;
            else
                return usageError("encode", "invalid symbol version '" + value + "' for " + option.name + " (0 to 40)");
            break;
        case OptLevel:
            if (const std::optional<int> level = parseLevel(value))
                settings.level = *level;
            else
                return usageError("encode", "invalid error correction level '" + value + "' for " + option.name +
                                                " (L, M, Q or H)");
            break;
        case OptCharset:
            if (const std::optional<TextCharset> charset = parseTextCharset(value))
                settings.charset = *charset;
            else
                return usageError("encode", "unknown charset '" + value + "' (utf-8, gbk, shift-jis or raw)");
            break;
        case OptFormat:
            if (const std::optional<SymbolFormat> format = parseSymbolFormat(value))
                chosenFormat = *format;
            else
                return usageError("encode", "unknown format '" + value + "' for " + option.name +
                                                " (txt, json, bmp, png or svg)");
            break;
        case OptModule:
            if (const std::optional<int> pixels = parseNumber(value, 1, MAX_MODULE_PIXELS))
                settings.style.modulePixels = *pixels;
            else
                return usageError("encode", "invalid module size '" + value + "' for " + option.name + " (1 to " +
                                                std::to_string(MAX_MODULE_PIXELS) + " pixels)");
            break;
        case OptBorder:
            if (const std::optional<int> border = parseNumber(value, 0, MAX_BORDER))
                settings.style.border = *border;
            else
                return usageError("encode", "invalid border '" + value + "' for " + option.name + " (0 to " +
                                                std::to_string(MAX_BORDER) + " modules)");
            break;
        case OptForeground:
        case OptBackground:
            if (const std::optional<Rgb> colour = parseColour(value))
                (option.id == OptForeground ? settings.style.foreground : settings.style.background) = *colour;
            else
                return usageError("encode",
                                  "invalid colour '" + value + "' for " + option.name + " (#RRGGBB, six hex digits)");
            break;
        case OptDepth:
            if (const std::optional<int> bits = parseBitDepth(value))
                settings.bmpBitsPerPixel = *bits;
            else
                return usageError("encode",
                                  "invalid bit depth '" + value + "' for " + option.name + " (1, 4, 8, 24 or 32)");
            break;
        }
    }
    if (parsed.operands.size() > 1)
        return usageError("encode", "too many arguments: give the text as one argument (quote it)");
    if (!parsed.operands.empty() && inputPath)
        return usageError("encode", "give the text either as an argument or with --input, not both");
    if (outputPath.empty())
        return usageError("encode", "the output file name is empty");
    settings.format = chosenFormat.value_or(formatOfFileName(outputPath).value_or(SymbolFormat::Txt));
    if (settings.format != SymbolFormat::Txt && settings.format != SymbolFormat::Json &&
        settings.style.foreground == settings.style.background)
        return usageError("encode", "--fg and --bg are the same colour (" + colourName(settings.style.foreground) +
                                        "): the symbol would not show");
    // A picture on a terminal is only noise, and may leave the terminal in a strange state.
    if (isPicture(settings.format) && outputPath == "-" && ::isatty(STDOUT_FILENO) == 1)
        return usageError("encode", "a " + formatName(settings.format) +
                                        " picture is not written to a terminal: name a file with -o FILE, or redirect "
                                        "standard output");

    std::string input;
    if (!parsed.operands.empty()) {
        input = parsed.operands.front();
    } else {
        // No symbol holds more than MAX_TEXT_LENGTH bytes in any charset (digits are the densest
        // and are one byte each), so reading stops there: an endless input ends too.
        ReadResult read = readInput(inputPath.value_or("-"), MAX_TEXT_LENGTH);
        if (!read.error.empty()) {
            printError(read.error);
            return ExitCode::InputOutput;
        }
        if (read.bytes.size() > static_cast<std::size_t>(MAX_TEXT_LENGTH)) {
            printError("text too long for version 40-" + std::string(1, LevelLetters[settings.level]) +
                       ": the input holds more than " + std::to_string(MAX_TEXT_LENGTH) +
                       " bytes, more than any symbol holds (" +
                       capacityNote(settings.level, kanjiModeFor(settings.charset)) + ")");
            return ExitCode::CannotEncode;
        }
        input = std::move(read.bytes);
    }

    const EncodeOutcome outcome = encodeText(input, settings);
    if (!outcome.error.empty()) {
        if (outcome.exitCode == ExitCode::Usage)
            return usageError("encode", outcome.error);
        if (outcome.exitCode == ExitCode::InputOutput) {
            printError((outputPath == "-" ? "cannot write to standard output" : "cannot write '" + outputPath + "'") +
                       ": " + outcome.error);
            return ExitCode::InputOutput;
        }
        printError(outcome.error);
        return outcome.exitCode;
    }
    if (const std::string error = writeOutputFile(outputPath, outcome.output); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}
