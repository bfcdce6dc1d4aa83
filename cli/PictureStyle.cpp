/*
 * Reads and writes colours as hex text and draws a finished symbol as SVG text; formatSvg takes
 * its size from symbolSideModules and its fills from colourName, and works in modules throughout,
 * so no pixel size enters.
 */
#include "PictureStyle.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Rgb> parseColour(std::string_view text) {
    // The length is settled first, so the fixed indices 1 to 6 below are all inside text.
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    int channels[3];
    for (int k = 0; k < 3; ++k) {
        const int high = hexDigit(text[1 + 2 * k]);
        const int low = hexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Two digits make 0 to 255, so the casts below lose nothing: "1A" gives 1 * 16 + 10 = 26.
        channels[k] = high * 16 + low;
    }
    return Rgb{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
               static_cast<std::uint8_t>(channels[2])};
}

std::string colourName(Rgb colour) {
    constexpr char DIGITS[] = "0123456789abcdef";
    std::string name = "#";
    for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
        name += DIGITS[channel >> 4];
        name += DIGITS[channel & 0x0F];
    }
    return name;
}

int symbolSideModules(const CQrEncoder& encoder, const PictureStyle& style) {
    return encoder.moduleCount + 2 * style.border;
}

std::string formatSvg(const CQrEncoder& encoder, const PictureStyle& style) {
    const int count = encoder.moduleCount;
    const std::string side = std::to_string(symbolSideModules(encoder, style));
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\">\n"
                      "<rect width=\"" +
                      side + "\" height=\"" + side + "\" fill=\"" + colourName(style.background) + "\"/>\n" +
                      "<path fill=\"" + colourName(style.foreground) + "\" d=\"";
    for (int y = 0; y < count; ++y) {
        // No step in the loop head: a light module moves x by one, a dark run by its whole length.
        for (int x = 0; x < count;) {
            if (encoder.modules[x][y] == 0) {
                ++x;
                continue;
            }
            int run = 1;
            // The bound is tested before the module is read, so a run that reaches the right edge
            // stops there.
            while (x + run < count && encoder.modules[x + run][y] != 0)
                ++run;
            const std::string length = std::to_string(run);
            // Right, down one, back and close: a run of 7 from module 0,0 with a border of 4
            // becomes M4 4h7v1h-7z.
            svg += "M" + std::to_string(x + style.border) + " " + std::to_string(y + style.border) + "h" + length +
                   "v1h-" + length + "z";
            x += run;
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}
