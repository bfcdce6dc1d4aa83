/*
 * Turns a printed symbol's settings into the geometry and context the symbol checker needs, in
 * pixels for a finished raster and in module units for a vector drawing. Both routes take the side
 * from printedSideModules and share one context.
 */
#include "PrintedCheck.h"

#include <QPainter>
#include <algorithm>

#include "QrEncoder.h"
#include "VectorCheck.h"

CheckContext printedCheckContext(const PrintedSymbol& symbol) {
    CheckContext context;
    // A logo at 0 percent does not count as one; pageCell keeps its default, false.
    context.logo = !symbol.logo.isNull() && symbol.logoPercent > 0;
    context.backgroundPicture = !symbol.backgroundPicture.isNull();
    return context;
}

SymbolCheck checkPrintedPicture(const QImage& picture, const CQrEncoder& encoder, const SymbolText& text,
                                const PrintedSymbol& symbol) {
    const int sideModules = printedSideModules(encoder, symbol);
    // Whole pixels only: 300 pixels over 29 modules give 10, and a quiet zone of 4 puts the origin
    // at 40. The floor of 1 keeps the module size above 0.
    const int modulePixels = std::max(1, picture.width() / sideModules);
    SymbolGeometry geometry;
    geometry.originX = geometry.originY = static_cast<double>(symbol.quietZone) * modulePixels;
    geometry.modulePixels = modulePixels;
    geometry.quietZone = symbol.quietZone;
    geometry.moduleMm = symbol.sizeMm / sideModules;
    return checkSymbol(picture, encoder, text, geometry, printedCheckContext(symbol));
}

SymbolCheck checkPrintedVector(const CQrEncoder& encoder, const SymbolText& text, const PrintedSymbol& symbol,
                               int dpi) {
    const double side = printedSideModules(encoder, symbol);
    VectorSymbol drawing;
    // Captures by reference, so drawing must not outlive this call's arguments.
    drawing.paint = [&](QPainter& painter) { paintPrintedSymbol(painter, encoder, symbol); };
    drawing.area = QRectF(0, 0, side, side);
    // One unit is one module: 29 modules over 58 mm give 0.5 units per mm.
    drawing.unitsPerMm = side / symbol.sizeMm;
    drawing.origin = QPointF(symbol.quietZone, symbol.quietZone);
    drawing.moduleUnits = 1;
    drawing.quietZone = symbol.quietZone;
    return checkVectorSymbol(drawing, dpi, encoder, text, printedCheckContext(symbol));
}
