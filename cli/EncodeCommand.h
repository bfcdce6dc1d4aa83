// `tessara encode`: one text into one symbol, written as txt or json.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "TextCharset.h"

enum class SymbolFormat { Txt, Json };

struct EncodeSettings {
    int requestedVersion = 0; // 0 = automatic, 1 to 40 = smallest acceptable version
    int level = 0;            // 0 to 3 = L, M, Q, H
    TextCharset charset = TextCharset::Utf8;
    SymbolFormat format = SymbolFormat::Txt;
};

struct EncodeOutcome {
    std::string output; // the formatted symbol, when error is empty
    std::string error;  // why the text cannot be encoded, without the program name
};

// Converts input by the charset, encodes it and formats the symbol. Fails on a zero byte in
// the input, on an empty text, on text that the charset refuses, and on text that no symbol
// of the level holds (the message names version 40 and the level with its capacity).
EncodeOutcome encodeText(std::string_view input, const EncodeSettings& settings);

// Runs the command with the arguments after "encode"; returns the exit code (ExitCode).
int runEncodeCommand(std::span<const char* const> args);

// What `tessara` without arguments does for now: the symbol of DEFAULT_TEXT on standard output.
inline constexpr std::string_view DEFAULT_TEXT = "hello,Orvelle!";
int runDefaultSymbol();

// The help of the encode command.
std::string encodeHelp();
