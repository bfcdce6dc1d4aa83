/*
 * Draws a vector symbol into a white pixel raster and hands that raster to checkSymbol, with the
 * symbol's place and module size converted from drawing units to pixels. One scale, pixelsPerUnit,
 * serves both the painter and the geometry, so the two agree on where each module lies.
 */
#include "VectorCheck.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double MM_PER_INCH = 25.4;
}

SymbolCheck checkVectorSymbol(const VectorSymbol& drawing, int dpi, const CQrEncoder& encoder, const SymbolText& text,
                              const CheckContext& context, double* renderedDpi) {
    double resolution = dpi > 0 ? dpi : DEFAULT_CHECK_DPI;
    const double widthMm = drawing.area.width() / drawing.unitsPerMm;
    const double heightMm = drawing.area.height() / drawing.unitsPerMm;
    // A side of 1000 mm at 300 dpi would be 11811 pixels, so the resolution falls to 300 * 8192 /
    // 11811, about 208 dpi.
    const double largest = std::max(widthMm, heightMm) / MM_PER_INCH * resolution;
    if (largest > MAX_CHECK_SIDE)
        resolution *= MAX_CHECK_SIDE / largest;
    if (renderedDpi != nullptr)
        *renderedDpi = resolution;
    const double pixelsPerUnit = resolution / MM_PER_INCH / drawing.unitsPerMm;
    const int width = std::max(1, static_cast<int>(std::ceil(drawing.area.width() * pixelsPerUnit)));
    const int height = std::max(1, static_cast<int>(std::ceil(drawing.area.height() * pixelsPerUnit)));
    QImage raster(width, height, QImage::Format_RGB32);
    raster.fill(Qt::white);
    {
        // The painter has its own block so that it has finished before checkSymbol reads the
        // raster.
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(pixelsPerUnit, pixelsPerUnit);
        // Called after scale, so the shift is in drawing units, not pixels.
        painter.translate(-drawing.area.topLeft());
        drawing.paint(painter);
    }
    SymbolGeometry geometry;
    geometry.originX = (drawing.origin.x() - drawing.area.left()) * pixelsPerUnit;
    geometry.originY = (drawing.origin.y() - drawing.area.top()) * pixelsPerUnit;
    geometry.modulePixels = drawing.moduleUnits * pixelsPerUnit;
    geometry.quietZone = drawing.quietZone;
    geometry.moduleMm = drawing.moduleUnits / drawing.unitsPerMm;
    return checkSymbol(raster, encoder, text, geometry, context);
}
