/*
 * Writes a finished encoding as block characters for a terminal or as one line of JSON. Both walk
 * the modules from the top row down, indexing them column first, and build the whole text in one
 * string; formatTxt adds a margin of its own, while formatJson gives the bare modules.
 */
#include "SymbolFormat.h"

namespace {

constexpr std::string_view FULL_BLOCK = "\u2588";
constexpr std::string_view UPPER_HALF = "\u2580";
constexpr std::string_view LOWER_HALF = "\u2584";

} // namespace

std::string_view modeName(int mode) {
    switch (mode) {
    case MODE_NUMERIC:
        return "numeric";
    case MODE_ALPHANUMERIC:
        return "alphanumeric";
    case MODE_BYTE:
        return "byte";
    case MODE_KANJI:
        return "kanji";
    default:
        return "unknown";
    }
}

std::string formatTxt(const CQrEncoder& encoder) {
    const int count = encoder.moduleCount;
    const int side = count + 2 * TXT_QUIET_ZONE;
    // Light outside the symbol, including the quiet zone.
    const auto isLight = [&](int x, int y) {
        // x and y come in counted from the corner of the margin; from here they count from the
        // symbol, so in the margin they are negative or reach count.
        x -= TXT_QUIET_ZONE;
        y -= TXT_QUIET_ZONE;
        if (x < 0 || y < 0 || x >= count || y >= count)
            return true;
        return encoder.modules[x][y] == 0;
    };

    std::string text;
    // Room for the longest case, three UTF-8 bytes a character: version 1 has a side of 29, so 15
    // lines of 29 * 3 + 1 = 88 bytes, 1320 in all.
    text.reserve(static_cast<std::size_t>((side + 1) / 2) * (side * FULL_BLOCK.size() + 1));
    for (int y = 0; y < side; y += 2) {
        for (int x = 0; x < side; ++x) {
            const bool top = isLight(x, y);
            // The side is odd, so the last line has no lower row; without the bound isLight would
            // call it light and a full block would be drawn.
            const bool bottom = y + 1 < side && isLight(x, y + 1);
            if (top && bottom)
                text += FULL_BLOCK;
            else if (top)
                text += UPPER_HALF;
            else if (bottom)
                text += LOWER_HALF;
            else
                text += ' ';
        }
        text += '\n';
    }
    return text;
}

std::string formatJson(const CQrEncoder& encoder) {
    const int count = encoder.moduleCount;
    std::string json;
    // A module row takes count digits, two quotes and a comma.
    json.reserve(static_cast<std::size_t>(count) * (count + 3) + 64 + 48 * encoder.segmentCount);
    json += "{\"version\":";
    json += std::to_string(encoder.version);
    json += ",\"level\":\"";
    json += LevelLetters[encoder.level];
    json += "\",\"mask\":";
    json += std::to_string(encoder.maskPattern);
    json += ",\"moduleCount\":";
    json += std::to_string(count);
    if (encoder.eci != 0) {
        json += ",\"eci\":";
        json += std::to_string(encoder.eci);
    }
    json += ",\"segments\":[";
    for (int k = 0; k < encoder.segmentCount; ++k) {
        if (k > 0)
            json += ',';
        json += "{\"mode\":\"";
        json += modeName(encoder.segmentModes[k]);
        json += "\",\"length\":";
        json += std::to_string(encoder.segmentLengths[k]);
        json += '}';
    }
    json += "],\"modules\":[";
    for (int y = 0; y < count; ++y) {
        if (y > 0)
            json += ',';
        json += '"';
        for (int x = 0; x < count; ++x)
            json += encoder.modules[x][y] != 0 ? '1' : '0';
        json += '"';
    }
    json += "]}\n";
    return json;
}
