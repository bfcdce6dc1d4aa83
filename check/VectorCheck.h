// Checking a vector output (PDF, SVG, vector batch pages): the drawing is rendered through the
// program's own drawing code to a raster at the output's resolution, anti-aliased as a viewer or
// printer driver renders it, and that raster is checked.
#pragma once

#include <QRectF>
#include <functional>
#include <string_view>

#include "SymbolCheck.h"

class QPainter;

// The resolution a vector output is checked at when none is chosen, in dots per inch.
inline constexpr int DEFAULT_CHECK_DPI = 300;
// Largest side of the raster a vector output is rendered to; a larger drawing is checked at a
// lower resolution that fits.
inline constexpr int MAX_CHECK_SIDE = 8192;

struct VectorSymbol {
    std::function<void(QPainter&)> paint; // draws in drawing units onto a painter whose transform maps
                                          // them to the raster; the raster starts white
    QRectF area;            // the part of the drawing to render (the symbol with its quiet zone), drawing units
    double unitsPerMm = 1;  // drawing units per millimetre, above 0
    QPointF origin;         // top-left corner of module (0, 0), drawing units
    double moduleUnits = 1; // side of one module, drawing units
    double quietZone = 4;   // light modules around the symbol
};

// Renders the area at dpi (DEFAULT_CHECK_DPI for 0 or less; lowered so that no side passes
// MAX_CHECK_SIDE) and checks it as checkSymbol does; the module's printed size is known from
// unitsPerMm. *renderedDpi, when given, receives the resolution used.
SymbolCheck checkVectorSymbol(const VectorSymbol& drawing, int dpi, const CQrEncoder& encoder, const SymbolText& text,
                              const CheckContext& context = {}, double* renderedDpi = nullptr);
