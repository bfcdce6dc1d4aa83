// Reading tessara's json and txt output back into a module grid; the test kit's reader
// (SymbolReader.h) decodes the grid.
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
    int eci = 0;                                       // the ECI designator written, 0 for none
    std::vector<std::pair<std::string, int>> segments; // mode name, length
    std::vector<std::string> modules;                  // rows of '0' and '1'
};

// Parses the exact layout of `tessara encode -f json` (one line, no spaces, keys in order, "eci"
// only where one was written, ended by '\n'). Empty when the text deviates from it in any way.
std::optional<JsonSymbol> parseJsonSymbol(const std::string& json);

// "alphanumeric 11, byte 3": the segment table for messages and comparisons.
std::string describeSegments(const JsonSymbol& symbol);

// Parses txt output into rows of '0' (light) and '1' (dark), two rows per line; the lower half of
// a block character is the second row. Empty when a character other than the four block
// characters appears or the lines differ in width.
std::optional<std::vector<std::string>> parseTxtGrid(const std::string& txt);
