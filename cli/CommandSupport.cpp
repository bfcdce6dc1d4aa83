/*
 * Prints the messages and help of the commands and turns option values into numbers. The parsers
 * print nothing and return an empty optional for whatever they do not accept, which leaves the
 * wording of the error to the caller. The printing helpers that end a command return its exit
 * status.
 */
#include "CommandSupport.h"

#include <charconv>
#include <cstdio>

#include "ExitCodes.h"
#include "FileIo.h"
#include "QrEncoder.h"

void printError(const std::string& message) {
    std::fputs(("tessara: " + message + "\n").c_str(), stderr);
}

int usageError(std::string_view command, const std::string& message) {
    printError(message);
    std::fputs(("Try 'tessara " + std::string(command) + " --help'.\n").c_str(), stderr);
    return ExitCode::Usage;
}

int printHelp(std::string_view text) {
    // Written straight to the descriptor and checked to the last byte: a help longer than stdio's
    // buffer went out unbuffered, and its failure showed in no later fflush.
    if (const std::string error = writeStandardOutput(text); !error.empty()) {
        printError(error);
        return ExitCode::InputOutput;
    }
    return ExitCode::Done;
}

bool hasOption(const ParsedArguments& parsed, int id) {
    for (const ParsedOption& option : parsed.options) {
        if (option.id == id)
            return true;
    }
    return false;
}

std::optional<int> parseNumber(std::string_view value, int low, int high) {
    int number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number: "12x" stops before its end, "+5" and the empty value have
    // no number at the start, and one too large for int sets ec. Both bounds are allowed values.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < low || number > high)
        return std::nullopt;
    return number;
}

std::optional<int> parseLevel(std::string_view value) {
    if (value.size() != 1)
        return std::nullopt;
    // Small letters are accepted too: 'q' is compared as 'Q'. The result is the position in
    // LevelLetters, not the letter.
    const char letter = (value[0] >= 'a' && value[0] <= 'z') ? static_cast<char>(value[0] - 'a' + 'A') : value[0];
    for (int level = 0; level < 4; ++level) {
        if (LevelLetters[level] == letter)
            return level;
    }
    return std::nullopt;
}

std::optional<int> parseBitDepth(std::string_view value) {
    const std::optional<int> bits = parseNumber(value, 1, 32);
    if (bits && (*bits == 1 || *bits == 4 || *bits == 8 || *bits == 24 || *bits == 32))
        return bits;
    return std::nullopt;
}

std::optional<double> parseDecimal(std::string_view text, double min, double max) {
    // This scan keeps out what from_chars would accept as a double: a minus sign, an exponent as
    // in "1e3", or "inf". ".5" and "5." pass, while "." alone fails for want of a digit.
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digits || error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}
