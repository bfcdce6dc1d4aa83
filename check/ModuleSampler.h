// What the symbol checker reads of each module: the picture's pixels as luminance and red, and
// the mean of each module's synthetic aperture (ISO/IEC 15415) with the darkest and lightest pixel
// near its centre. The symbol checker grades from these samples.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

#include "SymbolCheck.h"

// Luminance and red channel of the picture's pixels in a rectangle, 0 to 255, row by row
// (width bytes a row).
struct GreyRegion {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luminance;
    std::vector<std::uint8_t> red;
};

// Fills region with the part of rect inside the picture (empty where none is), in any picture
// format. Luminance as zxing-cpp forms it from 8-bit R, G and B: (306 R + 601 G + 117 B + 512) >> 10.
// The arrays keep their memory from one call to the next.
void greyRegion(const QImage& picture, const QRect& rect, GreyRegion& region);

// The height of a module in pixels: modulePixelsY, or modulePixels where that is 0.
double moduleHeight(const SymbolGeometry& geometry);

// One module as read, in per cent of white.
struct ModuleSample {
    double reflectance = 100; // the mean luminance of the aperture
    double red = 100;         // the mean red of the aperture
    double lowest = 100;      // darkest and lightest pixel within a quarter module of the centre:
    double highest = 100;     // where a reader's single sample of the module lands
};

// Samples modules first .. first + count - 1 along both axes of the symbol at geometry, as read from
// region: samples[(x - first) * count + (y - first)] for module (x, y). The aperture is the circle
// of 80 % of the module's side (the shorter side where the modules are not square) around its
// centre: the pixels whose centres lie inside it, on a grid of at most about 8 x 8 points for large
// modules, at least the pixel under the centre. Pixels outside the region read as white.
void sampleModules(const GreyRegion& region, const SymbolGeometry& geometry, int first, int count,
                   std::vector<ModuleSample>& samples);
