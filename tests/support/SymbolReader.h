// Reading QR Code symbols back with zxing-cpp, an independent decoder, for the tests, the fuzz
// harnesses and the benchmarks: from a grey picture or from a matrix of modules drawn into one.
// Qt-free; QtSymbolReader.h reads QImages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQrEncoder;

namespace testkit {

// What the decoder read. When valid is false every other field keeps its default.
struct SymbolReading {
    bool valid = false;
    std::string bytes;     // the data bytes as the symbol holds them (Kanji as Shift-JIS byte pairs)
    std::string text;      // the decoder's reading as UTF-8
    char ecLevel = '\0';   // 'L', 'M', 'Q' or 'H'
    int version = 0;       // 1 to 40, measured on the picture; 0 when the measurement fails
    bool mirrored = false; // read as a mirror image: rows and columns swapped
    std::string format;    // the decoder's name of the symbology: "QRCode"
};

// Reads the QR Code symbol in a picture of 8-bit luminance (0 black, 255 white): width x height
// pixels, row y starting at pixels + y * stride (stride 0: width). The symbol needs its own quiet
// zone inside the picture.
SymbolReading readSymbol(const std::uint8_t* pixels, int width, int height, int stride = 0);

// How a module matrix is drawn before it is read: black modules on white.
struct ModuleDrawing {
    int quietZone = 4; // light modules added on every side
    int scale = 4;     // pixels per module side
};

// Reads a width x height matrix of modules, isDark(x, y) for column x and row y.
SymbolReading readModules(int width, int height, const std::function<bool(int x, int y)>& isDark,
                          const ModuleDrawing& drawing = {});
// Rows of modules, rows[y][x]: '1' dark, any other character light; rows may include a quiet zone
// of their own.
SymbolReading readModules(const std::vector<std::string>& rows, const ModuleDrawing& drawing = {});
// The encoder's symbol: modules[x][y] non-zero is dark, inside the moduleCount square.
SymbolReading readModules(const CQrEncoder& encoder, const ModuleDrawing& drawing = {});

} // namespace testkit
