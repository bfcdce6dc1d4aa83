// The picture formats of `tessara encode`: BMP and PNG, drawn module for module without
// resampling, so that the files scan at any size.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "EncodeCommand.h"
#include "PictureStyle.h"
#include "SymbolCheck.h"

// The symbol as a picture of symbolSideModules * modulePixels pixels square, every module
// modulePixels x modulePixels pixels. Format_Indexed8 with two colours: index 0 the background,
// index 1 the foreground. encoder must hold a successful EncodeText.
QImage renderSymbol(const CQrEncoder& encoder, const PictureStyle& style);

// The picture file at path (PNG, JPEG, BMP ..., turned upright as its EXIF says) for the symbol's
// role ("logo", "background"), read once: a FIFO or another stream is read whole first. With
// largestSide > 0, a side over largestSide pixels is scaled down to it (smoothly, while decoding
// where the format can). A null picture when it can't be read, error then saying so and why:
// "cannot read the logo picture 'PATH': REASON", among them a folder and a picture whose pixels
// would take more than Qt's image allocation limit (QImageReader::allocationLimit).
QImage readSymbolPicture(const std::string& path, const char* role, std::string& error, int largestSide = 0);

// The pictures of a PictureStyle, read once for many symbols.
struct StylePictures {
    QImage logo;       // null: none
    QImage background; // null: none
};

// Reads style.logoFile and style.backgroundFile into style.pictures, once for every symbol of format
// that the style draws: for symbols of moduleCount modules a side, or of any version with 0. Each
// is read at no more than twice the side it is drawn at: in pixels for bmp and png (and txt and
// json, which are checked as png), at the check's resolution (300 dpi at least) for pdf and svg.
// Returns the error of the picture that can't be read (readSymbolPicture), else empty.
std::string readStylePictures(PictureStyle& style, SymbolFormat format, int moduleCount = 0);

// The picture as a PNG file.
PictureFile encodePng(const QImage& picture);

// The colour that both colours become in a BMP file of bitsPerPixel (1, 4, 8, 24 or 32), when they
// become one (the same colour, or the same entry of the file's colour table); nothing when they stay
// apart.
std::optional<Rgb> mergedColour(Rgb first, Rgb second, int bitsPerPixel);

// The bytes of a BMP, PNG, PDF or SVG file of the finished symbol in encoder: a PictureFileMaker.
// Without the printed-size and picture options of style, BMP and PNG are renderSymbol's pictures;
// with them the symbol is drawn as a PrintedSymbol (PrintedSymbol.h) with style.border as its quiet
// zone: rasters at --dpi (default 300) with round(size / modules x dpi / 25.4) pixels per module
// (at least 1) and that resolution recorded, or at modulePixels when only pictures are given; PDF
// at style.sizeMm (default 30) square; SVG in millimetres when style.sizeMm is set. A picture file
// that can't be read is an error naming it (badInput); a raster wider than MAX_PICTURE_SIDE a
// usage error (badOptions).
PictureFile makeSymbolPicture(const CQrEncoder& encoder, SymbolFormat format, const PictureStyle& style,
                              int bitsPerPixel);

// The picture as a BMP file of bitsPerPixel (1, 4, 8, 24 or 32), the bytes that CBitmapEx::SaveBmp
// writes. At 1, 4 and 8 bits the colours become entries of the colour table; when both colours of
// a two-colour picture from renderSymbol would become the same entry, the symbol would be lost:
// that is an error (badOptions).
// pixelsPerMetre (0: unknown) is the resolution recorded in the header.
PictureFile encodeBmp(const QImage& picture, int bitsPerPixel, int pixelsPerMetre = 0);

// The check of `tessara encode --check` (a SymbolChecker): BMP and PNG files are checked as
// written, at the module size and quiet zone they were drawn with; SVG and PDF are drawn again
// through the printed symbol's painting at settings.style.dpi (300 when not chosen) and their size
// (30 mm when not chosen); txt and json as the PNG picture that -f png would make. Both readers
// must show the characters that text (the bytes encoded) stands for in settings.charset; for raw
// bytes, give back the bytes.
SymbolCheckOutcome checkSymbolOutput(const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                                     const std::string& output, const std::string& outputName);

// What checkSymbolOutput finds, as the checker's findings, for callers that gather many checks
// (`tessara batch --per-code --check`). On failure error says why, without a file name.
SymbolCheck checkWrittenSymbol(const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                               const std::string& output, std::string& error);
