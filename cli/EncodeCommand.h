// `tessara encode`: one text into one symbol, written as txt, json, bmp, png, svg or pdf.
#pragma once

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
    SymbolFormat format = SymbolFormat::Txt;
    PictureStyle style;       // bmp, png and svg
    int bmpBitsPerPixel = 24; // 1, 4, 8, 24 or 32
};

struct EncodeOutcome {
    std::string output; // the formatted symbol (text or the bytes of a picture file), when error is empty
    std::string error;  // what failed, without the program name
    int exitCode = ExitCode::CannotEncode; // with an error: CannotEncode, Usage (the picture options
                                           // do not fit the symbol) or InputOutput (making the picture)
    bool namesItsFile = false;             // error names the input file that failed (a --logo or
                                           // --background picture), rather than concerning the output
};

// Makes the bytes of a BMP (at bitsPerPixel) or PNG file of a finished symbol. The part of the
// program that links the picture library provides it; nullptr where it is not linked.
using PictureFileMaker = PictureFile (*)(const CQrEncoder& encoder, SymbolFormat format, const PictureStyle& style,
                                         int bitsPerPixel);

// Converts input by the charset, encodes it and formats the symbol. Fails on a zero byte in
// the input, on an empty text, on text that the charset refuses, and on text that no symbol
// of the level holds (the message names version 40 and the level with its capacity). For bmp
// and png also on a picture wider than MAX_PICTURE_SIDE pixels, on an input picture that can't be
// read (namesItsFile) and, for bmp, on colours that the
// bit depth merges into one.
EncodeOutcome encodeText(std::string_view input, const EncodeSettings& settings, PictureFileMaker makePicture);

// Runs the command with the arguments after "encode"; returns the exit code (ExitCode). Without
// makePicture, a bmp, png or pdf output, and an svg at a --size or with pictures, returns
// ExitCode::NeedsPictures before any input is read.
int runEncodeCommand(std::span<const char* const> args, PictureFileMaker makePicture);

// The help of the encode command.
std::string encodeHelp();
