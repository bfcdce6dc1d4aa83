#include "OutputCheck.h"

#include <QPainter>
#include <algorithm>

#include "PrintedOutput.h"
#include "QrEncoder.h"
#include "VectorCheck.h"

namespace {

// Below this a raster's modules are not redrawn smaller for the verdict: module edges would start to
// fall between pixels.
constexpr int MIN_VERDICT_MODULE_PIXELS = 4;

} // namespace

CheckContext printedCheckContext(const PrintedSymbol& symbol) {
    CheckContext context;
    context.logo = !symbol.logo.isNull() && symbol.logoPercent > 0;
    context.backgroundPicture = !symbol.backgroundPicture.isNull();
    return context;
}

SymbolCheck checkPrintedPicture(const QImage& picture, const CQrEncoder& encoder, std::string_view text,
                                const PrintedSymbol& symbol) {
    const int sideModules = printedSideModules(encoder, symbol);
    const int modulePixels = std::max(1, picture.width() / sideModules);
    SymbolGeometry geometry;
    geometry.originX = geometry.originY = static_cast<double>(symbol.quietZone) * modulePixels;
    geometry.modulePixels = modulePixels;
    geometry.quietZone = symbol.quietZone;
    geometry.moduleMm = symbol.sizeMm / sideModules;
    return checkSymbol(picture, encoder, text, geometry, printedCheckContext(symbol));
}

SymbolCheck checkPrintedVector(const CQrEncoder& encoder, std::string_view text, const PrintedSymbol& symbol, int dpi) {
    const double side = printedSideModules(encoder, symbol);
    VectorSymbol drawing;
    drawing.paint = [&](QPainter& painter) { paintPrintedSymbol(painter, encoder, symbol); };
    drawing.area = QRectF(0, 0, side, side);
    drawing.unitsPerMm = side / symbol.sizeMm;
    drawing.origin = QPointF(symbol.quietZone, symbol.quietZone);
    drawing.moduleUnits = 1;
    drawing.quietZone = symbol.quietZone;
    return checkVectorSymbol(drawing, dpi, encoder, text, printedCheckContext(symbol));
}

SymbolCheck checkPrintedSymbol(const CQrEncoder& encoder, std::string_view text, const PrintedSymbol& symbol, int dpi) {
    const int sideModules = printedSideModules(encoder, symbol);
    int modulePixels = printedModulePixels(encoder, symbol, dpi);
    if (static_cast<long long>(sideModules) * modulePixels > MAX_VERDICT_SIDE)
        modulePixels = std::max(MIN_VERDICT_MODULE_PIXELS, MAX_VERDICT_SIDE / sideModules);
    const QImage picture = printedSymbolImage(encoder, symbol, modulePixels, dpi);
    if (picture.isNull()) {
        SymbolCheck nothing;
        nothing.findings.push_back(CheckFinding::NotDecoded);
        return nothing;
    }
    return checkPrintedPicture(picture, encoder, text, symbol);
}

SymbolCheck checkPreviewPicture(const QImage& picture, const CQrEncoder& encoder, std::string_view text,
                                const CheckContext& context) {
    const double sideModules = encoder.moduleCount + 2 * PREVIEW_BORDER;
    SymbolGeometry geometry;
    geometry.modulePixels = picture.width() / sideModules;
    geometry.modulePixelsY = picture.height() / sideModules;
    geometry.originX = PREVIEW_BORDER * geometry.modulePixels;
    geometry.originY = PREVIEW_BORDER * geometry.modulePixelsY;
    geometry.quietZone = PREVIEW_BORDER;
    return checkSymbol(picture, encoder, text, geometry, context);
}
