/*
 * Prepares pictures of a symbol for the check, one drawn here from the print settings and one
 * handed in by the preview. The printed path picks a module size, draws the raster and passes it
 * to checkPrintedPicture; the preview path works out the geometry from the picture's size and
 * calls checkSymbol itself.
 */
#include "OutputCheck.h"

#include <algorithm>

#include "PrintedOutput.h"
#include "QrEncoder.h"

namespace {

// Below this a raster's modules are not redrawn smaller for the verdict: module edges would start to
// fall between pixels.
constexpr int MIN_VERDICT_MODULE_PIXELS = 4;

} // namespace

SymbolCheck checkPrintedSymbol(const CQrEncoder& encoder, const SymbolText& text, const PrintedSymbol& symbol,
                               int dpi) {
    const int sideModules = printedSideModules(encoder, symbol);
    int modulePixels = printedModulePixels(encoder, symbol, dpi);
    // 33 modules of 40 pixels make 1320, so they shrink to 1024 / 33 = 31 pixels and a side of
    // 1023. The minimum takes over only above 256 modules a side.
    if (static_cast<long long>(sideModules) * modulePixels > MAX_VERDICT_SIDE)
        modulePixels = std::max(MIN_VERDICT_MODULE_PIXELS, MAX_VERDICT_SIDE / sideModules);
    const QImage picture = printedSymbolImage(encoder, symbol, modulePixels, dpi);
    if (picture.isNull()) {
        SymbolCheck nothing;
        // As the only finding, NotDecoded is not passed over by mainReason.
        nothing.findings.push_back(CheckFinding::NotDecoded);
        return nothing;
    }
    return checkPrintedPicture(picture, encoder, text, symbol);
}

SymbolCheck checkPreviewPicture(const QImage& picture, const CQrEncoder& encoder, const SymbolText& text,
                                const CheckContext& context) {
    const double sideModules = encoder.moduleCount + 2 * PREVIEW_BORDER;
    SymbolGeometry geometry;
    // Width and height are scaled separately because the picture need not be square. The origins
    // are in pixels, the quiet zone in modules.
    geometry.modulePixels = picture.width() / sideModules;
    geometry.modulePixelsY = picture.height() / sideModules;
    geometry.originX = PREVIEW_BORDER * geometry.modulePixels;
    geometry.originY = PREVIEW_BORDER * geometry.modulePixelsY;
    geometry.quietZone = PREVIEW_BORDER;
    return checkSymbol(picture, encoder, text, geometry, context);
}
