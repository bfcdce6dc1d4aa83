// The symbol check of what the main window writes, each output with the geometry it is drawn at:
// the printed symbol as a raster (PNG files, the clipboard) or as vectors (SVG, PDF, print), and the
// preview's picture (BMP files).
#pragma once

#include <QImage>
#include <string_view>

#include "PrintedCheck.h"
#include "PrintedSymbol.h"
#include "SymbolCheck.h"

class CQrEncoder;

// Largest side, in pixels, of the raster that the window's verdict checks (checkPrintedSymbol).
inline constexpr int MAX_VERDICT_SIDE = 1024;

// The window's verdict on the printed symbol at dpi: the raster that printedPicture makes and Save
// as PNG writes (printedModulePixels pixels a module), checked with checkPrintedPicture. Where that
// raster's side passes MAX_VERDICT_SIDE the same symbol is drawn with fewer pixels a module, but at
// least 4, so that the verdict stays quick while the size is large: modules of 4 pixels or more read
// as larger ones do. A symbol that can't be drawn (no memory) fails the check.
SymbolCheck checkPrintedSymbol(const CQrEncoder& encoder, const SymbolText& text, const PrintedSymbol& symbol, int dpi);

// Checks picture, the preview's symbol with its PREVIEW_BORDER light modules stretched over the
// whole picture (the BMP that Save writes, scaled by the zoom): modules picture.width() /
// (moduleCount + 2 * PREVIEW_BORDER) pixels wide and picture.height() / (...) high. context tells
// whether a logo or a picture was drawn.
SymbolCheck checkPreviewPicture(const QImage& picture, const CQrEncoder& encoder, const SymbolText& text,
                                const CheckContext& context);
