// `tessara encode`: one text into one symbol, written as txt, json, bmp, png, svg or pdf.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ExitCodes.h"
#include "PictureStyle.h"
#include "TextCharset.h"

// "txt", "json", "bmp", "png", "svg" or "pdf" in any case. Empty for any other name.
std::optional<SymbolFormat> parseSymbolFormat(std::string_view name);
// The format that the extension of an output file name asks for (".png", ".SVG" ...), or nothing.
std::optional<SymbolFormat> formatOfFileName(std::string_view path);

struct EncodeSettings {
    int requestedVersion = 0; // 0 = automatic, 1 to 40 = smallest acceptable version
    int level = 0;            // 0 to 3 = L, M, Q, H
    TextCharset charset = TextCharset::Utf8;
    bool eci = false; // name the charset with its ECI designator (eciDesignatorFor) before the data of
                      // a text beyond ASCII; gbk and raw have none (the command refuses them)
    SymbolFormat format = SymbolFormat::Txt;
    PictureStyle style;       // bmp, png and svg
    int bmpBitsPerPixel = 24; // 1, 4, 8, 24 or 32
    bool check = false;       // --check: check the symbol as written (SymbolChecker)
    bool checkStrict = false; // --check=strict: a symbol with little margin fails the check too
};

// What --check found, in the words of the command line.
struct SymbolCheckOutcome {
    std::string report;        // English lines for standard error, each ending in a newline
    std::string json;          // one JSON object, the "check" of -f json
    bool decodes = false;      // both readers read it as meant
    bool littleMargin = false; // the verdict: it scans, with little margin
    bool willNotScan = false;  // the verdict: it will not scan
    std::string error;         // the check could not be made (an input picture that can't be read ...)
};

struct EncodeOutcome {
    std::string output; // the formatted symbol (text or the bytes of a picture file), when error is empty
    std::optional<SymbolCheckOutcome> check; // with settings.check, when error is empty
    std::string error;                       // what failed, without the program name
    int exitCode = ExitCode::CannotEncode;   // with an error: CannotEncode, Usage (the picture options
                                             // do not fit the symbol) or InputOutput (making the picture)
    bool namesItsFile = false;               // error names the input file that failed (a --logo or
                                             // --background picture), rather than concerning the output
};

// Makes the bytes of a BMP (at bitsPerPixel) or PNG file of a finished symbol. The part of the
// program that links the picture library provides it; nullptr where it is not linked.
using PictureFileMaker = PictureFile (*)(const CQrEncoder& encoder, SymbolFormat format, const PictureStyle& style,
                                         int bitsPerPixel);

// Checks the finished symbol in encoder (text: the bytes it holds) as output holds it (the bytes
// of a picture or drawing made by the PictureFileMaker, or txt and json, for which the picture
// that -f png would make is checked). outputName names the output in the report. The part of the
// program that links the checker provides it; empty where it is not linked. Called on the thread
// that encodes.
using SymbolChecker =
    std::function<SymbolCheckOutcome(const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                                     const std::string& output, const std::string& outputName)>;

// Converts input by the charset, encodes it (with settings.eci, the charset's ECI designator before
// the data of a text beyond ASCII, and no Kanji mode) and formats the symbol. Fails on a zero byte in
// the input, on an empty text, on text that the charset refuses, and on text that no symbol
// of the level holds (the message names version 40 and the level with its capacity). For bmp
// and png also on a picture wider than MAX_PICTURE_SIDE pixels, on an input picture that can't be
// read (namesItsFile) and, for bmp, on colours that the
// bit depth merges into one.
// With settings.check, checkSymbol checks the output (an error of the check is an error of the
// outcome, InputOutput or namesItsFile) and a json output gets the check as its "check" member.
// outputName names the output in the check's report.
// Reads the pictures of style (--logo, --background) into it once for a symbol of moduleCount
// modules in format, so that making and checking the symbol read each file once (a pipe can be read
// only once); returns the error of a picture that can't be read, else empty. The part of the
// program that links the picture library provides it.
using PictureReader = std::string (*)(PictureStyle& style, SymbolFormat format, int moduleCount);

// With readPictures, the pictures of settings.style that it has not read yet are read once after
// the text is encoded (an error of theirs is the outcome's, namesItsFile).
EncodeOutcome encodeText(std::string_view input, const EncodeSettings& settings, PictureFileMaker makePicture,
                         SymbolChecker checkSymbol = nullptr, const std::string& outputName = "the symbol",
                         PictureReader readPictures = nullptr);

// Runs the command with the arguments after "encode"; returns the exit code (ExitCode). Without
// makePicture, a bmp, png or pdf output, and an svg at a --size or with pictures, returns
// ExitCode::NeedsPictures before any input is read; so does --check without checkSymbol. With
// --check the report goes to standard error after the output is written, and a symbol that does
// not decode gives ExitCode::CheckFailed.
int runEncodeCommand(std::span<const char* const> args, PictureFileMaker makePicture,
                     SymbolChecker checkSymbol = nullptr, PictureReader readPictures = nullptr);

// The help of the encode command.
std::string encodeHelp();
