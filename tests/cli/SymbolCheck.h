// Reading tessara's json and txt output back into a module grid, and decoding a grid with
// zxing-cpp, an independent decoder.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct JsonSymbol {
    int version = 0;
    char level = '?';
    int mask = -1;
    int moduleCount = 0;
    std::vector<std::pair<std::string, int>> segments; // mode name, length
    std::vector<std::string> modules;                  // rows of '0' and '1'
};

// Parses the exact layout of `tessara encode -f json` (one line, no spaces, keys in order,
// ended by '\n'). Empty when the text deviates from it in any way.
std::optional<JsonSymbol> parseJsonSymbol(const std::string& json);

// "alphanumeric 11, byte 3": the segment table for messages and comparisons.
std::string describeSegments(const JsonSymbol& symbol);

// Parses txt output into rows of '0' (light) and '1' (dark), two rows per line; the lower half of
// a block character is the second row. Empty when a character other than the four block
// characters appears or the lines differ in width.
std::optional<std::vector<std::string>> parseTxtGrid(const std::string& txt);

struct Decoded {
    bool valid = false;
    std::string bytes; // the symbol's data bytes (Kanji characters as Shift-JIS bytes)
    std::string text;  // zxing's reading as UTF-8
    std::string ecLevel;
    bool mirrored = false; // read as a mirror image: rows and columns swapped
};

// Decodes rows of '0'/'1' (already including any quiet zone) with zxing-cpp; quietZone light
// modules are added on every side.
Decoded decodeGrid(const std::vector<std::string>& rows, int quietZone);
