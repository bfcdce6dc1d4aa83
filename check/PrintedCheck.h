// The symbol check of the printed symbol (a quiet zone, the colour, a picture under it, a logo over
// it, at a size in millimetres), as the main window writes it and `tessara encode` writes it: the
// raster and the vector drawing, each checked with the geometry it is drawn at.
#pragma once

#include <QImage>
#include <string_view>

#include "PrintedSymbol.h"
#include "SymbolCheck.h"

class CQrEncoder;

// What the check is told of how the printed symbol was made: a logo over it, a picture under it.
CheckContext printedCheckContext(const PrintedSymbol& symbol);

// Checks picture, a raster of the printed symbol as printedSymbolImage draws it: its modules
// picture.width() / printedSideModules pixels square, behind symbol.quietZone light modules. The
// module's printed size is symbol.sizeMm / printedSideModules. text: the bytes encoded.
SymbolCheck checkPrintedPicture(const QImage& picture, const CQrEncoder& encoder, const SymbolText& text,
                                const PrintedSymbol& symbol);

// Checks the printed symbol drawn as vectors (paintPrintedSymbol) at symbol.sizeMm, rendered at dpi
// dots per inch as checkVectorSymbol does (DEFAULT_CHECK_DPI for 0 or less).
SymbolCheck checkPrintedVector(const CQrEncoder& encoder, const SymbolText& text, const PrintedSymbol& symbol, int dpi);
