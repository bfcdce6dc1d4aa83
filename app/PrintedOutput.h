// What the main window makes of its printed symbol (PrintedSymbol.h): the logo's share as the
// preview shows it, the picture for PNG files and the clipboard, and files written whole.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "PrintedSymbol.h"

class CQrEncoder;

// The preview area in pixels at the reference dialog font ("MS Shell Dlg" 8 pt at 96 dpi, base
// units 6 x 13 pixels): 151 x 127 dialog units. The logo's share is measured against this size, not
// against the preview on the screen, so that no file depends on the screen, its scale or its font.
inline constexpr int NOMINAL_PREVIEW_WIDTH = 227;
inline constexpr int NOMINAL_PREVIEW_HEIGHT = 206;
// The light border that the preview draws around the symbol, in modules on every side.
inline constexpr int PREVIEW_BORDER = 2;

// The logo's side, in per cent of the symbol's side without its quiet zone, that the preview shows
// for the logo list's item logoIndex (1 = "5" .. 36 = "40") over a symbol of moduleCount modules:
// the preview draws a square of 2 * (logoIndex + 5) pixels over the symbol and its two-module
// border stretched over the preview area. Rounded to a whole per cent, 1 .. MAX_LOGO_PERCENT;
// 0 for logoIndex 0 ("无") or below.
int previewLogoPercent(int logoIndex, int moduleCount);

// The printed symbol as a picture at dpi dots per inch (printedSymbolImage with
// printedModulePixels), or a null picture with the reason in error: larger than
// MAX_PRINT_PICTURE_SIDE pixels, or no memory for it.
QImage printedPicture(const CQrEncoder& encoder, const PrintedSymbol& symbol, int dpi, QString& error);

// The picture as PNG bytes, its resolution recorded; empty when Qt could not write them.
QByteArray pngBytes(const QImage& picture);

// Replaces the file at path by one holding data, or leaves it as it was (the file appears whole or
// not at all). Returns an empty string, or why it failed, in words for the user (writeFailureReason).
QString writeWholeFile(const QString& path, const QByteArray& data);
