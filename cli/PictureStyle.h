// How a symbol looks as a picture (module size, quiet zone, colours), and the SVG drawing, which
// needs no picture library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PrintLimits.h"
#include "QrEncoder.h"

// The output formats of a symbol.
enum class SymbolFormat { Txt, Json, Bmp, Png, Svg, Pdf };

// Light margin around the symbol, in modules (ISO/IEC 18004, 6.3.8 asks for 4).
inline constexpr int DEFAULT_BORDER = 4;
inline constexpr int MAX_BORDER = 100;
// Pixels per module in BMP and PNG pictures.
inline constexpr int DEFAULT_MODULE_PIXELS = 8;
inline constexpr int MAX_MODULE_PIXELS = 1000;
// Largest width (and height) of a BMP or PNG picture, in pixels: a 32-bit picture of this side
// takes 256 MiB (a version 40 symbol with its quiet zone still gets 44 pixels per module).
inline constexpr int MAX_PICTURE_SIDE = 8192;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct StylePictures; // SymbolPicture.h

struct PictureStyle {
    int modulePixels = DEFAULT_MODULE_PIXELS; // 1 .. MAX_MODULE_PIXELS; BMP and PNG only
    int border = DEFAULT_BORDER;              // 0 .. MAX_BORDER modules
    Rgb foreground{0, 0, 0};                  // dark modules
    Rgb background{255, 255, 255};            // light modules and the border
    double sizeMm = 0;                        // MIN_PRINT_SIZE_MM .. MAX_PRINT_SIZE_MM, 0 when not chosen
    int dpi = 0;                              // MIN_PRINT_DPI .. MAX_PRINT_DPI, 0 when not chosen (rasters only)
    std::string logoFile;                     // a picture over the symbol's centre; empty: none
    int logoPercent = DEFAULT_LOGO_PERCENT;   // 0 .. MAX_LOGO_PERCENT
    std::string backgroundFile;               // a picture under symbol and border; empty: none
    // logoFile and backgroundFile as read once for many symbols (readStylePictures); null: each
    // picture made reads them.
    std::shared_ptr<const StylePictures> pictures;

    // The symbol is sized in millimetres (--size or --dpi), rather than in pixels per module.
    bool printSized() const { return sizeMm > 0 || dpi > 0; }
    // Making the output needs the picture library: pictures to read, or SVG at a printed size.
    bool needsPictures() const { return sizeMm > 0 || !logoFile.empty() || !backgroundFile.empty(); }
};

// "#RRGGBB" with hex digits of either case, nothing else. Empty for any other text.
std::optional<Rgb> parseColour(std::string_view text);
// "#rrggbb", lower case.
std::string colourName(Rgb colour);

// Side of the symbol with its border, in modules.
int symbolSideModules(const CQrEncoder& encoder, const PictureStyle& style);

// An SVG document with one user unit per module: width, height and viewBox span the symbol and
// its border, a rect in the background colour covers all of it, and one path in the foreground
// colour draws the dark modules as horizontal runs ("M x y h run v1 h -run z").
// modulePixels is not used. encoder must hold a successful EncodeText.
std::string formatSvg(const CQrEncoder& encoder, const PictureStyle& style);

// A picture file made in memory.
struct PictureFile {
    std::string bytes;       // the whole file, when error is empty
    std::string error;       // what failed, without the program name and without a file name
    bool badOptions = false; // error comes from the chosen options (a usage error), not from the system
    bool badInput = false;   // error comes from reading an input picture, and names its file
};
