#include "EncodeCommand.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

#include "ExitCodes.h"
#include "FileIo.h"
#include "Options.h"
#include "SymbolFormat.h"

namespace {

enum OptionId { OptInput, OptVersion, OptLevel, OptCharset, OptFormat, OptOutput, OptHelp };

constexpr OptionSpec ENCODE_OPTIONS[] = {
    {OptInput, 'i', "input", true},      {OptVersion, 'v', "symversion", true}, {OptLevel, 'l', "level", true},
    {OptCharset, '\0', "charset", true}, {OptFormat, 'f', "format", true},      {OptOutput, 'o', "output", true},
    {OptHelp, 'h', "help", false},
};

constexpr int LARGEST_VERSION = 40;

void printError(const std::string& message) {
    std::fputs(("tessara: " + message + "\n").c_str(), stderr);
}

int usageError(const std::string& message) {
    printError(message);
    std::fputs("Try 'tessara encode --help'.\n", stderr);
    return ExitCode::Usage;
}

std::optional<int> parseLevel(std::string_view value) {
    if (value.size() != 1)
        return std::nullopt;
    const char letter = (value[0] >= 'a' && value[0] <= 'z') ? static_cast<char>(value[0] - 'a' + 'A') : value[0];
    for (int level = 0; level < 4; ++level) {
        if (LevelLetters[level] == letter)
            return level;
    }
    return std::nullopt;
}

std::optional<int> parseVersion(std::string_view value) {
    int version = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), version);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || version < 0 ||
        version > LARGEST_VERSION)
        return std::nullopt;
    return version;
}

std::optional<SymbolFormat> parseFormat(std::string_view value) {
    if (value == "txt" || value == "TXT")
        return SymbolFormat::Txt;
    if (value == "json" || value == "JSON")
        return SymbolFormat::Json;
    return std::nullopt;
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
    outcome.output = settings.format == SymbolFormat::Json ? formatJson(*encoder) : formatTxt(*encoder);
    return outcome;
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
  -f, --format txt|json  output format (default txt):
                           txt   block characters, two module rows per line, quiet zone of
                                 4 modules. Light modules are printed as blocks and dark modules
                                 as spaces, as qrencode -t UTF8 does: the symbol comes out right on
                                 a terminal with light text on a dark background (on a dark-on-light
                                 terminal it shows inverted colours).
                           json  one line: {"version":V,"level":"L","mask":M,"moduleCount":N,
                                 "segments":[{"mode":"byte","length":B},...],"modules":[ROW,...]}
                                 where ROW y is a string of N characters, '1' dark, '0' light
  -o, --output FILE      write to FILE instead of standard output; FILE is replaced only
                         once the whole output has been written, and left alone on failure
  -h, --help             show this help and exit

Exit status: 0 done, 1 the text cannot be encoded, 2 usage error, 3 input/output error.
)";
}

int runEncodeCommand(std::span<const char* const> args) {
    const ParsedArguments parsed = parseArguments(args, ENCODE_OPTIONS);
    if (!parsed.error.empty())
        return usageError(parsed.error);
    for (const ParsedOption& option : parsed.options) {
        if (option.id == OptHelp) {
            std::fputs(encodeHelp().c_str(), stdout);
            return std::fflush(stdout) == 0 ? ExitCode::Done : ExitCode::InputOutput;
        }
    }

    EncodeSettings settings;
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
            if (const std::optional<int> version = parseVersion(value))
                settings.requestedVersion = *version;
            else
                return usageError("invalid symbol version '" + value + "' for " + option.name + " (0 to 40)");
            break;
        case OptLevel:
            if (const std::optional<int> level = parseLevel(value))
                settings.level = *level;
            else
                return usageError("invalid error correction level '" + value + "' for " + option.name +
                                  " (L, M, Q or H)");
            break;
        case OptCharset:
            if (const std::optional<TextCharset> charset = parseTextCharset(value))
                settings.charset = *charset;
            else
                return usageError("unknown charset '" + value + "' (utf-8, gbk, shift-jis or raw)");
            break;
        case OptFormat:
            if (const std::optional<SymbolFormat> format = parseFormat(value))
                settings.format = *format;
            else
                return usageError("unknown format '" + value + "' for " + option.name + " (txt or json)");
            break;
        }
    }
    if (parsed.operands.size() > 1)
        return usageError("too many arguments: give the text as one argument (quote it)");
    if (!parsed.operands.empty() && inputPath)
        return usageError("give the text either as an argument or with --input, not both");
    if (outputPath.empty())
        return usageError("the output file name is empty");

    std::string input;
    if (!parsed.operands.empty()) {
        input = parsed.operands.front();
    } else {
        ReadResult read = readInput(inputPath.value_or("-"));
        if (!read.error.empty()) {
            printError(read.error);
            return ExitCode::InputOutput;
        }
        input = std::move(read.bytes);
    }

    const EncodeOutcome outcome = encodeText(input, settings);
    if (!outcome.error.empty()) {
        printError(outcome.error);
        return ExitCode::CannotEncode;
    }
    if (const std::string error = writeOutputFile(outputPath, outcome.output); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}

int runDefaultSymbol() {
    const EncodeOutcome outcome = encodeText(DEFAULT_TEXT, EncodeSettings{});
    if (!outcome.error.empty()) {
        printError(outcome.error);
        return ExitCode::CannotEncode;
    }
    if (const std::string error = writeStandardOutput(outcome.output); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}
