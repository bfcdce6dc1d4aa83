// What the commands share: messages on standard error in the program's manner, help on standard
// output, and the option values that more than one command takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Options.h"

// "tessara: MESSAGE" on standard error.
void printError(const std::string& message);

// The message, then how to get the command's help; returns ExitCode::Usage.
int usageError(std::string_view command, const std::string& message);

// The help text on standard output; ExitCode::Done, or ExitCode::InputOutput when it can't be
// written.
int printHelp(std::string_view text);

// Whether the option with this id was given.
bool hasOption(const ParsedArguments& parsed, int id);

// A decimal number from low to high, nothing before or after it.
std::optional<int> parseNumber(std::string_view value, int low, int high);

// A decimal number ("30", "25.5", ".5") from min to max, no sign or exponent; nothing for any other
// text.
std::optional<double> parseDecimal(std::string_view text, double min, double max);

// An error correction level letter, L, M, Q or H in either case, as 0..3.
std::optional<int> parseLevel(std::string_view value);

// Bits per pixel of a BMP file: 1, 4, 8, 24 or 32.
std::optional<int> parseBitDepth(std::string_view value);
