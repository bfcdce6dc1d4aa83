// A symbol as a printed object: the symbol with its light quiet zone, an optional background
// picture under both and an optional logo over its centre, at a printed side in millimetres.
// Every output (raster pictures, PDF, SVG) is drawn from this one definition and from the figures
// below alone: no screen and no desktop scale take part.
#pragma once

#include "PrintLimits.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

class CQrEncoder;
class QPainter;

struct PrintedSymbol {
    QColor foreground = Qt::black;         // dark modules
    QColor background = Qt::white;         // light modules and the quiet zone, where no picture covers them
    QImage backgroundPicture;              // null: none; else stretched (smoothly) over symbol and quiet zone
    QImage logo;                           // null: none; else stretched into a centred square
    int logoPercent = 0;                   // 0 .. MAX_LOGO_PERCENT: the logo square's side, in per cent of
                                           // the symbol's side without its quiet zone
    int quietZone = PRINT_QUIET_ZONE;      // modules on every side, 0 or more
    double sizeMm = DEFAULT_PRINT_SIZE_MM; // printed side with the quiet zone (vector outputs, and
                                           // the module size of rasters through printedModulePixels)

    bool hasPictures() const { return !backgroundPicture.isNull() || (!logo.isNull() && logoPercent > 0); }
};

// Side of the printed symbol in modules: the symbol's modules and the quiet zone on both sides.
int printedSideModules(const CQrEncoder& encoder, const PrintedSymbol& symbol);

// Pixels per module of a raster of the symbol at dpi dots per inch:
// round(sizeMm / printedSideModules * dpi / 25.4), at least 1. The raster's printed side then
// differs from sizeMm by less than one module.
int printedModulePixels(const CQrEncoder& encoder, const PrintedSymbol& symbol, int dpi);

// Draws the symbol in module units: the square from (0, 0) to (side, side), side =
// printedSideModules, with module (x, y) of the symbol at (x + quietZone, y + quietZone). The
// painter's transform maps module units to the device. Dark modules are one path
// (darkModulesPath), so no seam shows under anti-aliasing.
void paintPrintedSymbol(QPainter& painter, const CQrEncoder& encoder, const PrintedSymbol& symbol);

// The symbol as a raster of printedSideModules * modulePixels pixels square, every module exactly
// modulePixels square (a logo covers whole pixels of the modules beneath it). Without pictures
// Format_Indexed8 with two colours (index 0 the background, 1 the foreground), else Format_RGB32.
// dpi > 0 is recorded as the picture's resolution (dots per metre), dpi 0 leaves Qt's default.
// Null when the memory for it can't be had. encoder must hold a successful EncodeText.
QImage printedSymbolImage(const CQrEncoder& encoder, const PrintedSymbol& symbol, int modulePixels, int dpi);

// A one-page PDF, the page exactly sizeMm square without margins, the symbol covering it: the
// dark modules one vector path, the background and the logo embedded pictures (no picture in the
// file without them). The catalog asks viewers to print at actual size (PrintScaling None).
// Empty when Qt could not write it.
QByteArray printedSymbolPdf(const CQrEncoder& encoder, const PrintedSymbol& symbol, const QString& title = {});

// An SVG document with a viewBox in modules (one user unit per module) and, with sizeMm > 0, a
// width and height of sizeMm millimetres (else one user unit each, unitless). The dark modules are
// one path (darkModulesPath); the background and the logo embedded PNG pictures.
QByteArray printedSymbolSvg(const CQrEncoder& encoder, const PrintedSymbol& symbol, double sizeMm);

// The PDF with its page's MediaBox set to exactly sizeMm x sizeMm millimetres when sizeMm > 0 and
// the cross-reference offsets behind it moved to match, then asking viewers to print at actual
// size (pdfWithPrintScalingNone). Empty when pdf has no catalog or no classic
// cross-reference table that this can follow.
QByteArray withActualSizePrinting(const QByteArray& pdf, double sizeMm);
